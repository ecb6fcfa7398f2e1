// What a command asks of the file system, counted: a few listings of its
// folders, not one look-up per file "KSinfo.dat" lists. (Under Wine a look-up
// of a name a folder lacks reads the whole folder: one per listed file would
// make a command's cost grow with the files times the folder's size.) The
// game's buildings folder holds files of its own, as a played game's does.

#include "fs/Faults.h"
#include "mainunit/ModFixture.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace ks::test {
namespace {

const std::string kBuildings = Slashed(kBuildingsFolder);

std::string BuildingName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "MoreBuildings%04d.xbf", number);
    return name;
}

// The game's own buildings, none of them the mod's.
constexpr int kGamesOwnBuildings = 30;

enum class Press { Activate, Deactivate };

class LookUpsTest : public ModFixture {
protected:
    // The mod's files with `extra` more buildings, and the game's own.
    void LayOutWith(int extra, const std::string& state = "Unactive")
    {
        LayOut(state);
        std::vector<ModFile> files = ModFiles();
        for (int number = 1; number <= extra; ++number) {
            files.insert(files.begin() + 2, {kBuildings, BuildingName(number), "more\r\n"});
            WriteBytes(BuildingName(number), "more\r\n");
        }
        for (int number = 1; number <= kGamesOwnBuildings; ++number)
            WriteBytes("game/" + kBuildings + "Game" + std::to_string(number) + ".xbf", "game\r\n");
        WriteBytes("KSinfo.dat", InfoText(state, gamePath_, files));
    }

    // The look-ups (FaultOp::Exists: FileExists, FolderExists, StampOf,
    // the listings) that `step` makes.
    static int LookUpsOf(const std::function<void()>& step)
    {
        fs::DisarmFaults();
        step();
        return fs::OperationsBegun(fs::FaultOp::Exists);
    }

    void StartCounted(int& lookUps)
    {
        lookUps = LookUpsOf([&] { StartProgram(); });
    }

    void PressButton(Press button)
    {
        Click(button == Press::Activate ? Command::Activate : Command::Deactivate);
    }

    void PressCounted(Press button, int& lookUps)
    {
        lookUps = LookUpsOf([&] { PressButton(button); });
    }
};

// Each way into a command that asks about every listed file, with the step
// counted in it and the one box that step shows ("" for none).
struct Scene {
    const char* name;
    const char* state; // line 1 of "KSinfo.dat" as laid out
    // The commands clicked before the counted step, which is the window's
    // start when `clicked` is empty, and otherwise its last command.
    std::vector<Press> clicked;
    std::string box;
};

void PrintTo(const Scene& scene, std::ostream* out)
{
    *out << scene.name;
}

class LookUpsSceneTest : public LookUpsTest, public ::testing::WithParamInterface<Scene> {};

using C = Press;

INSTANTIATE_TEST_SUITE_P(
    Scenes, LookUpsSceneTest,
    ::testing::Values(
        // The window's start reads where the mod stands: an activation without
        // its backup folder would show it active.
        Scene{"TheWindowsStart", "Unactive", {}, ""},
        Scene{"Activate", "Unactive", {C::Activate}, kActivatedMessage},
        Scene{"ActivateOnceActive", "Unactive", {C::Activate, C::Activate}, kAlreadyActiveText},
        Scene{"Deactivate", "Unactive", {C::Activate, C::Deactivate}, kDeactivatedMessage},
        // "KSinfo.dat" says active, and no backup folder tells what went in:
        // the mod's files are all in the mod folder, so none of them is.
        Scene{"ActivateWhenOnlyTheInfoFileSaysActive", "Active", {C::Activate}, kActivatedMessage},
        Scene{"DeactivateWhenOnlyTheInfoFileSaysActive",
              "Active",
              {C::Deactivate},
              kDeactivatedMessage}),
    [](const ::testing::TestParamInfo<Scene>& scene) { return std::string(scene.param.name); });

// With one look-up per listed file the step would make more look-ups than
// the mod has files; by its folders it makes about a hundred (for the
// fixture's sections and its own files), however many files there are.
TEST_P(LookUpsSceneTest, AStepAsksByFolderNotByListedFile)
{
    constexpr int kExtra = 500;
    const Scene& scene = GetParam();
    LayOutWith(kExtra, scene.state);
    int lookUps = 0;
    if (scene.clicked.empty()) {
        StartCounted(lookUps);
    } else {
        StartProgram();
        for (std::size_t i = 0; i + 1 < scene.clicked.size(); ++i)
            PressButton(scene.clicked[i]);
        PressCounted(scene.clicked.back(), lookUps);
    }
    if (!scene.box.empty()) {
        EXPECT_EQ(Messages(), std::vector<std::string>{scene.box});
    }
    EXPECT_LT(lookUps, kExtra / 3) << lookUps << " look-ups for " << kExtra << " more files";
}

} // namespace
} // namespace ks::test
