// Nothing is lost, whenever the program dies: each command runs in a forked
// child process that ends at once, with no clean-up, at its 1st, 2nd, ...
// change to disk (a write is cut in the middle), or loses power there (what
// was not forced to the disk is lost as well); then the ways back of
// mainunit/KillPointSweep.h. More layouts are swept here too.

#include "mainunit/KillPointSweep.h"

#include "support/KilledRun.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <set>
#include <unistd.h>
#include <vector>

namespace ks::test {
namespace {

using fs::KillMode;

class KillPointSweepTest : public KillPointSweep {
protected:
    // A change to the folders around the death: `setUp` after the mod and
    // the game are laid out, `between` after Activate (the commands before
    // it and the death are then Deactivate's). Its end state is that of the
    // same clicks without a death.
    struct Variant {
        const char* name;
        std::function<void(KillPointSweepTest&)> setUp;
        std::function<void(KillPointSweepTest&)> between;
    };

    // Every file under the mod folder, the game's on a file system of its
    // own included, with its bytes; the run's own folder in KSinfo.dat's
    // game folder line is left out, so that runs compare.
    static std::map<std::string, std::string> BothFolders(const TestFolder& run)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 ".", std::filesystem::directory_options::follow_directory_symlink)) {
            const std::string name = entry.path().generic_string();
            if (entry.is_directory()) {
                files[name + "/"] = "";
                continue;
            }
            std::string bytes = *ReadBytes(name);
            for (std::size_t at; (at = bytes.find(run.Path())) != std::string::npos;)
                bytes.replace(at, run.Path().size(), "<run>/");
            files[name + AttributesTag(name)] = bytes;
        }
        return files;
    }

    // Every file's bytes, but those of KSinfo.dat and the record of what
    // went in: none may be missing after any click.
    static std::multiset<std::string> ContentsOf(const std::map<std::string, std::string>& state)
    {
        std::multiset<std::string> contents;
        for (const auto& [name, bytes] : state)
            if (name.back() != '/' && name.find("KSActivator.rec") == std::string::npos &&
                name != "./KSinfo.dat")
                contents.insert(bytes);
        return contents;
    }

    void LayOutVariant(const Variant& variant, TestFolder& run, const std::string& gameFolder)
    {
        dialogs_.ForgetAnswers();
        gamePath_ = run.Path() + "game\\";
        if (!gameFolder.empty()) {
            std::filesystem::create_directories(gameFolder);
            ASSERT_EQ(symlink(gameFolder.c_str(), "game"), 0);
        }
        LayOut();
        GiveAttributes();
        if (variant.setUp)
            variant.setUp(*this);
    }

    // The end state of the variant's clicks without a death.
    std::map<std::string, std::string> CleanEnd(const Variant& variant, Command killed,
                                                const std::string& gameFolder)
    {
        TestFolder run;
        LayOutVariant(variant, run, gameFolder);
        StartProgram();
        Click(Command::Activate);
        if (killed == Command::Deactivate && variant.between)
            variant.between(*this);
        StartProgram();
        Click(killed);
        if (killed == Command::Activate) {
            StartProgram();
            Click(Command::Deactivate);
        }
        const auto end = BothFolders(run);
        if (!gameFolder.empty())
            std::filesystem::remove_all(gameFolder);
        return end;
    }

    // Kills `killed` at every change to disk, in a run laid out as the
    // variant says; then Activate once if that was killed, and Deactivate
    // until the mod is not active, each in a new run: no file's bytes may be
    // missing after any click, and the end is that of a clean run.
    std::pair<int, int> SweepVariant(const Variant& variant, Command killed, bool otherFileSystem)
    {
        int killPoints = 0;
        int recoveries = 0;
        const std::string gameFolder =
            otherFileSystem ? std::string("/dev/shm/ks-sweep-game-") + std::to_string(getpid())
                            : "";
        const auto end = CleanEnd(variant, killed, gameFolder);
        const std::multiset<std::string> kept = ContentsOf(end);
        if (!variant.setUp && !variant.between) {
            TestFolder laidOut;
            LayOutVariant(variant, laidOut, gameFolder);
            EXPECT_EQ(BothFolders(laidOut), end) << "a clean run does not end as laid out";
            if (!gameFolder.empty())
                std::filesystem::remove_all(gameFolder);
        }
        for (KillMode mode : {KillMode::Kill, KillMode::PowerCut}) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(std::string(variant.name) +
                             (otherFileSystem ? ", game on /dev/shm" : "") +
                             (killed == Command::Activate ? ": Activate" : ": Deactivate") +
                             (mode == KillMode::Kill ? " killed" : " losing power") +
                             " at change " + std::to_string(n));
                TestFolder run;
                LayOutVariant(variant, run, gameFolder);
                StartProgram();
                if (killed == Command::Deactivate) {
                    Click(Command::Activate);
                    if (variant.between)
                        variant.between(*this);
                    StartProgram();
                }
                const int exit = RunKilledAt(n, mode, [&] { Click(killed); });
                EXPECT_TRUE(exit == 0 || exit == fs::kKilledExitCode) << exit;
                if (exit != fs::kKilledExitCode) {
                    if (!gameFolder.empty())
                        std::filesystem::remove_all(gameFolder);
                    break;
                }
                ++killPoints;
                std::vector<Command> clicks;
                if (killed == Command::Activate)
                    clicks.push_back(Command::Activate);
                clicks.push_back(Command::Deactivate);
                for (int i = 0; i < 3 && (i < static_cast<int>(clicks.size()) ||
                                          (ReadBytes("KSinfo.dat")->rfind("Active", 0) == 0 ||
                                           IsFolder(InGame(kBackupFolder))));
                     ++i) {
                    StartProgram();
                    Click(i < static_cast<int>(clicks.size()) ? clicks[i] : Command::Deactivate);
                    for (const auto& shown : dialogs_.Shown())
                        EXPECT_NE(shown.icon, ui::BoxIcon::Error) << shown.text;
                    const std::multiset<std::string> now = ContentsOf(BothFolders(run));
                    for (const std::string& bytes : kept)
                        EXPECT_GE(now.count(bytes), kept.count(bytes)) << "lost: " << bytes;
                    ++recoveries;
                }
                EXPECT_EQ(BothFolders(run), end);
                if (!gameFolder.empty())
                    std::filesystem::remove_all(gameFolder);
                if (HasFailure())
                    return {killPoints, recoveries};
            }
        }
        return {killPoints, recoveries};
    }

    std::pair<int, int> SweepVariants()
    {
        const Variant plain{"the mod as laid out", nullptr, nullptr};
        // A listed file the mod lacks, whose name the game has a file of.
        const Variant missing{"a missing file with the game's namesake",
                              [](KillPointSweepTest&) {
                                  ASSERT_EQ(fs::DeleteOneFile("Trike.bin"), fs::kErrorSuccess);
                                  WriteBytes("game/data/model/Trike.bin", "the game's model\r\n");
                              },
                              nullptr};
        // A newer version unpacked over the active one.
        const Variant update{
            "a newer version unpacked over it", nullptr, [](KillPointSweepTest& test) {
                WriteBytes("Palace.xbf", "palace 1.1\r\n");
                WriteBytes("Harvester.xbf", "harvester\r\n");
                WriteBytes("Kestrane.wav", "a new sound\r\n");
                std::vector<ModFile> files;
                for (const auto& file : ModFiles())
                    if (file.name != "Barracks.xbf")
                        files.push_back(file);
                files.insert(files.begin() + 1, {"data/3ddata/buildings/", "Harvester.xbf", ""});
                WriteBytes("KSinfo.dat", InfoText("Unactive", test.gamePath_, files));
            }};
        // The mod folder deleted and unpacked again.
        const Variant afresh{"the mod unpacked afresh", nullptr, [](KillPointSweepTest& test) {
                                 for (const auto& file : ModFiles())
                                     WriteBytes(file.name, file.bytes);
                                 WriteBytes("KSinfo.dat", test.InfoFor("Unactive"));
                             }};
        // The player's answer to every question of a variant.
        const auto answering = [](bool yes) {
            return [yes](KillPointSweepTest& test) {
                for (int i = 0; i < 8; ++i)
                    test.dialogs_.AnswerQuestion(yes);
            };
        };
        // A building an earlier activation left in the game, its backup
        // folder since deleted; the mod unpacked again once this one is
        // active. Deactivate asks about it, and the player lets it go, or
        // keeps it (No, as the command line answers): the backup folder then
        // stays with it, emptied.
        const auto leaveBuilding = [](KillPointSweepTest&) {
            std::filesystem::create_directories("game/data/3ddata/buildings");
            std::filesystem::rename("Barracks.xbf", "game/data/3ddata/buildings/Barracks.xbf");
        };
        const auto unpackBuilding = [](KillPointSweepTest&) {
            for (const auto& file : ModFiles())
                if (file.name == "Barracks.xbf")
                    WriteBytes(file.name, file.bytes);
        };
        const auto leftBehindAnswered = [&](const char* name, bool yes) {
            return Variant{name,
                           [leaveBuilding, answer = answering(yes)](KillPointSweepTest& test) {
                               leaveBuilding(test);
                               answer(test);
                           },
                           unpackBuilding};
        };
        const Variant leftBehind =
            leftBehindAnswered("a building an earlier activation left", true);
        const Variant leftBehindKept =
            leftBehindAnswered("a building an earlier activation left, kept", false);
        // The backup folder deleted by the player while the mod is active:
        // Deactivate asks about the moved files the mod folder lacks, and the
        // player has them moved back.
        const Variant backupGone{
            "the backup folder deleted", answering(true),
            [](KillPointSweepTest&) { std::filesystem::remove_all(InGame(kBackupFolder)); }};
        int killPoints = 0;
        int recoveries = 0;
        const auto add = [&](std::pair<int, int> counts) {
            killPoints += counts.first;
            recoveries += counts.second;
        };
        for (Command killed : {Command::Activate, Command::Deactivate}) {
            add(SweepVariant(plain, killed, true));
            add(SweepVariant(missing, killed, false));
        }
        add(SweepVariant(update, Command::Deactivate, false));
        add(SweepVariant(leftBehind, Command::Deactivate, false));
        add(SweepVariant(leftBehindKept, Command::Deactivate, false));
        add(SweepVariant(backupGone, Command::Deactivate, false));
        add(SweepVariant(afresh, Command::Deactivate, false));
        return {killPoints, recoveries};
    }
};

TEST_F(KillPointSweepTest, NothingIsLostWheneverTheProgramDies)
{
    const Counts counts = SweepWaysBack(
        {KillMode::Kill, KillMode::PowerCut}, [](Command) { return 1; },
        [this](int n, KillMode mode, Command command) {
            return RunKilledAt(n, mode, [&] { Click(command); });
        });
    if (HasFailure())
        return;
    int killPoints = counts.killPoints;
    int recoveries = counts.recoveries;
    const auto [variantKillPoints, variantRecoveries] = SweepVariants();
    killPoints += variantKillPoints;
    recoveries += variantRecoveries;
    std::cout << "kill-point sweep: " << killPoints << " kill points, " << recoveries
              << " recoveries\n";
    EXPECT_GT(killPoints, 100);
}

} // namespace
} // namespace ks::test
