#include "transfer/Record.h"

#include "fs/CodePage.h"
#include "fs/Digest.h"
#include "fs/Paths.h"
#include "modinfo/ByteCopy.h"
#include "modinfo/ModInfo.h"
#include "modinfo/TextFile.h"
#include "transfer/BackupFolder.h"
#include "transfer/DataFolders.h"
#include "transfer/Entries.h"
#include "transfer/FolderStamps.h"
#include "transfer/SharedState.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace ks {
namespace {

// The first line names the format; the last says how many files the lines
// between hold, so that a record cut short anywhere is seen to be. Its names
// are in the ANSI code page, as earlier versions read them.
constexpr const char* kRecordHeader = "KSActivator record 2";
// The same with the names in UTF-8: written only when a name has a character
// the ANSI code page lacks, so that an earlier version, which would call it
// damaged, meets it only where it could not have moved such a file anyway.
constexpr const char* kUtf8RecordHeader = "KSActivator record 3";
// The format the first version of the record had: no last line.
constexpr const char* kFirstRecordHeader = "KSActivator record 1";
constexpr const char* kRecordEnd = "end of record";
constexpr const char* kMoved = "moved";
constexpr const char* kCopied = "copied";
constexpr const char* kCopiedOver = "copied over";
constexpr char kField = '\t';

std::string RecordPath(const char* folder)
{
    return fs::Joined(GamePath + folder, kRecordName);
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
        files.insert(fs::Folded(name));
    return files;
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

bool IsDigest(const std::string& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The section a recorded place in the game lies in, when it is the entry in
// that section's folder: the record is read like KSinfo.dat, and a line that
// names any other place (a path leaving the data folders, a drive, a
// device) is not one this program wrote.
std::optional<std::size_t> SectionOf(const std::string& inGame, const std::string& entry)
{
    if (!NamesAFile(entry))
        return std::nullopt;
    for (std::size_t section = 0; section < std::size(kSectionFolders); ++section)
        if (inGame == kSectionFolders[section] + entry)
            return section;
    return std::nullopt;
}

std::optional<RecordedFile> ParseLine(const std::string& line)
{
    const std::vector<std::string> fields = FieldsOf(line);
    if (fields.size() != 5)
        return std::nullopt;
    RecordedFile file;
    file.entry = fields[2];
    const auto section = SectionOf(fields[1], file.entry);
    if (!section || !ParseNumber(fields[3], file.stamp.size))
        return std::nullopt;
    file.section = static_cast<std::uint8_t>(*section);
    if (fields[0] == kMoved && *section != kSoundSection) {
        file.how = RecordedFile::How::Moved;
        if (!ParseNumber(fields[4], file.stamp.lastWrite))
            return std::nullopt;
    } else if ((fields[0] == kCopied || fields[0] == kCopiedOver) && *section == kSoundSection &&
               IsDigest(fields[4])) {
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
    return std::string(how) + kField + file.InGame() + kField + file.entry + kField +
           std::to_string(file.stamp.size) + kField +
           (moved ? std::to_string(file.stamp.lastWrite) : file.digest);
}

} // namespace

std::string PlaceKey(const std::string& inGame)
{
    return fs::Folded(ResolvedEntry(inGame));
}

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

Record PlanRecord(const ListedFiles& listed, FolderStamps& modFiles)
{
    Record record;
    std::size_t listedCount = 0;
    for (const auto& entries : listed)
        listedCount += entries.size();
    // Room for every file at once: a record grown step by step would hold
    // twice its size while it moves.
    record.reserve(listedCount);
    // The places taken: 32 bits of the hash of each one's key with the index
    // of its file in the record, in a table at most two thirds full (open
    // addressing); the keys themselves are made again on a match rather than
    // kept.
    struct Place {
        std::uint32_t hash = 0;
        std::uint32_t index = 0; // one up: 0 marks a free slot
    };
    std::size_t slots = 16;
    while (2 * slots < 3 * listedCount)
        slots *= 2;
    std::vector<Place> places(slots);
    const auto slotOf = [&](std::uint32_t hash, const std::string& key) {
        std::size_t slot = hash & (slots - 1);
        while (
            places[slot].index != 0 &&
            (places[slot].hash != hash || PlaceKey(record[places[slot].index - 1].InGame()) != key))
            slot = (slot + 1) & (slots - 1);
        return slot;
    };
    for (std::size_t section = 0; section < listed.size(); ++section) {
        const std::string folder = GamePath + kSectionFolders[section];
        const auto inFolder = FilesIn(folder);
        const auto gameHas = [&](const RecordedFile& file) {
            return inFolder ? inFolder->count(fs::Folded(ResolvedEntry(file.entry))) != 0
                            : fs::FileExists(GamePath + file.InGame());
        };
        for (const std::string& entry : listed[section]) {
            // A name too long for Windows names no file of the mod's: its
            // stamp or its copy's print is not to be had, as for any missing
            // file.
            if (!NamesAFile(entry))
                continue;
            RecordedFile file;
            file.entry = entry;
            file.section = static_cast<std::uint8_t>(section);
            const std::string key = PlaceKey(file.InGame());
            const auto hash = static_cast<std::uint32_t>(std::hash<std::string>{}(key));
            const std::size_t slot = slotOf(hash, key);
            if (places[slot].index != 0)
                continue; // it goes there once
            if (section == kSoundSection) {
                // A place too long for Windows is refused up front: no copy
                // goes there to be recorded.
                const auto print = fs::FitsPathLimit(GamePath + file.InGame())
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
                const fs::ErrorCode stamped = modFiles.StampOf(entry, file.stamp);
                if (stamped != fs::kErrorSuccess && !MeansNotThere(stamped, entry))
                    fs::RaiseInOutError(stamped, entry);
                if (stamped != fs::kErrorSuccess || gameHas(file))
                    continue;
            }
            places[slot] = {hash, static_cast<std::uint32_t>(record.size() + 1)};
            record.push_back(std::move(file));
        }
    }
    return record;
}

void WriteRecord(const Record& record, const char* folder)
{
    WriteRecordFile(record, RecordPath(folder));
}

void WriteRecordFile(const Record& record, const std::string& path)
{
    const bool inUtf8 = !std::all_of(record.begin(), record.end(), [](const RecordedFile& file) {
        return fs::HasAnsiForm(file.entry);
    });
    TextFile file;
    file.Rewrite(path);
    file.WriteLine(inUtf8 ? kUtf8RecordHeader : kRecordHeader);
    for (const RecordedFile& recorded : record)
        file.WriteLine(inUtf8 ? LineOf(recorded) : fs::AnsiFromUtf8(LineOf(recorded)));
    file.WriteLine(kRecordEnd + std::string(1, kField) + std::to_string(record.size()));
    file.Flush();
    file.Close();
}

std::optional<Record> ParseRecord(const std::string& text)
{
    // Every line the program writes ends in CR LF: a file that does not was
    // cut short.
    if (!text.ends_with("\r\n"))
        return std::nullopt;
    // The lines are read in place, and not listed: a list of them would
    // cost as much as the record being read.
    std::size_t lines = 0;
    std::size_t lastLine = 0;
    for (std::size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2) {
        lastLine = at;
        ++lines;
    }
    const std::string_view header(text.data(), text.find("\r\n"));
    const bool first = header == kFirstRecordHeader;
    const bool inUtf8 = header == kUtf8RecordHeader;
    if (!first && !inUtf8 && header != kRecordHeader)
        return std::nullopt;
    std::size_t files = lines - 1;
    if (!first) {
        // The last line counts the files: a record cut at the end of a line
        // has a last line of another kind, or too few lines.
        const std::vector<std::string> end =
            FieldsOf(text.substr(lastLine, text.size() - 2 - lastLine));
        std::size_t count = 0;
        --files;
        if (lines < 2 || end.size() != 2 || end[0] != kRecordEnd || !ParseNumber(end[1], count) ||
            count != files)
            return std::nullopt;
    }
    Record record;
    record.reserve(files);
    for (std::size_t line = 1, at = header.size() + 2; line <= files; ++line) {
        const std::size_t end = text.find("\r\n", at);
        const std::string_view held = std::string_view(text).substr(at, end - at);
        auto recorded = ParseLine(inUtf8 ? std::string(held) : fs::Utf8FromAnsi(held));
        if (!recorded)
            return std::nullopt;
        record.push_back(std::move(*recorded));
        at = end + 2;
    }
    return record;
}

std::optional<Record> ReadRecord()
{
    // Without a complete backup nothing of the mod's is in the game: an
    // activation puts nothing in before its backup is complete, and a
    // deactivation takes the backup out of use only when all is out.
    if (!BackupFolderExists())
        return Record();
    const std::string path = RecordPath(kBackupFolder);
    const auto text = ReadWholeFile(path);
    if (!text)
        return std::nullopt;
    // A record read in part would leave the rest of the mod's files in the
    // game for good, and lose the game's lists with the backup.
    auto record = ParseRecord(*text);
    if (!record) {
        fs::EInOutError damaged(fs::kErrorFileCorrupt, "The record of what the mod put into the "
                                                       "game is damaged");
        damaged.SetFileName(path);
        damaged.AddNote("Nothing was changed. Put back an undamaged copy of this file if you have "
                        "one. Otherwise delete it: the program then takes out the files that \"" +
                        std::string(kInfoFileName) +
                        "\" lists: each one the mod folder has again with the same bytes, or "
                        "does not have.");
        throw damaged;
    }
    return record;
}

} // namespace ks
