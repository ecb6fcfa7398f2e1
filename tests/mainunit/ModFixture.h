#pragma once

// A small mod in the working folder (the mod folder) and a game folder
// "game" inside it, with the main window built on the headless toolkit, so a
// test clicks the buttons exactly as the window's user does.

#include "CommandTexts.h"
#include "MainUnit.h"
#include "fs/Faults.h"
#include "support/TestFolder.h"
#include "transfer/DataFolders.h"
#include "transfer/ReportEntries.h"
#include "transfer/SavedGameFiles.h"
#include "transfer/SharedState.h"
#include "transfer/Transfer.h"
#include "ui/headless/HeadlessBackend.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ks::test {

inline const std::string kActivatedMessage = kActivatedText;
inline const std::string kDeactivatedMessage = kDeactivatedText;

struct ModFile {
    std::string section; // the game-side folder, relative to the game folder, "/"-separated
    std::string name;
    std::string bytes;
};

// The mod's files by section, in the order KSinfo.dat lists them. In the sound
// section "GeneralSFX.txt" replaces one of the game's own sound lists,
// "Spice.wav" a sound file of the game's, and "Worm.wav" one of the game's
// that has the same bytes (only the backup tells them apart).
inline const std::vector<ModFile>& ModFiles()
{
    static const std::vector<ModFile> files = {
        {Slashed(kBuildingsFolder), "Palace.xbf", "palace\r\n\x01\x02\r\n"},
        {Slashed(kBuildingsFolder), "Barracks.xbf", "barracks\r\n"},
        {Slashed(kTexturesFolder), "Sand.tga", "sand\r\n"},
        {Slashed(kUnitsFolder), "Trike.xbf", "trike\r\n"},
        {Slashed(kUnitsFolder), "Ornithopter.xbf", "wings\r\n"},
        {Slashed(kModelFolder), "Trike.bin", "model\r\n"},
        {Slashed(kSoundFolder), "GeneralSFX.txt", "mod general list\r\n"},
        {Slashed(kSoundFolder), "Kestrane.wav", "not really a wave\r\n"},
        {Slashed(kSoundFolder), "Spice.wav", "mod spice\r\n"},
        {Slashed(kSoundFolder), "Worm.wav", "the same worm\r\n"},
        {Slashed(kStringsFolder), "Text.uib", "strings\r\n"},
        {Slashed(kStringsFolder), "Help.uib", "help\r\n"},
    };
    return files;
}

// The game's four sound lists as stored in its sound folder (the Ordos list
// in capitals, as some installations have it).
inline const std::map<std::string, std::string>& GameSoundLists()
{
    static const std::map<std::string, std::string> lists = {
        {"AtreidesSFX.txt", "atreides 1\r\natreides 2\r\n"},
        {"GeneralSFX.txt", "general 1\r\n\r\ngeneral 3\r\n"},
        {"HarkonnenSFX.txt", "harkonnen\r\n"},
        {"ORDOSSFX.txt", "ordos\r\n"},
    };
    return lists;
}

// Every file of the game's sound folder: the lists, and a sound file of the
// game's own that the mod replaces (not text: it must come back byte for
// byte).
inline const std::map<std::string, std::string>& GameSoundFiles()
{
    static const std::map<std::string, std::string> files = [] {
        auto all = GameSoundLists();
        all.emplace("Spice.wav", std::string("RIFF\0\x1a\r\rgame spice\n", 19));
        all.emplace("Worm.wav", "the same worm\r\n");
        return all;
    }();
    return files;
}

class ModFixture : public ::testing::Test {
protected:
    ModFixture()
    {
        ui::Application.SetTitle(kApplicationTitle);
        ErrorText.clear();
        GamePath.clear();
        gamePath_ = folder_.Path() + "game\\";
    }

    ~ModFixture() override
    {
        fs::DisarmFaults();
        MainForm = nullptr;
        form_.reset();
        InfoFile.Close();
        ErrorText.clear();
        GamePath.clear();
        CurrentLine.clear();
    }

    // Lays out the mod and the game folder; line 2 of KSinfo.dat is
    // `gameLine` (the game folder by default).
    void LayOut(const std::string& state = "Unactive", const std::string* gameLine = nullptr)
    {
        for (const auto& file : ModFiles())
            WriteBytes(file.name, file.bytes);
        for (const auto& [name, bytes] : GameSoundFiles())
            WriteBytes("game/data/sfx/" + name, bytes);
        WriteBytes("KSinfo.dat", InfoText(state, gameLine ? *gameLine : gamePath_));
    }

    // KSinfo.dat listing `files` (in the order of the sections).
    static std::string InfoText(const std::string& state, const std::string& gameLine,
                                const std::vector<ModFile>& files = ModFiles())
    {
        std::string text = state + "\r\n" + gameLine + "\r\nKestrane test mod\r\n";
        std::string section = SectionAfter(0);
        int marker = 0;
        for (const auto& file : files) {
            // Close every section up to the file's own (the textures one is
            // followed directly by the units one, and so on).
            while (file.section != section) {
                text += std::string(kSectionMarkers[marker++]) + "\r\n";
                section = SectionAfter(marker);
            }
            text += file.name + "\r\n";
        }
        while (marker < 5)
            text += std::string(kSectionMarkers[marker++]) + "\r\n";
        return text;
    }

    // Creates the main window and lets it receive the focus for the first time.
    TMainForm& StartProgram()
    {
        form_ = std::make_unique<TMainForm>();
        MainForm = form_.get();
        form_->Activate();
        return *form_;
    }

    std::vector<std::string> Messages() const { return dialogs_.Messages(); }

    enum class Command { Activate, Deactivate };

    void Click(Command command)
    {
        dialogs_.Clear();
        if (command == Command::Activate)
            form_->InstallButton.Click();
        else
            form_->UninstallButton.Click();
    }

    // Lays out the mod and the game and activates the mod; answers the game
    // folder as it was before.
    std::string ActivateFirstVersion()
    {
        LayOut();
        const std::string before = Snapshot("game");
        StartProgram();
        Click(Command::Activate);
        EXPECT_EQ(Messages(), std::vector<std::string>{kActivatedMessage});
        return before;
    }

    std::string InfoFor(const std::string& state) const { return InfoText(state, gamePath_); }

    // What must hold whatever happened: every mod file in exactly one place
    // with its bytes, every file of the game's sound folder whole in the game
    // or saved, KSinfo.dat as before or as after.
    void ExpectNothingLost(const std::string& infoBefore, const std::string& infoAfter,
                           const std::string& when) const
    {
        SCOPED_TRACE(when);
        for (const auto& file : ModFiles()) {
            const auto inMod = ReadBytes(file.name);
            if (file.section == "data/sfx/") {
                EXPECT_EQ(inMod, file.bytes) << file.name;
                continue;
            }
            const auto inGame = ReadBytes("game/" + file.section + file.name);
            EXPECT_TRUE(inMod.has_value() != inGame.has_value()) << file.name << " in both or none";
            EXPECT_EQ(inMod.value_or(inGame.value_or("")), file.bytes) << file.name;
        }
        for (const auto& [name, bytes] : GameSoundFiles())
            EXPECT_TRUE(GameFileKept(name, bytes)) << name << " lost";
        const auto info = ReadBytes("KSinfo.dat");
        EXPECT_TRUE(info == infoBefore || info == infoAfter) << "KSinfo.dat: " << info.value_or("");
    }

    // A command that says it succeeded did all of its work.
    void ExpectSuccessOnlyWhenDone() const
    {
        for (const auto& message : Messages()) {
            if (message == kActivatedMessage) {
                for (const auto& file : ModFiles())
                    EXPECT_EQ(ReadBytes("game/" + file.section + file.name), file.bytes)
                        << file.name << ": activation reported, the file is not in the game";
                EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Active"));
            }
            // The backup folder going is tidying up, which may fail silently.
            if (message == kDeactivatedMessage)
                ExpectFilesBack();
        }
    }

    // A game-side folder of the program's (relative to GamePath) as the test
    // helpers take it, from the mod folder.
    static std::string InGame(std::string folder)
    {
        std::replace(folder.begin(), folder.end(), '\\', '/');
        return "game/" + folder;
    }

    // The mod and the game as they were before the first activation.
    void ExpectBackAsBefore() const
    {
        ExpectFilesBack();
        EXPECT_FALSE(IsFolder(InGame(kBackupFolder)));
        EXPECT_FALSE(IsFolder(InGame(kUnfinishedBackupFolder)));
    }

    void ExpectFilesBack() const
    {
        for (const auto& file : ModFiles())
            EXPECT_EQ(ReadBytes(file.name), file.bytes) << file.name << " not back";
        for (const auto& [name, bytes] : GameSoundFiles())
            EXPECT_EQ(ReadIgnoringCase("game/data/sfx", name), bytes) << name << " not back";
        EXPECT_FALSE(IsFile("game/data/sfx/Kestrane.wav"));
        EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Unactive"));
    }

    // Whether the game's own sound file `name` is whole in the game or saved,
    // the backup finished or not.
    static bool GameFileKept(const std::string& name, const std::string& bytes)
    {
        for (const char* folder : {kSoundFolder, kBackupFolder, kUnfinishedBackupFolder})
            if (ReadIgnoringCase(InGame(folder), name) == bytes)
                return true;
        return false;
    }

    ui::headless::Session ui_;
    ui::headless::ScriptedDialogs& dialogs_ = ui_.dialogs;
    ui::headless::HeadlessBackend& backend_ = ui_.backend;
    TestFolder folder_;
    std::string gamePath_;
    std::unique_ptr<TMainForm> form_;

private:
    static std::string SectionAfter(int markersPassed)
    {
        return Slashed(kSectionFolders[markersPassed]);
    }
};

} // namespace ks::test
