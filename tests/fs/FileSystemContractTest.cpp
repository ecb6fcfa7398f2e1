// The file-system contract, with the same expectations for the POSIX layer
// (run natively) and the Win32 layer (run under Wine). Paths use "\" as the
// program does; the fixture helpers inspect the disk in exact spelling.

#include "fs/Faults.h"
#include "fs/FileSystem.h"
#include "fs/FolderLock.h"
#include "fs/Holders.h"
#include "fs/Paths.h"
#include "fs/Retry.h"
#include "fs/Unicode.h"
#include "support/FaultSweep.h"
#include "support/HeldFiles.h"
#include "support/OtherFileSystem.h"
#include "support/TestFolder.h"

#ifdef _WIN32
#include "fs/win32/SystemPath.h"
#endif

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace ks::fs {
namespace {

namespace stdfs = std::filesystem;

// The name a move onto another file system writes its copy under.
constexpr const char* kPartial = "partial.tmp";
using test::IsFile;
using test::MakeFolder;
using test::ReadBytes;
using test::WriteBytes;

class FileSystemContract : public ::testing::Test {
protected:
    void TearDown() override
    {
        DisarmFaults();
        test::ReleaseHeldFiles();
    }

    // Every folder and file below the working folder, with its bytes.
    static std::string Tree() { return test::Snapshot("."); }

    test::TestFolder folder_;
};

// Bytes enough for several writes of a copy.
std::string ManyBytes()
{
    std::string bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += static_cast<char>(i * 7);
    return bytes;
}

// Writes a file whose last-write time is an hour back, so that a copy that
// does not keep it shows; answers its stamp.
FileStamp WriteAged(const std::string& path, const std::string& bytes)
{
    WriteBytes(path, bytes);
    stdfs::last_write_time(path, stdfs::file_time_type::clock::now() - std::chrono::hours(1));
    FileStamp stamp;
    EXPECT_EQ(StampOf(path, stamp), kErrorSuccess);
    return stamp;
}

TEST_F(FileSystemContract, ExistsMatchesAnyCaseAndTellsFilesFromFolders)
{
    WriteBytes("Data/File.TXT", "x");
    const struct {
        const char* path;
        bool file;
        bool folder;
    } cases[] = {
        {"Data\\File.TXT", true, false},
        {"data\\file.txt", true, false},
        {"Data/FILE.txt", true, false},
        {"DATA", false, true},
        {"dAtA\\", false, true},
        {"missing.txt", false, false},
        {"data\\missing\\file.txt", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileExists(c.path), c.file);
        EXPECT_EQ(FolderExists(c.path), c.folder);
    }
}

TEST_F(FileSystemContract, FailedMoveChangesNothing)
{
    WriteBytes("a.txt", "A");
    WriteBytes("B.TXT", "B");
    MakeFolder("Sub");
    const std::string before = Tree();
    const struct {
        const char* from;
        const char* to;
        ErrorCode code;
    } cases[] = {
        {"missing.txt", "new.txt", kErrorFileNotFound},
        {"nofolder\\a.txt", "new.txt", kErrorPathNotFound},
        {"a.txt", "nofolder\\a.txt", kErrorPathNotFound},
        {"a.txt", "B.TXT", kErrorAlreadyExists},
        {"A.TXT", "b.txt", kErrorAlreadyExists},
        {"a.txt", "sub", kErrorAlreadyExists},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(MoveOneFile(c.from, c.to, kPartial), c.code);
        EXPECT_EQ(Tree(), before);
    }
}

TEST_F(FileSystemContract, MoveFindsNamesInAnyCaseAndKeepsTheNewName)
{
    WriteBytes("Mod/Unit.bin", "u");
    MakeFolder("Game/Data");
    EXPECT_EQ(MoveOneFile("mod\\UNIT.BIN", "GAME\\data\\Moved.bin", kPartial), kErrorSuccess);
    EXPECT_EQ(Tree(), "Game/=\nGame/Data/=\nGame/Data/Moved.bin=u\nMod/=\n");
    EXPECT_EQ(MoveOneFile("game\\data\\moved.bin", "Mod\\Back.bin", kPartial), kErrorSuccess);
    EXPECT_EQ(Tree(), "Game/=\nGame/Data/=\nMod/=\nMod/Back.bin=u\n");
}

// Another program's names in a folder we looked at already stop a move or a
// new folder as much as our own do.
TEST_F(FileSystemContract, NamesMadeSinceTheLastLookAreNeverReplaced)
{
    WriteBytes("a.txt", "A");
    WriteBytes("b.txt", "B");
    MakeFolder("Dir");
    ASSERT_EQ(MoveOneFile("a.txt", "Dir\\First.txt", kPartial), kErrorSuccess);
    WriteBytes("Dir/Taken.txt", "other program");
    MakeFolder("Dir/Sub");
    const std::string before = Tree();

    EXPECT_EQ(MoveOneFile("b.txt", "dir\\FIRST.TXT", kPartial), kErrorAlreadyExists);
    EXPECT_EQ(MoveOneFile("b.txt", "DIR\\Taken.txt", kPartial), kErrorAlreadyExists);
    EXPECT_EQ(MoveOneFile("b.txt", "Dir\\Sub", kPartial), kErrorAlreadyExists);
    EXPECT_EQ(CreateFolder("dir\\Sub"), kErrorAlreadyExists);
    EXPECT_EQ(Tree(), before);
}

// A relative path is taken from the working folder of the moment, also when
// that changes between calls, to a folder made where another one was removed.
TEST_F(FileSystemContract, RelativePathsFollowTheWorkingFolder)
{
    WriteBytes("One/File.txt", "1");
    MakeFolder("Two");
    stdfs::current_path("One");
    EXPECT_TRUE(FileExists("file.TXT"));
    EXPECT_EQ(MoveOneFile("FILE.txt", "..\\two\\Moved.txt", kPartial), kErrorSuccess);
    stdfs::current_path("../Two");
    EXPECT_TRUE(FileExists("moved.TXT"));
    EXPECT_FALSE(FileExists("file.txt"));

    stdfs::current_path(folder_.Path());
    stdfs::remove_all("Two");
    WriteBytes("Three/Here.txt", "3");
    stdfs::current_path("Three");
    EXPECT_TRUE(FileExists("HERE.txt"));
    EXPECT_EQ(MoveOneFile("here.txt", "There.txt", kPartial), kErrorSuccess);
    EXPECT_EQ(CreateFolder("New"), kErrorSuccess);
    stdfs::current_path(folder_.Path());
    EXPECT_EQ(Tree(), "One/=\nThree/=\nThree/New/=\nThree/There.txt=3\n");
}

// Started in another folder, the program works in its own: there, a relative
// name finds the program's file; the folder it was started in stays known,
// for paths given on the command line.
TEST_F(FileSystemContract, TheProgramWorksInItsOwnFolderWhereverItWasStarted)
{
    MakeFolder("Started in");
    stdfs::current_path("Started in");
    const std::string started = folder_.Path() + "Started in" + (folder_.Path().back());
    EXPECT_EQ(StartingFolder(), started);

    ASSERT_TRUE(WorkInProgramFolder());
    EXPECT_TRUE(FileExists("fs_tests") || FileExists("fs_tests.exe"));
    EXPECT_FALSE(FileExists("Started in") || FolderExists("Started in"));
    EXPECT_EQ(StartingFolder(), started);
    EXPECT_EQ(PathFromStartingFolder("Game\\Emperor"), started + "Game\\Emperor");
    for (const std::string absolute : {"C:\\Games\\Emperor", "\\Games", "/games", "D:Emperor"})
        EXPECT_EQ(PathFromStartingFolder(absolute), absolute);
    EXPECT_EQ(PathFromStartingFolder(""), "");
}

// Onto another file system a move copies: the file arrives with its bytes,
// its last-write time and its read-only attribute, and the source goes.
TEST_F(FileSystemContract, AMoveAcrossFileSystemsKeepsTheFileAsItWas)
{
    const test::OtherFileSystemFolder other;
    if (other.Path().empty())
        GTEST_SKIP() << "no second file system";
    const std::string there = other.Path();
    const std::string bytes = ManyBytes();
    const FileStamp stamp = WriteAged(there + "Big.bin", bytes);
    ASSERT_EQ(stamp.size, bytes.size());

    ASSERT_EQ(SetAttributes(there + "Big.bin", {true, false}), kErrorSuccess);

    FileStamp moved;
    FileAttributes attributes;
    EXPECT_EQ(MoveOneFile(there + "big.BIN", "Here.bin", kPartial), kErrorSuccess);
    EXPECT_EQ(test::ListFolder("."), "Here.bin");
    EXPECT_TRUE(ReadBytes("Here.bin") == bytes);
    EXPECT_EQ(StampOf("here.bin", moved), kErrorSuccess);
    EXPECT_EQ(moved, stamp);
    EXPECT_EQ(GetAttributes("here.bin", attributes), kErrorSuccess);
    EXPECT_EQ(attributes, (FileAttributes{true, false}));
    EXPECT_FALSE(IsReadOnly("here.bin"));
    EXPECT_EQ(test::ListFolder(there), "");

    ASSERT_EQ(SetAttributes("here.bin", {true, true}), kErrorSuccess);
    ASSERT_EQ(SetReadOnly("here.bin", true), kErrorSuccess);
    EXPECT_EQ(MoveOneFile("HERE.bin", there + "Back.bin", kPartial), kErrorSuccess);
    EXPECT_EQ(Tree(), "");
    EXPECT_EQ(test::ListFolder(there), "Back.bin");
    EXPECT_TRUE(ReadBytes(there + "Back.bin") == bytes);
    EXPECT_EQ(StampOf(there + "back.bin", moved), kErrorSuccess);
    EXPECT_EQ(moved, stamp);
    EXPECT_TRUE(IsReadOnly(there + "back.bin"));
    EXPECT_EQ(GetAttributes(there + "back.bin", attributes), kErrorSuccess);
    EXPECT_EQ(attributes, (FileAttributes{true, true}));
}

// Never over an existing target, and nothing of a copy is left when it is
// refused.
TEST_F(FileSystemContract, AMoveAcrossFileSystemsIsRefusedAsAnyMove)
{
    const test::OtherFileSystemFolder other;
    if (other.Path().empty())
        GTEST_SKIP() << "no second file system";
    const std::string there = other.Path();
    WriteBytes(there + "Taken.bin", "taken");
    WriteBytes("Here.bin", "here");
    MakeFolder("Folder");
    const std::string before = Tree();
    const std::string beforeThere = test::Snapshot(there);
    const struct {
        std::string from;
        std::string to;
        ErrorCode code;
    } cases[] = {
        {"here.bin", there + "TAKEN.bin", kErrorAlreadyExists},
        {there + "taken.BIN", "HERE.BIN", kErrorAlreadyExists},
        {"here.bin", there + "missing\\x.bin", kErrorPathNotFound},
        {there + "missing.bin", "New.bin", kErrorFileNotFound},
        {"folder", there + "Folder", kErrorNotSameDevice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        EXPECT_EQ(MoveOneFile(c.from, c.to, kPartial), c.code);
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(test::Snapshot(there), beforeThere);
    }
    // A source held open (by a running game) is not copied at all.
    File held;
    ASSERT_EQ(File::OpenRead("here.bin", held), kErrorSuccess);
    EXPECT_EQ(MoveOneFile("here.bin", there + "New.bin", kPartial), kErrorSharingViolation);
    EXPECT_EQ(test::Snapshot(there), beforeThere);
}

// A copy that fails at any step, in the middle of its writes too (here: the
// disk is full), leaves the source as it was and no partial copy.
TEST_F(FileSystemContract, AMoveAcrossFileSystemsThatFailsLeavesTheSource)
{
    const test::OtherFileSystemFolder other;
    if (other.Path().empty())
        GTEST_SKIP() << "no second file system";
    const std::string source = other.Path() + "Big.bin";
    const std::string bytes = ManyBytes();
    FileStamp stamp;
    ErrorCode result = kErrorSuccess;
    for (const FaultOp op : {FaultOp::Open, FaultOp::Read, FaultOp::Write, FaultOp::Flush}) {
        const int faulted = test::SweepFaults(
            op, kErrorDiskFull,
            [&] {
                BestEffort(DeleteOneFile("Here.bin"));
                stamp = WriteAged(source, bytes);
            },
            [&] { result = MoveOneFile(source, "Here.bin", kPartial); },
            [&](const test::FaultedRun& run) {
                if (!run.fired) {
                    EXPECT_EQ(result, kErrorSuccess);
                    EXPECT_EQ(test::ListFolder("."), "Here.bin");
                    return;
                }
                EXPECT_EQ(result, kErrorDiskFull);
                EXPECT_EQ(test::ListFolder("."), "");
                EXPECT_TRUE(ReadBytes(source) == bytes);
                FileStamp now;
                EXPECT_EQ(StampOf(source, now), kErrorSuccess);
                EXPECT_EQ(now, stamp);
            });
        EXPECT_GT(faulted, op == FaultOp::Write ? 1 : 0) << FaultOpName(op);
    }
}

// A partial copy an interrupted move left behind (with the attributes of
// the file it copied: read-only, hidden, system; named in any case) is
// written over, and the file moved has its own attributes only. (Windows
// creates no file over a hidden or system one: the layer clears it first.)
TEST_F(FileSystemContract, AMoveAcrossFileSystemsWritesOverAnEarlierPartialCopy)
{
    const test::OtherFileSystemFolder other;
    if (other.Path().empty())
        GTEST_SKIP() << "no second file system";
    WriteBytes("PARTIAL.TMP", "left by an interrupted copy, longer than the file");
    ASSERT_EQ(SetAttributes(kPartial, {true, true}), kErrorSuccess);
    ASSERT_EQ(SetReadOnly(kPartial, true), kErrorSuccess);
    WriteBytes(other.Path() + "Unit.bin", "unit");
    EXPECT_EQ(MoveOneFile(other.Path() + "unit.bin", "Unit.bin", kPartial), kErrorSuccess);
    EXPECT_EQ(Tree(), "Unit.bin=unit\n");
    EXPECT_FALSE(IsReadOnly("unit.bin"));
    FileAttributes attributes{true, true};
    EXPECT_EQ(GetAttributes("unit.bin", attributes), kErrorSuccess);
    EXPECT_EQ(attributes, FileAttributes{});
    EXPECT_EQ(test::ListFolder(other.Path()), "");
}

// Hidden and system are each set and cleared on their own, read-only or not
// (which stays as it was), and a move keeps them with the file's stamp. A
// new file has neither.
TEST_F(FileSystemContract, AttributesAreSetAndReadBackAndAMoveKeepsThem)
{
    const FileStamp stamp = WriteAged("Palace.wav", "palace");
    WriteBytes("Open.txt", "read-only");
    ASSERT_EQ(SetReadOnly("open.txt", true), kErrorSuccess);
    FileAttributes attributes{true, true};
    EXPECT_EQ(GetAttributes("palace.WAV", attributes), kErrorSuccess);
    EXPECT_EQ(attributes, FileAttributes{});

    const FileAttributes cases[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    for (const std::string path : {"PALACE.wav", "open.TXT"}) {
        for (const FileAttributes& wanted : cases) {
            SCOPED_TRACE(path + (wanted.hidden ? " hidden" : "") +
                         (wanted.system ? " system" : ""));
            EXPECT_EQ(SetAttributes(path, wanted), kErrorSuccess);
            EXPECT_EQ(GetAttributes(path, attributes), kErrorSuccess);
            EXPECT_EQ(attributes, wanted);
        }
    }
    EXPECT_TRUE(IsReadOnly("open.txt"));
    EXPECT_FALSE(IsReadOnly("palace.wav"));

    ASSERT_EQ(SetAttributes("palace.wav", {true, true}), kErrorSuccess);
    MakeFolder("Saved");
    EXPECT_EQ(MoveOneFile("Palace.wav", "saved\\Palace.wav", kPartial), kErrorSuccess);
    EXPECT_EQ(GetAttributes("Saved\\PALACE.wav", attributes), kErrorSuccess);
    EXPECT_EQ(attributes, (FileAttributes{true, true}));
    FileStamp moved;
    EXPECT_EQ(StampOf("saved\\palace.wav", moved), kErrorSuccess);
    EXPECT_EQ(moved, stamp);

    for (const std::string path : {"missing.wav", "missing\\palace.wav"}) {
        SCOPED_TRACE(path);
        const ErrorCode missing = path == "missing.wav" ? kErrorFileNotFound : kErrorPathNotFound;
        EXPECT_EQ(GetAttributes(path, attributes), missing);
        EXPECT_EQ(SetAttributes(path, {true, false}), missing);
        EXPECT_EQ(SetLastWriteTime(path, stamp.lastWrite), missing);
    }
    EXPECT_EQ(Tree(), "Open.txt=read-only\nSaved/=\nSaved/Palace.wav [hidden system]=palace\n");
}

// A copy written anew gets the last-write time of what it copies, to the
// 100-ns unit (read-only or not); a stamp tells it.
TEST_F(FileSystemContract, SetLastWriteTimeGivesAFileItsTime)
{
    const FileStamp aged = WriteAged("General.txt", "general");
    WriteBytes("Copy.txt", "general");
    ASSERT_EQ(SetReadOnly("copy.txt", true), kErrorSuccess);
    const std::int64_t times[] = {aged.lastWrite, aged.lastWrite - 36000000001, 125000000000000001};
    for (const std::int64_t time : times) {
        SCOPED_TRACE(time);
        EXPECT_EQ(SetLastWriteTime("COPY.txt", time), kErrorSuccess);
        FileStamp stamp;
        EXPECT_EQ(StampOf("copy.txt", stamp), kErrorSuccess);
        EXPECT_EQ(stamp, (FileStamp{aged.size, time}));
    }
    EXPECT_TRUE(IsReadOnly("copy.txt"));
}

// Windows' CreateFile with CREATE_ALWAYS and FILE_ATTRIBUTE_NORMAL refuses
// to write over a hidden or system file (access denied); Wine writes over
// it, so the layer refuses by itself. Such a file is deleted, replaced and
// moved as any other.
TEST_F(FileSystemContract, AHiddenOrSystemFileIsNotWrittenOver)
{
    const struct {
        FileAttributes attributes;
        const char* shown; // as the snapshot shows them
    } cases[] = {{{true, false}, " [hidden]"},
                 {{false, true}, " [system]"},
                 {{true, true}, " [hidden system]"}};
    for (const auto& [attributes, shown] : cases) {
        SCOPED_TRACE(shown);
        WriteBytes("Left.tmp", "left behind");
        ASSERT_EQ(SetAttributes("left.tmp", attributes), kErrorSuccess);
        File file;
        EXPECT_EQ(File::OpenWrite("LEFT.tmp", file), kErrorAccessDenied);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(Tree(), std::string("Left.tmp") + shown + "=left behind\n");

        WriteBytes("New.tmp", "new");
        EXPECT_EQ(ReplaceOneFile("left.tmp", "new.tmp"), kErrorSuccess);
        FileAttributes now;
        EXPECT_EQ(GetAttributes("new.tmp", now), kErrorSuccess);
        EXPECT_EQ(now, attributes);
        EXPECT_EQ(DeleteOneFile("new.tmp"), kErrorSuccess);
        EXPECT_EQ(Tree(), "");

        WriteBytes("Left.tmp", "left again");
        ASSERT_EQ(SetAttributes("left.tmp", attributes), kErrorSuccess);
        ASSERT_EQ(SetAttributes("left.tmp", {}), kErrorSuccess);
        ASSERT_EQ(File::OpenWrite("left.tmp", file), kErrorSuccess);
        ASSERT_EQ(file.Write("new", 3), kErrorSuccess);
        ASSERT_EQ(file.Close(), kErrorSuccess);
        EXPECT_EQ(Tree(), "Left.tmp=new\n");
        ASSERT_EQ(DeleteOneFile("left.tmp"), kErrorSuccess);
    }
}

TEST_F(FileSystemContract, DeleteAndRemoveFolderRefuseWhatWindowsRefuses)
{
    WriteBytes("Locked.txt", "keep");
    WriteBytes("Sub/Inner.txt", "i");
    MakeFolder("Empty");
    ASSERT_EQ(SetReadOnly("locked.txt", true), kErrorSuccess);
    const std::string before = Tree();

    const struct {
        const char* path;
        ErrorCode code;
    } deletes[] =
        {
            {"missing.txt", kErrorFileNotFound},
            {"nofolder\\x.txt", kErrorPathNotFound},
            {"SUB", kErrorAccessDenied},
            {"LOCKED.txt", kErrorAccessDenied},
        },
      removals[] = {
          {"missing", kErrorFileNotFound},
          {"nofolder\\x", kErrorPathNotFound},
          {"sub", kErrorDirNotEmpty},
          {"Sub\\", kErrorDirNotEmpty},
      };
    for (const auto& c : deletes) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DeleteOneFile(c.path), c.code);
        EXPECT_EQ(Tree(), before);
    }
    for (const auto& c : removals) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RemoveFolder(c.path), c.code);
        EXPECT_EQ(Tree(), before);
    }

    EXPECT_EQ(DeleteOneFile("sub\\INNER.TXT"), kErrorSuccess);
    EXPECT_EQ(RemoveFolder("SUB\\"), kErrorSuccess);
    EXPECT_EQ(RemoveFolder("empty"), kErrorSuccess);
    EXPECT_EQ(Tree(), "Locked.txt=keep\n");
}

TEST_F(FileSystemContract, CreateFolderNeedsItsParentAndANewName)
{
    MakeFolder("Data");
    WriteBytes("File.txt", "f");
    const std::string before = Tree();
    const struct {
        const char* path;
        ErrorCode code;
    } cases[] = {
        {"data", kErrorAlreadyExists},
        {"DATA\\", kErrorAlreadyExists},
        {"file.TXT", kErrorAlreadyExists},
        {"nofolder\\new", kErrorPathNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CreateFolder(c.path), c.code);
        EXPECT_EQ(Tree(), before);
    }
    EXPECT_EQ(CreateFolder("data\\New"), kErrorSuccess);
    EXPECT_EQ(Tree(), "Data/=\nData/New/=\nFile.txt=f\n");
}

TEST_F(FileSystemContract, ForceFoldersMakesMissingParentsFirst)
{
    MakeFolder("Data/Sfx");
    const std::string base = "Data/=\nData/Sfx/=\n";
    const struct {
        std::string path;
        ErrorCode error;
        std::string tree;
    } cases[] = {
        {"", kErrorCannotMake, base},
        {"C:", kErrorSuccess, base},
        {"abc", kErrorCannotMake, base},
        {"abc\\def", kErrorCannotMake, base},
        {"ab\\cd", kErrorPathNotFound, base}, // "ab" is taken as made; "ab\cd" then fails
        {"data\\sfx", kErrorSuccess, base},
        {"DATA\\Sfx\\", kErrorSuccess, base},
        {"data\\new\\deeper\\", kErrorSuccess, base + "Data/new/=\nData/new/deeper/=\n"},
        {folder_.Path() + "Abs\\Deeper", kErrorSuccess,
         "Abs/=\nAbs/Deeper/=\n" + base + "Data/new/=\nData/new/deeper/=\n"},
        {"DATA\\NEW", kErrorSuccess,
         "Abs/=\nAbs/Deeper/=\n" + base + "Data/new/=\nData/new/deeper/=\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ForceFolders(c.path), c.error);
        EXPECT_EQ(Tree(), c.tree);
    }
    EXPECT_EQ(InOutErrorMessage(kErrorCannotMake), "Unable to create directory");
}

TEST_F(FileSystemContract, ForceFoldersStopsAtTheFirstFailure)
{
    MakeFolder("Data");
    ArmFault(FaultOp::CreateFolder, 2, kErrorAccessDenied);
    EXPECT_EQ(ForceFolders("data\\a\\b\\c"), kErrorAccessDenied);
    EXPECT_EQ(Tree(), "Data/=\nData/a/=\n");
}

TEST_F(FileSystemContract, OpenWriteNeverMakesASecondSpelling)
{
    WriteBytes("ORDOSSFX.txt", "old and longer");
    MakeFolder("Sub");
    const auto write = [](const std::string& path, const std::string& bytes) {
        File file;
        ASSERT_EQ(File::OpenWrite(path, file), kErrorSuccess);
        ASSERT_EQ(file.Write(bytes.data(), bytes.size()), kErrorSuccess);
        ASSERT_EQ(file.Close(), kErrorSuccess);
    };
    write("OrdosSFX.txt", "new");
    write("SUB\\Made.txt", "first");
    write("sub\\MADE.TXT", "second");
    EXPECT_EQ(Tree(), "ORDOSSFX.txt=new\nSub/=\nSub/Made.txt=second\n");
}

// Any name reaches the disk, and letters of other scripts match without
// regard to case as Windows matches them: the Cyrillic "Дом" is "ДОМ".
TEST_F(FileSystemContract, NamesOfAnyScriptWorkAndMatchWithoutRegardToCase)
{
    const auto write = [](const std::string& path, const std::string& bytes) {
        File file;
        ASSERT_EQ(File::OpenWrite(path, file), kErrorSuccess);
        ASSERT_EQ(file.Write(bytes.data(), bytes.size()), kErrorSuccess);
        ASSERT_EQ(file.Close(), kErrorSuccess);
    };
    MakeFolder("\u041C\u043E\u0434 \u8868");
    write("\u041C\u043E\u0434 \u8868\\\u0414\u043E\u043C.txt", "first");
    write("\u043C\u041E\u0414 \u8868\\\u0434\u041E\u041C.TXT", "second");
    write("Caf\u00E9 \U0001F600.txt", "cafe");
    EXPECT_TRUE(FileExists("CAF\u00C9 \U0001F600.TXT"));
    EXPECT_EQ(Tree(), "Caf\u00E9 \U0001F600.txt=cafe\n\u041C\u043E\u0434 \u8868/=\n"
                      "\u041C\u043E\u0434 \u8868/\u0414\u043E\u043C.txt=second\n");
    FolderListing listing;
    ASSERT_EQ(ListFolder("\u043C\u043E\u0434 \u8868", listing), kErrorSuccess);
    const FolderEntry* found = listing.Find("\u0434\u043E\u043C.txt");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "\u0414\u043E\u043C.txt");
    EXPECT_EQ(MoveOneFile("\u041C\u043E\u0434 \u8868\\\u0434\u043E\u043C.txt", "\u03A9mega.txt",
                          kPartial),
              kErrorSuccess);
    EXPECT_TRUE(FileExists("\u03C9MEGA.txt"));
    EXPECT_TRUE(SameFileName("\u00FF\u0101\u044F", "\u0178\u0100\u042F"));
}

TEST_F(FileSystemContract, ReadOnlyFilesAreNeitherWrittenReplacedNorDeleted)
{
    WriteBytes("Locked.txt", "keep");
    WriteBytes("new.txt", "new");
    ASSERT_EQ(SetReadOnly("LOCKED.TXT", true), kErrorSuccess);
    EXPECT_TRUE(IsReadOnly("locked.txt"));
    EXPECT_FALSE(IsReadOnly("new.txt"));
    const std::string before = Tree();

    File file;
    EXPECT_EQ(File::OpenWrite("locked.txt", file), kErrorAccessDenied);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReplaceOneFile("new.txt", "locked.txt"), kErrorAccessDenied);
    EXPECT_EQ(DeleteOneFile("locked.txt"), kErrorAccessDenied);
    EXPECT_EQ(Tree(), before);

    ASSERT_EQ(SetReadOnly("locked.txt", false), kErrorSuccess);
    EXPECT_FALSE(IsReadOnly("Locked.txt"));
    EXPECT_EQ(ReplaceOneFile("new.txt", "locked.txt"), kErrorSuccess);
    EXPECT_EQ(Tree(), "Locked.txt=new\n");
}

// The old limit of 260 characters is gone: every call takes the long form.
// (Wine takes long paths without "\\?\" too; the Windows layer's own test
// checks that each call gets it.)
TEST_F(FileSystemContract, PathsLongerThanTheOldLimitWork)
{
    const std::string deep = std::string(200, 'd') + "\\" + std::string(200, 'e');
    EXPECT_EQ(ForceFolders(folder_.Path() + deep), kErrorSuccess);
    ASSERT_TRUE(FolderExists(deep));
    const std::string file = deep + "\\" + std::string(100, 'f') + ".txt";
    const std::string moved = deep + "\\moved.txt";
    ASSERT_TRUE(FitsPathLimit(file));
    File out;
    ASSERT_EQ(File::OpenWrite(file, out), kErrorSuccess);
    ASSERT_EQ(out.Write("x", 1), kErrorSuccess);
    ASSERT_EQ(out.Close(), kErrorSuccess);
    EXPECT_TRUE(FileExists(file));
    FileStamp stamp;
    EXPECT_EQ(StampOf(file, stamp), kErrorSuccess);
    EXPECT_EQ(stamp.size, 1u);
    EXPECT_EQ(CheckCanChange(file), kErrorSuccess);
    EXPECT_EQ(MoveOneFile(file, moved, kPartial), kErrorSuccess);
    std::vector<std::string> files;
    EXPECT_EQ(ListFiles(std::string(200, 'd'), files), kErrorSuccess);
    EXPECT_EQ(files, std::vector<std::string>{std::string(200, 'e') + "\\moved.txt"});
    FolderListing listing;
    ASSERT_EQ(ListFolder(deep, listing), kErrorSuccess);
    ASSERT_NE(listing.Find("moved.txt"), nullptr);
    EXPECT_EQ(listing.CheckCanChange(*listing.Find("moved.txt")), kErrorSuccess);
    EXPECT_EQ(DeleteOneFile(moved), kErrorSuccess);
    EXPECT_EQ(RemoveFolder(deep), kErrorSuccess);
    EXPECT_EQ(RemoveFolder(std::string(200, 'd')), kErrorSuccess);
    EXPECT_EQ(Tree(), "");

    // A path of 300 characters whose full form is short names its file.
    WriteBytes("a.txt", "a");
    std::string dotted;
    while (dotted.size() < 300)
        dotted += ".\\";
    EXPECT_TRUE(FileExists(dotted + "a.txt"));
}

#ifdef _WIN32
// Every call gets the long form after Windows' own normalisation: "/" and
// "." and ".." resolved, trailing dots and blanks dropped, a share's
// "\\?\UNC\". Wine takes long paths without the prefix too, so only the
// paths recorded show it.
TEST_F(FileSystemContract, EveryWindowsCallGetsTheLongForm)
{
    std::vector<std::wstring> paths;
    win32::KeepSystemPaths(&paths);
    MakeFolder("Sub");
    File file;
    ASSERT_EQ(File::OpenWrite("Sub/./x/../a.txt. ", file), kErrorSuccess);
    ASSERT_EQ(file.Close(), kErrorSuccess);
    EXPECT_EQ(MoveOneFile("Sub\\a.txt", "Sub\\b.txt", kPartial), kErrorSuccess);
    FolderListing listing;
    EXPECT_EQ(ListFolder("Sub", listing), kErrorSuccess);
    EXPECT_EQ(CheckCanChange("Sub\\b.txt"), kErrorSuccess);
    EXPECT_EQ(DeleteOneFile("Sub\\b.txt"), kErrorSuccess);
    win32::KeepSystemPaths(nullptr);
    const std::u16string folder16 = Utf16FromUtf8(folder_.Path());
    const std::wstring folder(folder16.begin(), folder16.end());
    ASSERT_FALSE(paths.empty());
    for (const std::wstring& path : paths) {
        SCOPED_TRACE(win32::ProgramPathOf(path));
        EXPECT_EQ(path.rfind(L"\\\\?\\" + folder + L"Sub", 0), 0u);
        EXPECT_EQ(path.find(L'/'), std::wstring::npos);
        EXPECT_EQ(path.find(L"\\.\\"), std::wstring::npos);
    }
    EXPECT_EQ(paths.front(), L"\\\\?\\" + folder + L"Sub\\a.txt");

    std::wstring share;
    EXPECT_EQ(win32::SystemPathOf("\\\\server\\Games\\Emperor\\data", share), kErrorSuccess);
    EXPECT_EQ(share, L"\\\\?\\UNC\\server\\Games\\Emperor\\data");
    EXPECT_EQ(win32::ProgramPathOf(share), "\\\\server\\Games\\Emperor\\data");
}
#endif

// The limit counts UTF-16 units, as Windows does, not the bytes of the
// program's UTF-8: 20,000 Cyrillic letters are 40,000 bytes but fit.
TEST_F(FileSystemContract, ThePathLimitCountsUtf16Units)
{
    std::string cyrillic;
    for (int i = 0; i < 20000; ++i)
        cyrillic += "\u0434";
    EXPECT_TRUE(FitsPathLimit("Sub\\" + cyrillic));
    std::string emoji; // two units each
    for (std::size_t i = 0; i < kMaxPathUnits / 2; ++i)
        emoji += "\U0001F600";
    EXPECT_FALSE(FitsPathLimit(emoji));
}

// However long a path is, and whatever its start names, once it is too long
// every operation fails it the same way and changes nothing. Windows takes
// no path of the limit's length or more, whatever its full form; Wine's
// calls fail one of 32,767 units or more with another code, and take one of
// 65,536 or more for its first (length modulo 65,536) units.
TEST_F(FileSystemContract, TooLongPathsFailEveryOperationWhateverTheirLength)
{
    const std::size_t base = folder_.Path().size();
    ASSERT_LT(base, 200u);
    WriteBytes("Sub/a.txt", "a");
    WriteBytes("Sub/b.txt", "b");
    MakeFolder("Sub/Dir");
    std::string dotted = "Sub\\";
    while (dotted.size() < kMaxPathUnits)
        dotted += ".\\";
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"the limit's length naming Sub\\a.txt", dotted + "a.txt"},
        {"full form at the limit", "Sub\\" + std::string(kMaxPathUnits - base - 4, 'f')},
        {"40,000 characters", "Sub\\" + std::string(40000, 'f')},
        {"100,000 characters", "Sub\\" + std::string(100000, 'f')},
        {"65,536 characters more than Sub\\a.txt", "Sub\\a.txt" + std::string(65536, 'f')},
        {"65,536 characters more than Sub\\Dir", "Sub\\Dir" + std::string(65536, 'f')},
    };
    const std::string before = Tree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& path = c.path;
        EXPECT_FALSE(FitsPathLimit(path));
        EXPECT_FALSE(FileExists(path));
        EXPECT_FALSE(FolderExists(path));
        EXPECT_FALSE(IsReadOnly(path));
        File file;
        EXPECT_EQ(File::OpenRead(path, file), kErrorFilenameTooLong);
        EXPECT_EQ(File::OpenWrite(path, file), kErrorFilenameTooLong);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(MoveOneFile(path, "Sub\\moved.txt", kPartial), kErrorFilenameTooLong);
        EXPECT_EQ(MoveOneFile("Sub\\b.txt", path, kPartial), kErrorFilenameTooLong);
        EXPECT_EQ(ReplaceOneFile(path, "Sub\\b.txt"), kErrorFilenameTooLong);
        EXPECT_EQ(ReplaceOneFile("Sub\\b.txt", path), kErrorFilenameTooLong);
        EXPECT_EQ(DeleteOneFile(path), kErrorFilenameTooLong);
        EXPECT_EQ(SetReadOnly(path, true), kErrorFilenameTooLong);
        EXPECT_EQ(CheckCanChange(path), kErrorFilenameTooLong);
        EXPECT_EQ(CreateFolder(path), kErrorFilenameTooLong);
        EXPECT_EQ(ForceFolders(path), kErrorFilenameTooLong);
        EXPECT_EQ(RemoveFolder(path), kErrorFilenameTooLong);
        std::vector<std::string> files = {"stale"};
        EXPECT_EQ(ListFiles(path, files), kErrorFilenameTooLong);
        EXPECT_TRUE(files.empty());
        EXPECT_EQ(Tree(), before);
        EXPECT_FALSE(IsReadOnly("Sub\\a.txt"));
    }
}

TEST_F(FileSystemContract, ANulByteIsNeverCutShort)
{
    // Handed on as it stands, "a.txt\0x" would act on "a.txt".
    WriteBytes("a.txt", "a");
    const std::string cut("a.txt\0x", 7);
    File file;
    EXPECT_FALSE(FileExists(cut));
    EXPECT_EQ(File::OpenRead(cut, file), kErrorInvalidName);
    EXPECT_EQ(File::OpenWrite(cut, file), kErrorInvalidName);
    EXPECT_EQ(MoveOneFile(cut, "b.txt", kPartial), kErrorInvalidName);
    EXPECT_EQ(MoveOneFile("a.txt", std::string("b.txt\0", 6), kPartial), kErrorInvalidName);
    EXPECT_EQ(DeleteOneFile(cut), kErrorInvalidName);
    EXPECT_EQ(Tree(), "a.txt=a\n");
}

TEST_F(FileSystemContract, OpenReportsWhyItFailed)
{
    MakeFolder("Folder");
    const struct {
        bool write;
        const char* path;
        ErrorCode code;
    } cases[] = {
        {false, "missing.txt", kErrorFileNotFound}, {false, "nofolder\\x.txt", kErrorPathNotFound},
        {false, "folder", kErrorAccessDenied},      {true, "nofolder\\x.txt", kErrorPathNotFound},
        {true, "FOLDER", kErrorAccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        File file;
        EXPECT_EQ(c.write ? File::OpenWrite(c.path, file) : File::OpenRead(c.path, file), c.code);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(Tree(), "Folder/=\n");
    }
}

TEST_F(FileSystemContract, WrittenBytesReadBackUnchanged)
{
    const std::string bytes("line\r\n\0\x1a\xff end", 13);
    {
        File file;
        ASSERT_EQ(File::OpenWrite("data.bin", file), kErrorSuccess);
        EXPECT_EQ(file.Write(bytes.data(), 5), kErrorSuccess);
        EXPECT_EQ(file.Write(bytes.data() + 5, bytes.size() - 5), kErrorSuccess);
        EXPECT_EQ(file.Flush(), kErrorSuccess);
        EXPECT_EQ(file.Close(), kErrorSuccess);
        EXPECT_FALSE(file.IsOpen());
    }
    File file;
    ASSERT_EQ(File::OpenRead("DATA.BIN", file), kErrorSuccess);
    File moved = std::move(file);
    std::string read;
    char chunk[4];
    std::size_t done = 0;
    do {
        ASSERT_EQ(moved.Read(chunk, sizeof chunk, done), kErrorSuccess);
        read.append(chunk, done);
    } while (done > 0);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(moved.Close(), kErrorSuccess);
}

TEST_F(FileSystemContract, ReplaceOneFilePutsTheSourceInTheTargetsPlace)
{
    WriteBytes("KSinfo.dat", "old content");
    WriteBytes("KSInfo2.dat", "new");
    MakeFolder("Folder");
    const std::string before = Tree();
    const struct {
        const char* from;
        const char* to;
        ErrorCode code;
    } failures[] = {
        {"missing.dat", "ksinfo.dat", kErrorFileNotFound},
        {"nofolder\\x.dat", "ksinfo.dat", kErrorPathNotFound},
        {"ksinfo2.dat", "nofolder\\x.dat", kErrorPathNotFound},
        {"ksinfo2.dat", "folder", kErrorAccessDenied},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(ReplaceOneFile(c.from, c.to), c.code);
        EXPECT_EQ(Tree(), before);
    }

    EXPECT_EQ(ReplaceOneFile("ksinfo2.DAT", "KSINFO.DAT"), kErrorSuccess);
    EXPECT_EQ(Tree(), "Folder/=\nKSinfo.dat=new\n");
    WriteBytes("a.tmp", "a");
    EXPECT_EQ(ReplaceOneFile("A.tmp", "Fresh.txt"), kErrorSuccess);
    EXPECT_EQ(Tree(), "Folder/=\nFresh.txt=a\nKSinfo.dat=new\n");
}

// An armed fault fails exactly the N-th operation of its kind, before it
// changes anything; the operations before and after it run as usual.
TEST_F(FileSystemContract, ArmedFaultFailsExactlyTheNthOperation)
{
    // Appended rather than "stem + to_string": GCC 12 at -O3 warns falsely
    // (-Wrestrict) about the insert that the latter makes.
    const auto name = [](const char* stem, int i) {
        std::string result = stem;
        result += std::to_string(i);
        return result;
    };
    const struct {
        FaultOp op;
        ErrorCode failure;
        std::function<ErrorCode(int)> step;
    } cases[] = {
        {FaultOp::Exists, kErrorFileNotFound,
         [&](int i) { return FileExists(name("f", i)) ? kErrorSuccess : kErrorFileNotFound; }},
        {FaultOp::Move, kErrorSharingViolation,
         [&](int i) { return MoveOneFile(name("f", i), name("m", i), kPartial); }},
        {FaultOp::Replace, kErrorSharingViolation,
         [&](int i) { return ReplaceOneFile(name("g", i), "target"); }},
        {FaultOp::Delete, kErrorSharingViolation,
         [&](int i) { return DeleteOneFile(name("g", i)); }},
        {FaultOp::CreateFolder, kErrorSharingViolation,
         [&](int i) { return CreateFolder(name("d", i)); }},
        {FaultOp::RemoveFolder, kErrorSharingViolation,
         [&](int i) { return RemoveFolder(name("d", i)); }},
        {FaultOp::Open, kErrorSharingViolation,
         [&](int i) {
             File file;
             return File::OpenWrite(name("w", i), file);
         }},
        {FaultOp::Check, kErrorSharingViolation,
         [&](int i) { return CheckCanChange(name("g", i)); }},
    };
    for (int i = 1; i <= 3; ++i)
        WriteBytes(name("f", i), name("bytes", i));
    for (const auto& c : cases) {
        SCOPED_TRACE(FaultOpName(c.op));
        for (int i = 1; i <= 3; ++i)
            WriteBytes(name("g", i), name("bytes", i)); // what Replace and Delete used up
        ArmFault(c.op, 2, kErrorSharingViolation);
        EXPECT_EQ(c.step(1), kErrorSuccess);
        const std::string before = Tree();
        EXPECT_EQ(c.step(2), c.failure);
        EXPECT_TRUE(FaultFired());
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(c.step(3), kErrorSuccess);
        EXPECT_EQ(c.step(2), kErrorSuccess);
        DisarmFaults();
    }
}

TEST_F(FileSystemContract, ArmedFaultFailsOneStepOfAnOpenFile)
{
    File out;
    ASSERT_EQ(File::OpenWrite("w.bin", out), kErrorSuccess);
    ArmFault(FaultOp::Write, 2, kErrorDiskFull);
    EXPECT_EQ(out.Write("a", 1), kErrorSuccess);
    EXPECT_EQ(out.Write("b", 1), kErrorDiskFull);
    EXPECT_EQ(out.Write("c", 1), kErrorSuccess);
    ArmFault(FaultOp::Flush, 1, kErrorDiskFull);
    EXPECT_EQ(out.Flush(), kErrorDiskFull);
    ArmFault(FaultOp::Close, 1, kErrorAccessDenied);
    EXPECT_EQ(out.Close(), kErrorAccessDenied);
    EXPECT_TRUE(out.IsOpen());
    DisarmFaults();
    EXPECT_EQ(out.Close(), kErrorSuccess);
    EXPECT_EQ(ReadBytes("w.bin"), "ac");

    File in;
    ASSERT_EQ(File::OpenRead("w.bin", in), kErrorSuccess);
    ArmFault(FaultOp::Read, 2, kErrorAccessDenied);
    char byte = 0;
    std::size_t done = 0;
    EXPECT_EQ(in.Read(&byte, 1, done), kErrorSuccess);
    EXPECT_EQ(byte, 'a');
    EXPECT_EQ(in.Read(&byte, 1, done), kErrorAccessDenied);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(in.Read(&byte, 1, done), kErrorSuccess);
    EXPECT_EQ(byte, 'c');
}

// A running game holds its files open; so does a File. While one is open,
// the file may be read but not written, deleted, moved or replaced; a File
// that writes lets no one else open the file at all. Once it is closed,
// everything goes again.
TEST_F(FileSystemContract, AnOpenFileIsSharedForReadingOnly)
{
    const struct {
        const char* what;
        std::function<ErrorCode()> step;
        ErrorCode whileRead;
        ErrorCode whileWritten;
    } cases[] = {
        {"read it",
         [] {
             File file;
             return File::OpenRead("HELD.txt", file);
         },
         kErrorSuccess, kErrorSharingViolation},
        {"write it",
         [] {
             File file;
             return File::OpenWrite("held.TXT", file);
         },
         kErrorSharingViolation, kErrorSharingViolation},
        {"delete it", [] { return DeleteOneFile("held.txt"); }, kErrorSharingViolation,
         kErrorSharingViolation},
        {"move it", [] { return MoveOneFile("Held.txt", "Moved.txt", kPartial); },
         kErrorSharingViolation, kErrorSharingViolation},
        {"move it, named in another case",
         [] { return MoveOneFile("HELD.TXT", "Moved.txt", kPartial); }, kErrorSharingViolation,
         kErrorSharingViolation},
        {"move it onto another file", [] { return ReplaceOneFile("held.txt", "new.txt"); },
         kErrorSharingViolation, kErrorSharingViolation},
        // Windows replaces no file that is open, whatever it shares.
        {"put another file in its place", [] { return ReplaceOneFile("new.txt", "held.txt"); },
         kErrorAccessDenied, kErrorAccessDenied},
        {"ask whether it can change", [] { return CheckCanChange("Held.TXT"); },
         kErrorSharingViolation, kErrorSharingViolation},
    };
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "held by a writer" : "held by a reader");
        WriteBytes("Held.txt", "game");
        WriteBytes("New.txt", "new");
        {
            File held;
            ASSERT_EQ(writing ? File::OpenWrite("held.txt", held)
                              : File::OpenRead("held.txt", held),
                      kErrorSuccess);
            const std::string before = Tree();
            for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                EXPECT_EQ(c.step(), writing ? c.whileWritten : c.whileRead);
                EXPECT_EQ(Tree(), before);
            }
            if (!writing) {
                // Both readers see the whole file.
                File second;
                ASSERT_EQ(File::OpenRead("held.txt", second), kErrorSuccess);
                for (File* reader : {&held, &second}) {
                    char bytes[8];
                    std::size_t done = 0;
                    EXPECT_EQ(reader->Read(bytes, sizeof bytes, done), kErrorSuccess);
                    EXPECT_EQ(std::string(bytes, done), "game");
                }
            }
        }
        EXPECT_EQ(CheckCanChange("held.txt"), kErrorSuccess);
        File file;
        EXPECT_EQ(File::OpenRead("held.txt", file), kErrorSuccess);
        EXPECT_EQ(file.Close(), kErrorSuccess);
        EXPECT_EQ(File::OpenWrite("held.txt", file), kErrorSuccess);
        EXPECT_EQ(file.Write("again", 5), kErrorSuccess);
        EXPECT_EQ(file.Close(), kErrorSuccess);
        EXPECT_EQ(ReplaceOneFile("held.txt", "new.txt"), kErrorSuccess);
        EXPECT_EQ(MoveOneFile("new.txt", "Held.txt", kPartial), kErrorSuccess);
        EXPECT_EQ(Tree(), "Held.txt=again\n");
        EXPECT_EQ(DeleteOneFile("held.txt"), kErrorSuccess);
        EXPECT_EQ(Tree(), "");
    }
}

// What the layer waits, in all, while `step` runs (the retry's clock).
std::uint64_t WaitedFor(const std::function<void()>& step)
{
    const std::uint64_t start = detail::RetryClockMs();
    step();
    return detail::RetryClockMs() - start;
}

// The calls that another program's hold of a moment stops, each tried again
// until the hold lets go; the moments after each other (10, 20, 40, 80 and
// 160 ms) come to 310 ms, the first past a hold of 300 ms. A hold that stays
// fails the call once the command's budget of a second is spent, and every
// call after it at once, until the next command begins its budget afresh.
TEST_F(FileSystemContract, AFileHeldForAMomentIsWaitedForWithinTheCommandsBudget)
{
    const struct {
        const char* what;
        std::function<ErrorCode()> step;
        ErrorCode whileHeld;
        const char* after; // the tree once done
    } cases[] = {
        {"write it",
         [] {
             File file;
             return File::OpenWrite("held.TXT", file);
         },
         kErrorSharingViolation, "Held.txt=\nNew.txt=new\n"},
        {"delete it", [] { return DeleteOneFile("held.txt"); }, kErrorSharingViolation,
         "New.txt=new\n"},
        {"move it", [] { return MoveOneFile("HELD.txt", "Moved.txt", kPartial); },
         kErrorSharingViolation, "Moved.txt=game\nNew.txt=new\n"},
        {"move it onto another file", [] { return ReplaceOneFile("held.txt", "new.txt"); },
         kErrorSharingViolation, "New.txt=game\n"},
        // Windows answers a replace onto an open file with access denied.
        {"put another file in its place", [] { return ReplaceOneFile("new.txt", "held.txt"); },
         kErrorAccessDenied, "Held.txt=new\n"},
        {"ask whether it can change", [] { return CheckCanChange("Held.TXT"); },
         kErrorSharingViolation, "Held.txt=game\nNew.txt=new\n"},
    };
    const auto layOut = [] {
        for (const auto& entry : stdfs::directory_iterator("."))
            stdfs::remove_all(entry.path());
        WriteBytes("Held.txt", "game");
        WriteBytes("New.txt", "new");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        layOut();
        BeginRetryBudget();
        ASSERT_TRUE(test::HoldFile("held.txt", 300));
        EXPECT_EQ(WaitedFor([&] { EXPECT_EQ(c.step(), kErrorSuccess); }), 310u);
        EXPECT_EQ(Tree(), c.after);

        // Held for good: a second is waited, then the next call fails at once.
        layOut();
        WriteBytes("New.txt", "new");
        const std::string before = Tree();
        BeginRetryBudget();
        ASSERT_TRUE(test::HoldFile("held.txt", test::kHeldForGood));
        EXPECT_EQ(WaitedFor([&] { EXPECT_EQ(c.step(), c.whileHeld); }), kRetryBudgetMs);
        EXPECT_EQ(WaitedFor([&] { EXPECT_EQ(c.step(), c.whileHeld); }), 0u);
        EXPECT_EQ(Tree(), before);
        // The next command waits again.
        BeginRetryBudget();
        EXPECT_EQ(WaitedFor([&] { EXPECT_EQ(c.step(), c.whileHeld); }), kRetryBudgetMs);
        test::ReleaseHeldFiles();
    }
}

// A move onto another file system waits for its source as a move within one
// does, and copies nothing while it is held.
TEST_F(FileSystemContract, AMoveAcrossFileSystemsWaitsForASourceHeldForAMoment)
{
    const test::OtherFileSystemFolder other;
    if (other.Path().empty())
        GTEST_SKIP() << "no second file system";
    WriteBytes("Here.bin", "here");
    BeginRetryBudget();
    ASSERT_TRUE(test::HoldFile("here.bin", 300));
    EXPECT_EQ(WaitedFor([&] {
                  EXPECT_EQ(MoveOneFile("here.bin", other.Path() + "There.bin", kPartial),
                            kErrorSuccess);
              }),
              310u);
    EXPECT_EQ(Tree(), "");
    EXPECT_EQ(test::Snapshot(other.Path()), "There.bin=here\n");
}

// Nothing waits for what no other program's hold makes: the layer's own
// refusals (a read-only file, a folder), a missing file, or a fault the test
// seam injects, a sharing violation included.
TEST_F(FileSystemContract, OnlyWhatTheSystemAnswersIsTriedAgain)
{
    WriteBytes("ReadOnly.txt", "r");
    ASSERT_EQ(SetReadOnly("readonly.txt", true), kErrorSuccess);
    WriteBytes("Plain.txt", "p");
    MakeFolder("Folder");
    const struct {
        const char* what;
        std::function<ErrorCode()> step;
        ErrorCode code;
    } cases[] = {
        {"delete a read-only file", [] { return DeleteOneFile("readonly.txt"); },
         kErrorAccessDenied},
        {"write a read-only file",
         [] {
             File file;
             return File::OpenWrite("readonly.txt", file);
         },
         kErrorAccessDenied},
        {"replace a read-only file", [] { return ReplaceOneFile("plain.txt", "readonly.txt"); },
         kErrorAccessDenied},
        {"replace a folder", [] { return ReplaceOneFile("plain.txt", "folder"); },
         kErrorAccessDenied},
        {"write a folder",
         [] {
             File file;
             return File::OpenWrite("folder", file);
         },
         kErrorAccessDenied},
        {"ask about a read-only file", [] { return CheckCanChange("readonly.txt"); },
         kErrorAccessDenied},
        {"delete a missing file", [] { return DeleteOneFile("missing.txt"); }, kErrorFileNotFound},
        {"a sharing violation injected",
         [] {
             ArmFault(FaultOp::Delete, 1, kErrorSharingViolation);
             return DeleteOneFile("plain.txt");
         },
         kErrorSharingViolation},
        {"access denied injected",
         [] {
             ArmFault(FaultOp::Move, 1, kErrorAccessDenied);
             return MoveOneFile("plain.txt", "moved.txt", kPartial);
         },
         kErrorAccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BeginRetryBudget();
        const unsigned long long waits = RetryWaits();
        EXPECT_EQ(c.step(), c.code);
        EXPECT_EQ(RetryWaits(), waits);
        DisarmFaults();
    }
    BestEffort(SetReadOnly("readonly.txt", false));
}

// Windows renames no folder that holds an open file (access denied), and
// waits for one held for a moment; Wine 8 renames it all the same.
TEST_F(FileSystemContract, AFolderThatHoldsAnOpenFileIsNotRenamed)
{
#ifdef _WIN32
    constexpr bool kRenamesHeldFolders = true; // Wine; Windows refuses
#else
    constexpr bool kRenamesHeldFolders = false;
#endif
    WriteBytes("Backup.tmp/Inner/List.txt", "list");
    BeginRetryBudget();
    {
        File open;
        ASSERT_EQ(File::OpenRead("backup.tmp\\inner\\list.txt", open), kErrorSuccess);
        if (kRenamesHeldFolders) {
            EXPECT_EQ(MoveOneFile("Backup.tmp", "Backup", kPartial), kErrorSuccess);
            EXPECT_EQ(MoveOneFile("Backup", "Backup.tmp", kPartial), kErrorSuccess);
        } else {
            EXPECT_EQ(WaitedFor([] {
                          EXPECT_EQ(MoveOneFile("Backup.tmp", "Backup", kPartial),
                                    kErrorAccessDenied);
                      }),
                      kRetryBudgetMs);
            EXPECT_EQ(MoveOneFile("backup.TMP", "Backup", kPartial), kErrorAccessDenied);
            EXPECT_EQ(Tree(), "Backup.tmp/=\nBackup.tmp/Inner/=\nBackup.tmp/Inner/List.txt=list\n");
        }
    }
    // Held for a moment (an antivirus scanning a file just written): the
    // rename waits for it.
    BeginRetryBudget();
    ASSERT_TRUE(test::HoldFile("Backup.tmp/Inner/List.txt", 300));
    const std::uint64_t waited =
        WaitedFor([] { EXPECT_EQ(MoveOneFile("Backup.tmp", "Backup", kPartial), kErrorSuccess); });
    EXPECT_EQ(waited, kRenamesHeldFolders ? 0u : 310u);
    EXPECT_EQ(Tree(), "Backup/=\nBackup/Inner/=\nBackup/Inner/List.txt=list\n");
}

// Who holds a file: the program a hold was made for, told whether it lets go
// by itself (a service, an antivirus), while the hold lasts; never this
// program itself. On Windows the test's hold is its own handle, so no one is
// named there.
TEST_F(FileSystemContract, HoldersOfNamesTheProgramsThatHoldAFile)
{
    WriteBytes("Held.txt", "x");
    WriteBytes("Free.txt", "x");
    EXPECT_EQ(HoldersOf("held.txt"), std::vector<FileHolder>{});
    File own;
    ASSERT_EQ(File::OpenRead("held.txt", own), kErrorSuccess);
    EXPECT_EQ(HoldersOf("held.txt"), std::vector<FileHolder>{});
    ASSERT_TRUE(test::HoldFile("held.txt", 300, {"Editor.exe", false}));
    ASSERT_TRUE(test::HoldFile("Held.txt", test::kHeldForGood, {"Antivirus", true}));
    const std::vector<FileHolder> both = {{"Editor.exe", false}, {"Antivirus", true}};
    EXPECT_EQ(HoldersOf("HELD.txt"), test::kHoldersNamed ? both : std::vector<FileHolder>{});
    EXPECT_EQ(HoldersOf("free.txt"), std::vector<FileHolder>{});
    EXPECT_EQ(HoldersOf("missing.txt"), std::vector<FileHolder>{});
    // Once the editor's moment has passed, the antivirus is left.
    BeginRetryBudget();
    EXPECT_EQ(DeleteOneFile("held.txt"), kErrorSharingViolation);
    const std::vector<FileHolder> left = {{"Antivirus", true}};
    EXPECT_EQ(HoldersOf("held.txt"), test::kHoldersNamed ? left : std::vector<FileHolder>{});
}

TEST_F(FileSystemContract, CheckCanChangeAnswersAndChangesNothing)
{
    const std::size_t base = folder_.Path().size();
    ASSERT_LT(base, 200u);
    WriteBytes("Fine.txt", "fine");
    WriteBytes("Locked.txt", "locked");
    MakeFolder("Folder");
    ASSERT_EQ(SetReadOnly("locked.txt", true), kErrorSuccess);
    // Set back an hour, so that a change within the clock's tick shows too.
    const auto past = stdfs::file_time_type::clock::now() - std::chrono::hours(1);
    stdfs::last_write_time("Fine.txt", past);
    stdfs::last_write_time("Locked.txt", past);
    const auto times = [] {
        return std::vector{stdfs::last_write_time("Fine.txt"),
                           stdfs::last_write_time("Locked.txt")};
    };
    const auto timesBefore = times();
    const std::string before = Tree();

    const struct {
        std::string path;
        ErrorCode code;
    } cases[] = {
        {"FINE.txt", kErrorSuccess},
        {"fine.txt", kErrorSuccess},
        {"locked.TXT", kErrorAccessDenied},
        {"folder", kErrorAccessDenied},
        {"missing.txt", kErrorFileNotFound},
        {"nofolder\\fine.txt", kErrorPathNotFound},
        {std::string(kMaxPathUnits, 'f'), kErrorFilenameTooLong},
        {std::string("fine.txt\0x", 10), kErrorInvalidName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CheckCanChange(c.path), c.code);
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(times(), timesBefore);
        EXPECT_TRUE(IsReadOnly("locked.txt"));
    }
}

// FitsPathLimit answers what the operations would find: a path that fits is
// used, one that does not fails.
TEST_F(FileSystemContract, FitsPathLimitAgreesWithTheOperations)
{
    const std::size_t base = folder_.Path().size();
    ASSERT_LT(base, 200u);
    MakeFolder("Sub");
    const auto name = [base](std::size_t fullLength) {
        return std::string(fullLength - base, 'n');
    };
    const std::string longFolder = "Sub\\" + std::string(200, 'l');
    MakeFolder("Sub/" + std::string(200, 'l'));
    const struct {
        std::string path;
        bool fits;
    } cases[] = {
        {longFolder + "\\" + std::string(200, 'n'), true},
        {folder_.Path() + longFolder + "\\" + std::string(200, 'n'), true},
        {"Sub\\..\\" + longFolder + "\\n", true},
        {name(kMaxPathUnits), false},
        {folder_.Path() + name(kMaxPathUnits), false},
        {std::string("a\0b", 3), false},
    };
    const std::string before = Tree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80));
        EXPECT_EQ(FitsPathLimit(c.path), c.fits);
        File file;
        EXPECT_EQ(File::OpenWrite(c.path, file) == kErrorSuccess, c.fits);
        file = File();
        if (c.fits) {
            EXPECT_EQ(DeleteOneFile(c.path), kErrorSuccess);
        }
        EXPECT_EQ(CreateFolder(c.path) == kErrorSuccess, c.fits);
        if (c.fits) {
            EXPECT_EQ(RemoveFolder(c.path), kErrorSuccess);
        }
        EXPECT_EQ(Tree(), before);
    }
}

// The look for the game lists the folders one level inside the usual game
// folders.
TEST_F(FileSystemContract, ListFoldersNamesTheFoldersOneLevelInside)
{
    MakeFolder("Games/Emperor/data");
    MakeFolder("Games/a b");
    MakeFolder("Games/Zeta");
    WriteBytes("Games/readme.txt", "not a folder");
    std::vector<std::string> names = {"stale"};
    EXPECT_EQ(ListFolders("GAMES", names), kErrorSuccess);
    EXPECT_EQ(names, (std::vector<std::string>{"Emperor", "Zeta", "a b"}));
    EXPECT_EQ(ListFolders("games\\", names), kErrorSuccess);
    EXPECT_EQ(names.size(), 3u);

    EXPECT_EQ(ListFolders("missing", names), kErrorPathNotFound);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(ListFolders("Games\\readme.txt", names), kErrorPathNotFound);
    EXPECT_EQ(ListFolders("Games\\Zeta", names), kErrorSuccess);
    EXPECT_TRUE(names.empty());
}

TEST_F(FileSystemContract, ListFilesNamesEveryFileUnderAFolder)
{
    WriteBytes("saved/b.wav", "b");
    WriteBytes("saved/A.txt", "a");
    WriteBytes("saved/sub/deep/c.wav", "c");
    MakeFolder("saved/empty");
    std::vector<std::string> files = {"stale"};
    EXPECT_EQ(ListFiles("SAVED", files), kErrorSuccess);
    EXPECT_EQ(files, (std::vector<std::string>{"A.txt", "b.wav", "sub\\deep\\c.wav"}));
    EXPECT_EQ(ListFiles("saved\\", files), kErrorSuccess);
    EXPECT_EQ(files.size(), 3u);

    // No such folder, or a file of that name: nothing listed.
    EXPECT_EQ(ListFiles("missing", files), kErrorPathNotFound);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(ListFiles("saved\\A.txt", files), kErrorPathNotFound);
    MakeFolder("empty");
    EXPECT_EQ(ListFiles("empty", files), kErrorSuccess);
    EXPECT_TRUE(files.empty());
}

// A file's stamp is the same whether asked for or listed, on the scale of
// Windows file times, and a move keeps it.
TEST_F(FileSystemContract, StampsAgreeWithTheListingAndSurviveAMove)
{
    const std::size_t base = folder_.Path().size();
    ASSERT_LT(base, 200u);
    WriteBytes("Saved/a.bin", "abc");
    WriteBytes("Saved/Sub/b.bin", std::string(70000, 'b'));
    WriteBytes("Saved/Empty.bin", "");
    const auto now = std::chrono::floor<std::chrono::seconds>(stdfs::file_time_type::clock::now());
    stdfs::last_write_time("Saved/a.bin", now);
    stdfs::last_write_time("Saved/Sub/b.bin", now - std::chrono::hours(1));
    // Now in 100-ns units since 1601.
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    const std::int64_t ticksNow =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
            .count() +
        116444736000000000;
    constexpr std::int64_t kHour = 36000000000;

    std::vector<ListedFile> listed;
    ASSERT_EQ(ListFiles("SAVED", listed), kErrorSuccess);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].name, "Empty.bin");
    EXPECT_EQ(listed[1].name, "Sub\\b.bin");
    EXPECT_EQ(listed[2].name, "a.bin");
    EXPECT_EQ(listed[0].stamp.size, 0u);
    EXPECT_EQ(listed[1].stamp.size, 70000u);
    EXPECT_EQ(listed[2].stamp.size, 3u);
    EXPECT_LT(std::abs(listed[2].stamp.lastWrite - ticksNow), kHour / 60);
    EXPECT_EQ(listed[2].stamp.lastWrite - listed[1].stamp.lastWrite, kHour);
    for (const ListedFile& file : listed) {
        SCOPED_TRACE(file.name);
        FileStamp stamp;
        EXPECT_EQ(StampOf("saved\\" + file.name, stamp), kErrorSuccess);
        EXPECT_EQ(stamp, file.stamp);
    }

    FileStamp moved;
    EXPECT_EQ(MoveOneFile("saved\\SUB\\b.bin", "Moved.bin", kPartial), kErrorSuccess);
    EXPECT_EQ(StampOf("moved.bin", moved), kErrorSuccess);
    EXPECT_EQ(moved, listed[1].stamp);

    // What names no file: the stamp stays empty, nothing is listed.
    const struct {
        std::string path;
        ErrorCode stamp;
        ErrorCode list;
    } cases[] = {
        {"saved\\missing.bin", kErrorFileNotFound, kErrorPathNotFound},
        {"missing\\a.bin", kErrorPathNotFound, kErrorPathNotFound},
        {"Saved\\Sub", kErrorFileNotFound, kErrorSuccess},
        {std::string("saved\\a.bin\0x", 13), kErrorInvalidName, kErrorInvalidName},
        {std::string(kMaxPathUnits, 'f'), kErrorFilenameTooLong, kErrorFilenameTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FileStamp stamp{1, 1};
        EXPECT_EQ(StampOf(c.path, stamp), c.stamp);
        EXPECT_EQ(stamp, FileStamp{});
        listed = {ListedFile{"stale", {}}};
        EXPECT_EQ(ListFiles(c.path, listed), c.list);
        EXPECT_TRUE(listed.empty());
    }
}

// Whether AreOneFile answers that the two are one; a failure to ask fails the
// test.
bool OneFile(const std::string& a, const std::string& b)
{
    bool one = false;
    EXPECT_EQ(AreOneFile(a, b, one), kErrorSuccess);
    return one;
}

// On a volume that numbers no files (index 0 for every one, as some network
// shares answer) two identities tell nothing: only the paths can.
TEST(FileIdentityTest, AVolumeThatNumbersNoFilesIsToldByThePath)
{
    const FileIdentity unnumbered{7, 0};
    EXPECT_FALSE(SameFile(unnumbered, "Game\\data\\sfx", unnumbered, "Mod"));
    EXPECT_TRUE(SameFile(unnumbered, "Game\\data\\sfx", unnumbered, "game\\DATA\\sfx\\"));
    EXPECT_TRUE(SameFile({7, 5}, "Game", {7, 5}, "Mod"));
    EXPECT_FALSE(SameFile({7, 5}, "Game", {8, 5}, "Game"));
}

TEST(PathsTest, AFolderWithAndWithoutItsFinalDelimiter)
{
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\Games\\Emperor\\", "C:\\Games\\Emperor"},
        {"C:\\Games\\\\", "C:\\Games"},
        {"C:\\", "C:\\"},
        {"C:", "C:"},
        {"\\", "\\"},
        {"/", "/"},
        {"/tmp/x/", "/tmp/x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutFinalDelimiter(c.path), c.folder) << c.path;
    EXPECT_EQ(WithFinalDelimiter("C:\\Games"), "C:\\Games\\");
    EXPECT_EQ(WithFinalDelimiter("C:/Games/"), "C:/Games/");
    EXPECT_EQ(WithFinalDelimiter(""), "");
}

// Two paths are one file when they reach one entry on disk, whatever way:
// another spelling, a hard link, a symbolic link to its folder. Two files with
// the same bytes are two.
TEST_F(FileSystemContract, OneFileIsKnownHoweverAPathReachesIt)
{
    WriteBytes("Game/Data/Palace.xbf", "mod bytes");
    WriteBytes("Mod/Palace.xbf", "mod bytes");
    stdfs::create_hard_link("Game/Data/Palace.xbf", "Game/Linked.xbf");

    const struct {
        std::string a;
        std::string b;
        bool one;
    } cases[] = {
        {"Game\\Data\\Palace.xbf", "game\\DATA\\palace.XBF", true},
        {"Game\\Data\\Palace.xbf", "Mod\\..\\Game\\.\\Data\\Palace.xbf", true},
        {"Game\\Data\\Palace.xbf", folder_.Path() + "\\Game\\Data\\Palace.xbf", true},
        {"Game\\Data\\Palace.xbf", "Game\\Linked.xbf", true},
        {"Game\\Data", "GAME\\data\\", true},
        {"Game\\Data\\Palace.xbf", "Mod\\Palace.xbf", false},
        {"Game\\Data", "Game", false},
        {"Game\\Data\\Missing.xbf", "Game\\Data\\Missing.xbf", false},
        {"Game\\Data\\Palace.xbf", "Mod\\Missing.xbf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(OneFile(c.a, c.b), c.one);
        EXPECT_EQ(OneFile(c.b, c.a), c.one);
    }

    FileIdentity identity{1, 1};
    EXPECT_EQ(IdentityOf("Game\\Missing.xbf", identity), kErrorFileNotFound);
    EXPECT_EQ(identity, FileIdentity{});
    EXPECT_EQ(IdentityOf("Missing\\Palace.xbf", identity), kErrorPathNotFound);

    // An open file is asked about all the same: the question takes no access
    // and shares everything.
    File held;
    ASSERT_EQ(File::OpenWrite("Mod\\Held.xbf", held), kErrorSuccess);
    EXPECT_TRUE(OneFile("Mod\\Held.xbf", "mod\\held.xbf"));
    EXPECT_EQ(held.Close(), kErrorSuccess);

    // The path as the system reaches it, in full and spelt as on disk.
    std::string final;
    ASSERT_EQ(FinalPathOf("mod\\..\\GAME\\data\\palace.XBF", final), kErrorSuccess);
    EXPECT_TRUE(final.ends_with("Palace.xbf")) << final;
    EXPECT_NE(final.find("Game"), std::string::npos) << final;
    EXPECT_TRUE(OneFile(final, "Game\\Data\\Palace.xbf")) << final;
    EXPECT_EQ(FinalPathOf("Game\\Missing.xbf", final), kErrorFileNotFound);

    // Wine's CreateSymbolicLinkW answers success and makes nothing; on
    // Windows (and natively) the link is made and reaches the same folder.
    std::error_code error;
    stdfs::create_directory_symlink(folder_.Path() + "/Game/Data", "Mod/Link", error);
    if (error || !FolderExists("Mod\\Link"))
        GTEST_SKIP() << "no symbolic link made here";
    EXPECT_TRUE(OneFile("Mod\\Link", "Game\\Data"));
    EXPECT_TRUE(OneFile("Mod\\Link\\Palace.xbf", "Game\\Data\\Palace.xbf"));
    EXPECT_FALSE(OneFile("Mod\\Link\\Palace.xbf", "Mod\\Palace.xbf"));
    ASSERT_EQ(FinalPathOf("Mod\\Link\\Palace.xbf", final), kErrorSuccess);
    EXPECT_NE(final.find("Game"), std::string::npos) << final;
    EXPECT_EQ(final.find("Link"), std::string::npos) << final;
}

// One listing of a folder tells of each entry what StampOf and FolderExists
// would: folder or file, and a file's stamp; found by name in any case.
TEST_F(FileSystemContract, ListFolderGivesEachEntryAsALookUpFindsIt)
{
    WriteAged("Mod/Big.bin", std::string(70000, 'b'));
    WriteBytes("Mod/a.txt", "abc");
    WriteBytes("Mod/Empty.bin", "");
    WriteBytes("Mod/Sub/deep.txt", "not listed: one level only");
    FolderListing listing;
    ASSERT_EQ(ListFolder("MOD", listing), kErrorSuccess);
    std::vector<std::string> names;
    for (const FolderEntry& entry : listing.Entries())
        names.emplace_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "Big.bin", "Empty.bin", "Sub"}));
    for (const std::string path : {"mod\\BIG.BIN", "Mod\\a.txt", "mod\\empty.bin", "Mod\\sub"}) {
        SCOPED_TRACE(path);
        const FolderEntry* entry = listing.Find(path.substr(4));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->isFolder, FolderExists(path));
        FileStamp stamp;
        EXPECT_EQ(StampOf(path, stamp), entry->isFolder ? kErrorFileNotFound : kErrorSuccess);
        EXPECT_EQ(entry->stamp, stamp);
    }
    EXPECT_EQ(listing.Find("big.bin")->stamp.size, 70000u);

    // What a listing cannot answer alone is left to a look-up of its own.
    for (const std::string name : {"missing.bin", "Sub\\deep.txt", "Sub/deep.txt", "a.txt.",
                                   "a.txt ", "a.tx?", "a.*", ".", "..", "", "a.txt:stream"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(listing.Find(name), nullptr);
    }

    // The working folder, given as "".
    MakeFolder("Here");
    WriteBytes("Here/x.bin", "x");
    stdfs::current_path("Here");
    ASSERT_EQ(ListFolder("", listing), kErrorSuccess);
    stdfs::current_path(folder_.Path());
    ASSERT_EQ(listing.Entries().size(), 1u);
    EXPECT_NE(listing.Find("X.BIN"), nullptr);
}

// A listing also tells which names the folder does not hold, where a look-up
// could find no other entry for them; any other name is left to a look-up.
TEST_F(FileSystemContract, ListFolderTellsWhichNamesNothingHas)
{
    WriteBytes("Mod/Building0001.xbf", "x");
    MakeFolder("Mod/Sub Folder");
    FolderListing listing;
    ASSERT_EQ(ListFolder("mod", listing), kErrorSuccess);
    const struct {
        const char* name;
        bool lacks;
    } cases[] = {
        {"Building0002.xbf", true},
        {"a long name.with.dots", true},
        {"BUILDING0001.XBF", false}, // there, in another letter case
        {"sub folder", false},       // a folder
        // The 8.3 form: a look-up also finds a file by its short name.
        {"Build.xbf", false},
        {"BUILDI~1.XBF", false},
        {"Building", false},
        {"Building.xbfx", true},
        // What Find leaves to a look-up.
        {"Missing0001.xbf.", false},
        {"Sub Folder\\Building0002.xbf", false},
        {"Building*.xbf", false},
        // Letter case beyond ASCII is the system's to compare.
        {"\u0414\u043E\u043C building.xbf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listing.Lacks(c.name), c.lacks);
        if (c.lacks) {
            EXPECT_FALSE(FileExists(std::string("Mod\\") + c.name));
            EXPECT_FALSE(FolderExists(std::string("Mod\\") + c.name));
        }
    }
    // A listing holding a name beyond ASCII tells of no name.
    WriteBytes("Mod/\u0414\u043E\u043C building.xbf", "x");
    ASSERT_EQ(ListFolder("mod", listing), kErrorSuccess);
    EXPECT_FALSE(listing.Lacks("Building0002.xbf"));
    // Nor does a folder that could not be listed.
    EXPECT_EQ(ListFolder("missing", listing), kErrorPathNotFound);
    EXPECT_FALSE(listing.Lacks("Building0002.xbf"));
}

// Whether a listed file could be changed now, as CheckCanChange tells it.
TEST_F(FileSystemContract, ListedFileCanChangeAsItsPathCan)
{
    WriteBytes("Mod/free.bin", "x");
    WriteBytes("Mod/locked.bin", "x");
    ASSERT_EQ(SetReadOnly("Mod\\locked.bin", true), kErrorSuccess);
    WriteBytes("Mod/held.bin", "x");
    MakeFolder("Mod/Folder");
    File held;
    ASSERT_EQ(File::OpenRead("Mod\\held.bin", held), kErrorSuccess);
    FolderListing listing;
    ASSERT_EQ(ListFolder("mod", listing), kErrorSuccess);
    const struct {
        const char* name;
        ErrorCode expected;
    } cases[] = {
        {"FREE.bin", kErrorSuccess},
        {"locked.bin", kErrorAccessDenied},
        {"held.bin", kErrorSharingViolation},
        {"folder", kErrorAccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderEntry* entry = listing.Find(c.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(CheckCanChange(std::string("mod\\") + c.name), c.expected);
        EXPECT_EQ(listing.CheckCanChange(*entry), c.expected);
    }
    EXPECT_TRUE(listing.Find("locked.bin")->readOnly);
    EXPECT_FALSE(listing.Find("free.bin")->readOnly);
    ASSERT_EQ(held.Close(), kErrorSuccess);
    EXPECT_EQ(listing.CheckCanChange(*listing.Find("held.bin")), kErrorSuccess);
    ASSERT_EQ(SetReadOnly("Mod\\locked.bin", false), kErrorSuccess);

    // What the program changed itself is left to a look-up.
    listing.Forget("FREE.BIN");
    EXPECT_EQ(listing.Find("free.bin"), nullptr);
    EXPECT_NE(listing.Find("held.bin"), nullptr);
}

// A name the listing holds is not found through it once its path reaches the
// path limit: the look-up of its own fails for that.
TEST_F(FileSystemContract, ListFolderLeavesPathsAtTheLimitToTheirLookUp)
{
    const std::size_t base = folder_.Path().size();
    ASSERT_LT(base + 20, 240u);
    MakeFolder("Dir");
    WriteBytes("Dir/f.bin", "x");
    FolderListing listing;
    ASSERT_EQ(ListFolder("dir\\", listing), kErrorSuccess);
    EXPECT_NE(listing.Find("f.bin"), nullptr);
    // Around the limit the listing answers as the operations do: a name
    // whose path fits, then one whose path does not.
    bool fitted = false;
    bool refused = false;
    for (std::size_t length = kMaxPathUnits - base - 20; length < kMaxPathUnits - base; ++length) {
        const std::string name(length, 'n');
        SCOPED_TRACE(length);
        const bool fits = FitsPathLimit("Dir\\" + name);
        EXPECT_EQ(listing.Fits(name), fits);
        EXPECT_EQ(listing.Find(name), nullptr);
        (fits ? fitted : refused) = true;
    }
    EXPECT_TRUE(fitted);
    EXPECT_TRUE(refused);

    // No folder of that name: nothing listed.
    WriteBytes("file.bin", "x");
    const struct {
        std::string path;
        ErrorCode list;
    } cases[] = {
        {"missing", kErrorPathNotFound},
        {"missing\\deeper", kErrorPathNotFound},
        {"file.bin", kErrorPathNotFound},
        {std::string("dir\0x", 5), kErrorInvalidName},
        {std::string(kMaxPathUnits, 'd'), kErrorFilenameTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(ListFolder("dir", listing), kErrorSuccess);
        EXPECT_EQ(ListFolder(c.path, listing), c.list);
        EXPECT_TRUE(listing.Entries().empty());
        // Nor does it answer for any path in that folder: the look-up does.
        EXPECT_FALSE(listing.Fits("x.bin"));
    }
}

// Each change that was made counts one; reads, questions and failures none.
TEST_F(FileSystemContract, ChangesMadeCountsTheChangesThatWereMade)
{
    WriteBytes("Old.txt", "old");
    File out;
    File in;
    char byte = 0;
    std::size_t done = 0;
    const struct {
        const char* what;
        std::function<ErrorCode()> step;
        ErrorCode result;
        unsigned long long made;
    } steps[] = {
        {"create a file", [&] { return File::OpenWrite("New.txt", out); }, kErrorSuccess, 1},
        {"write", [&] { return out.Write("new", 3); }, kErrorSuccess, 1},
        {"flush", [&] { return out.Flush(); }, kErrorSuccess, 0},
        {"close", [&] { return out.Close(); }, kErrorSuccess, 0},
        {"empty a file", [&] { return File::OpenWrite("new.txt", out); }, kErrorSuccess, 1},
        {"write again", [&] { return out.Write("NEW", 3); }, kErrorSuccess, 1},
        {"close again", [&] { return out.Close(); }, kErrorSuccess, 0},
        {"write a closed file", [&] { return out.Write("x", 1); }, 6, 0},
        {"open for reading", [&] { return File::OpenRead("new.txt", in); }, kErrorSuccess, 0},
        {"read", [&] { return in.Read(&byte, 1, done); }, kErrorSuccess, 0},
        {"open a file being read for writing", [&] { return File::OpenWrite("new.txt", out); },
         kErrorSharingViolation, 0},
        {"delete a file being read", [&] { return DeleteOneFile("new.txt"); },
         kErrorSharingViolation, 0},
        {"close the reader", [&] { return in.Close(); }, kErrorSuccess, 0},
        {"ask whether it exists",
         [&] { return FileExists("new.txt") ? kErrorSuccess : kErrorFileNotFound; }, kErrorSuccess,
         0},
        {"ask whether it can change", [&] { return CheckCanChange("new.txt"); }, kErrorSuccess, 0},
        {"move", [&] { return MoveOneFile("new.txt", "Moved.txt", kPartial); }, kErrorSuccess, 1},
        {"move onto a name in use", [&] { return MoveOneFile("moved.txt", "old.txt", kPartial); },
         kErrorAlreadyExists, 0},
        {"replace", [&] { return ReplaceOneFile("moved.txt", "old.txt"); }, kErrorSuccess, 1},
        {"make it read-only", [&] { return SetReadOnly("old.txt", true); }, kErrorSuccess, 1},
        {"delete a read-only file", [&] { return DeleteOneFile("old.txt"); }, kErrorAccessDenied,
         0},
        {"make it writable", [&] { return SetReadOnly("old.txt", false); }, kErrorSuccess, 1},
        {"delete", [&] { return DeleteOneFile("old.txt"); }, kErrorSuccess, 1},
        {"delete a missing file", [&] { return DeleteOneFile("old.txt"); }, kErrorFileNotFound, 0},
        {"create a folder", [&] { return CreateFolder("Folder"); }, kErrorSuccess, 1},
        {"create it again", [&] { return CreateFolder("folder"); }, kErrorAlreadyExists, 0},
        {"create two folders", [&] { return ForceFolders("folder\\a\\b"); }, kErrorSuccess, 2},
        {"remove a folder that is not empty", [&] { return RemoveFolder("folder"); },
         kErrorDirNotEmpty, 0},
        {"remove a folder", [&] { return RemoveFolder("folder\\a\\b"); }, kErrorSuccess, 1},
        {"fail by injection",
         [&] {
             ArmFault(FaultOp::RemoveFolder, 1, kErrorAccessDenied);
             return RemoveFolder("folder\\a");
         },
         kErrorAccessDenied, 0},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.what);
        const unsigned long long before = ChangesMade();
        EXPECT_EQ(c.step(), c.result);
        EXPECT_EQ(ChangesMade() - before, c.made);
    }
    EXPECT_EQ(Tree(), "Folder/=\nFolder/a/=\n");
}

// A folder's lock has one holder at a time, whatever path named the folder
// (another letter case, the full path); another taker is refused after its
// wait, and takes it once the holder lets go. Another folder's lock is
// another lock. The two holders here are two threads: within one program a
// lock is taken once (CommandLock.h), and two programs are played natively
// (tests/mainunit/SecondCopyTest.cpp). A holder that dies lets go too: on
// Windows its mutex is abandoned, which counts as taken, natively the kernel
// drops the flock() lock; the native test plays that.
TEST_F(FileSystemContract, AFolderLockHasOneHolderAtATimeWhateverPathNamesTheFolder)
{
    using std::chrono::milliseconds;
    MakeFolder("Game/Data");
    FileIdentity byName;
    FileIdentity byOtherCase;
    FileIdentity other;
    ASSERT_EQ(IdentityOf("Game\\Data", byName), kErrorSuccess);
    ASSERT_EQ(IdentityOf(folder_.Path() + "GAME\\data\\", byOtherCase), kErrorSuccess);
    ASSERT_EQ(IdentityOf("Game", other), kErrorSuccess);

    std::promise<void> taken;
    std::promise<void> letGo;
    std::thread holder([&] {
        FolderLock lock;
        EXPECT_EQ(lock.Take(byName, milliseconds(0)), kErrorSuccess);
        EXPECT_TRUE(lock.Held());
        taken.set_value();
        letGo.get_future().wait();
    });
    taken.get_future().wait();
    FolderLock second;
    EXPECT_EQ(second.Take(byOtherCase, milliseconds(0)), kErrorWaitTimeout);
    EXPECT_EQ(second.Take(byOtherCase, milliseconds(30)), kErrorWaitTimeout);
    EXPECT_FALSE(second.Held());
    FolderLock another;
    EXPECT_EQ(another.Take(other, milliseconds(0)), kErrorSuccess);
    letGo.set_value();
    holder.join();
    EXPECT_EQ(second.Take(byOtherCase, milliseconds(0)), kErrorSuccess);
    EXPECT_TRUE(second.Held());
    second.Release();
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(second.Take(byName, milliseconds(0)), kErrorSuccess);
}

} // namespace
} // namespace ks::fs
