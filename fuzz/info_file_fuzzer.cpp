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
// of it: LF or CR LF ends a line, a lone CR is dropped, the character 26 ends
// the file. `unit` bytes make one character (2 in UTF-16, whose byte order
// `bigEndian` gives); each line as the file holds it.
std::vector<std::string> Lines(const std::string& bytes, std::size_t unit = 1,
                               bool bigEndian = false)
{
    const auto is = [&](std::size_t i, char c) {
        if (unit == 1)
            return bytes[i] == c;
        return bigEndian ? bytes[i] == '\0' && bytes[i + 1] == c
                         : bytes[i] == c && bytes[i + 1] == '\0';
    };
    const std::size_t end = bytes.size() / unit * unit;
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < end && !is(i, '\x1a')) {
        std::string line;
        while (i < end && !is(i, '\n') && !is(i, '\x1a')) {
            if (!is(i, '\r'))
                line += bytes.substr(i, unit);
            i += unit;
        }
        if (i < end && is(i, '\n'))
            i += unit;
        lines.push_back(line);
    }
    return lines;
}

// KSinfo.dat after a rewrite of line 1 with `state`, in the encoding the
// file came in: a byte-order mark tells UTF-8 or UTF-16, each kept; without
// one (ANSI, UTF-8) the state, in ASCII, has the same bytes either way.
std::string WithState(const std::string& bytes, const std::string& state)
{
    std::string mark;
    std::size_t unit = 1;
    bool bigEndian = false;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        mark = bytes.substr(0, 3);
    } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        mark = bytes.substr(0, 2);
        unit = 2;
        bigEndian = bytes[0] == '\xFE';
    }
    const auto encoded = [&](const std::string& ascii) {
        std::string text;
        for (const char c : ascii)
            text += unit == 1   ? std::string{c}
                    : bigEndian ? std::string{'\0', c}
                                : std::string{c, '\0'};
        return text;
    };
    std::vector<std::string> lines = Lines(bytes.substr(mark.size()), unit, bigEndian);
    lines.resize(std::max<std::size_t>(lines.size(), 2));
    lines[0] = encoded(state);
    std::string text = mark;
    for (const auto& line : lines)
        text += line + encoded("\r\n");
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
