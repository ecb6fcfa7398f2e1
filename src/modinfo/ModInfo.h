#pragma once

// The mod information file "KSinfo.dat" in the mod folder (the working
// folder): line 1 the state ("Active" or anything else), line 2 the game
// folder or "[Empty]", line 3 free text, then six sections of file names
// (kSections).

#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace ks {

inline constexpr const char* kInfoFileName = "KSinfo.dat";
inline constexpr const char* kInfoTempFileName = "KSInfo2.dat";
inline constexpr const char* kActive = "Active";
inline constexpr const char* kUnactive = "Unactive";
inline constexpr const char* kEmptyGamePath = "[Empty]";
inline constexpr const char* kStatusKey = "ModStatus";
inline constexpr const char* kGamePathKey = "EmperorPath";

// The game folder is read with the file opened by this spelling of its name,
// and the error box of a failed start names the file as it was opened: the
// player has always seen "KSInfo.dat" there. Names match without regard to
// case, so it is the same file as kInfoFileName.
inline constexpr const char* kGamePathInfoFileName = "KSInfo.dat";

// The state line, the game folder line and the free line come before the
// sections.
inline constexpr int kHeaderLines = 3;

// The markers, each alone on its line, that end the sections (named after
// the section that follows).
inline constexpr const char* kTexturesMarker = "<textures>";
inline constexpr const char* kUnitsMarker = "<units>";
inline constexpr const char* kModelMarker = "<model>";
inline constexpr const char* kSoundMarker = "<sfx>";
inline constexpr const char* kStringsMarker = "<strings>";

// The game's data folders the sections go into, relative to the game folder.
inline constexpr const char* kBuildingsFolder = "data\\3ddata\\buildings\\";
inline constexpr const char* kTexturesFolder = "data\\3ddata\\textures\\";
inline constexpr const char* kUnitsFolder = "data\\3ddata\\units\\";
inline constexpr const char* kModelFolder = "data\\model\\";
inline constexpr const char* kSoundFolder = "data\\sfx\\";
inline constexpr const char* kStringsFolder = "data\\strings\\";

// How a section's files go into the game: moved (and moved back out), or,
// for the sound files, copied as text (and the copies deleted again).
enum class SectionKind { Moved, Copied };

// A section of the file: where its files go, how, and the line that ends it.
struct Section {
    const char* folder; // in the game, relative to the game folder
    SectionKind kind;
    const char* endMarker; // nullptr for the last, which ends with the file
};

// The sections, in the order of the file: buildings, textures, units, model,
// sound, strings. Everything that walks them, reads them or makes their
// folders goes by this table.
inline constexpr Section kSections[] = {
    {kBuildingsFolder, SectionKind::Moved, kTexturesMarker},
    {kTexturesFolder, SectionKind::Moved, kUnitsMarker},
    {kUnitsFolder, SectionKind::Moved, kModelMarker},
    {kModelFolder, SectionKind::Moved, kSoundMarker},
    {kSoundFolder, SectionKind::Copied, kStringsMarker},
    {kStringsFolder, SectionKind::Moved, nullptr},
};
inline constexpr std::size_t kSectionCount = std::size(kSections);
inline constexpr std::size_t kSoundSection = 4;
static_assert(kSections[kSoundSection].kind == SectionKind::Copied);

// The table's columns, for who needs only one: the markers in the order of
// the file, and the game folder of each section.
inline constexpr std::array<const char*, kSectionCount - 1> kSectionMarkers = [] {
    std::array<const char*, kSectionCount - 1> markers{};
    for (std::size_t section = 0; section < markers.size(); ++section)
        markers[section] = kSections[section].endMarker;
    return markers;
}();
inline constexpr std::array<const char*, kSectionCount> kSectionFolders = [] {
    std::array<const char*, kSectionCount> folders{};
    for (std::size_t section = 0; section < folders.size(); ++section)
        folders[section] = kSections[section].folder;
    return folders;
}();

// The entries of each section as the walks read them, empty and refused ones
// included. A section ends at its own marker only, or at the end of the file
// (every later section is then empty); a line break after the last line
// gives no extra, empty entry.
using ListedFiles = std::array<std::vector<std::string>, kSectionCount>;

// "KSinfo.dat" as one read gives it, its lines in UTF-8
// (TextFile::ResetDecoded). A command reads it once and works from this.
struct ModInfo {
    std::string state;    // line 1
    std::string gamePath; // line 2, as it stands
    ListedFiles listed;
    // How many sections ended at their own marker: a file that ends before
    // a marker has the later sections empty.
    std::size_t markers = 0;

    bool IsActive() const { return state == kActive; }
};

// Reads "KSinfo.dat" (opened by the spelling `name`); raises EInOutError when
// it cannot be read, a missing file included.
ModInfo ReadModInfo(const char* name = kInfoFileName);

// A read cursor over the lines after the header, exactly as the file holds
// them: the entries of each section, each followed by its marker where the
// file has it. The walks read on through it section by section.
class InfoCursor {
public:
    InfoCursor() = default;
    // Stands at the first line after the header of `info`, which must outlive
    // it.
    explicit InfoCursor(const ModInfo& info);
    InfoCursor(const ModInfo&& info) = delete;

    bool IsOpen() const { return info_ != nullptr; }
    // Whether every line has been read. Both raise "I/O error 103" when the
    // cursor is closed, as a closed file does; at the end, ReadLine gives an
    // empty line, as a file does.
    bool Eof() const;
    void ReadLine(std::string& line);
    void Close() { *this = InfoCursor(); }

private:
    const ModInfo* info_ = nullptr;
    std::size_t section_ = 0;
    std::size_t next_ = 0; // in section_; its size stands for the marker
};

// True when line 1 is exactly "Active". When the file is missing, says so in
// the message box and answers false.
bool IsModActive();

// Whether line 1 is exactly "Active"; raises EInOutError when the file cannot
// be read (a missing file included).
bool ReadIsModActive();

// Line 2 as it stands, read with the file opened by the spelling
// kGamePathInfoFileName.
std::string RecordedGamePathLine();

// Whether line 2 records a game folder (it is not "[Empty]"), so that
// GetGamePath (GameFolder.h) asks nothing.
bool GamePathRecorded();

// Rewrites line 1 (key "ModStatus") or line 2 (key "EmperorPath") with value;
// any other key rewrites every line unchanged. The new content is written to
// "KSInfo2.dat", flushed, and put in place in one atomic step: on any failure
// "KSinfo.dat" stays as it was and the temporary copy is removed.
void SetInfoValue(const std::string& key, const std::string& value);

// Appends the final backslash to a non-empty game folder that lacks one
// ("[Empty]" stays as it is).
std::string WithFinalBackslash(const std::string& gamePath);

} // namespace ks
