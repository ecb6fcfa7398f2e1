#include "modinfo/ModInfo.h"

#include "fs/FileSystem.h"
#include "fs/Paths.h"
#include "modinfo/GameFolder.h"
#include "modinfo/TextFile.h"
#include "ui/Dialogs.h"

namespace ks {
namespace {

// GetGamePath opens the file by this spelling of its name, and the error box
// of a failed start names the file as it was opened: the player has always
// seen "KSInfo.dat" there (MainUnitTest.MissingInfoFileAtStart, the e2e
// missing_info_error). Names match without regard to case, so it is the same
// file as kInfoFileName.
constexpr const char* kGamePathInfoFileName = "KSInfo.dat";

constexpr const char* kMissingInfoMessage =
    "Could not find: \"KSinfo.dat\", extract it from the Kestrane mod zip-file, and put it in "
    "the same folder as this \"KSActivator.exe\".";

} // namespace

bool IsModActive()
{
    if (!fs::FileExists(kInfoFileName)) {
        ui::ShowMessage(kMissingInfoMessage);
        return false;
    }
    return ReadIsModActive();
}

bool ReadIsModActive()
{
    TextFile info;
    info.ResetDecoded(kInfoFileName);
    const std::string state = info.ReadLine();
    info.Close();
    return state == kActive;
}

bool GamePathRecorded()
{
    TextFile info;
    info.ResetDecoded(kGamePathInfoFileName);
    info.ReadLine();
    const bool recorded = info.ReadLine() != kEmptyGamePath;
    info.Close();
    return recorded;
}

std::string GetGamePath()
{
    TextFile info;
    info.ResetDecoded(kGamePathInfoFileName);
    info.ReadLine();
    const std::string gamePath = info.ReadLine();
    info.Close();
    if (gamePath != kEmptyGamePath)
        return WithFinalBackslash(gamePath);
    return AskGamePath();
}

void SetInfoValue(const std::string& key, const std::string& value)
{
    // The current file is the only source: a temporary copy found lying
    // around is a leftover of an interrupted run, not the state.
    TextFile source;
    source.ResetDecoded(kInfoFileName);
    // Refused before anything is written, so that nothing changes at all.
    if (fs::IsReadOnly(kInfoFileName))
        fs::RaiseInOutError(fs::kErrorAccessDenied, kInfoFileName);

    // Declared before the copy's file, so that the copy is closed by the time
    // it is removed.
    fs::TemporaryFile temporaryCopy(kInfoTempFileName);
    // In the encoding the file came in: every line but the one rewritten
    // keeps its characters, those the ANSI code page lacks included.
    TextFile copy;
    copy.Rewrite(kInfoTempFileName, source.Encoding());

    if (key == kStatusKey) {
        copy.WriteLine(value);
        source.ReadLine();
        source.CopyLineTo(copy);
    } else if (key == kGamePathKey) {
        source.CopyLineTo(copy);
        copy.WriteLine(value);
        source.ReadLine();
    }
    while (!source.Eof())
        source.CopyLineTo(copy);

    // On the disk before it takes the file's place: a crash then leaves the
    // old content or the new, never a part of either.
    copy.Flush();
    copy.Close();
    source.Close();
    const fs::ErrorCode replaced = fs::ReplaceOneFile(kInfoTempFileName, kInfoFileName);
    if (replaced != fs::kErrorSuccess)
        fs::RaiseInOutError(replaced, kInfoFileName);
    temporaryCopy.Keep();
}

std::string WithFinalBackslash(const std::string& gamePath)
{
    if (gamePath.empty() || gamePath == kEmptyGamePath || fs::IsDelimiter(gamePath.back()))
        return gamePath;
    return gamePath + '\\';
}

} // namespace ks
