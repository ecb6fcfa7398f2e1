// The POSIX file system's kept names of folders: what it keeps, when it
// reads a folder again and when it drops what it kept. A folder's stamp is
// handed in by the caller, so each test says exactly whether the folder
// looks changed.

#include "fs/posix/NameCache.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace ks::fs::posix {
namespace {

class NameCacheTest : public ::testing::Test {
protected:
    // The absolute path of a folder under the test folder, as the file
    // system keys it (no final "/").
    std::string Folder(const std::string& name) const { return folder_.Path() + name; }

    static struct stat StatOf(const std::string& path)
    {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        return info;
    }

    // The same folder, looking changed.
    static struct stat Touched(struct stat info)
    {
        ++info.st_mtim.tv_nsec;
        return info;
    }

    // The spelling on disk the cache gives for `name` in `folder`, or "-".
    std::string SpellingIn(const std::string& folder, const struct stat& info,
                           const std::string& name)
    {
        const FolderNames* names = cache_.Find(folder, info);
        if (names == nullptr)
            return "(unreadable)";
        const std::string* spelling = names->Spelling(name);
        return spelling == nullptr ? "-" : *spelling;
    }

    test::TestFolder folder_;
    NameCache cache_;
};

TEST(FoldTest, OnlyAsciiCapitalsBecomeSmall)
{
    EXPECT_EQ(Fold("Data\\SFX.Txt"), "data\\sfx.txt");
    EXPECT_EQ(Fold("@[`{Z"), "@[`{z");
    EXPECT_EQ(Fold("\xC3\x84"), "\xC3\x84"); // a non-ASCII capital stays
}

TEST_F(NameCacheTest, FindsANameInAnyCase)
{
    test::WriteBytes("Data/GeneralSFX.txt", "");
    const std::string data = Folder("Data");
    cache_.BeginOperation();
    const struct stat info = StatOf(data);
    EXPECT_EQ(SpellingIn(data, info, "generalsfx.TXT"), "GeneralSFX.txt");
    EXPECT_EQ(SpellingIn(data, info, "other.txt"), "-");
    EXPECT_EQ(SpellingIn(Folder("Missing"), info, "x"), "(unreadable)");
}

TEST_F(NameCacheTest, ReadsAFolderAgainOnlyWhenItLooksChanged)
{
    test::MakeFolder("Data");
    const std::string data = Folder("Data");
    cache_.BeginOperation();
    const struct stat before = StatOf(data);
    EXPECT_EQ(SpellingIn(data, before, "new.txt"), "-");

    // Another program adds a file.
    test::WriteBytes("Data/New.txt", "");
    cache_.BeginOperation();
    EXPECT_EQ(SpellingIn(data, before, "new.txt"), "-") << "the same stamp: the kept names";
    EXPECT_EQ(SpellingIn(data, Touched(before), "new.txt"), "New.txt");
}

TEST_F(NameCacheTest, OurOwnChangesKeepTheNamesUpToDate)
{
    test::WriteBytes("Data/Old.txt", "");
    const std::string data = Folder("Data");
    cache_.BeginOperation();
    EXPECT_EQ(SpellingIn(data, StatOf(data), "old.txt"), "Old.txt");

    // Within the operation that confirmed the names, our changes patch them.
    test::WriteBytes("Data/Added.txt", "");
    cache_.Added(data, "Added.txt");
    cache_.Removed(data, "Old.txt");
    const struct stat after = StatOf(data);
    EXPECT_EQ(SpellingIn(data, after, "added.txt"), "Added.txt");
    EXPECT_EQ(SpellingIn(data, after, "old.txt"), "-");
}

TEST_F(NameCacheTest, UnconfirmedNamesAreDroppedNotPatched)
{
    test::MakeFolder("Data");
    const std::string data = Folder("Data");
    cache_.BeginOperation();
    const struct stat before = StatOf(data);
    EXPECT_EQ(SpellingIn(data, before, "other.txt"), "-");

    // A later operation changes the folder without looking at it first:
    // what was kept may be stale, so it goes, and the next look reads the
    // folder even with the old stamp.
    cache_.BeginOperation();
    test::WriteBytes("Data/Other.txt", "");
    cache_.Added(data, "Mine.txt");
    EXPECT_EQ(SpellingIn(data, before, "other.txt"), "Other.txt");
    EXPECT_EQ(SpellingIn(data, before, "mine.txt"), "-");
}

TEST_F(NameCacheTest, TwoSpellingsOnDiskGiveTheSameChoiceAndAreReadAgainOnRemoval)
{
    test::WriteBytes("Data/sound.txt", "");
    test::WriteBytes("Data/SOUND.txt", "");
    const std::string data = Folder("Data");
    cache_.BeginOperation();
    const struct stat info = StatOf(data);
    EXPECT_EQ(SpellingIn(data, info, "Sound.txt"), "SOUND.txt"); // the first in byte order

    // Removing one of them leaves the other: the kept names are dropped.
    ASSERT_EQ(unlink((data + "/SOUND.txt").c_str()), 0);
    cache_.Removed(data, "SOUND.txt");
    EXPECT_EQ(SpellingIn(data, info, "Sound.txt"), "sound.txt");
}

TEST_F(NameCacheTest, AForgottenFolderTakesItsSubfoldersAlong)
{
    for (const char* folder : {"Sub", "Sub/Deeper", "Subway"})
        test::MakeFolder(folder);
    cache_.BeginOperation();
    struct Kept {
        std::string folder;
        struct stat info;
    };
    Kept kept[] = {{Folder("Sub"), {}}, {Folder("Sub/Deeper"), {}}, {Folder("Subway"), {}}};
    for (Kept& k : kept) {
        k.info = StatOf(k.folder);
        EXPECT_EQ(SpellingIn(k.folder, k.info, "late.txt"), "-");
        test::WriteBytes(k.folder + "/Late.txt", "");
    }
    cache_.Forget(Folder("Sub"));
    cache_.BeginOperation();
    EXPECT_EQ(SpellingIn(kept[0].folder, kept[0].info, "late.txt"), "Late.txt");
    EXPECT_EQ(SpellingIn(kept[1].folder, kept[1].info, "late.txt"), "Late.txt");
    EXPECT_EQ(SpellingIn(kept[2].folder, kept[2].info, "late.txt"), "-") << "not under Sub";
}

} // namespace
} // namespace ks::fs::posix
