#pragma once

// The program's own files in the game and mod folders: the partial copy a
// file is written as before it is whole, and the record of what went into
// the game (Record.h).

#include "fs/FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ks {

// A file the program writes into the game folder is written first under this
// name, in the game's sound folder or in the backup folder, forced to the
// disk, and then moved into place in one step: it is whole or not there. A
// move onto another drive writes its copy under the same name in the
// target's folder. One short name for all keeps the paths short, and what an
// interruption left behind is easy to find.
inline constexpr const char* kPartialName = "KSActivator.tmp";

// The record of what went into the game, in the backup folder.
inline constexpr const char* kRecordName = "KSActivator.rec";

// Deletes a file of the program's own that is no longer needed (a spare
// copy in the backup folder, the record, a partial copy), read-only or not:
// the backup folder may have been copied off a CD, or restored by an
// antivirus program, with every file read-only, and a partial copy of a move
// between drives has its source's attributes. One left behind would stay for
// good (in the backup folder as the trace of an unfinished run).
void DeleteOwnFile(const std::string& path);

// Deletes the partial copy an interrupted run left in each of `folders`
// (each ends in "\", or is empty for the mod folder).
void DeletePartialCopiesIn(const std::vector<std::string>& folders);

// Deletes the partial copy at `path` that an interruption left, if any,
// before a new one is written there: it may have its source's attributes,
// and Windows writes over no hidden or system file (read-only or not).
void ClearPartialCopy(const std::string& path);

// What a backup tool keeps of a file beside its bytes: its hidden and system
// attributes and its last-write time.
struct FileMarks {
    fs::FileAttributes attributes;
    std::int64_t lastWrite = 0;

    bool operator==(const FileMarks&) const = default;
};

// The marks of the existing file at `path`. Raises EInOutError, naming the
// file, when they cannot be read.
FileMarks MarksOf(const std::string& path);

// Gives `target` the hidden and system attributes and the last-write time
// of `source`, as a backup tool keeps them: a saved copy of a game file and
// a game file put back are written anew. Raises EInOutError, naming the
// file, when that fails.
void CarryAttributes(const std::string& source, const std::string& target);

// Copies `source` over `target` in one step: written to `partial` (on the same
// disk), forced to the disk, then put in the target's place, so that the
// target is always whole. Does nothing and answers false when there is no
// source. `carry`: whether the target keeps the source's attributes and
// last-write time (given to the partial copy, so that they go into place
// with the bytes).
enum class CopyAs { Text, Bytes };
enum class Carry { Nothing, AttributesAndTime };
bool CopyIntoPlace(const std::string& source, const std::string& target, const std::string& partial,
                   CopyAs how, Carry carry = Carry::Nothing);

} // namespace ks
