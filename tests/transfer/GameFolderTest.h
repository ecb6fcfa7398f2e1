#pragma once

// A mod folder (the test's working folder) with the game folder "game" inside
// it, and the shared transfer state reset around each test.

#include "fs/Errors.h"
#include "fs/Faults.h"
#include "fs/FileSystem.h"
#include "modinfo/ModInfo.h"
#include "modinfo/TextFile.h"
#include "support/IoError.h"
#include "support/TestFolder.h"
#include "transfer/FolderStamps.h"
#include "transfer/Outcome.h"
#include "transfer/ReportEntries.h"
#include "transfer/SharedState.h"

#include <gtest/gtest.h>
#include <string>

namespace ks::test {

class GameFolderTest : public ::testing::Test {
protected:
    GameFolderTest()
    {
        ErrorText.clear();
        // "\" works on both platforms: the POSIX layer reads it as "/".
        GamePath = folder_.Path() + "game\\";
    }

    ~GameFolderTest() override
    {
        InfoFile.Close();
        ErrorText.clear();
        GamePath.clear();
        CurrentLine.clear();
        fs::DisarmFaults();
    }

    // The game's sound folder, which the program never creates itself.
    static void MakeGameSoundFolder() { MakeFolder("game/data/sfx"); }

    // "KSinfo.dat" as a command reads it, kept for the transfers to walk.
    const ModInfo& ReadInfo()
    {
        info_ = ReadModInfo();
        return info_;
    }

    // The sections "KSinfo.dat" lists; none without the file.
    static ListedFiles Listed()
    {
        return fs::FileExists(kInfoFileName) ? ReadModInfo().listed : ListedFiles();
    }

    TestFolder folder_;
    ModInfo info_;
    // What the transfers a test runs have to tell.
    CommandOutcome outcome_;
    // The listings a command keeps from its checks to its last step.
    FolderStamps listings_;
    // Those of a new command.
    FolderStamps& NewCommand()
    {
        listings_ = FolderStamps();
        return listings_;
    }
};

// One error entry, exactly as the user sees it.
inline std::string ErrorEntry(const std::string& entry)
{
    return CouldNotMoveLine(entry);
}

} // namespace ks::test
