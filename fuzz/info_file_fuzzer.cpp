// Treats its input as a KSinfo.dat and runs Activate, then Deactivate, on a
// small fixed mod and game folder, as the window's user would. Whatever the
// file holds, the program must not crash, must not touch anything outside the
// two folders, and must lose no mod file, no file of the game's sound folder
// (its lists, and a sound file of its own that the mod may replace) and no
// KSinfo.dat. A broken rule aborts, which the fuzzer reports as a crash.

#include "MainUnit.h"
#include "support/TestFolder.h"
#include "transfer/SharedState.h"
#include "ui/headless/HeadlessBackend.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace stdfs = std::filesystem;

namespace {

const std::map<std::string, std::string> kModFiles = {
    {"Palace.xbf", "palace\r\n"},
    {"sand.tga", "sand\r\n"},
    {"GeneralSFX.txt", "mod general\r\n"},
    {"Kestrane.wav", "wave\r\n"},
    {"Spice.wav", "mod spice\r\n"},
    {"sub/Text.uib", "text in a folder\r\n"},
    {"Help.uib", "help\r\n"},
};
const std::map<std::string, std::string> kGameSoundFiles = {
    {"AtreidesSFX.txt", "atreides\r\n"},
    {"GeneralSFX.txt", "general\r\n"},
    {"HarkonnenSFX.txt", "harkonnen\r\n"},
    {"ORDOSSFX.txt", "ordos\r\n"},
    {"Spice.wav", std::string("RIFF\0\x1a\r\rgame spice\n", 19)},
};
// Where the game's sound files may be while an activation is not undone.
const char* const kSoundFolders[] = {"data/sfx", "data/backup of sfx", "data/backup of sfx.tmp"};
const char* const kGameFolders[] = {"data/3ddata/buildings/", "data/3ddata/textures/",
                                    "data/3ddata/units/", "data/model/", "data/strings/"};
const std::string kSentinel = "outside the mod and the game\r\n";

[[noreturn]] void Broken(const std::string& what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

// The lines of a text file by the program's rules, written independently
// of it: LF or CR LF ends a line, a lone CR is dropped, a byte 26 where a line
// begins ends the file.
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != '\x1a') {
        std::string line;
        while (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\x1a') {
            if (bytes[i] != '\r')
                line += bytes[i];
            ++i;
        }
        if (i < bytes.size() && bytes[i] == '\n')
            ++i;
        lines.push_back(line);
    }
    return lines;
}

// KSinfo.dat after a rewrite of line 1 with `state`.
std::string WithState(const std::string& bytes, const std::string& state)
{
    std::vector<std::string> lines = Lines(bytes);
    lines.resize(std::max<std::size_t>(lines.size(), 2));
    lines[0] = state;
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

struct World {
    stdfs::path start = stdfs::current_path();
    stdfs::path root, mod, game, outside;
    ks::ui::headless::Session ui;
    std::unique_ptr<ks::TMainForm> form;

    World()
    {
        root = stdfs::temp_directory_path() / ("ks-fuzz-" + std::to_string(::getpid()));
        mod = root / "mod";
        game = root / "game";
        outside = root / "outside";
        stdfs::remove_all(root);
        ks::test::WriteBytes((outside / "sentinel.txt").string(), kSentinel);
        ks::ui::Application.SetTitle(ks::kApplicationTitle);
        form = std::make_unique<ks::TMainForm>();
        ks::MainForm = form.get();
    }

    void LayOut(const std::string& info)
    {
        stdfs::current_path(root);
        stdfs::remove_all(mod);
        stdfs::remove_all(game);
        for (const auto& [name, bytes] : kModFiles)
            ks::test::WriteBytes((mod / name).string(), bytes);
        for (const auto& [name, bytes] : kGameSoundFiles)
            ks::test::WriteBytes((game / "data/sfx" / name).string(), bytes);
        ks::test::WriteBytes((mod / "KSinfo.dat").string(), info);
        stdfs::current_path(mod);
        // The game folder is the user's choice, not the file's: line 2 plays
        // no part in where files go.
        ks::GamePath = game.string() + "/";
        ks::ErrorText.clear();
        ui.dialogs.Clear();
    }

    void Check(const std::string& infoBefore, const std::string& infoAfter) const
    {
        for (const auto& [name, bytes] : kModFiles) {
            bool found = ks::test::ReadIgnoringCase(mod.string(), name) == bytes;
            for (const char* folder : kGameFolders)
                found =
                    found || ks::test::ReadIgnoringCase((game / folder).string(), name) == bytes;
            if (!found)
                Broken("mod file lost: " + name);
        }
        for (const auto& [name, bytes] : kGameSoundFiles) {
            bool kept = false;
            for (const char* folder : kSoundFolders)
                kept = kept || ks::test::ReadIgnoringCase((game / folder).string(), name) == bytes;
            if (!kept)
                Broken("game sound file lost: " + name);
        }
        const auto info = ks::test::ReadBytes((mod / "KSinfo.dat").string());
        if (info != infoBefore && info != infoAfter)
            Broken("KSinfo.dat neither as before nor as after");
        if (ks::test::ListFolder(root.string()) != "game mod outside" ||
            ks::test::Snapshot(outside.string()) != "sentinel.txt=" + kSentinel + "\n")
            Broken("something outside the mod and the game folder changed");
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& world = TheWorld();
    const std::string info(reinterpret_cast<const char*>(data), size);
    world.LayOut(info);

    world.form->InstallButton.Click();
    const std::string active =
        ks::test::ReadBytes((world.mod / "KSinfo.dat").string()).value_or("");
    world.Check(info, WithState(info, "Active"));

    world.form->UninstallButton.Click();
    world.Check(active, WithState(active, "Unactive"));
    // The fuzzer reads its corpus by relative paths.
    stdfs::current_path(world.start);
    return 0;
}
