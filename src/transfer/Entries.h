#pragma once

// The rules for the entries of "KSinfo.dat" (and of the record, which names
// the same files): which entries the transfers may act on, and how Windows
// reads a name.

#include "modinfo/ModInfo.h"
#include "transfer/DataFolders.h"
#include "transfer/SharedState.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ks {

// Whether the transfers may act on an entry: it stays inside the folder it
// is joined onto (not absolute, not drive-qualified, no ".." component, no
// ":" or NUL anywhere), names no device ("CON", "COM1", ...) and is not the
// mod information file or a file of the program's own, as Windows reads
// names; holds no control character.
bool IsSafeEntry(const std::string& entry);

// Whether an entry names a file the transfers act on: not empty, and safe.
bool NamesAFile(const std::string& entry);

// An entry as Windows reads it: "." and empty names dropped, trailing dots
// and blanks cut from each name ("a\\.\\b.txt. \\" is "a\\b.txt").
std::string ResolvedEntry(const std::string& entry);

// The entries of the sound section of `listed` that name a file the walks
// act on.
std::vector<std::string> ListedSoundFiles(const ListedFiles& listed);

// A listed entry that names a file of the mod's, and its place in the game.
struct ListedFile {
    std::size_t section;
    const std::string& entry;
    std::string inGame; // GamePath, the section's folder and the entry

    bool IsSound() const { return section == kSoundSection; }
};

// Whether `entry` can name a file of the mod's: it names a file and its path
// fits Windows' limit (a longer one names no file: its move fails, its sound
// copy is passed over).
bool NamesAModFile(const std::string& entry);

// Calls `act` with each entry of `listed` that NamesAModFile, section by
// section; `act` answers whether to go on, and so does the walk: false when
// `act` stopped it.
template <typename Action> bool EachListedFile(const ListedFiles& listed, Action act)
{
    for (std::size_t section = 0; section < listed.size(); ++section)
        for (const std::string& entry : listed[section])
            if (NamesAModFile(entry) &&
                !act(ListedFile{section, entry, GamePath + kSectionFolders[section] + entry}))
                return false;
    return true;
}

} // namespace ks
