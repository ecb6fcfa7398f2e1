#include "transfer/Record.h"

#include "fs/Digest.h"
#include "modinfo/ByteCopy.h"
#include "modinfo/TextFile.h"
#include "transfer/Backup.h"
#include "transfer/SharedState.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_set>

namespace ks {
namespace {

constexpr const char* kRecordHeader = "KSActivator record 1";
constexpr const char* kMoved = "moved";
constexpr const char* kCopied = "copied";
constexpr const char* kCopiedOver = "copied over";
constexpr char kField = '\t';

// A copy onto a FAT drive keeps the last-write time to two seconds only.
constexpr std::int64_t kTwoSeconds = 2 * 10'000'000;

std::string RecordPath(const char* folder)
{
    return GamePath + folder + "\\" + kRecordName;
}

std::string Folded(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// The files a game-side folder holds, as the file system compares names, from
// one listing of it: asking for each file in turn would cost a look-up per
// file. Nothing when the folder cannot be listed: each file is asked for then.
std::optional<std::unordered_set<std::string>> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    const fs::ErrorCode listed = fs::ListFiles(folder, names);
    if (listed == fs::kErrorPathNotFound || listed == fs::kErrorFileNotFound)
        return std::unordered_set<std::string>();
    if (listed != fs::kErrorSuccess)
        return std::nullopt;
    std::unordered_set<std::string> files;
    for (const std::string& name : names)
        files.insert(Folded(name));
    return files;
}

// A place in the game as the file system compares names.
std::string PlaceKey(const std::string& inGame)
{
    return Folded(ResolvedEntry(inGame));
}

std::vector<std::string> FieldsOf(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == kField)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

template <typename Number> bool ParseNumber(const std::string& text, Number& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::optional<RecordedFile> ParseLine(const std::string& line)
{
    const std::vector<std::string> fields = FieldsOf(line);
    if (fields.size() != 5)
        return std::nullopt;
    RecordedFile file;
    file.inGame = fields[1];
    file.entry = fields[2];
    if (!ParseNumber(fields[3], file.stamp.size))
        return std::nullopt;
    if (fields[0] == kMoved) {
        file.how = RecordedFile::How::Moved;
        if (!ParseNumber(fields[4], file.stamp.lastWrite))
            return std::nullopt;
    } else if (fields[0] == kCopied || fields[0] == kCopiedOver) {
        file.how = fields[0] == kCopied ? RecordedFile::How::Copied : RecordedFile::How::CopiedOver;
        file.digest = fields[4];
    } else {
        return std::nullopt;
    }
    return file;
}

std::string LineOf(const RecordedFile& file)
{
    const bool moved = file.how == RecordedFile::How::Moved;
    const char* how = moved                                   ? kMoved
                      : file.how == RecordedFile::How::Copied ? kCopied
                                                              : kCopiedOver;
    return std::string(how) + kField + file.inGame + kField + file.entry + kField +
           std::to_string(file.stamp.size) + kField +
           (moved ? std::to_string(file.stamp.lastWrite) : file.digest);
}

} // namespace

std::optional<TextCopyPrint> PrintOfTextCopy(const std::string& source)
{
    TextFile text;
    if (!text.ResetIfExists(source))
        return std::nullopt;
    // What the copy writes: every line, each ended by CR LF.
    fs::Sha256 digest;
    TextCopyPrint print;
    std::string line;
    while (!text.Eof()) {
        text.ReadLine(line);
        line += "\r\n";
        digest.Add(line.data(), line.size());
        print.size += line.size();
    }
    text.Close();
    print.digest = digest.HexDigest();
    return print;
}

Record PlanRecord(const ListedFiles& listed)
{
    Record record;
    std::unordered_set<std::string> places;
    for (std::size_t section = 0; section < listed.size(); ++section) {
        const std::string folder = GamePath + kSectionFolders[section];
        const auto inFolder = FilesIn(folder);
        const auto gameHas = [&](const RecordedFile& file) {
            return inFolder ? inFolder->count(Folded(ResolvedEntry(file.entry))) != 0
                            : fs::FileExists(GamePath + file.inGame);
        };
        for (const std::string& entry : listed[section]) {
            // A name too long for Windows names no file of the mod's: its
            // stamp or its copy's print is not to be had, as for any missing
            // file.
            if (!NamesAFile(entry))
                continue;
            RecordedFile file;
            file.entry = entry;
            file.inGame = std::string(kSectionFolders[section]) + entry;
            if (places.count(PlaceKey(file.inGame)) != 0)
                continue; // it goes there once
            if (section == kSoundSection) {
                // A place too long for Windows is refused up front: no copy
                // goes there to be recorded.
                const auto print = fs::FitsPathLimit(GamePath + file.inGame)
                                       ? PrintOfTextCopy(entry)
                                       : std::nullopt;
                if (!print)
                    continue;
                file.how =
                    gameHas(file) ? RecordedFile::How::CopiedOver : RecordedFile::How::Copied;
                file.stamp.size = print->size;
                file.digest = print->digest;
            } else {
                // A move never replaces: a place the game has taken stays the
                // game's.
                const fs::ErrorCode stamped = fs::StampOf(entry, file.stamp);
                if (stamped != fs::kErrorSuccess && !MeansNotThere(stamped, entry))
                    fs::RaiseInOutError(stamped, entry);
                if (stamped != fs::kErrorSuccess || gameHas(file))
                    continue;
            }
            places.insert(PlaceKey(file.inGame));
            record.push_back(std::move(file));
        }
    }
    return record;
}

void WriteRecord(const Record& record, const char* folder)
{
    TextFile file;
    file.Rewrite(RecordPath(folder));
    file.WriteLine(kRecordHeader);
    for (const RecordedFile& recorded : record)
        file.WriteLine(LineOf(recorded));
    file.Flush();
    file.Close();
}

std::optional<Record> ReadRecord()
{
    // Without a complete backup nothing of the mod's is in the game: an
    // activation puts nothing in before its backup is complete, and a
    // deactivation takes the backup out of use only when all is out.
    if (!BackupFolderExists())
        return Record();
    TextFile file;
    if (!file.ResetIfExists(RecordPath(kBackupFolder)))
        return std::nullopt;
    Record record;
    std::string line;
    file.ReadLine(line);
    // Only this program writes the record; a line it did not write is
    // passed over.
    while (!file.Eof()) {
        file.ReadLine(line);
        if (auto recorded = ParseLine(line))
            record.push_back(std::move(*recorded));
    }
    file.Close();
    return record;
}

InGame StandingOf(const RecordedFile& file)
{
    const std::string path = GamePath + file.inGame;
    fs::FileStamp stamp;
    const fs::ErrorCode error = fs::StampOf(path, stamp);
    if (error != fs::kErrorSuccess) {
        if (MeansNotThere(error, path))
            return InGame::Absent;
        fs::RaiseInOutError(error, path);
    }
    if (stamp.size != file.stamp.size)
        return InGame::Changed;
    if (file.how == RecordedFile::How::Moved) {
        const std::int64_t apart = stamp.lastWrite - file.stamp.lastWrite;
        return apart <= kTwoSeconds && apart >= -kTwoSeconds ? InGame::AsRecorded : InGame::Changed;
    }
    const auto digest = DigestOf(path);
    if (!digest)
        return InGame::Absent;
    return *digest == file.digest ? InGame::AsRecorded : InGame::Changed;
}

} // namespace ks
