// Steam's list of its library folders: the two forms Steam writes, and text
// that is damaged, cut short or far too long, which gives what it can and
// never more than its bounds.

#include "modinfo/SteamLibraries.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace ks {
namespace {

using Strings = std::vector<std::string>;

TEST(SteamLibrariesTest, ReadsTheLibrariesOfBothForms)
{
    struct Case {
        const char* name;
        std::string text;
        Strings expected;
    };
    const std::vector<Case> cases = {
        {"the older form",
         "\"LibraryFolders\"\r\n{\r\n\t\"TimeNextStatsReport\"\t\t\"1690000000\"\r\n"
         "\t\"ContentStatsID\"\t\t\"-4875362\"\r\n\t\"1\"\t\t\"D:\\\\SteamLibrary\"\r\n"
         "\t\"2\"\t\t\"E:\\\\Games\\\\Steam\"\r\n}\r\n",
         {"D:\\SteamLibrary", "E:\\Games\\Steam"}},
        {"the newer form: each block's path, not its apps nor its other values",
         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files "
         "(x86)\\\\Steam\"\n"
         "\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t\t\"path\"\t\t"
         "\"X:\\\\Apps\"\n\t\t}\n\t}\n\t\"1\"\n\t{\n\t\t\"label\"\t\t\"Big\"\n\t\t\"path\"\t\t"
         "\"E:\\\\Games\\\\SteamLibrary\"\n\t}\n}\n",
         {"C:\\Program Files (x86)\\Steam", "E:\\Games\\SteamLibrary"}},
        {"the key's letter case, bare words, comments and a mark",
         "\xEF\xBB\xBF// Steam\nLIBRARYFOLDERS { 1 D:\\SteamLibrary // first\n \"2\" { PATH "
         "\"F:\\\\Lib\" } }",
         {"D:\\SteamLibrary", "F:\\Lib"}},
        {"escapes: a quote, a backslash; a backslash before anything else stays",
         "\"libraryfolders\" { \"1\" \"D:\\\\My \\\"Games\\\"\" \"2\" \"E:\\Single\\Steam\" }",
         {"D:\\My \"Games\"", "E:\\Single\\Steam"}},
        {"a condition after a value is neither key nor value",
         "\"libraryfolders\" { \"1\" \"D:\\\\Lib\" [$WIN32] \"2\" \"E:\\\\Lib\" }",
         {"D:\\Lib", "E:\\Lib"}},
        {"another root names no library", "\"AppState\" { \"1\" \"D:\\\\Lib\" }", {}},
        {"a numbered key deeper than the root's",
         "\"libraryfolders\" { \"x\" { \"1\" \"D:\\\\L\" } }",
         {}},
        {"an empty path, and bytes of no UTF-8 sequence, name no folder",
         "\"libraryfolders\" { \"1\" \"\" \"2\" \"D:\\\\\xFF\xFE\" \"3\" \"E:\\\\Lib\" }",
         {"E:\\Lib"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LibraryFoldersIn(c.text), c.expected);
    }
}

// Damaged text gives the libraries read before the damage, and nothing
// invented after it.
TEST(SteamLibrariesTest, DamagedTextGivesWhatCameBefore)
{
    const std::string good = "\"libraryfolders\" { \"1\" \"D:\\\\Lib\" ";
    struct Case {
        const char* name;
        std::string text;
        Strings expected;
    };
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"blanks only", " \r\n\t", {}},
        {"a comment to the end", "// \"libraryfolders\" { \"1\" \"D:\\\\Lib\" }", {}},
        {"cut after the root's key", "\"libraryfolders\"", {}},
        {"cut inside a quoted path", good + "\"2\" \"E:\\\\Li", {"D:\\Lib"}},
        {"cut after an escape", good + "\"2\" \"E:\\", {"D:\\Lib"}},
        {"no closing brace", good, {"D:\\Lib"}},
        {"a closing brace too many ends the text", good + "} } \"2\" \"E:\\\\Lib\"", {"D:\\Lib"}},
        {"a key without its value ends its block",
         good + "\"2\" } \"3\" \"E:\\\\Lib\"",
         {"D:\\Lib"}},
        {"a block without a key",
         good + "{ \"2\" \"X:\\\\Lib\" } \"3\" \"E:\\\\Lib\" }",
         {"D:\\Lib", "E:\\Lib"}},
        {"NUL bytes in a name name no folder",
         good + "\"2\" \"E:\\\\L" + std::string(1, '\0') + "b\" }",
         {"D:\\Lib"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LibraryFoldersIn(c.text), c.expected);
    }
}

TEST(SteamLibrariesTest, HugeOrRandomTextStaysWithinItsBounds)
{
    // Nesting a million blocks deep, a million libraries, and random bytes of
    // the text's own characters.
    EXPECT_TRUE(LibraryFoldersIn(std::string(1 << 20, '{')).empty());
    EXPECT_TRUE(LibraryFoldersIn("\"libraryfolders\"" + std::string(1 << 20, '{')).empty());
    std::string many = "\"libraryfolders\" {";
    for (int i = 0; i < 1000000; ++i)
        many += " \"1\" \"D:\\\\L" + std::to_string(i) + "\"";
    EXPECT_EQ(LibraryFoldersIn(many).size(), kMaxLibraries);

    std::mt19937 random(20240611);
    const std::string alphabet = "{}\"\\/ \t\r\n01pathLibraryFolders[$]\xC3\xA8\xFF";
    for (int run = 0; run < 2000; ++run) {
        std::string text = run % 2 ? "\"libraryfolders\" {" : "";
        const std::size_t size = random() % 200;
        for (std::size_t i = 0; i < size; ++i)
            text += alphabet[random() % alphabet.size()];
        for (const std::string& library : LibraryFoldersIn(text))
            EXPECT_FALSE(library.empty()) << text;
    }
}

// The list is read from the Steam folder, the folder itself first; a list
// bigger than the bound is read only as far as the bound.
TEST(SteamLibrariesTest, TheLibrariesOfASteamFolder)
{
    test::TestFolder folder;
    EXPECT_EQ(SteamLibraries("Steam"), Strings{"Steam\\"});

    std::string text = "\"libraryfolders\" { \"1\" \"D:\\\\Lib\" \"apps\" \"";
    text += std::string(kMaxLibraryFileBytes, 'x') + "\" \"2\" \"E:\\\\Lib\" }";
    test::WriteBytes("Steam/steamapps/libraryfolders.vdf", text);
    EXPECT_EQ(SteamLibraries("Steam\\"), (Strings{"Steam\\", "D:\\Lib\\"}));

    test::WriteBytes("Steam/steamapps/libraryfolders.vdf",
                     "\"libraryfolders\" { \"1\" \"D:\\\\Lib\\\\\" }");
    EXPECT_EQ(SteamLibraries("Steam"), (Strings{"Steam\\", "D:\\Lib\\"}));
}

} // namespace
} // namespace ks
