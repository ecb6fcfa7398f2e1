// The look for the game before the game folder question, on a machine the
// test lays out: its drives are folders of the test folder, its registry the
// POSIX twin's (fs/posix/Registry.h).

#include "modinfo/GameFinder.h"

#include "fs/posix/Registry.h"
#include "modinfo/SteamLibraries.h"
#include "support/TestFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ks {
namespace {

using fs::RegistryRoot;
using fs::posix::SetRegistryString;
using test::WriteBytes;

// A game folder: its sound folder with the four sound lists, spelt in
// another letter case than the program spells them (the game's own Ordos
// list is in capitals).
void LayOutGame(const std::string& folder)
{
    for (const char* list :
         {"AtreidesSFX.txt", "generalsfx.TXT", "HarkonnenSFX.txt", "ORDOSSFX.txt"})
        WriteBytes(folder + "/data/sfx/" + list, "Select.wav\r\n");
}

// One spelling for comparing: "\" between names.
std::string Windows(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string Entry(const std::string& name)
{
    return std::string(kUninstallKey) + "\\" + name;
}

class GameFinderTest : public ::testing::Test {
protected:
    GameFinderTest()
    {
        fs::posix::ClearMachine();
        fs::posix::SetFixedDrives({root_ + "c/", root_ + "d/"});
        test::MakeFolder(root_ + "c");
        test::MakeFolder(root_ + "d");
    }
    ~GameFinderTest() override { fs::posix::ClearMachine(); }

    test::TestFolder folder_;
    const std::string root_ = folder_.Path();
};

TEST_F(GameFinderTest, FindsTheGameWhereverPlayersHaveIt)
{
    struct Case {
        std::string name;
        std::function<void(const std::string& root)> layOut;
        std::string modFolder;             // under the test folder
        std::vector<std::string> expected; // under the test folder
    };
    const std::vector<Case> cases = {
        {"nothing anywhere", [](const std::string&) {}, "mods/Kestrane", {}},
        {"the mod unpacked inside the game, the nearest game wins and ends the look",
         [](const std::string& r) {
             LayOutGame(r + "c/Westwood");
             LayOutGame(r + "c/Westwood/Emperor");
             LayOutGame(r + "d/SteamLibrary/steamapps/common/Emperor");
         },
         "c/Westwood/Emperor/Mods/Kestrane",
         {"c/Westwood/Emperor\\"}},
        {"the mod unpacked into the game folder itself",
         [](const std::string& r) { LayOutGame(r + "c/Emperor"); },
         "c/Emperor",
         {"c/Emperor\\"}},
        {"an installed program's InstallLocation",
         [](const std::string& r) {
             LayOutGame(r + "d/Westwood/Emperor");
             SetRegistryString(RegistryRoot::LocalMachine, Entry("{A1}"), "InstallLocation",
                               r + "d/Westwood/Emperor");
         },
         "mods/Kestrane",
         {"d/Westwood/Emperor\\"}},
        {"the 32-bit view: the folder of a quoted DisplayIcon with its index",
         [](const std::string& r) {
             LayOutGame(r + "d/EA/Emperor");
             SetRegistryString(RegistryRoot::LocalMachine32, Entry("Emperor"), "DisplayIcon",
                               "\"" + r + "d/EA/Emperor/Game.exe\",0");
         },
         "mods/Kestrane",
         {"d/EA/Emperor\\"}},
        {"the user's own: the folder of an UninstallString with its arguments",
         [](const std::string& r) {
             LayOutGame(r + "d/My Games/Emperor");
             SetRegistryString(RegistryRoot::CurrentUser, Entry("Emperor_is1"), "UninstallString",
                               r + "d/My Games/Emperor/unins000.exe /SILENT");
         },
         "mods/Kestrane",
         {"d/My Games/Emperor\\"}},
        {"an InstallLocation that is not the game, with a DisplayIcon that is",
         [](const std::string& r) {
             LayOutGame(r + "d/Emperor/Game");
             SetRegistryString(RegistryRoot::LocalMachine, Entry("Emperor"), "InstallLocation",
                               r + "d/Emperor");
             SetRegistryString(RegistryRoot::LocalMachine, Entry("Emperor"), "DisplayIcon",
                               r + "d/Emperor/Game/Emperor.exe");
             SetRegistryString(RegistryRoot::LocalMachine, Entry("Other"), "InstallLocation",
                               r + "d/Other");
         },
         "mods/Kestrane",
         {"d/Emperor/Game\\"}},
        {"Program Files (x86), one level deep only",
         [](const std::string& r) {
             LayOutGame(r + "c/Program Files (x86)/Emperor");
             LayOutGame(r + "c/Program Files/Westwood/Emperor");
         },
         "mods/Kestrane",
         {"c/Program Files (x86)/Emperor\\"}},
        {"a Steam library on another drive",
         [](const std::string& r) { LayOutGame(r + "d/SteamLibrary/steamapps/common/Emperor"); },
         "mods/Kestrane",
         {"d/SteamLibrary/steamapps/common/Emperor\\"}},
        {"GOG Galaxy's games",
         [](const std::string& r) {
             LayOutGame(r + "c/Program Files (x86)/GOG Galaxy/Games/Emperor");
         },
         "mods/Kestrane",
         {"c/Program Files (x86)/GOG Galaxy/Games/Emperor\\"}},
        {"C:\\Games",
         [](const std::string& r) { LayOutGame(r + "c/Games/Emperor"); },
         "mods/Kestrane",
         {"c/Games/Emperor\\"}},
        {"one game found twice, spelt otherwise by the registry, is one",
         [](const std::string& r) {
             LayOutGame(r + "c/Games/Emperor");
             SetRegistryString(RegistryRoot::LocalMachine32, Entry("Emperor"), "InstallLocation",
                               Windows(r) + "c\\Games\\Emperor\\");
         },
         "mods/Kestrane",
         {Windows("c/Games/Emperor\\")}},
        {"a quoted InstallLocation",
         [](const std::string& r) {
             LayOutGame(r + "d/Westwood/Emperor");
             SetRegistryString(RegistryRoot::LocalMachine32, Entry("{B2}"), "InstallLocation",
                               " \"" + Windows(r) + "d\\Westwood\\Emperor\" ");
         },
         "mods/Kestrane",
         {Windows("d/Westwood/Emperor\\")}},
        {"a quoted InstallLocation with its final backslash",
         [](const std::string& r) {
             LayOutGame(r + "d/Westwood/Emperor");
             SetRegistryString(RegistryRoot::CurrentUser, Entry("{B3}"), "InstallLocation",
                               "\"" + Windows(r) + "d\\Westwood\\Emperor\\\"");
         },
         "mods/Kestrane",
         {Windows("d/Westwood/Emperor\\")}},
        {"one game through a link to the folder it was moved to: the registry's path is kept",
         [](const std::string& r) {
             LayOutGame(r + "d/Moved/Games/Emperor");
             std::filesystem::create_directory_symlink(r + "d/Moved/Games", r + "c/Games");
             SetRegistryString(RegistryRoot::LocalMachine32, Entry("Emperor"), "InstallLocation",
                               r + "d/Moved/Games/Emperor");
         },
         "mods/Kestrane",
         {"d/Moved/Games/Emperor\\"}},
        {"one game in two usual folders, one a link to the other: the first looked in is kept",
         [](const std::string& r) {
             LayOutGame(r + "c/Program Files (x86)/Emperor");
             test::MakeFolder(r + "c/Games");
             std::filesystem::create_directory_symlink(r + "c/Program Files (x86)/Emperor",
                                                       r + "c/Games/Emperor");
         },
         "mods/Kestrane",
         {"c/Program Files (x86)/Emperor\\"}},
        {"one game spelt in other letter cases by two entries",
         [](const std::string& r) {
             LayOutGame(r + "d/Westwood/Emperor");
             SetRegistryString(RegistryRoot::LocalMachine, Entry("A"), "InstallLocation",
                               r + "d/WESTWOOD/emperor");
             SetRegistryString(RegistryRoot::CurrentUser, Entry("B"), "InstallLocation",
                               r + "d/westwood/EMPEROR/");
         },
         "mods/Kestrane",
         {"d/WESTWOOD/emperor\\"}},
        {"several games: Steam's and GOG's",
         [](const std::string& r) {
             LayOutGame(r + "c/Program Files (x86)/Steam/steamapps/common/Emperor");
             LayOutGame(r + "d/GOG Games/Emperor");
         },
         "mods/Kestrane",
         {"c/Program Files (x86)/Steam/steamapps/common/Emperor\\", "d/GOG Games/Emperor\\"}},
        {"folders that are not the game",
         [](const std::string& r) {
             // Three of the four lists; the lists outside the sound folder; a
             // file where the sound folder belongs; a list that is a folder.
             for (const char* list : {"AtreidesSFX.txt", "GeneralSFX.txt", "HarkonnenSFX.txt"})
                 WriteBytes(r + "c/Games/Three/data/sfx/" + list, "x");
             for (const char* list : kGameSoundLists)
                 WriteBytes(r + "c/Games/Data/data/" + std::string(list), "x");
             WriteBytes(r + "c/Games/File/data/sfx", "x");
             for (const char* list : {"AtreidesSFX.txt", "GeneralSFX.txt", "HarkonnenSFX.txt"})
                 WriteBytes(r + "c/Games/Folder/data/sfx/" + list, "x");
             test::MakeFolder(r + "c/Games/Folder/data/sfx/OrdosSFX.txt");
             SetRegistryString(RegistryRoot::LocalMachine, Entry("Three"), "InstallLocation",
                               r + "c/Games/Three");
             SetRegistryString(RegistryRoot::LocalMachine, Entry("Gone"), "InstallLocation",
                               r + "c/Gone");
             SetRegistryString(RegistryRoot::LocalMachine, Entry("Empty"), "InstallLocation", "");
         },
         "c/Games/Three/Mods",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestFolder machine;
        const std::string root = machine.Path();
        fs::posix::ClearMachine();
        fs::posix::SetFixedDrives({root + "c/", root + "d/"});
        test::MakeFolder(root + "c");
        test::MakeFolder(root + "d");
        c.layOut(root);
        test::MakeFolder(root + c.modFolder);

        std::vector<std::string> expected;
        for (const std::string& folder : c.expected)
            expected.push_back(Windows(root + folder));
        std::vector<std::string> found;
        for (const std::string& folder : FindGames(root + c.modFolder))
            found.push_back(Windows(folder));
        EXPECT_EQ(found, expected);
        EXPECT_EQ(Windows(FoundGame(root + c.modFolder)),
                  expected.size() == 1 ? expected.front() : "");
    }
}

// A path as a libraryfolders.vdf spells it: "\" between names, each "\"
// and quote escaped.
std::string InVdf(const std::string& path)
{
    std::string escaped;
    for (const char c : Windows(path)) {
        if (c == '\\' || c == '"')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Steam's list of its libraries, in the newer form.
std::string NewerVdf(const std::vector<std::string>& libraries)
{
    std::string text = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i)
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + InVdf(libraries[i]) +
                "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"4875362\"\n"
                "\t\t\"totalsize\"\t\t\"0\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"1840\"\t\t\"12345\"\n"
                "\t\t\t\"2\"\t\t\"" +
                InVdf("/not/a/library") + "\"\n\t\t}\n\t}\n";
    return text + "}\n";
}

// The same in the older form, numbered from 1 (the Steam folder is not in it).
std::string OlderVdf(const std::vector<std::string>& libraries)
{
    std::string text = "\"LibraryFolders\"\r\n{\r\n\t\"TimeNextStatsReport\"\t\t\"1690000000\"\r\n"
                       "\t\"ContentStatsID\"\t\t\"-4875362\"\r\n";
    for (std::size_t i = 0; i < libraries.size(); ++i)
        text += "\t\"" + std::to_string(i + 1) + "\"\t\t\"" + InVdf(libraries[i]) + "\"\r\n";
    return text + "}\r\n";
}

// A game in a Steam library that is in no usual place: only Steam's list of
// its libraries tells where it is.
TEST_F(GameFinderTest, FindsTheGameInEverySteamLibrary)
{
    const std::string library = "e/Spiele/Steam Bibliothek";
    const std::string accented = "e/Biblioth\u00E8que";
    const std::string cyrillic = "e/\u0418\u0433\u0440\u044B"; // no form in Windows-1252
    const std::string fallback = "c/Program Files (x86)/Steam/";
    struct Case {
        std::string name;
        std::string steamPath; // SteamPath under the test folder; none when empty
        std::string steam;     // where the vdf is, under the test folder
        std::string vdf;       // its text, with "@" for the test folder
        std::string game;      // the game's library, under the test folder
        std::vector<std::string> expected;
    };
    const auto newer = [](const std::vector<std::string>& libraries) {
        return NewerVdf(libraries);
    };
    const auto older = [](const std::vector<std::string>& libraries) {
        return OlderVdf(libraries);
    };
    const std::vector<Case> cases = {
        {"the newer form, without SteamPath: Steam in Program Files (x86)",
         "",
         fallback,
         newer({"@" + fallback, "@" + library}),
         library,
         {library}},
        {"the older form, without SteamPath",
         "",
         fallback,
         older({"@" + library}),
         library,
         {library}},
        {"the older form on another drive's Program Files (x86)",
         "",
         "d/Program Files (x86)/Steam/",
         older({"@" + library}),
         library,
         {library}},
        {"SteamPath spelt with \"/\" and in small letters",
         "d/apps/steam",
         "d/Apps/Steam/",
         newer({"@d/apps/steam", "@" + library}),
         library,
         {library}},
        {"SteamPath set: its list is the one read",
         "d/Apps/Steam",
         "d/Apps/Steam/",
         older({"@" + library}),
         library,
         {library}},
        {"SteamPath set: a list in Program Files (x86) is not Steam's",
         "d/Apps/Steam",
         fallback,
         older({"@" + library}),
         library,
         {}},
        {"a library whose name is beyond ASCII",
         "",
         fallback,
         newer({"@" + accented}),
         accented,
         {accented}},
        {"a library in a script the ANSI code page lacks",
         "",
         fallback,
         newer({"@" + cyrillic}),
         cyrillic,
         {cyrillic}},
        {"the game in the Steam folder itself, named in the list too",
         "d/Apps/Steam",
         "d/Apps/Steam/",
         newer({"@d/Apps/Steam", "@" + library}),
         "d/Apps/Steam",
         {"d/Apps/Steam"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestFolder machine;
        const std::string root = machine.Path();
        fs::posix::ClearMachine();
        fs::posix::SetFixedDrives({root + "c/", root + "d/"});
        test::MakeFolder(root + "c");
        test::MakeFolder(root + "d");
        if (!c.steamPath.empty())
            SetRegistryString(RegistryRoot::CurrentUser, kSteamKey, kSteamPathValue,
                              root + c.steamPath);
        std::string vdf = c.vdf;
        for (std::size_t at = vdf.find('@'); at != std::string::npos; at = vdf.find('@', at))
            vdf.replace(at, 1, InVdf(root));
        WriteBytes(root + c.steam + "steamapps/libraryfolders.vdf", vdf);
        LayOutGame(root + c.game + "/steamapps/common/Emperor");
        test::MakeFolder(root + "mods");

        std::vector<std::string> expected;
        for (const std::string& folder : c.expected)
            expected.push_back(Windows(root + folder + "/steamapps/common/Emperor\\"));
        std::vector<std::string> found;
        for (const std::string& folder : FindGames(root + "mods"))
            found.push_back(Windows(folder));
        EXPECT_EQ(found, expected);
    }
}

TEST_F(GameFinderTest, TheCheckWantsTheFourListsInTheSoundFolder)
{
    LayOutGame(root_ + "Emperor");
    for (const std::string& spelling : {root_ + "Emperor", root_ + "Emperor/",
                                        Windows(root_) + "EMPEROR\\", std::string("Emperor")})
        EXPECT_TRUE(HoldsGame(spelling)) << spelling;
    EXPECT_FALSE(HoldsGame(""));
    EXPECT_FALSE(HoldsGame(root_));
    EXPECT_FALSE(HoldsGame(root_ + "Emperor/data"));
    EXPECT_FALSE(HoldsGame(root_ + "Elsewhere"));
}

// The look reads the machine and writes nothing: the test folder is as the
// test laid it out.
TEST_F(GameFinderTest, LookingWritesNothing)
{
    LayOutGame(root_ + "c/Games/Emperor");
    LayOutGame(root_ + "d/GOG Games/Emperor");
    const std::string before = test::Snapshot(root_);
    const std::string listing = test::ListFolder(root_ + "c/Games");
    EXPECT_EQ(FindGames(root_ + "mods").size(), 2u);
    EXPECT_EQ(test::Snapshot(root_), before);
    EXPECT_EQ(test::ListFolder(root_ + "c/Games"), listing);
}

} // namespace
} // namespace ks
