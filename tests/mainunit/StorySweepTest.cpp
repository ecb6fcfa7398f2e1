// Random player stories against a model of what the game and the mod folder
// must hold (mainunit/Stories.h). The sweep plays a fixed range of seeds, or
// as many as fit in a time: KS_STORIES_SEED (the first seed, 1 by default),
// KS_STORIES_COUNT (how many, 2000 by default) or KS_STORIES_SECONDS (for
// how long: then the count is no limit), KS_STORIES_WITHOUT (actions left
// out, see Options). A failing story is printed with its seed, shrunk to the
// shortest story that still fails in the same way, and as code for a fixed
// test below.

#include "CommandTexts.h"
#include "mainunit/Stories.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <string>

namespace ks::test::stories {
namespace {

std::uint64_t FromEnvironment(const char* name, std::uint64_t otherwise)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : otherwise;
}

void Print(const char* heading, const Played& played)
{
    std::cout << "  " << heading << ":\n";
    for (std::size_t i = 0; i < played.steps.size(); ++i)
        std::cout << "    " << i + 1 << ". " << played.steps[i] << "\n";
    std::cout << "    => " << played.failure << "\n";
}

TEST(StorySweepTest, RandomStoriesKeepEveryPromise)
{
    const Options options = Options::FromEnvironment();
    const std::uint64_t first = FromEnvironment("KS_STORIES_SEED", 1);
    const std::uint64_t seconds = FromEnvironment("KS_STORIES_SECONDS", 0);
    const std::uint64_t count = FromEnvironment("KS_STORIES_COUNT", seconds ? 0 : 2000);
    // Shrinking replays a story many times: only the first story of each
    // kind of failure is shrunk, and only so many kinds.
    const std::uint64_t shrinkAtMost = FromEnvironment("KS_STORIES_SHRINK", 10);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::uint64_t played = 0;
    std::uint64_t failed = 0;
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> kinds; // times, first seed
    for (std::uint64_t seed = first;; ++seed) {
        if (count ? played >= count : std::chrono::steady_clock::now() >= end)
            break;
        const Story story = MakeStory(seed, options);
        const Played outcome = Play(story, options);
        ++played;
        if (outcome.failure.empty())
            continue;
        ++failed;
        const std::string signature = Signature(outcome.failure);
        auto& kind = kinds[signature];
        if (kind.first++ > 0)
            continue;
        kind.second = seed;
        std::cout << "story " << seed << " failed: " << signature << "\n";
        if (kinds.size() > shrinkAtMost)
            continue;
        Print("as played", outcome);
        const Story shrunk = Shrink(story, options, signature);
        Print("shrunk", Play(shrunk, options));
        std::cout << "    as code: " << AsCode(shrunk) << "\n";
    }
    for (const auto& [signature, kind] : kinds)
        std::cout << "  " << kind.first << " failed (first seed " << kind.second
                  << "): " << signature << "\n";
    std::cout << "stories: " << played << " played, " << failed << " failed" << std::endl;
    EXPECT_EQ(failed, 0u);
}

// Whether this layer has every action of `story` (kill points, folder
// links); one that lacks any skips the story.
bool Playable(const Story& story)
{
    const Options options;
    return std::all_of(story.begin(), story.end(),
                       [&](const Step& step) { return options.Allows(step.action); });
}

// Stories the sweep found failing, fixed. Each fails on the program as it
// is; enable it with the fault's mending.
class StoryRegressionTest : public ::testing::Test {
protected:
    static void ExpectKept(const Story& story)
    {
        if (!Playable(story))
            GTEST_SKIP() << "this layer lacks an action of the story";
        const Played played = Play(story, Options());
        std::string steps;
        for (std::size_t i = 0; i < played.steps.size(); ++i)
            steps += "\n  " + std::to_string(i + 1) + ". " + played.steps[i];
        EXPECT_EQ(played.failure, "") << steps;
    }
};

// A kill's step: Activate or Deactivate ends at change `n`, or loses power
// there.
Step Killed(Action command, int n, bool powerCut)
{
    const auto odd = command == Action::Deactivate ? 1u : 0u;
    return {Action::Kill, static_cast<std::uint32_t>(2 * (n - 1)) + odd, powerCut ? 1u : 0u};
}

const Step kActivate{Action::Activate, 0, 0};
const Step kDeactivate{Action::Deactivate, 0, 0};

// The mod unpacked in each place a story may unpack it, the game folder
// given in its own letter case and in another, the game and mod folders
// named in ASCII and outside it: beside the game, in its
// folder, as its folder or its "data" folder, through a link, on another
// drive, where the commands work; in a folder the program writes into
// (through a link too), where both refuse and change nothing.
TEST_F(StoryRegressionTest, EveryPlaceAModFolderMayBeIn)
{
    if (!Playable({{Action::ModFolderAt, 0, 0}}))
        GTEST_SKIP() << "this layer lacks folder links";
    // Where the layer has no kill points, the Deactivate that dies is left out.
    const Step dies = Killed(Action::Deactivate, 9, false);
    for (std::uint32_t place = 0; place < 9; ++place)
        for (std::uint32_t spelling = 0; spelling < 4; ++spelling) {
            SCOPED_TRACE("place " + std::to_string(place) + ", spelling " +
                         std::to_string(spelling));
            Story story = {
                {Action::ModFolderAt, place, spelling}, kActivate, {Action::UnpackVersion, 0, 0}};
            if (Playable({dies}))
                story.push_back(dies);
            story.insert(story.end(), {kActivate, kDeactivate});
            const Played played = Play(story, Options());
            std::string steps;
            for (std::size_t i = 0; i < played.steps.size(); ++i)
                steps += "\n  " + std::to_string(i + 1) + ". " + played.steps[i];
            EXPECT_EQ(played.failure, "") << steps;
            ASSERT_GE(played.steps.size(), 2u);
            EXPECT_NE(played.steps[0].find("the mod unpacked into"), std::string::npos) << steps;
            const bool refused = place >= 6;
            EXPECT_EQ(played.steps[1].find(kActivatedText) == std::string::npos, refused) << steps;
        }
}

// A second copy started while the first is at a change of either command,
// beside the game and with the mod folder in the game folder: it is
// refused, changes nothing, and the first finishes.
TEST_F(StoryRegressionTest, ASecondCopyWaitsForTheFirst)
{
    if (!Playable({{Action::ModFolderAt, 0, 0}, {Action::SecondCopy, 0, 0}}))
        GTEST_SKIP() << "this layer lacks folder links or kill points";
    // Deactivate of the first copy stopped at change `n`, then Activate.
    const auto deactivateAt = [](std::uint32_t n) { return 2 * (n - 1) + 1; };
    const auto activateAt = [](std::uint32_t n) { return 2 * (n - 1); };
    for (const std::uint32_t place : {0u, 1u})
        for (const std::uint32_t n : {1u, 4u, 9u}) {
            const Story story = {{Action::ModFolderAt, place, 0},
                                 kActivate,
                                 {Action::SecondCopy, deactivateAt(n), 0},
                                 {Action::SecondCopy, activateAt(n), 1}};
            const Played played = Play(story, Options());
            std::string steps;
            for (std::size_t i = 0; i < played.steps.size(); ++i)
                steps += "\n  " + std::to_string(i + 1) + ". " + played.steps[i];
            EXPECT_EQ(played.failure, "") << steps;
            ASSERT_GE(played.steps.size(), 4u) << steps;
            for (const std::size_t i : {2u, 3u})
                EXPECT_NE(played.steps[i].find("refused"), std::string::npos) << steps;
        }
}

// An earlier version copied the mod's Worm.wav, the very bytes of the game's,
// over the game's; the player deletes the mod's and the backup folder: the
// game's file stays as the game has it now, its new time too (the saved copy
// that had the old one is gone).
TEST_F(StoryRegressionTest, AGameFileWhoseSavedCopyIsGoneKeepsTheTimeItHasNow)
{
    ExpectKept({{Action::EarlierVersion, 3744206257u, 3228433594u},
                {Action::DeleteModFile, 3643939839u, 226109181u},
                {Action::DeleteBackup, 3096154551u, 652309363u}});
}

// The disk fills up while Activate copies the mod's sounds: the backup is
// complete and the mod's files are in the game, and the window still says
// "Unactive" (the next start says "Active").
TEST_F(StoryRegressionTest, AnActivationStoppedPartWayShowsActive)
{
    ExpectKept({{Action::DiskFull, 5, 1}, kActivate});
}

// Deactivate dies after moving the mod's files back, before it records
// "Unactive": Activate answers "Mod is already active!" while the files
// are in the mod folder.
TEST_F(StoryRegressionTest, ActivateAfterAnInterruptedDeactivateActivates)
{
    ExpectKept({kActivate, Killed(Action::Deactivate, 22, true), kActivate});
}

// A new version unpacked over the active mod, KSinfo.dat read-only: the
// game folder answer cannot be recorded, the start says so and that the
// commands cannot find the game; the window cannot tell what the game holds
// then, and the way back (KSinfo.dat writable again, a new start) finishes.
TEST_F(StoryRegressionTest, AStartThatCannotRecordTheGameFolderIsFinishedByTheWayBack)
{
    ExpectKept({kActivate, {Action::UnpackVersion, 0, 0}, {Action::MakeReadOnly, 0, 0}, kActivate});
}

// The player edits a file the mod put into the game; Deactivate leaves it
// there and dies while it tidies the backup away. Activate then counts the
// player's file as the mod's, "already in place", and reports success.
TEST_F(StoryRegressionTest, AFileChangedInTheGameIsNotTakenForTheModsAfterAKill)
{
    ExpectKept({kActivate,
                {Action::GameUpdate, 3786246589u, 318230207u},
                Killed(Action::Deactivate, 26, true),
                kActivate});
}

// A saved copy in the backup folder is read-only (copied off a CD, an
// antivirus restore) and the game updated that list meanwhile: Deactivate
// says "Mod deactivated!" and leaves the stale copy in "data\backup of
// sfx.tmp", which the next command takes for an interrupted run's.
TEST_F(StoryRegressionTest, AReadOnlySavedCopyIsTakenAwayWithTheBackup)
{
    ExpectKept({kActivate, {Action::MakeReadOnly, 15, 0}, {Action::GameUpdate, 0, 3}, kDeactivate});
}

// An earlier version's activation (no record), a Deactivate that dies
// after moving files back: Activate answered "Mod is already active!" while
// the files were in the mod folder.
TEST_F(StoryRegressionTest, AnEarlierVersionsActivationTakenOutInPartIsActivatedAgain)
{
    ExpectKept({{Action::EarlierVersion, 1536214243u, 2215295337u},
                {Action::Kill, 4286712141u, 500507079u},
                {Action::Activate, 2059805349u, 993466385u}});
}

// A Deactivate that leaves a list the game changed for the player to
// choose, then the player deletes the backup folder instead: every
// Deactivate refused, saying the game holds nothing of the mod's, with
// "Active" for good.
TEST_F(StoryRegressionTest, ABackupDeletedAfterAPartWayDeactivateIsFinished)
{
    ExpectKept({{Action::Activate, 542898529u, 2015936078u},
                {Action::GameUpdate, 665407457u, 1028402087u},
                {Action::Deactivate, 489766189u, 2425103685u},
                {Action::DeleteBackup, 3665942171u, 3552464686u}});
}

// The backup folder deleted, the game on another drive, and the Deactivate
// that takes the mod out without it dies: the game folder must still hold
// the game's four lists, or the next start takes it for no game folder.
TEST_F(StoryRegressionTest, ATakeOutWithoutBackupKeepsTheGameAGame)
{
    ExpectKept({{Action::Activate, 2716109716u, 3629978760u},
                {Action::DeleteBackup, 915429775u, 1397974510u},
                {Action::OtherDrive, 1063347812u, 3863260053u},
                {Action::Kill, 1417660949u, 1072525980u}});
}

// Activate loses power while it copies a sound, the player deletes the
// backup folder: the partial copy stayed in the game's sound folder.
TEST_F(StoryRegressionTest, APartialSoundCopyGoesWithoutABackupToo)
{
    ExpectKept({{Action::Kill, 2857003180u, 2298964087u},
                {Action::DeleteBackup, 2342992620u, 3299512242u}});
}

// The backup folder deleted, then the Deactivate that takes the mod out
// without it dies after the files are back: the mod's copies of the game's
// sound lists stay by design, and every later Deactivate refused.
TEST_F(StoryRegressionTest, ATakeOutWithoutBackupStoppedAtTheEndIsFinished)
{
    ExpectKept({{Action::UnpackVersion, 3478116411u, 1965310683u},
                {Action::Activate, 2169235724u, 478360089u},
                {Action::DeleteBackup, 1529068744u, 585254178u},
                {Action::Kill, 1469308171u, 1092515312u}});
}

// An earlier version's activation, its backup folder deleted, a Deactivate
// that loses power once done: Activate answered "Mod is already active!"
// with the mod's files in the mod folder.
TEST_F(StoryRegressionTest, WithoutABackupFolderFilesInTheModFolderAreNoActiveMod)
{
    ExpectKept({{Action::EarlierVersion, 4172285203u, 2364689757u},
                {Action::DiskFull, 1579897524u, 752657474u},
                {Action::DeleteBackup, 1674332309u, 745495775u},
                {Action::Kill, 354869933u, 1238061027u},
                {Action::Activate, 3621753238u, 3885238335u}});
}

// The game on another drive, Activate dies in a move between drives, the
// player deletes the backup folder: "Mod is not active!" left the partial
// copy in the game.
TEST_F(StoryRegressionTest, APartialCopyOfAMoveGoesWithoutABackupToo)
{
    ExpectKept({{Action::OtherDrive, 1332512336u, 4143605524u},
                {Action::UnpackVersion, 958621426u, 2873812757u},
                {Action::UnpackVersion, 2073744874u, 3461121916u},
                {Action::Kill, 3459442610u, 534676774u},
                {Action::DeleteBackup, 2005372920u, 2559265272u}});
}

// Activate dies, the player deletes the backup folder and presses Activate
// (the files the first one moved are the game's for all the program can
// tell), then unpacks the version they came with again: the Deactivate that
// takes the second activation out showed "Unactive" while the game still
// held those files, which the mod folder now proves to be the mod's. It asks
// about them now, and they go.
TEST_F(StoryRegressionTest, FilesAnEarlierActivationLeftAreAskedAbout)
{
    ExpectKept({{Action::Kill, 3625284840u, 1428336748u},
                {Action::DeleteBackup, 322068325u, 1074337404u},
                {Action::Activate, 551925771u, 1907977826u},
                {Action::UnpackVersion, 2142545986u, 4118781494u}});
}

// Activate loses power, the player deletes the backup folder, an earlier
// version of the program activates, and the version whose texture the first
// Activate moved is unpacked again: the game's copy has the mod folder's very
// bytes, so it is the mod's and goes, its bytes kept in the mod folder.
TEST_F(StoryRegressionTest, AFileTheModFolderHasAgainByteForByteIsTheMods)
{
    ExpectKept({{Action::Kill, 3749785594u, 3279344431u},
                {Action::DeleteBackup, 1371241263u, 3759638478u},
                {Action::EarlierVersion, 3384576595u, 3563321887u},
                {Action::UnpackVersion, 214345939u, 4038056470u}});
}

// Activate loses power, the player deletes the backup folder, an earlier
// version of the program activates, then the player edits a building the
// first Activate moved: the mod's only copy of it is gone by the player's
// own hand, and the edited file goes back into the mod folder.
TEST_F(StoryRegressionTest, AnEditedFileOfTheModsInTheGameIsThePlayers)
{
    ExpectKept({{Action::Kill, 494815542u, 1759607993u},
                {Action::DeleteBackup, 598772373u, 2400802947u},
                {Action::EarlierVersion, 4100246574u, 1627627768u},
                {Action::GameUpdate, 1452976125u, 369890221u}});
}

// A read-only file of the mod's in a move between drives when Activate
// dies: the partial copy has the source's attributes, and stayed.
TEST_F(StoryRegressionTest, AReadOnlyPartialCopyGoesToo)
{
    ExpectKept({{Action::MakeReadOnly, 2087363304u, 453886041u},
                {Action::OtherDrive, 1251503688u, 4228045368u},
                {Action::Kill, 854702550u, 2205514764u},
                {Action::Deactivate, 390661758u, 3690655314u}});
}

// An earlier version's activation taken out on a full disk: a file that
// could not come back was reported, and "Unactive" recorded all the same.
TEST_F(StoryRegressionTest, AFileThatCannotComeBackKeepsAnEarlierVersionActive)
{
    ExpectKept({{Action::EarlierVersion, 3469705274u, 765404876u},
                {Action::OtherDrive, 2042772485u, 1740269377u},
                {Action::DiskFull, 1856659735u, 2113146474u},
                {Action::Deactivate, 3241565381u, 3093722085u}});
}

// An earlier version's activation on another drive, its Deactivate losing
// power, then a game update changes a file of the mod's that the game still
// holds: Activate counts it in place (the mod folder lacks it), and it goes
// back into the mod folder on the way back, as the model expects of a file a
// game update changed.
TEST_F(StoryRegressionTest, AFileAGameUpdateChangedIsInPlaceForActivate)
{
    ExpectKept({{Action::OtherDrive, 845072317u, 3470596191u},
                {Action::EarlierVersion, 1014179031u, 2015866260u},
                {Action::Kill, 1211155805u, 1566834585u},
                {Action::GameUpdate, 690658621u, 2241609348u},
                {Action::Activate, 1004837852u, 1244350044u}});
}

// Activate dies on its way to another drive, the player deletes the backup
// folder, and the disk fills while Deactivate moves the mod's files back: a
// file that could not go back is the mod's only while a file with the mod
// folder's very bytes proves it, and that file went all the same; the next
// start showed "Unactive".
TEST_F(StoryRegressionTest, AFileThatCouldNotGoBackKeepsItsProof)
{
    ExpectKept({{Action::OtherDrive, 441630763u, 751348048u},
                {Action::Kill, 262382192u, 2662126110u},
                {Action::DeleteBackup, 2968167019u, 2481958315u},
                {Action::DiskFull, 1271841188u, 1868998573u},
                {Action::Kill, 3644752491u, 1989615003u}});
}

// The game's sound file with the very bytes of the mod's (hidden in the
// game, its own time): Deactivate took the mod's copy in its place for the
// game's own, by its bytes, and deleted the saved copy, whose attributes and
// time were the game's.
TEST_F(StoryRegressionTest, AGameFileWithTheModsBytesComesBackWithItsMarks)
{
    ExpectKept({kActivate, {Action::GameUpdate, 1509189913u, 1356052571u}});
    // Without a record, the mod folder no longer having that sound file.
    ExpectKept({{Action::EarlierVersion, 1982357430u, 3575730972u},
                {Action::DeleteModFile, 2452279734u, 526922915u}});
}

// An earlier version's activation with the game on another drive: the mod's
// hidden file moved across and back keeps its attributes.
TEST_F(StoryRegressionTest, AHiddenModFileMovedToAnotherDriveStaysHidden)
{
    ExpectKept({{Action::OtherDrive, 178718631u, 1999389069u},
                {Action::EarlierVersion, 2605606275u, 1541165294u}});
}

// The backup folder deleted, the mod's file in the game edited by the
// player, taken back with the mod's files and moved in again; then a new
// version that no longer lists it and a damaged record the player deletes:
// the edited file stays in the game as the game's, one file, not also a
// second one of the mod's that went missing.
TEST_F(StoryRegressionTest, AGameFileTheNewVersionNoLongerListsStays)
{
    ExpectKept({{Action::SecondCopy, 3038217620u, 2835579895u},
                {Action::DeleteBackup, 1856993202u, 3585872927u},
                {Action::GameUpdate, 3467705481u, 2483947181u},
                {Action::SecondCopy, 1344448955u, 3506937666u},
                {Action::Activate, 2032654687u, 2246929878u},
                {Action::UnpackVersion, 1615922765u, 2608490384u},
                {Action::DamageRecord, 1689731520u, 3018425510u}});
}

} // namespace
} // namespace ks::test::stories
