#pragma once

// The record of what the program put into the game. The backup folder holds
// what the game had (its files that the mod replaced); beside them, the file
// "KSActivator.rec" holds what went in: every file an activation moved or
// copied into the game, where in the game it went, which file of the mod it
// came from, and what recognises it later without reading a moved file in
// full (a move keeps a file's size and last-write time; a sound copy the
// program wrote itself is known by the digest of the bytes it wrote).
//
// The record is written into the unfinished backup folder and forced to the
// disk before that folder becomes the backup folder, so it is there, whole,
// before the first file of the mod goes in; it goes with the backup folder.
// Deactivation works from it, not from what "KSinfo.dat" lists now: the
// player may have unpacked a newer version of the mod, or the mod afresh,
// or edited the list in between.

#include "fs/FileSystem.h"
#include "modinfo/ModInfo.h"
#include "transfer/DataFolders.h"
#include "transfer/OwnFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ks {

// A record may hold tens of thousands of files: its place in the game is
// kept as its section, not as a path of its own.
struct RecordedFile {
    enum class How : std::uint8_t {
        Moved,      // into a free place
        Copied,     // a sound copy into a free place
        CopiedOver, // a sound copy over a file of the game's, which the backup holds
    };
    How how = How::Moved;
    std::uint8_t section = 0; // the section the file went in by (kSectionFolders)
    std::string entry;        // the mod's file, relative to the mod folder
    fs::FileStamp stamp;
    std::string digest; // a copy's: the SHA-256 of the bytes written; empty for a move

    // Where it went, relative to GamePath: the section's folder and the entry.
    std::string InGame() const { return kSectionFolders[section] + entry; }

    bool operator==(const RecordedFile&) const = default;
};
using Record = std::vector<RecordedFile>;

// A place in the game (relative to GamePath) as the file system compares
// names: two places with the same key are one file.
std::string PlaceKey(const std::string& inGame);

// What the walks over `listed` are about to put into the game: each file of
// the mod that a move section lists and whose place in the game is free,
// and each sound file of the mod. A file that will not go in (missing, a name
// too long for Windows, a place the game has taken) is not recorded. The
// stamps of the mod's files come from `listings`, the command's listings.
class FolderStamps;
Record PlanRecord(const ListedFiles& listed, FolderStamps& listings);

// Writes `record` into the backup folder `folder` (relative to GamePath) and
// forces it to the disk.
void WriteRecord(const Record& record, const char* folder);

// The same into the file `path`.
void WriteRecordFile(const Record& record, const std::string& path);

// The record in the backup folder: empty when there is no backup folder
// (nothing of the mod's is in the game), nothing when the backup folder
// holds none (an older version of the program made it). A record that cannot
// be read whole (cut short, a line this program does not write, a place
// outside the game's data folders) raises EInOutError naming it, with what
// the player can do: it is never read in part.
std::optional<Record> ReadRecord();

// The record whose file holds `text`; nothing when it is not whole.
std::optional<Record> ParseRecord(const std::string& text);

// The digest of the bytes CopyTextFile(source, ...) writes, and their count;
// nothing when there is no such file.
struct TextCopyPrint {
    std::uint64_t size = 0;
    std::string digest;
};
std::optional<TextCopyPrint> PrintOfTextCopy(const std::string& source);

} // namespace ks
