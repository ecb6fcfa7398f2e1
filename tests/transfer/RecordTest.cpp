#include "transfer/Record.h"

#include "fs/CodePage.h"
#include "fs/FileSystem.h"
#include "transfer/GameFileStanding.h"
#include "transfer/GameFolderTest.h"
#include "transfer/SavedGameFiles.h"

#include <gtest/gtest.h>

namespace ks::test {
namespace {

const std::string kDigest(64, 'a');

class RecordTest : public GameFolderTest {
protected:
    static Record SomeRecord()
    {
        RecordedFile moved;
        moved.section = 0; // into the buildings folder
        moved.entry = "sub\\Palace.xbf";
        moved.stamp = {1234, 133'000'000'000'000'000};
        RecordedFile copied;
        copied.how = RecordedFile::How::Copied;
        copied.section = kSoundSection;
        copied.entry = "Kestrane.wav";
        copied.stamp.size = 20;
        copied.digest = kDigest;
        RecordedFile over = copied;
        over.how = RecordedFile::How::CopiedOver;
        over.entry = "GeneralSFX.txt";
        return {moved, copied, over};
    }

    // The bytes WriteRecord puts on the disk for `record`.
    static std::string Written(const Record& record)
    {
        MakeFolder("game/data/backup of sfx");
        WriteRecord(record, kBackupFolder);
        return *ReadBytes("game/data/backup of sfx/KSActivator.rec");
    }
};

TEST_F(RecordTest, ARecordIsReadWholeOrNotAtAll)
{
    const Record record = SomeRecord();
    const std::string text = Written(record);
    EXPECT_EQ(ParseRecord(text), record);
    EXPECT_EQ(ParseRecord(Written({})), Record());
    // Cut anywhere, at a line's end too: never read in part.
    for (std::size_t size = 0; size < text.size(); ++size)
        EXPECT_FALSE(ParseRecord(text.substr(0, size))) << size << " bytes";

    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const std::string moved = "moved\tdata\\3ddata\\buildings\\sub\\Palace.xbf\tsub\\Palace.xbf";
    const std::pair<std::string, std::string> damaged[] = {
        {"no header", replaced("KSActivator record 2\r\n", "")},
        {"a later version", replaced("record 2", "record 4")},
        {"a line more than counted", replaced("end of record\t3", "end of record\t2")},
        {"a foreign line", replaced("moved\t", "kept\t")},
        {"a line garbled", replaced("\t1234\t", "\t12x4\t")},
        {"a field missing", replaced("\t1234\t", "\t")},
        {"a digest cut", replaced(kDigest + "\r\nend", kDigest.substr(1) + "\r\nend")},
        {"a lone LF", replaced("\r\nend", "\nend")},
        // Places outside the game's data folders, or not the entry's own.
        {"a place above the game", replaced(moved, "moved\tdata\\..\\..\\x\t..\\..\\x")},
        {"an entry climbing out", replaced(moved, "moved\tdata\\model\\..\\x\t..\\x")},
        {"a drive", replaced(moved, "moved\tdata\\model\\C:\\x\tC:\\x")},
        {"a device", replaced(moved, "moved\tdata\\model\\COM1\tCOM1")},
        {"another place than the entry's", replaced(moved, "moved\tdata\\model\\a\tb")},
        {"a place in no data folder", replaced(moved, "moved\tdata\\Palace.xbf\tPalace.xbf")},
        {"a move into the sound folder",
         replaced(moved, "moved\tdata\\sfx\\Palace.xbf\tPalace.xbf")},
    };
    for (const auto& [what, bytes] : damaged)
        EXPECT_FALSE(ParseRecord(bytes)) << what;
}

// The names are kept in the ANSI code page, as earlier versions read them,
// unless one has a character the code page lacks: then the whole record is
// UTF-8, in a format of its own. Either reads back as written.
TEST_F(RecordTest, ARecordKeepsAnyNameAndTheOldFormatWhereItCan)
{
    if (fs::Utf16FromAnsi("\xE9") != u"\u00E9")
        GTEST_SKIP() << "the ANSI code page is not Windows-1252";
    Record record = SomeRecord();
    record[0].entry = "sub\\Pal\u00E4st.xbf";
    std::string text = Written(record);
    EXPECT_TRUE(text.starts_with("KSActivator record 2\r\n")) << text;
    EXPECT_NE(text.find("sub\\Pal\xE4st.xbf\t"), std::string::npos) << text;
    EXPECT_EQ(ParseRecord(text), record);

    record[1].entry = "\u0414\u043E\u043C \U0001F600.wav";
    text = Written(record);
    EXPECT_TRUE(text.starts_with("KSActivator record 3\r\n")) << text;
    EXPECT_NE(text.find("\tdata\\sfx\\\u0414\u043E\u043C \U0001F600.wav\t"), std::string::npos);
    EXPECT_EQ(ParseRecord(text), record);
    for (std::size_t size = 0; size < text.size(); ++size)
        EXPECT_FALSE(ParseRecord(text.substr(0, size))) << size << " bytes";
}

TEST_F(RecordTest, TheFirstFormatIsReadWhenEveryLineIsWhole)
{
    const std::string line = "moved\tdata\\model\\Trike.bin\tTrike.bin\t7\t99\r\n";
    const auto record = ParseRecord("KSActivator record 1\r\n" + line);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->size(), 1U);
    EXPECT_EQ(record->front().stamp.lastWrite, 99);
    EXPECT_FALSE(ParseRecord("KSActivator record 1\r\n" + line.substr(0, line.size() - 1)));
}

TEST_F(RecordTest, ADamagedRecordIsRefusedNamingIt)
{
    MakeGameSoundFolder();
    std::string text = Written(SomeRecord());
    WriteBytes("game/data/backup of sfx/KSActivator.rec", text.substr(0, text.size() / 2));
    try {
        (void)ReadRecord();
        FAIL() << "a damaged record was read";
    } catch (const fs::EInOutError& error) {
        EXPECT_EQ(error.Code(), fs::kErrorFileCorrupt);
        EXPECT_EQ(error.FileName(), GamePath + "data\\backup of sfx\\KSActivator.rec");
        EXPECT_NE(error.Notes().find("Nothing was changed"), std::string::npos);
    }
}

TEST_F(RecordTest, AMovedFileIsKnownByItsStampToTwoSeconds)
{
    WriteBytes("game/data/model/Trike.bin", "model\r\n");
    RecordedFile file;
    file.section = 3; // into the model folder
    file.entry = "Trike.bin";
    ASSERT_EQ(fs::StampOf(GamePath + file.InGame(), file.stamp), fs::kErrorSuccess);
    const fs::FileStamp now = file.stamp;
    const struct {
        std::int64_t apart; // in 100-ns units
        std::int64_t sizeApart;
        InGame standing;
    } cases[] = {
        {0, 0, InGame::AsRecorded},           {19'999'999, 0, InGame::AsRecorded},
        {-20'000'000, 0, InGame::AsRecorded}, {20'000'001, 0, InGame::Changed},
        {-20'000'001, 0, InGame::Changed},    {0, 1, InGame::Changed},
    };
    for (const auto& c : cases) {
        file.stamp = {now.size + static_cast<std::uint64_t>(c.sizeApart), now.lastWrite + c.apart};
        EXPECT_EQ(StandingOf(file), c.standing) << c.apart << " apart, size " << c.sizeApart;
    }
    ASSERT_EQ(fs::DeleteOneFile(GamePath + file.InGame()), fs::kErrorSuccess);
    EXPECT_EQ(StandingOf(file), InGame::Absent);
}

} // namespace
} // namespace ks::test
