#include "mainunit/Stories.h"

#include "CommandLock.h"
#include "CommandTexts.h"
#include "MainUnit.h"
#include "fs/Faults.h"
#include "fs/FileSystem.h"
#include "modinfo/ModInfo.h"
#include "support/FolderLink.h"
#include "support/HeldFiles.h"
#include "support/KilledRun.h"
#include "support/TestFolder.h"
#include "transfer/DataFolders.h"
#include "transfer/SavedGameFiles.h"
#include "transfer/SharedState.h"
#include "ui/headless/HeadlessBackend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace stdfs = std::filesystem;

namespace ks::test::stories {
namespace {

const std::string kActivated = kActivatedText;
const std::string kDeactivated = kDeactivatedText;
const std::string kAlreadyActive = kAlreadyActiveText;
const std::string kNotActive = kNotActiveText;

const std::string kBackup = "game/" + Slashed(kBackupFolder) + "/";
const std::string kUnfinishedBackup = "game/" + Slashed(kUnfinishedBackupFolder) + "/";
const std::string kRecord = kBackup + kRecordName;

// The sections' game-side folders, in KSinfo.dat's order, relative to the
// game folder.
const std::string kSections[] = {Slashed(kBuildingsFolder), Slashed(kTexturesFolder),
                                 Slashed(kUnitsFolder),     Slashed(kModelFolder),
                                 Slashed(kSoundFolder),     Slashed(kStringsFolder)};
constexpr int kSoundSection = static_cast<int>(ks::kSoundSection);

struct ModFile {
    int section; // -1: in the mod folder, not listed
    std::string name;
    std::string bytes;
};

// Three versions of the mod, each small: a file or two per section, some
// named outside ASCII (in Windows-1252, and outside it: Cyrillic, Chinese,
// an emoji). Every file the sound section copies is text with CR LF line
// ends, so that a copy has the very bytes of its source. The second version changes a building
// and a sound, adds a building and a string file and drops the barracks; the
// third replaces another of the game's sound lists and none of the first.
const std::vector<std::vector<ModFile>>& Versions()
{
    static const std::vector<std::vector<ModFile>> versions = {
        {
            {0, "Palace.xbf", "palace 1\r\n\x01\x02\r\n"},
            {0, "Barracks.xbf", "barracks 1\r\n"},
            {1, "Sand.tga", "sand 1\r\n"},
            {2, "Trike.xbf", "trike 1\r\n"},
            {3, "Trike.bin", "model 1\r\n"},
            {4, "GeneralSFX.txt", "mod general 1\r\n"},
            {4, "Kestrane.wav", "kestrane 1\r\n"},
            {4, "Spice.wav", "mod spice 1\r\n"},
            {4, "Worm.wav", "the same worm\r\n"},
            {5, "Text.uib", "text 1\r\n"},
            {-1, "Readme.txt", "readme 1\r\n"},
            {0, "Caf\u00e9.xbf", "caf\u00e9 1\r\n"},
            {2, "\u0414\u043e\u043c.xbf", "\u0434\u043e\u043c 1\r\n"},
            {5, "\u8868.uib", "\u8868 1\r\n"},
        },
        {
            {0, "Palace.xbf", "palace 2\r\n"},
            {0, "Harvester.xbf", "harvester 2\r\n"},
            {1, "Sand.tga", "sand 1\r\n"},
            {2, "Trike.xbf", "trike 1\r\n"},
            {3, "Trike.bin", "model 1\r\n"},
            {4, "GeneralSFX.txt", "mod general 2\r\n"},
            {4, "Kestrane.wav", "kestrane 2\r\n"},
            {4, "Spice.wav", "mod spice 1\r\n"},
            {4, "Worm.wav", "the same worm\r\n"},
            {5, "Text.uib", "text 1\r\n"},
            {5, "Help.uib", "help 2\r\n"},
            {-1, "Readme.txt", "readme 2\r\n"},
            {0, "Caf\u00e9.xbf", "caf\u00e9 2\r\n"},
            {1, "Dune \U0001F3DC.tga", "dune 2\r\n"},
            {4, "W\u00fcrm.wav", "w\u00fcrm 2\r\n"},
            {5, "\u8868.uib", "\u8868 1\r\n"},
        },
        {
            {0, "Palace.xbf", "palace 3\r\n"},
            {0, "Barracks.xbf", "barracks 3\r\n"},
            {1, "Sand.tga", "sand 3\r\n"},
            {2, "Trike.xbf", "trike 1\r\n"},
            {4, "HarkonnenSFX.txt", "mod harkonnen 3\r\n"},
            {4, "Kestrane.wav", "kestrane 2\r\n"},
            {5, "Text.uib", "text 3\r\n"},
            {-1, "Readme.txt", "readme 3\r\n"},
            {1, "Dune \U0001F3DC.tga", "dune 3\r\n"},
            {3, "\u0414\u043e\u043c.bin", "\u0434\u043e\u043c 3\r\n"},
        },
    };
    return versions;
}

// The game as installed, relative to the game folder: its four sound lists
// (the Ordos one in capitals), a sound file of its own that the mod replaces
// (not text: it must come back byte for byte), one with the mod's very
// bytes, and a file of its own in two of the mod's folders.
const std::map<std::string, std::string>& GameAsInstalled()
{
    static const std::map<std::string, std::string> files = {
        {"data/sfx/AtreidesSFX.txt", "atreides 1\r\natreides 2\r\n"},
        {"data/sfx/GeneralSFX.txt", "general 1\r\n\r\ngeneral 3\r\n"},
        {"data/sfx/HarkonnenSFX.txt", "harkonnen\r\n"},
        {"data/sfx/ORDOSSFX.txt", "ordos\r\n"},
        {"data/sfx/Spice.wav", std::string("RIFF\0\x1a\r\rgame spice\n", 19)},
        {"data/sfx/Worm.wav", "the same worm\r\n"},
        {"data/3ddata/buildings/Fort.xbf", "game fort\r\n"},
        {"data/3ddata/units/Tank.xbf", "game tank\r\n"},
    };
    return files;
}

// What a backup tool keeps of a file of the game's besides its bytes: its
// hidden and system attributes and its last-write time, each file's its own.
struct Marks {
    fs::FileAttributes attributes;
    std::int64_t lastWrite = 0;
    bool operator==(const Marks&) const = default;
};

// The marks of the game's files as installed, by path (relative to the game
// folder): a hidden list the first version replaces, a system one it leaves
// alone, a hidden and system sound file it replaces, a hidden file of the
// game's own in a folder of the mod's; every file with a time of its own.
const std::map<std::string, Marks>& GameMarksAsInstalled()
{
    static const std::map<std::string, Marks> marks = [] {
        const std::map<std::string, fs::FileAttributes> attributes = {
            {"data/sfx/GeneralSFX.txt", {true, false}},
            {"data/sfx/ORDOSSFX.txt", {false, true}},
            {"data/sfx/Spice.wav", {true, true}},
            {"data/3ddata/buildings/Fort.xbf", {true, false}},
        };
        std::map<std::string, Marks> all;
        std::int64_t lastWrite = 132223104000000000; // in 2020
        for (const auto& [path, bytes] : GameAsInstalled()) {
            lastWrite -= 864000000000; // a day earlier each
            const auto it = attributes.find(path);
            all[path] = {it != attributes.end() ? it->second : fs::FileAttributes(), lastWrite};
        }
        return all;
    }();
    return marks;
}

std::optional<Marks> MarksOf(const std::string& path)
{
    Marks marks;
    fs::FileStamp stamp;
    if (fs::GetAttributes(path, marks.attributes) != fs::kErrorSuccess ||
        fs::StampOf(path, stamp) != fs::kErrorSuccess)
        return std::nullopt;
    marks.lastWrite = stamp.lastWrite;
    return marks;
}

std::string MarksText(const Marks& marks)
{
    return std::string(marks.attributes.hidden ? "hidden, " : "") +
           (marks.attributes.system ? "system, " : "") + "written at " +
           std::to_string(marks.lastWrite);
}

// The game folder and the mod folder outside ASCII (UnpackElsewhere).
const std::string kWideGame = "Imp\u00e9rium \u8868";
const std::string kWideMod = "\u041a\u0435\u0441\u0442\u0440\u0435\u0439\u043d \U0001F3DC";

// The file of the mod's that is hidden in the mod folder as unpacked.
const std::string kHiddenModFile = "Sand.tga";

const char* const kSoundLists[] = {"AtreidesSFX.txt", "GeneralSFX.txt", "HarkonnenSFX.txt",
                                   "ORDOSSFX.txt"};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string InfoText(const std::string& state, const std::string& line2, int version)
{
    std::string text = state + "\r\n" + line2 + "\r\nKestrane test mod\r\n";
    for (int section = 0; section < 6; ++section) {
        if (section > 0)
            text += std::string(kSectionMarkers[section - 1]) + "\r\n";
        for (const ModFile& file : Versions()[static_cast<std::size_t>(version)])
            if (file.section == section)
                text += file.name + "\r\n";
    }
    return text;
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The path of an existing folder as the system reaches it (every link
// followed), "/" between its names; empty when there is none.
std::string Canonical(const stdfs::path& path)
{
    std::string reached;
    return fs::FinalPathOf(Utf8Path(path), reached) == fs::kErrorSuccess ? Slashed(reached) : "";
}

// Whether the folder `path` is `modFolder` (a canonical path).
bool IsModFolder(const stdfs::path& path, const std::string& modFolder)
{
    return !modFolder.empty() && Canonical(path) == modFolder;
}

// Every file under `root` (a link there is followed), relative to it with
// "/" between names; a link inside it is not. Where the walk meets the mod
// folder `modFolder` (canonical; `root` may be it), the files directly in it
// are the mod folder's own, not listed: the mod folder may lie in the game,
// or be its folder.
std::map<std::string, std::string> FilesUnder(const std::string& root,
                                              const std::string& modFolder = "")
{
    std::map<std::string, std::string> files;
    std::error_code error;
    if (!stdfs::is_directory(NativePath(root), error))
        return files;
    stdfs::path skipped;
    bool inModFolder = false;
    for (auto it = stdfs::recursive_directory_iterator(NativePath(root), error);
         !error && it != stdfs::recursive_directory_iterator(); it.increment(error)) {
        if (IsLink(it->path())) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory())
            continue;
        if (it->path().parent_path() != skipped) {
            skipped = it->path().parent_path();
            inModFolder = IsModFolder(skipped, modFolder);
        }
        if (inModFolder)
            continue;
        std::string name = Slashed(Utf8Path(it->path().lexically_relative(NativePath(root))));
        files[name] = ReadBytes(Utf8Path(it->path())).value_or("");
    }
    return files;
}

// The folders under `root`, as FilesUnder walks it, but the mod folder and
// the folders it lies in.
std::set<std::string> FoldersUnder(const std::string& root, const std::string& modFolder = "")
{
    std::set<std::string> folders;
    std::error_code error;
    for (auto it = stdfs::recursive_directory_iterator(NativePath(root), error);
         !error && it != stdfs::recursive_directory_iterator(); it.increment(error)) {
        if (IsLink(it->path())) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_directory())
            continue;
        const std::string folder = Canonical(it->path());
        if (!modFolder.empty() && (folder == modFolder || StartsWith(modFolder, folder + "/")))
            continue;
        folders.insert(Slashed(Utf8Path(it->path().lexically_relative(NativePath(root)))));
    }
    return folders;
}

// No link inside `root` is followed: the game's link in the mod folder may
// lead back to it.
void MakeAllWritable(const std::string& root)
{
    std::error_code error;
    for (auto it = stdfs::recursive_directory_iterator(NativePath(root), error);
         !error && it != stdfs::recursive_directory_iterator(); it.increment(error))
        if (IsLink(it->path()))
            it.disable_recursion_pending();
        else
            stdfs::permissions(it->path(), stdfs::perms::owner_write, stdfs::perm_options::add,
                               error);
}

// Removes the links under `root`, without what they lead to.
void RemoveLinks(const std::string& root)
{
    std::vector<stdfs::path> links;
    std::error_code error;
    for (auto it = stdfs::recursive_directory_iterator(NativePath(root), error);
         !error && it != stdfs::recursive_directory_iterator(); it.increment(error))
        if (IsLink(it->path())) {
            it.disable_recursion_pending();
            links.push_back(it->path());
        }
    for (const stdfs::path& link : links)
        RemoveFolderLink(Utf8Path(link));
}

// Removes `root` with everything in it, read-only files too; its links go
// first.
void RemoveTree(const std::string& root)
{
    RemoveLinks(root);
    MakeAllWritable(root);
    std::error_code error;
    stdfs::remove_all(NativePath(root), error);
}

// The world's own changes (the player's, another program's) go through the
// layer's calls, which do on each platform what Windows does: the read-only
// attribute, and a move that copies onto another drive and takes the source
// away, read-only or not.
bool IsReadOnlyFile(const std::string& path)
{
    return fs::IsReadOnly(path);
}

void SetReadOnlyFile(const std::string& path, bool readOnly)
{
    fs::BestEffort(fs::SetReadOnly(path, readOnly));
}

// Moves a file as an older program or the player does, onto another file
// system too (its last-write time and attributes kept).
void MoveFile(const std::string& from, const std::string& to)
{
    if (const fs::ErrorCode error = fs::MoveOneFile(from, to, "KSStory.tmp");
        error != fs::kErrorSuccess)
        throw std::runtime_error("cannot move " + from + " to " + to + ": error " +
                                 std::to_string(error));
}

// A link the story makes (the game reached from the mod folder, the mod
// folder through a shortcut's path).
void Link(const std::string& target, const std::string& link)
{
    if (!MakeFolderLink(target, link))
        throw std::runtime_error("cannot link " + link + " to " + target);
}

int ProcessNumber()
{
#ifdef _WIN32
    return _getpid();
#else
    return getpid();
#endif
}

// The folder a story plays in: in KS_STORIES_FOLDER when it is set (each of
// several processes its own), else on a tmpfs when there is one, so that the
// program's forcing of files to the disk costs nothing.
class StoryFolder {
public:
    StoryFolder()
    {
        static std::atomic<int> counter{0};
        previous_ = Utf8Path(stdfs::current_path());
        const char* const given = std::getenv("KS_STORIES_FOLDER");
        const stdfs::path base = given && *given                   ? NativePath(given)
                                 : stdfs::is_directory("/dev/shm") ? stdfs::path("/dev/shm")
                                                                   : stdfs::temp_directory_path();
        const stdfs::path folder = base / ("ks-story-" + std::to_string(ProcessNumber()) + "-" +
                                           std::to_string(++counter));
        stdfs::remove_all(folder);
        stdfs::create_directories(folder);
        stdfs::current_path(folder);
        path_ =
            Utf8Path(stdfs::current_path()) + static_cast<char>(stdfs::path::preferred_separator);
    }
    ~StoryFolder()
    {
        std::error_code error;
        stdfs::current_path(NativePath(previous_), error);
        RemoveTree(path_);
    }
    StoryFolder(const StoryFolder&) = delete;
    StoryFolder& operator=(const StoryFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

// The headless boxes, answered as the player of a story answers them: the
// game folder question with the game folder, an offer to start again as
// administrator with No, any other question with Yes.
class StoryBackend : public ui::headless::HeadlessBackend {
public:
    StoryBackend(ui::headless::ScriptedDialogs& dialogs, std::string gamePath)
        : HeadlessBackend(dialogs), dialogs_(dialogs), gamePath_(std::move(gamePath))
    {
    }
    std::string DoInputBox(const std::string& caption, const std::string& prompt,
                           const std::string& defaultText) override
    {
        dialogs_.AnswerInput(gamePath_);
        return HeadlessBackend::DoInputBox(caption, prompt, defaultText);
    }
    std::optional<std::string> DoAskFolder(const std::string& caption, const std::string& prompt,
                                           const std::string& text) override
    {
        // Asked again, the game folder is not the game any more (it lost a
        // sound list): the player gives up, as Cancel does.
        if (prompt.find("This folder does not hold the game") == std::string::npos)
            dialogs_.AnswerInput(gamePath_);
        else
            dialogs_.CancelInput();
        return HeadlessBackend::DoAskFolder(caption, prompt, text);
    }
    void SetGamePath(std::string gamePath) { gamePath_ = std::move(gamePath); }
    bool DoAskYesNo(const std::string& text, ui::BoxIcon icon) override
    {
        dialogs_.AnswerQuestion(text.find("administrator") == std::string::npos);
        return HeadlessBackend::DoAskYesNo(text, icon);
    }

private:
    ui::headless::ScriptedDialogs& dialogs_;
    std::string gamePath_;
};

// A promise broken: ends the story.
struct Broken {
    std::string category;
    std::string detail;
};

// A file of the mod that may be in the game, put there by an activation (a
// move: the mod folder no longer has it).
struct InGameItem {
    std::string place; // relative to the working folder: "game/<section folder><name>"
    std::string name;
    std::string bytes;
    bool operator<(const InGameItem& other) const
    {
        return std::tie(place, name, bytes) < std::tie(other.place, other.name, other.bytes);
    }
};

// A cause that lasts until the player removes it.
struct Cause {
    enum class Kind { Held, ReadOnly, DiskFull, Line2 } kind;
    std::string path;  // the file held or made read-only
    std::string bytes; // a read-only file's bytes: it may move
    int n = 0;         // a full disk: the failing write or flush
    fs::FaultOp op = fs::FaultOp::Write;
};

class StoryPlayer {
public:
    explicit StoryPlayer(const Options& options)
        : options_(options), gamePath_(folder_.Path() + "game\\"), backend_(dialogs_, gamePath_)
    {
        // A second copy does not wait: the first is stopped until the story
        // lets it go on.
        SetCommandLockWait(std::chrono::milliseconds(0));
        ui::Application.Initialize(backend_);
        ui::Application.SetTitle(kApplicationTitle);
        ResetProgram();
        LayOut();
    }

    ~StoryPlayer()
    {
        fs::DisarmFaults();
        held_.clear();
        // Out of the mod folder, which may be on the other drive (Windows
        // removes no process's working folder), and the story folder's links
        // first: they may lead into the others.
        std::error_code error;
        stdfs::current_path(NativePath(folder_.Path()), error);
        RemoveLinks(folder_.Path());
        for (const std::string& other : {otherDrive_, otherModDrive_})
            if (!other.empty())
                RemoveTree(other);
        MainForm = nullptr;
        form_.reset();
        ResetProgram();
        ui::Application.Terminate();
        SetCommandLockWait(std::chrono::milliseconds(5000));
    }

    StoryPlayer(const StoryPlayer&) = delete;
    StoryPlayer& operator=(const StoryPlayer&) = delete;

    Played Run(const Story& story)
    {
        Played played;
        try {
            for (std::size_t i = 0; i < story.size(); ++i) {
                std::string what;
                try {
                    what = Take(story[i]);
                } catch (const Broken&) {
                    played.steps.push_back(std::string(ActionName(story[i].action)) + Shown() +
                                           " (here)");
                    throw;
                }
                played.steps.push_back(what);
                CheckNothingLost(what);
                Reconcile();
                Adopt();
            }
            Recover(played.steps);
            CheckEnd();
        } catch (const Broken& broken) {
            played.category = broken.category;
            played.failure = broken.category + ": " + broken.detail;
        } catch (const std::exception& error) {
            played.category = "exception";
            played.failure = std::string("exception: ") + error.what();
        }
        return played;
    }

private:
    // ---- the world

    void ResetProgram()
    {
        InfoFile.Close();
        ErrorText.clear();
        GamePath.clear();
        CurrentLine.clear();
    }

    void LayOut()
    {
        for (const auto& [path, bytes] : GameAsInstalled())
            WriteBytes("game/" + path, bytes);
        for (const auto& [path, marks] : GameMarksAsInstalled()) {
            if (fs::SetLastWriteTime("game/" + path, marks.lastWrite) != fs::kErrorSuccess ||
                fs::SetAttributes("game/" + path, marks.attributes) != fs::kErrorSuccess)
                throw std::runtime_error("cannot mark game/" + path);
            marks_[Lower(path)] = {GameAsInstalled().at(path), marks};
        }
        game_ = GameAsInstalled();
        Unpack(0);
        WriteBytes("KSinfo.dat", InfoText("Unactive", gamePath_, 0));
    }

    const std::vector<ModFile>& Listed() const
    {
        return Versions()[static_cast<std::size_t>(version_)];
    }

    static std::string PlaceOf(const ModFile& file)
    {
        return "game/" + kSections[file.section] + file.name;
    }

    // Writes the version's files and KSinfo.dat as the archive holds them
    // (the unpacking tool writes over a file held or read-only only once
    // the player has closed it or cleared it).
    void Unpack(int version)
    {
        version_ = version;
        for (const ModFile& file : Listed()) {
            Free(file.name);
            WriteBytes(file.name, file.bytes);
            mod_[file.name] = file.bytes;
            if (file.name == kHiddenModFile &&
                fs::SetAttributes(file.name, {true, false}) != fs::kErrorSuccess)
                throw std::runtime_error("cannot hide " + file.name);
        }
        Free("KSinfo.dat");
        WriteBytes("KSinfo.dat", InfoText("Unactive", "[Empty]", version));
        DropCause(Cause::Kind::Line2);
    }

    // Closes and clears what the story holds of the file at `path`.
    void Free(const std::string& path)
    {
        for (auto it = causes_.begin(); it != causes_.end();) {
            if ((it->kind == Cause::Kind::Held || it->kind == Cause::Kind::ReadOnly) &&
                it->path == path) {
                if (it->kind == Cause::Kind::Held)
                    held_.erase(path);
                it = causes_.erase(it);
            } else {
                ++it;
            }
        }
        SetReadOnlyFile(path, false);
    }

    // The model's game has `bytes` at `path` from now on: what the game had
    // there as installed, its marks too, is no longer expected.
    void SetGame(const std::string& path, const std::string& bytes)
    {
        game_[path] = bytes;
        marks_.erase(Lower(path));
    }

    void DropCause(Cause::Kind kind)
    {
        causes_.erase(std::remove_if(causes_.begin(), causes_.end(),
                                     [&](const Cause& cause) { return cause.kind == kind; }),
                      causes_.end());
    }

    bool HasCause(Cause::Kind kind) const
    {
        return std::any_of(causes_.begin(), causes_.end(),
                           [&](const Cause& cause) { return cause.kind == kind; });
    }

    bool Held(const std::string& path) const { return held_.count(path) != 0; }

    // Whether a file at `path` in the game is one of the mod's: the bytes of
    // a file of some version of the mod of that name and folder, which the
    // game's own file there does not have.
    bool IsModsInGame(const std::string& path, const std::string& bytes) const
    {
        for (const auto& [own, ownBytes] : game_)
            if (Lower("game/" + own) == Lower(path) && ownBytes == bytes)
                return false;
        for (const auto& version : Versions())
            for (const ModFile& file : version)
                if (file.section >= 0 && Lower(PlaceOf(file)) == Lower(path) && file.bytes == bytes)
                    return true;
        return false;
    }

    // Whether the game's file at `path` holding `bytes` is one the mod folder
    // is to have back: a file of the mod's that a game update changed in the
    // game, which the program cannot tell from the mod's own.
    bool GoesBackFromGame(const std::string& path, const std::string& bytes) const
    {
        return std::any_of(goesBack_.begin(), goesBack_.end(), [&](const auto& entry) {
            return Lower("game/" + entry.first) == Lower(path) && entry.second.second == bytes;
        });
    }

    // What of the mod's the game holds: a backup folder, or a file of the
    // mod's in one of its folders.
    std::string GameHoldsOfMod() const
    {
        // An unfinished backup holds the game's files only.
        if (IsFolder(kBackup))
            return "the backup folder";
        for (const auto& [path, bytes] : GameFiles())
            if (IsModsInGame("game/" + path, bytes))
                return "game/" + path;
        return "";
    }

    // The game's files, relative to the game folder (the mod folder's own
    // not among them, wherever it lies).
    std::map<std::string, std::string> GameFiles() const { return FilesUnder("game", modFolder_); }

    // Every file of the mod folder and of the game: the mod folder's
    // directly, the game's as "game/..." (each once, wherever the two lie).
    std::map<std::string, std::string> AllFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : stdfs::directory_iterator(".")) {
            std::error_code error;
            if (!IsLink(entry.path()) && entry.is_regular_file(error))
                files[Utf8Path(entry.path().filename())] =
                    ReadBytes(Utf8Path(entry.path())).value_or("");
        }
        for (auto& [path, bytes] : GameFiles())
            files["game/" + path] = std::move(bytes);
        return files;
    }

    // Where a story's first step may unpack the mod, relative to the
    // story's folder, which holds the game as "Emperor/"; the mod folder
    // reaches the game through its link "game". `refused`: a folder the
    // program writes into, where both commands refuse.
    struct Place {
        const char* modFolder;
        const char* link; // the path the program is started through, if not the folder's own
        bool refused;
    };
    static constexpr Place kPlaces[] = {
        {"Mods/Kestrane", "", false},
        {"Emperor/Kestrane", "", false},
        {"Emperor", "", false},
        {"Emperor/data", "", false},
        {"Mods/Kestrane", "Mods/Shortcut", false},
        {"", "", false}, // on another drive than the game's, where there is one
        {"Emperor/data/3ddata/buildings/Kestrane", "", true},
        {"Emperor/data/sfx/Kestrane mod", "", true},
        {"Emperor/data/strings/Kestrane", "Mods/Kestrane", true},
    };

    // A place's path with the game folder and the mod folder named as the
    // story names them: in ASCII, or with names from outside ASCII and
    // outside the ANSI code page (an accent of Windows-1252, Chinese,
    // Cyrillic, an emoji beyond UTF-16's first plane).
    static std::string Named(std::string path, bool wide)
    {
        if (!wide)
            return path;
        for (const auto& [ascii, other] :
             {std::pair<std::string, std::string>{"Emperor", kWideGame}, {"Kestrane", kWideMod}})
            if (const auto at = path.find(ascii); at != std::string::npos)
                path.replace(at, ascii.size(), other);
        return path;
    }

    // The mod unpacked in another place than the layout's (the game in the
    // mod folder): the game folder becomes "Emperor/" beside or around it,
    // named in another letter case in half of the stories, and with the mod
    // folder named outside ASCII in half.
    std::string UnpackElsewhere(const Step& step)
    {
        if (stepsTaken_ != 1)
            return "(the mod folder stays where it is)";
        const Place& place = kPlaces[step.a % std::size(kPlaces)];
        const bool wide = (step.b / 2) % 2 != 0;
        const std::string root = folder_.Path();
        const std::string game = root + Named("Emperor", wide);
        stdfs::rename("game", NativePath(game));
        std::string modFolder = root + Named(place.modFolder, wide);
        if (*place.modFolder == '\0') {
            modFolder = OtherDriveFolder(Named("mod Kestrane", wide));
            if (modFolder.empty())
                modFolder = root + Named("Mods/Kestrane", wide);
            else
                otherModDrive_ = modFolder;
        }
        stdfs::create_directories(NativePath(modFolder));
        for (const auto& entry : stdfs::directory_iterator(NativePath(root)))
            if (entry.is_regular_file())
                stdfs::remove(entry.path());
        std::string reached = modFolder;
        if (*place.link != '\0') {
            reached = root + place.link;
            stdfs::create_directories(NativePath(reached).parent_path());
            Link(modFolder, reached);
        }
        stdfs::current_path(NativePath(reached));
        Unpack(version_);
        Link(game, "game");
        modFolder_ = Canonical(".");
        refused_ = place.refused;
        // Another letter case: the ASCII letters' (Windows folds the others
        // too, the POSIX twin not).
        std::string given = Named("Emperor", wide);
        if (step.b % 2 != 0)
            std::transform(given.begin(), given.end(), given.begin(), [](unsigned char c) {
                return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
            });
        gamePath_ = root + given + "\\";
        backend_.SetGamePath(gamePath_);
        WriteBytes("KSinfo.dat", InfoText("Unactive", gamePath_, version_));
        return "the mod unpacked into " +
               modFolder.substr(StartsWith(modFolder, root) ? root.size() : 0) +
               (*place.link != '\0' ? std::string(", started through ") + place.link : "") +
               ", the game folder given as " + gamePath_;
    }

    // A path a box names, as the story names it: "game/..." in the game,
    // relative in the mod folder; empty elsewhere.
    std::string StoryPathOf(std::string path) const
    {
        std::replace(path.begin(), path.end(), '\\', '/');
        std::string game = gamePath_;
        std::replace(game.begin(), game.end(), '\\', '/');
        if (StartsWith(Lower(path), Lower(game)))
            return "game/" + path.substr(game.size());
        const std::string mod = Slashed(Utf8Path(stdfs::current_path()) + "/");
        if (StartsWith(path, mod))
            return path.substr(mod.size());
        return "";
    }

    // ---- the program

    void StartProgram()
    {
        MainForm = nullptr;
        form_.reset();
        ResetProgram();
        dialogs_.Clear();
        form_ = std::make_unique<TMainForm>();
        MainForm = form_.get();
        form_->Activate();
        shown_ = dialogs_.Messages();
        CheckLabel("at the start");
    }

    void ArmDiskFull()
    {
        for (const Cause& cause : causes_)
            if (cause.kind == Cause::Kind::DiskFull)
                fs::ArmFault(cause.op, cause.n, fs::kErrorDiskFull);
    }

    void Click(Command command)
    {
        dialogs_.Clear();
        ArmDiskFull();
        if (command == Command::Activate)
            form_->InstallButton.Click();
        else
            form_->UninstallButton.Click();
        fs::DisarmFaults();
        shown_ = dialogs_.Messages();
    }

    // The mod's files the next Activate may move into the game.
    void MayGoIn()
    {
        for (const ModFile& file : Listed()) {
            if (file.section < 0 || file.section == kSoundSection)
                continue;
            if (const auto bytes = ReadBytes(file.name))
                inGame_.insert({PlaceOf(file), file.name, *bytes});
        }
    }

    std::string Press(Command command)
    {
        StartProgram();
        std::map<std::string, std::optional<std::string>> inModBefore;
        for (const ModFile& file : Listed())
            inModBefore[file.name] = ReadBytes(file.name);
        if (command == Command::Activate)
            MayGoIn();
        const auto before = refused_ ? AllFiles() : std::map<std::string, std::string>();
        Click(command);
        const std::string name = command == Command::Activate ? "Activate" : "Deactivate";
        if (refused_)
            CheckRefused(name, before);
        CheckReports(name, inModBefore);
        CheckLabel("after " + name);
        return name + Shown();
    }

    std::string Shown() const
    {
        std::string text;
        for (const std::string& message : shown_) {
            std::string line = message.substr(0, message.find_first_of("\r\n"));
            if (line.size() > 70)
                line = line.substr(0, 70) + "...";
            text += " [" + line + "]";
        }
        return text;
    }

    // ---- the promises

    [[noreturn]] void Break(const std::string& category, const std::string& detail) const
    {
        std::string boxes;
        for (const std::string& message : shown_)
            boxes += "\n      box: " + message;
        throw Broken{category, detail + boxes};
    }

    // A mod folder in a folder the program writes into: a command changes
    // nothing, and the window shows what line 1 says.
    void CheckRefused(const std::string& command, const std::map<std::string, std::string>& before)
    {
        for (const std::string& message : shown_)
            if (StartsWith(message, kActivated) || StartsWith(message, kDeactivated) ||
                message == kAlreadyActive || message == kNotActive)
                Break("refused place", command + " acted from a mod folder in the game's folders");
        auto now = AllFiles();
        auto then = before;
        now.erase("KSinfo.dat");
        then.erase("KSinfo.dat");
        if (const std::string diff = Difference(now, then); !diff.empty())
            Break("refused place",
                  command + " changed files from a mod folder in the game's folders:" + diff);
    }

    void CheckLabel(const std::string& when) const
    {
        if (refused_) {
            const std::string line1 = Line1();
            if (form_ && (line1 == kActive || line1 == kUnactive) &&
                form_->StatusLabel.Caption() != line1)
                Break("label", "the window shows \"" + form_->StatusLabel.Caption() + "\" " + when +
                                   " while line 1 says \"" + line1 + "\"");
            return;
        }
        // With line 2 naming no game, or no game folder known (the start
        // could not record the answer), the window cannot know.
        if (!form_ || form_->StatusLabel.Caption() != kUnactive || HasCause(Cause::Kind::Line2) ||
            GamePath.empty())
            return;
        const std::string holds = GameHoldsOfMod();
        if (!holds.empty())
            Break("label",
                  "the window shows \"Unactive\" " + when + " while the game holds " + holds);
    }

    std::string Line1() const
    {
        // Without the byte-order mark of a file the program rewrote in UTF-8
        // (a game folder the ANSI code page cannot spell).
        const auto lines = LinesOf(ReadBytes("KSinfo.dat").value_or(""));
        const std::string mark = "\xEF\xBB\xBF";
        return lines.empty()                ? ""
               : StartsWith(lines[0], mark) ? lines[0].substr(mark.size())
                                            : lines[0];
    }

    void CheckReports(const std::string& command,
                      const std::map<std::string, std::optional<std::string>>& inModBefore)
    {
        LetLeftBehindGo();
        for (const std::string& message : shown_) {
            if (StartsWith(message, kActivated))
                CheckActivated(inModBefore);
            else if (StartsWith(message, kDeactivated))
                CheckDeactivated(message);
            else if (message == kNotActive) {
                const std::string holds = GameHoldsOfMod();
                if (!holds.empty())
                    Break("false report",
                          command + " says \"" + kNotActive + "\" while the game holds " + holds);
            } else if (message == kAlreadyActive) {
                for (const ModFile& file : Listed())
                    if (file.section >= 0 && file.section != kSoundSection && IsFile(file.name) &&
                        !ReadIgnoringCase("game", PlaceOf(file).substr(5)))
                        Break("false report", command + " says \"" + kAlreadyActive + "\" while " +
                                                  file.name +
                                                  " is in the mod folder and not in "
                                                  "the game");
            }
        }
    }

    void CheckActivated(const std::map<std::string, std::optional<std::string>>& inModBefore)
    {
        for (const ModFile& file : Listed()) {
            if (file.section < 0)
                continue;
            const bool sound = file.section == kSoundSection;
            const auto& before = inModBefore.at(file.name);
            // A sound file the mod lacks is passed over without a word.
            if (sound && !before)
                continue;
            const auto inGame = ReadIgnoringCase("game", PlaceOf(file).substr(5));
            // What goes in is what the mod folder had, or, for a file the
            // player deleted there, an earlier version's, taken out first.
            if (before ? inGame != *before
                       : !inGame || !(IsModsInGame(PlaceOf(file), *inGame) ||
                                      GoesBackFromGame(PlaceOf(file), *inGame)))
                Break("false success", "Activate reported success, and the game's " +
                                           PlaceOf(file) + " is " +
                                           (inGame ? "\"" + *inGame + "\"" : "missing"));
            if (!sound && IsFile(file.name))
                Break("false success", "Activate reported success, and " + file.name +
                                           " is still in the mod folder");
        }
        if (Line1() != kActive)
            Break("false success", "Activate reported success, and line 1 is " + Line1());
    }

    void CheckDeactivated(const std::string& message)
    {
        const bool backupStays = message.find("could not be removed yet") != std::string::npos;
        std::map<std::string, std::string> now;
        const auto game = GameFiles();
        for (const auto& [path, bytes] : game) {
            if (backupStays && StartsWith("game/" + path, kBackup))
                continue;
            // Tidying the backup away may fail silently: what is left of it
            // is a spare copy of a file the game has.
            if (StartsWith("game/" + path, kUnfinishedBackup)) {
                const std::string name = path.substr(kUnfinishedBackup.size() - 5);
                const auto inGame = ReadIgnoringCase("game/data/sfx", name);
                if (name.find("KSActivator") != std::string::npos || inGame == bytes)
                    continue;
            }
            now[path] = bytes;
        }
        if (const std::string diff = Difference(now, game_) + MarksDiffer(now); !diff.empty())
            Break("false success",
                  "Deactivate reported success, and the game is not the game: " + diff);
        if (!backupStays && IsFolder(kBackup))
            Break("false success", "Deactivate reported success, and the backup folder is left");
        if (Line1() == kActive)
            Break("false success", "Deactivate reported success, and line 1 is Active");
        for (const auto& [name, bytes] : mod_)
            if (ReadBytes(name) != bytes)
                Break("false success",
                      "Deactivate reported success, and the mod folder lacks " + name);
    }

    // How `now` differs from `expected`, in a line per file; empty when not.
    static std::string Difference(const std::map<std::string, std::string>& now,
                                  const std::map<std::string, std::string>& expected)
    {
        std::string diff;
        std::map<std::string, std::string> want;
        for (const auto& [path, bytes] : expected)
            want[Lower(path)] = bytes;
        std::set<std::string> seen;
        for (const auto& [path, bytes] : now) {
            seen.insert(Lower(path));
            const auto it = want.find(Lower(path));
            if (it == want.end())
                diff += "\n      " + path + " is there (\"" + bytes + "\")";
            else if (it->second != bytes)
                diff += "\n      " + path + " is \"" + bytes + "\", not \"" + it->second + "\"";
        }
        for (const auto& [path, bytes] : expected)
            if (seen.count(Lower(path)) == 0)
                diff += "\n      " + path + " is missing";
        return diff;
    }

    // How the files of `now` (relative to the game folder) that the model
    // expects as installed differ from their marks; empty when not.
    std::string MarksDiffer(const std::map<std::string, std::string>& now) const
    {
        std::string diff;
        for (const auto& [path, bytes] : now) {
            const auto mark = marks_.find(Lower(path));
            const auto expected = std::find_if(game_.begin(), game_.end(), [&](const auto& file) {
                return Lower(file.first) == Lower(path);
            });
            if (mark == marks_.end() || expected == game_.end() ||
                expected->second != mark->second.first || bytes != mark->second.first)
                continue;
            const auto marks = MarksOf("game/" + path);
            if (marks != mark->second.second)
                diff += "\n      " + path + " is " + (marks ? MarksText(*marks) : "unreadable") +
                        ", not " + MarksText(mark->second.second);
        }
        return diff;
    }

    // Every file's bytes that must still be somewhere: the game's own files,
    // the mod folder's, and a file of an earlier version in the game whose
    // name the mod folder no longer has.
    void CheckNothingLost(const std::string& after) const
    {
        std::map<std::string, int> there;
        for (const auto& [path, bytes] : AllFiles()) {
            if (path == "KSinfo.dat" || path == "KSInfo2.dat" ||
                path.find("KSActivator.rec") != std::string::npos)
                continue;
            ++there[bytes];
        }
        std::map<std::string, std::pair<int, std::string>> needed;
        const auto need = [&](const std::string& bytes, const std::string& what) {
            auto& entry = needed[bytes];
            ++entry.first;
            entry.second += (entry.second.empty() ? "" : ", ") + what;
        };
        for (const auto& [path, bytes] : game_)
            need(bytes, "the game's " + path);
        for (const auto& [name, bytes] : mod_)
            need(bytes, "the mod's " + name);
        std::set<std::pair<std::string, std::string>> counted;
        for (const InGameItem& item : inGame_)
            if (mod_.count(item.name) == 0 && counted.insert({item.name, item.bytes}).second)
                need(item.bytes, "the mod's " + item.name + " (in " + item.place + ")");
        for (const auto& [bytes, entry] : needed)
            if (there[bytes] < entry.first)
                Break("lost", "after \"" + after + "\": the bytes of " + entry.second + " (\"" +
                                  bytes +
                                  "\") are not in the game, the mod folder or "
                                  "the backup");
    }

    // The files of the mod that may be in the game, as the folders show
    // them now: one back in the mod folder belongs to it again.
    void Reconcile()
    {
        for (auto it = inGame_.begin(); it != inGame_.end();) {
            if (ReadBytes(it->name) == it->bytes) {
                mod_.emplace(it->name, it->bytes);
                it = inGame_.erase(it);
            } else if (ReadIgnoringCase("game", it->place.substr(5)) != it->bytes &&
                       mod_.count(it->name) != 0) {
                it = inGame_.erase(it);
            } else {
                ++it;
            }
        }
    }

    static bool IsList(const std::string& name)
    {
        return std::any_of(std::begin(kSoundLists), std::end(kSoundLists),
                           [&](const char* list) { return fs::SameFileName(list, name); });
    }

    // Without a record (an earlier version's backup, the backup folder
    // deleted, a damaged record deleted) the program knows a file in the
    // game for the mod's only by "KSinfo.dat" and the mod folder: a listed
    // file whose name the mod folder lacks (with a backup folder, or while
    // line 1 says "Active"), or one with the mod folder's very bytes. What
    // it cannot know (a file a newer version no longer lists or has changed,
    // a file a game update changed) is the game's from then on, in the
    // model too.
    void Adopt()
    {
        const bool backup = IsFolder(kBackup);
        if ((backup && IsFile(kRecord)) || (!backup && IsFolder(kUnfinishedBackup)))
            return;
        const bool active = Line1() == kActive;
        // Whether the program takes the listed `file`, in the game as
        // `bytes`, for the mod's.
        // A listed file the mod folder lacks proves an activation only with
        // a backup folder or while line 1 says "Active"; once one is proven,
        // the player is asked about every such file (and answers Yes).
        const auto proves = [&](const ModFile& file, const std::string& bytes) {
            const auto inMod = ReadBytes(file.name);
            return inMod == bytes ||
                   (!inMod && file.section != kSoundSection && (backup || active));
        };
        const auto takes = [&](const ModFile& file, const std::string& bytes) {
            const auto inMod = ReadBytes(file.name);
            return inMod == bytes || (!inMod && file.section != kSoundSection);
        };
        const auto inGameOf = [](const ModFile& file) {
            return ReadIgnoringCase("game", PlaceOf(file).substr(5));
        };
        // Without a backup folder a moved file is the proof that the game
        // holds an activation; a sound file alone is none.
        bool proof = backup;
        for (const ModFile& file : Listed())
            if (file.section >= 0 && file.section != kSoundSection)
                if (const auto bytes = inGameOf(file); bytes && proves(file, *bytes))
                    proof = true;
        // A file a game update changed, back in the mod folder's hands once
        // the mod folder has a file of its name again: it stays in the game.
        // Unless the mod folder's file has its very bytes: then the program
        // takes the game's copy for the mod's, and the mod folder holds them.
        for (auto it = goesBack_.begin(); it != goesBack_.end();) {
            const auto& [path, back] = *it;
            const bool listed =
                std::any_of(Listed().begin(), Listed().end(), [&](const ModFile& file) {
                    return file.section >= 0 && Lower(PlaceOf(file)) == Lower("game/" + path);
                });
            const bool inGame = ReadIgnoringCase("game", path) == back.second;
            if (listed && inGame && ReadBytes(back.first) == back.second) {
                it = goesBack_.erase(it);
                continue;
            }
            if ((IsFile(back.first) || !listed) && inGame) {
                SetGame(path, back.second);
                if (const auto inMod = mod_.find(back.first); inMod != mod_.end() &&
                                                              inMod->second == back.second &&
                                                              ReadBytes(back.first) != back.second)
                    mod_.erase(inMod);
                // An activation since moved it in again: that is the file
                // the game now keeps, not a second one of the mod's.
                NoLongerInGame("game/" + path);
                it = goesBack_.erase(it);
            } else {
                ++it;
            }
        }
        for (const ModFile& file : Listed()) {
            if (file.section < 0 || file.section == kSoundSection || IsFile(file.name))
                continue;
            // A file a game update changed goes back into the mod folder
            // with the mod's files.
            const std::string path = PlaceOf(file).substr(5);
            for (auto it = game_.begin(); it != game_.end(); ++it)
                if (Lower(it->first) == Lower(path) && proof && takes(file, it->second)) {
                    mod_[file.name] = it->second;
                    goesBack_[it->first] = {file.name, it->second};
                    game_.erase(it);
                    break;
                }
        }
        // A sound file with the mod folder's very bytes is taken out as the
        // mod's copy, the game's own, if it had one, gone with the backup.
        // (With an older version's backup, where the backup holds no copy
        // of the game's: the game's file, if it had one of those bytes, is
        // not told from the mod's copy either.)
        for (const ModFile& file : Listed())
            if (file.section == kSoundSection && !IsList(file.name) &&
                ((!backup && proof) || (backup && !ReadIgnoringCase(kBackup, file.name))))
                for (auto it = game_.begin(); it != game_.end(); ++it)
                    if (Lower("game/" + it->first) == Lower(PlaceOf(file)) &&
                        ReadBytes(file.name) == it->second) {
                        game_.erase(it);
                        break;
                    }
        for (const auto& [path, bytes] : GameFiles()) {
            const std::string place = "game/" + path;
            const bool wasAdopted = adopted_.count(path) != 0 && adopted_.at(path) == bytes;
            if (StartsWith(place, kBackup) || (!wasAdopted && !IsModsInGame(place, bytes)))
                continue;
            // The restore decides about a file the backup holds a copy of.
            if (backup && StartsWith(path, "data/sfx/") &&
                ReadIgnoringCase(kBackup, path.substr(9)))
                continue;
            bool known = false;
            for (const ModFile& file : Listed())
                if (file.section >= 0 && Lower(PlaceOf(file)) == Lower(place))
                    known = proof && takes(file, bytes);
            // Without a backup folder the mod's copy of a sound list stays:
            // the game needs its four lists.
            if (!backup && StartsWith(path, "data/sfx/") && IsList(path.substr(9)))
                known = false;
            const auto adopted = adopted_.find(path);
            if (known) {
                // Known again (the version it came with unpacked anew).
                if (adopted != adopted_.end() && adopted->second == bytes) {
                    game_.erase(path);
                    adopted_.erase(adopted);
                }
                continue;
            }
            // The game's for as long as it cannot be known; the mod folder no
            // longer expects it.
            SetGame(path, bytes);
            adopted_[path] = bytes;
            NoLongerInGame(place);
        }
    }

    // The mod's files the model had at `place` in the game, now the game's:
    // the mod folder no longer expects them.
    void NoLongerInGame(const std::string& place)
    {
        for (auto it = inGame_.begin(); it != inGame_.end();) {
            if (Lower(it->place) == Lower(place)) {
                const auto inMod = mod_.find(it->name);
                if (inMod != mod_.end() && inMod->second == it->bytes &&
                    ReadBytes(it->name) != it->bytes)
                    mod_.erase(inMod);
                it = inGame_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A file of the game's in the model for as long as the program could not
    // know it, which Deactivate, after it took its record's files out, asks
    // about as left by an earlier activation (the mod folder has its very
    // bytes again), and which the player lets go (the stories answer Yes):
    // gone from the game, its bytes kept in the mod folder.
    void LetLeftBehindGo()
    {
        const auto question =
            std::find_if(shown_.begin(), shown_.end(), [](const std::string& message) {
                return message.find("did not put them there") != std::string::npos;
            });
        if (question == shown_.end())
            return;
        for (const ModFile& file : Listed()) {
            if (file.section < 0 || file.section == kSoundSection)
                continue;
            const std::string path = PlaceOf(file).substr(5);
            std::string inGame = path;
            std::replace(inGame.begin(), inGame.end(), '/', '\\');
            if (Lower(*question).find("\n\r" + Lower(GamePath + inGame) + "\n\r") ==
                std::string::npos)
                continue;
            for (auto it = adopted_.begin(); it != adopted_.end(); ++it)
                if (Lower(it->first) == Lower(path) && ReadBytes(file.name) == it->second &&
                    !ReadIgnoringCase("game", path)) {
                    game_.erase(it->first);
                    adopted_.erase(it);
                    break;
                }
        }
    }

    // ---- the steps

    std::string Take(const Step& step)
    {
        ++stepsTaken_;
        switch (step.action) {
        case Action::Activate: return Press(Command::Activate);
        case Action::Deactivate: return Press(Command::Deactivate);
        case Action::Kill: return Kill(step);
        case Action::UnpackVersion: {
            const int next = (version_ + 1) % static_cast<int>(Versions().size());
            Unpack(next);
            return "version " + std::to_string(next + 1) + " unpacked over the mod folder";
        }
        case Action::UnpackAfresh: return UnpackAfresh();
        case Action::DeleteModFile: return DeleteModFile(step);
        case Action::GameUpdate: return GameUpdate(step);
        case Action::HoldOpen: return HoldOpen(step);
        case Action::MakeReadOnly: return MakeReadOnly(step);
        case Action::DiskFull: {
            Cause cause{Cause::Kind::DiskFull, "", "", static_cast<int>(1 + step.a % 6),
                        step.b % 2 == 0 ? fs::FaultOp::Write : fs::FaultOp::Flush};
            DropCause(Cause::Kind::DiskFull);
            causes_.push_back(cause);
            return "the disk is full (" + std::string(fs::FaultOpName(cause.op)) + " #" +
                   std::to_string(cause.n) + " of each command fails)";
        }
        case Action::ChangeLine2: return ChangeLine2(step);
        case Action::Release: return Release(step);
        case Action::DamageRecord: return DamageRecord(step);
        case Action::ReadOnlyRecord:
            if (!IsFile(kRecord))
                return "(no record to make read-only)";
            SetReadOnlyFile(kRecord, true);
            causes_.push_back({Cause::Kind::ReadOnly, kRecord, *ReadBytes(kRecord)});
            return "the record made read-only";
        case Action::EarlierVersion: return EarlierVersion();
        case Action::DeleteBackup: return DeleteBackup();
        case Action::OtherDrive: return OtherDrive();
        case Action::ModFolderAt: return UnpackElsewhere(step);
        case Action::SecondCopy: return SecondCopy(step);
        case Action::HeldForAMoment: return HeldForAMoment(step);
        case Action::Count: break;
        }
        return "?";
    }

    // A new folder for the story's `what` on another file system than the
    // story's folder; empty when there is none.
    std::string OtherDriveFolder(const std::string& what) const
    {
        const stdfs::path base = stdfs::temp_directory_path();
        fs::FileIdentity here;
        fs::FileIdentity there;
        if (fs::IdentityOf(folder_.Path(), here) != fs::kErrorSuccess ||
            !fs::FolderExists(Utf8Path(base)) ||
            fs::IdentityOf(Utf8Path(base), there) != fs::kErrorSuccess ||
            here.volume == there.volume)
            return "";
        const std::string folder = Utf8Path(
            base / NativePath("ks-story-" + what + "-" + std::to_string(ProcessNumber()) + "-" +
                              std::to_string(reinterpret_cast<std::uintptr_t>(this))));
        std::error_code error;
        stdfs::remove_all(NativePath(folder), error);
        return folder;
    }

    // The game folder moved, whole, onto another file system (stamps kept),
    // and found by the same path: every move between the mod and the game
    // is then a copy and a delete.
    std::string OtherDrive()
    {
        if (!otherDrive_.empty() || !held_.empty())
            return "(the game stays where it is)";
        if (IsLink("game"))
            return "(no other drive)";
        otherDrive_ = OtherDriveFolder("game");
        if (otherDrive_.empty())
            return "(no other drive)";
        const stdfs::path there = NativePath(otherDrive_);
        stdfs::create_directories(there);
        for (const std::string& folder : FoldersUnder("game"))
            stdfs::create_directories(there / NativePath(folder));
        for (const auto& [path, bytes] : FilesUnder("game"))
            MoveFile("game/" + path, Utf8Path(there / NativePath(path)));
        MakeAllWritable("game");
        stdfs::remove_all("game");
        Link(otherDrive_, "game");
        return "the game moved to another drive";
    }

    std::string Kill(const Step& step)
    {
        const Command command = step.a % 2 == 0 ? Command::Activate : Command::Deactivate;
        const int n = static_cast<int>(1 + (step.a / 2) % 48);
        const fs::KillMode mode = step.b % 2 == 0 ? fs::KillMode::Kill : fs::KillMode::PowerCut;
        StartProgram();
        if (command == Command::Activate)
            MayGoIn();
        const int exit = RunKilledAt(n, mode, [&] {
            ArmDiskFull();
            if (command == Command::Activate)
                form_->InstallButton.Click();
            else
                form_->UninstallButton.Click();
        });
        std::string what = std::string(command == Command::Activate ? "Activate" : "Deactivate") +
                           (mode == fs::KillMode::Kill ? " killed" : " losing power") +
                           " at change " + std::to_string(n);
        if (exit == 0)
            what += " (it finished first)";
        else if (exit != fs::kKilledExitCode)
            Break("crash", what + ": the child ended with " + std::to_string(exit));
        shown_.clear();
        StartProgram();
        return what;
    }

    // A command of the first copy stopped before a change to disk (a child
    // process, as a kill's), while the player starts a second copy and
    // presses a button there: the second copy says that another is at work
    // and changes nothing; then the first goes on to its end.
    std::string SecondCopy(const Step& step)
    {
        const Command command = step.a % 2 == 0 ? Command::Activate : Command::Deactivate;
        const Command second = step.b % 2 == 0 ? Command::Activate : Command::Deactivate;
        const int n = static_cast<int>(1 + (step.a / 2) % 48);
        StartProgram();
        if (command == Command::Activate)
            MayGoIn();
        std::string what = std::string(command == Command::Activate ? "Activate" : "Deactivate") +
                           " of a first copy at change " + std::to_string(n);
        const std::string name = second == Command::Activate ? "Activate" : "Deactivate";
        bool refused = false;
        std::string diff;
        bool stopped = false;
        const int exit = RunStoppedAt(
            n,
            [&] {
                ArmDiskFull();
                if (command == Command::Activate)
                    form_->InstallButton.Click();
                else
                    form_->UninstallButton.Click();
            },
            [&] {
                const auto before = AllFiles();
                StartProgram();
                Click(second);
                refused = !shown_.empty() &&
                          std::all_of(shown_.begin(), shown_.end(), [](const auto& box) {
                              return StartsWith(box, "Another copy of KSActivator is working");
                          });
                diff = Difference(AllFiles(), before);
            },
            stopped);
        if (stopped) {
            if (!refused)
                Break("second copy", what + ": the second copy's " + name + " was not refused");
            if (!diff.empty())
                Break("second copy", what + ": the second copy's " + name + " changed" + diff);
            what += ", a second copy's " + name + " refused";
        } else {
            what += " (it finished first)";
        }
        if (exit != 0)
            Break("crash", what + ": the first copy ended with " + std::to_string(exit));
        shown_.clear();
        StartProgram();
        return what;
    }

    std::string UnpackAfresh()
    {
        for (const auto& entry : stdfs::directory_iterator(".")) {
            // The game's link, or its folders where the mod folder is the
            // game's.
            if (entry.path().filename() == "game" || entry.is_directory())
                continue;
            const std::string name = Utf8Path(entry.path().filename());
            Free(name);
            MakeAllWritable(Utf8Path(entry.path()));
            stdfs::remove_all(entry.path());
        }
        mod_.clear();
        Unpack(version_);
        return "the mod folder emptied and version " + std::to_string(version_ + 1) +
               " unpacked afresh";
    }

    std::string DeleteModFile(const Step& step)
    {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : AllFiles())
            if (name.find('/') == std::string::npos && name != "KSinfo.dat" && !Held(name))
                names.push_back(name);
        if (names.empty())
            return "(no mod file to delete)";
        const std::string name = names[step.a % names.size()];
        Free(name);
        stdfs::remove(NativePath(name));
        mod_.erase(name);
        return "the player deletes " + name + " from the mod folder";
    }

    // A file in the game changed by a game update or the player: a sound
    // list, a file of the mod's in the game, a file of the game's own, or a
    // new one in a place the mod uses. It is the game's from now on: it
    // stays. Each change also changes the size, as an edit does.
    std::string GameUpdate(const Step& step)
    {
        std::vector<std::string> targets;
        const auto usable = [&](const std::string& path) {
            return !Held(path) && !IsReadOnlyFile(path);
        };
        switch (step.a % 4) {
        case 0:
            for (const char* list : kSoundLists)
                targets.push_back("game/data/sfx/" + std::string(list));
            break;
        case 1:
            for (const auto& [path, bytes] : GameFiles())
                if (IsModsInGame("game/" + path, bytes))
                    targets.push_back("game/" + path);
            break;
        case 2:
            for (const auto& [path, bytes] : GameAsInstalled())
                if (!StartsWith(path, "data/sfx/"))
                    targets.push_back("game/" + path);
            break;
        default:
            for (const auto& version : Versions())
                for (const ModFile& file : version)
                    if (file.section >= 0 && file.section != kSoundSection &&
                        !ReadIgnoringCase("game", PlaceOf(file).substr(5)))
                        targets.push_back(PlaceOf(file));
            break;
        }
        targets.erase(std::remove_if(targets.begin(), targets.end(),
                                     [&](const std::string& path) { return !usable(path); }),
                      targets.end());
        if (targets.empty())
            return "(no game file to update)";
        std::sort(targets.begin(), targets.end());
        targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
        std::string path = targets[step.b % targets.size()];
        // The game's own spelling of the name, where it has the file.
        for (const auto& [existing, bytes] : GameFiles())
            if (Lower("game/" + existing) == Lower(path))
                path = "game/" + existing;
        const auto before = ReadBytes(path);
        // A file the update makes anew has a size no file of the mod's has
        // in that place: a size and a time tell a moved file of the mod's.
        const std::string bytes =
            before ? *before + "update " + std::to_string(++updates_) + "\r\n"
                   : "a file a game update made, number " + std::to_string(++updates_) + "\r\n";
        // A file of the mod's only copy is gone with it.
        for (auto it = inGame_.begin(); it != inGame_.end();) {
            if (Lower(it->place) == Lower(path)) {
                const auto inMod = mod_.find(it->name);
                if (!IsFile(it->name) && inMod != mod_.end() && inMod->second == it->bytes)
                    mod_.erase(inMod);
                it = inGame_.erase(it);
            } else {
                ++it;
            }
        }
        // So is that of a file of the mod's that is to go back into the mod
        // folder from the game.
        for (auto it = goesBack_.begin(); it != goesBack_.end();) {
            const auto& [place, back] = *it;
            if (Lower("game/" + place) == Lower(path)) {
                const auto inMod = mod_.find(back.first);
                if (!IsFile(back.first) && inMod != mod_.end() && inMod->second == back.second)
                    mod_.erase(inMod);
                it = goesBack_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = game_.begin(); it != game_.end();)
            it = Lower("game/" + it->first) == Lower(path) ? game_.erase(it) : std::next(it);
        SetGame(path.substr(5), bytes);
        WriteBytes(path, bytes);
        return (step.b % 2 == 0 ? "a game update writes " : "the player edits ") + path;
    }

    // What another program may hold open, or the player make read-only.
    std::vector<std::string> Targets(bool held) const
    {
        std::vector<std::string> targets = {"KSinfo.dat"};
        for (const auto& [path, bytes] : AllFiles()) {
            if (StartsWith(path, "game/")) {
                const bool inBackup =
                    StartsWith(path, kBackup) || StartsWith(path, kUnfinishedBackup);
                // A held file keeps the folder it is in from being renamed
                // on Windows, which the POSIX twin does not know: the
                // backup's files are only made read-only.
                if (inBackup && (held || path.find("KSActivator.rec") != std::string::npos))
                    continue;
                targets.push_back(path);
                continue;
            }
            if (path == "KSinfo.dat" || path.find('/') != std::string::npos)
                continue;
            bool moved = false;
            for (const ModFile& file : Listed())
                if (fs::SameFileName(file.name, path) && file.section >= 0 &&
                    file.section != kSoundSection)
                    moved = true;
            if (held && moved && !options_.heldModFile)
                continue;
            targets.push_back(path);
        }
        return targets;
    }

    std::string HoldOpen(const Step& step)
    {
        const auto targets = Targets(true);
        const std::string path = targets[step.a % targets.size()];
        if (Held(path))
            return "(" + path + " is held already)";
        fs::File file;
        if (fs::File::OpenRead(path, file) != fs::kErrorSuccess)
            return "(" + path + " cannot be opened)";
        held_.emplace(path, std::move(file));
        causes_.push_back({Cause::Kind::Held, path, ""});
        return "another program holds " + path + " open";
    }

    // An antivirus scans a file for a moment while the player presses a
    // button: the command waits for it and does what it does without it.
    std::string HeldForAMoment(const Step& step)
    {
        if (!causes_.empty())
            return "(a file is held or read-only already)";
        const auto targets = Targets(true);
        const std::string path = targets[step.a % targets.size()];
        if (!test::HoldFile(path, 300))
            return "(" + path + " cannot be held)";
        const std::string pressed =
            Press(step.b % 2 == 0 ? Command::Activate : Command::Deactivate);
        test::ReleaseHeldFiles();
        for (const std::string& message : shown_)
            if (message.find(test::kScanner.name) != std::string::npos)
                Break("held for a moment", pressed + " did not wait for " + path);
        return path + " held for a moment: " + pressed;
    }

    std::string MakeReadOnly(const Step& step)
    {
        const auto targets = Targets(false);
        const std::string path = targets[step.a % targets.size()];
        SetReadOnlyFile(path, true);
        causes_.push_back({Cause::Kind::ReadOnly, path, ReadBytes(path).value_or("")});
        return path + " made read-only";
    }

    std::string SetLine2(const std::string& line2)
    {
        if (Held("KSinfo.dat") || IsReadOnlyFile("KSinfo.dat") || !IsFile("KSinfo.dat"))
            return "";
        auto lines = LinesOf(*ReadBytes("KSinfo.dat"));
        if (lines.size() < 2)
            return "";
        lines[1] = line2;
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        WriteBytes("KSinfo.dat", text);
        return line2;
    }

    std::string ChangeLine2(const Step& step)
    {
        std::string line2;
        switch (step.a % 3) {
        case 0: line2 = folder_.Path() + "elsewhere\\"; break;
        case 1: line2 = "[Empty]"; break;
        default: // another spelling, no final backslash
            line2 = gamePath_.substr(0, gamePath_.size() - 1);
            std::transform(line2.begin() + static_cast<std::ptrdiff_t>(folder_.Path().size()),
                           line2.end(),
                           line2.begin() + static_cast<std::ptrdiff_t>(folder_.Path().size()),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            if (line2 == gamePath_.substr(0, gamePath_.size() - 1))
                std::transform(line2.begin() + static_cast<std::ptrdiff_t>(folder_.Path().size()),
                               line2.end(),
                               line2.begin() + static_cast<std::ptrdiff_t>(folder_.Path().size()),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            break;
        }
        if (SetLine2(line2).empty())
            return "(KSinfo.dat cannot be edited now)";
        if (line2 != "[Empty]")
            causes_.push_back({Cause::Kind::Line2, "", ""});
        return "line 2 of KSinfo.dat changed to \"" + line2 + "\"";
    }

    std::string Remove(const Cause& cause)
    {
        switch (cause.kind) {
        case Cause::Kind::Held: held_.erase(cause.path); return cause.path + " closed";
        case Cause::Kind::ReadOnly:
            // The file may have been moved since: what has its bytes.
            for (const auto& [path, bytes] : AllFiles())
                if (bytes == cause.bytes)
                    SetReadOnlyFile(path, false);
            SetReadOnlyFile(cause.path, false);
            return cause.path + " writable again";
        case Cause::Kind::DiskFull: return "disk space freed";
        case Cause::Kind::Line2:
            if (SetLine2(gamePath_).empty())
                return "";
            return "line 2 of KSinfo.dat set back";
        }
        return "?";
    }

    std::string Release(const Step& step)
    {
        if (causes_.empty())
            return "(nothing to put right)";
        const std::size_t at = step.a % causes_.size();
        const Cause cause = causes_[at];
        const std::string what = Remove(cause);
        if (what.empty())
            return "(KSinfo.dat cannot be edited now)";
        causes_.erase(causes_.begin() + static_cast<std::ptrdiff_t>(at));
        return what;
    }

    std::string DamageRecord(const Step& step)
    {
        const auto record = ReadBytes(kRecord);
        if (!record || IsReadOnlyFile(kRecord))
            return "(no record to damage)";
        std::string bytes = *record;
        std::string what;
        auto lines = LinesOf(bytes);
        switch (step.a % 3) {
        case 0:
            bytes = bytes.substr(0, 1 + step.b % std::max<std::size_t>(bytes.size() - 1, 1));
            what = "the record cut short after " + std::to_string(bytes.size()) + " bytes";
            break;
        case 1: {
            if (lines.size() < 2)
                return "(the record has no entry to garble)";
            const std::size_t at = 1 + step.b % (lines.size() - 1);
            lines[at] = "#" + lines[at].substr(lines[at].size() / 2);
            bytes.clear();
            for (const std::string& line : lines)
                bytes += line + "\r\n";
            what = "line " + std::to_string(at + 1) + " of the record garbled";
            break;
        }
        default: {
            // An entry naming a file outside the game's folders: the mod
            // folder's own read-me, with its very stamp, to go back as a
            // file the mod folder has.
            fs::FileStamp stamp;
            if (fs::StampOf("Readme.txt", stamp) != fs::kErrorSuccess)
                return "(no read-me to name)";
            bytes += "moved\t..\\Readme.txt\tKestrane.wav\t" + std::to_string(stamp.size) + "\t" +
                     std::to_string(stamp.lastWrite) + "\r\n";
            what = "the record names ..\\Readme.txt";
            break;
        }
        }
        WriteBytes(kRecord, bytes);
        return what;
    }

    // The mod activated by a version of the program from before the record:
    // the four lists and the game's sound files the mod replaces saved in
    // the backup folder, no record, the mod's files moved in, its sounds
    // copied over, line 1 "Active".
    std::string EarlierVersion()
    {
        // The program refuses to work from there: nothing could undo it.
        if (refused_)
            return "(no program works from this mod folder)";
        if (!GameHoldsOfMod().empty() || IsFolder(kUnfinishedBackup) || Line1() == kActive ||
            Held("KSinfo.dat") || IsReadOnlyFile("KSinfo.dat"))
            return "(the game holds an activation already)";
        // Saved as plain copies, without their marks: that version's
        // restore gives them back without them.
        for (const char* list : kSoundLists)
            if (const auto bytes = ReadBytes("game/data/sfx/" + std::string(list))) {
                WriteBytes(kBackup + list, *bytes);
                marks_.erase(Lower("data/sfx/" + std::string(list)));
            }
        for (const ModFile& file : Listed()) {
            if (file.section < 0 || !IsFile(file.name) || Held(file.name))
                continue;
            const std::string place = PlaceOf(file);
            if (file.section == kSoundSection) {
                const bool isList = std::any_of(
                    std::begin(kSoundLists), std::end(kSoundLists),
                    [&](const char* list) { return fs::SameFileName(list, file.name); });
                if (Held(place))
                    continue;
                if (!isList && IsFile(place))
                    MoveFile(place, kBackup + file.name);
                WriteBytes(place, *ReadBytes(file.name));
                continue;
            }
            if (ReadIgnoringCase("game", place.substr(5)) || Held(file.name))
                continue;
            stdfs::create_directories(NativePath(place).parent_path());
            inGame_.insert({place, file.name, *ReadBytes(file.name)});
            MoveFile(file.name, place);
        }
        const auto lines = LinesOf(*ReadBytes("KSinfo.dat"));
        std::string text = "Active\r\n" + gamePath_ + "\r\n";
        for (std::size_t i = 2; i < lines.size(); ++i)
            text += lines[i] + "\r\n";
        WriteBytes("KSinfo.dat", text);
        return "an earlier version of the program activated the mod";
    }

    // The player deletes the backup folder: the game's files saved only
    // there are gone with it. A copy of the mod's in their place is the
    // mod's, to be taken out; one changed since is the game's.
    std::string DeleteBackup()
    {
        if (!IsFolder(kBackup))
            return "(no backup folder)";
        for (const auto& [name, bytes] : FilesUnder(kBackup)) {
            if (name.find("KSActivator") != std::string::npos)
                continue;
            const std::string game = "data/sfx/" + name;
            const auto inGame = ReadIgnoringCase("game", game);
            // The game's own file as it was saved; unless the mod folder has
            // the very same bytes: without the backup the program takes that
            // one for the mod's copy.
            // Its marks, where the game's file has others (an earlier
            // version's copy of the same bytes), go with the saved copy.
            if (inGame == bytes && ReadIgnoringCase(".", name) != bytes) {
                if (MarksOf(kBackup + name) != MarksOf("game/" + game))
                    marks_.erase(Lower(game));
                continue;
            }
            for (auto it = game_.begin(); it != game_.end();)
                it = Lower(it->first) == Lower(game) ? game_.erase(it) : std::next(it);
            if (inGame && !IsModsInGame("game/" + game, *inGame))
                SetGame(game, *inGame);
        }
        for (auto it = causes_.begin(); it != causes_.end();)
            it = StartsWith(it->path, kBackup) ? causes_.erase(it) : std::next(it);
        MakeAllWritable(kBackup);
        stdfs::remove_all(kBackup);
        backupDeleted_ = true;
        return "the player deletes the backup folder";
    }

    // ---- the way back

    // Resolves what the boxes ask the player to choose: a game file changed
    // while the mod was active is kept as the game has it, so the saved copy
    // named goes; a record the program cannot read goes too (the backup is
    // then as an earlier version made it).
    bool Choose()
    {
        bool chose = false;
        for (const std::string& message : shown_) {
            for (const std::string& lead :
                 {std::string("Left in the backup: \""), std::string("File: \"")}) {
                for (std::size_t at = message.find(lead); at != std::string::npos;
                     at = message.find(lead, at + 1)) {
                    const std::size_t start = at + lead.size();
                    const std::size_t end = message.find('"', start);
                    const std::string path = StoryPathOf(message.substr(start, end - start));
                    if (path.empty())
                        continue;
                    const bool copy =
                        StartsWith(path, kBackup) || StartsWith(path, kUnfinishedBackup);
                    const bool conflict =
                        lead != "File: \"" ||
                        message.find("the game has another version") != std::string::npos ||
                        path.find("KSActivator.rec") != std::string::npos;
                    if (copy && conflict && IsFile(path)) {
                        SetReadOnlyFile(path, false);
                        stdfs::remove(NativePath(path));
                        chose = true;
                        KeepAsTheGames(path);
                    }
                }
            }
        }
        return chose;
    }

    // The saved copy at `path` deleted: the game's file it was saved from is
    // the one the game has now, even where that has the bytes of a copy of
    // the mod's (an earlier version's, which no record names).
    void KeepAsTheGames(const std::string& path)
    {
        if (!StartsWith(path, kBackup))
            return;
        const std::string name = path.substr(kBackup.size());
        const std::string game = "data/sfx/" + name;
        const auto inGame = ReadIgnoringCase("game/data/sfx", name);
        if (!inGame || !IsModsInGame("game/" + game, *inGame))
            return;
        for (auto it = game_.begin(); it != game_.end();)
            it = Lower(it->first) == Lower(game) ? game_.erase(it) : std::next(it);
        SetGame(game, *inGame);
        adopted_[game] = *inGame;
    }

    bool AsksFor(const std::string& button) const
    {
        return std::any_of(shown_.begin(), shown_.end(), [&](const std::string& message) {
            return message.find("press " + button) != std::string::npos ||
                   message.find("Press " + button) != std::string::npos;
        });
    }

    void Recover(std::vector<std::string>& steps)
    {
        std::string what = "the player puts things right:";
        // Line 2 last: KSinfo.dat may be held or read-only until then.
        std::stable_partition(causes_.begin(), causes_.end(),
                              [](const Cause& cause) { return cause.kind != Cause::Kind::Line2; });
        for (const Cause& cause : std::vector<Cause>(causes_))
            what += " " + Remove(cause) + ";";
        causes_.clear();
        held_.clear();
        MakeAllWritable(".");
        MakeAllWritable("game");
        steps.push_back(what);
        CheckNothingLost(what);
        if (Choose())
            steps.push_back("the player keeps the game's version of what the boxes name");
        Adopt();
        if (AsksFor("Activate") && !AsksFor("Deactivate")) {
            steps.push_back(Press(Command::Activate));
            CheckNothingLost(steps.back());
            Reconcile();
        }
        for (int round = 0; round < 4; ++round) {
            steps.push_back(Press(Command::Deactivate));
            CheckNothingLost(steps.back());
            Reconcile();
            const bool chose = Choose();
            Adopt();
            if (chose)
                steps.push_back("the player keeps the game's version of what the boxes name");
            if (!chose && !AsksFor("Deactivate") && form_->StatusLabel.Caption() != kActive)
                break;
        }
    }

    void CheckEnd()
    {
        std::map<std::string, std::string> now;
        for (const auto& [path, bytes] : GameFiles())
            now[path] = bytes;
        if (const std::string diff = Difference(now, game_) + MarksDiffer(now); !diff.empty())
            Break("end: game", "after the way back the game is not the model's game:" + diff);
        // The mod's hidden file, back in the mod folder as unpacked.
        const auto hidden = MarksOf(kHiddenModFile);
        for (const auto& version : Versions())
            for (const ModFile& file : version)
                if (file.name == kHiddenModFile && hidden && ReadBytes(file.name) == file.bytes &&
                    !hidden->attributes.hidden)
                    Break("end: mod folder",
                          "after the way back the mod folder's " + file.name + " is not hidden");
        std::set<std::string> folders;
        for (const auto& [path, bytes] : game_)
            for (auto parent = NativePath(path).parent_path(); !parent.empty();
                 parent = parent.parent_path())
                folders.insert(Lower(Slashed(Utf8Path(parent))));
        for (const std::string& folder : FoldersUnder("game", modFolder_))
            // An activation interrupted before it moved a file made the
            // game-side folders; with its backup folder deleted nothing tells
            // that they are the mod's.
            if (folders.count(Lower(folder)) == 0 &&
                !(backupDeleted_ && FilesUnder("game/" + folder).empty()))
                Break("end: game", "after the way back the game has the folder " + folder);
        for (const auto& [name, bytes] : mod_)
            if (ReadBytes(name) != bytes)
                Break("end: mod folder",
                      "after the way back the mod folder's " + name + " is " +
                          (IsFile(name) ? "\"" + *ReadBytes(name) + "\"" : "missing") + ", not \"" +
                          bytes + "\"");
        if (form_ && form_->StatusLabel.Caption() != kUnactive)
            Break("end: label",
                  "after the way back the window shows \"" + form_->StatusLabel.Caption() + "\"");
    }

    Options options_;
    StoryFolder folder_;
    std::string gamePath_;
    ui::headless::ScriptedDialogs dialogs_;
    StoryBackend backend_;
    std::unique_ptr<TMainForm> form_;
    std::vector<std::string> shown_;

    int version_ = 0;
    int updates_ = 0;
    bool backupDeleted_ = false;
    std::map<std::string, std::string> adopted_; // files of the mod's the program cannot know
    // Files a game update changed that the program takes for the mod's:
    // their place in the game, the mod folder's name and their bytes.
    std::map<std::string, std::pair<std::string, std::string>> goesBack_;
    std::map<std::string, std::string> game_; // the game's own files, relative to the game folder
    // The marks of the game's files as installed, with their bytes, by the
    // path in lower case, for as long as the model expects them back.
    std::map<std::string, std::pair<std::string, Marks>> marks_;
    std::map<std::string, std::string> mod_; // what the mod folder must hold
    std::set<InGameItem> inGame_;
    std::vector<Cause> causes_;
    std::map<std::string, fs::File> held_;
    std::string otherDrive_;    // where the game is when it moved to another drive
    std::string otherModDrive_; // where the mod folder is when it is on another drive
    std::string modFolder_ = Canonical(".");
    bool refused_ = false; // the mod folder lies in a folder the program writes into
    int stepsTaken_ = 0;
};

struct Weighted {
    Action action;
    int weight;
};

const Weighted kWeights[] = {
    {Action::Activate, 14},      {Action::Deactivate, 12},    {Action::Kill, 14},
    {Action::UnpackVersion, 6},  {Action::UnpackAfresh, 4},   {Action::DeleteModFile, 3},
    {Action::GameUpdate, 8},     {Action::HoldOpen, 5},       {Action::MakeReadOnly, 5},
    {Action::DiskFull, 5},       {Action::ChangeLine2, 4},    {Action::Release, 10},
    {Action::DamageRecord, 3},   {Action::ReadOnlyRecord, 2}, {Action::EarlierVersion, 3},
    {Action::DeleteBackup, 2},   {Action::OtherDrive, 2},     {Action::SecondCopy, 4},
    {Action::HeldForAMoment, 3},
};

} // namespace

const char* ActionName(Action action)
{
    switch (action) {
    case Action::Activate: return "Activate";
    case Action::Deactivate: return "Deactivate";
    case Action::Kill: return "Kill";
    case Action::UnpackVersion: return "UnpackVersion";
    case Action::UnpackAfresh: return "UnpackAfresh";
    case Action::DeleteModFile: return "DeleteModFile";
    case Action::GameUpdate: return "GameUpdate";
    case Action::HoldOpen: return "HoldOpen";
    case Action::MakeReadOnly: return "MakeReadOnly";
    case Action::DiskFull: return "DiskFull";
    case Action::ChangeLine2: return "ChangeLine2";
    case Action::Release: return "Release";
    case Action::DamageRecord: return "DamageRecord";
    case Action::ReadOnlyRecord: return "ReadOnlyRecord";
    case Action::EarlierVersion: return "EarlierVersion";
    case Action::DeleteBackup: return "DeleteBackup";
    case Action::OtherDrive: return "OtherDrive";
    case Action::ModFolderAt: return "ModFolderAt";
    case Action::SecondCopy: return "SecondCopy";
    case Action::HeldForAMoment: return "HeldForAMoment";
    case Action::Count: break;
    }
    return "?";
}

Options Options::FromEnvironment()
{
    Options options;
    const char* without = std::getenv("KS_STORIES_WITHOUT");
    const std::string list = without ? without : "";
    const auto has = [&](const std::string& name) {
        return list.find(name) != std::string::npos || list.find("known") != std::string::npos;
    };
    options.damagedRecord = !has("damaged-record");
    options.readOnlyRecord = !has("read-only-record");
    options.earlierVersion = !has("earlier-version");
    options.heldModFile = !has("held-mod-file");
    options.backupDeleted = !has("backup-deleted");
    return options;
}

bool FolderLinksWork()
{
    static const bool work = [] {
        std::error_code error;
        const stdfs::path probe = stdfs::temp_directory_path(error) /
                                  ("ks-story-link-" + std::to_string(ProcessNumber()));
        stdfs::remove_all(probe, error);
        stdfs::create_directories(probe / "folder", error);
        const bool made = MakeFolderLink((probe / "folder").string(), (probe / "link").string()) &&
                          IsLink(probe / "link") && fs::FolderExists((probe / "link").string());
        RemoveFolderLink((probe / "link").string());
        stdfs::remove_all(probe, error);
        return made;
    }();
    return work;
}

bool Options::Allows(Action action) const
{
    switch (action) {
    case Action::Kill:
    case Action::SecondCopy: return killPoints;
    case Action::ModFolderAt:
    case Action::OtherDrive: return folderLinks;
    case Action::DamageRecord: return damagedRecord;
    case Action::ReadOnlyRecord: return readOnlyRecord;
    case Action::EarlierVersion: return earlierVersion;
    case Action::DeleteBackup: return backupDeleted;
    default: return true;
    }
}

Story MakeStory(std::uint64_t seed, const Options& options)
{
    std::mt19937_64 random(seed);
    int total = 0;
    for (const Weighted& weighted : kWeights)
        if (options.Allows(weighted.action))
            total += weighted.weight;
    const auto steps = 1 + static_cast<int>(random() % 12);
    Story story;
    // Half of the stories unpack the mod elsewhere than the layout does.
    if (random() % 2 == 0 && options.Allows(Action::ModFolderAt))
        story.push_back({Action::ModFolderAt, static_cast<std::uint32_t>(random() >> 32),
                         static_cast<std::uint32_t>(random() >> 32)});
    for (int i = 0; i < steps; ++i) {
        auto pick = static_cast<int>(random() % static_cast<std::uint64_t>(total));
        Action action = Action::Activate;
        for (const Weighted& weighted : kWeights) {
            if (!options.Allows(weighted.action))
                continue;
            if (pick < weighted.weight) {
                action = weighted.action;
                break;
            }
            pick -= weighted.weight;
        }
        story.push_back({action, static_cast<std::uint32_t>(random() >> 32),
                         static_cast<std::uint32_t>(random() >> 32)});
    }
    return story;
}

Played Play(const Story& story, const Options& options)
{
    StoryPlayer player(options);
    return player.Run(story);
}

std::string Signature(const std::string& failure)
{
    std::string line = failure.substr(0, failure.find('\n'));
    std::string signature;
    bool quoted = false;
    std::string word;
    const auto flush = [&] {
        const bool path = word.find_first_of("/\\.") != std::string::npos && word.size() > 1;
        signature += path ? "*" : word;
        word.clear();
    };
    for (char c : line) {
        if (c == '"') {
            flush();
            quoted = !quoted;
            if (!quoted)
                signature += "\"\"";
            continue;
        }
        if (quoted)
            continue;
        if (c == ' ') {
            flush();
            signature += c;
        } else {
            word += c >= '0' && c <= '9' ? '#' : c;
        }
    }
    flush();
    return signature;
}

Story Shrink(const Story& story, const Options& options, const std::string& signature)
{
    const auto fails = [&](const Story& candidate) {
        return Signature(Play(candidate, options).failure) == signature;
    };
    Story current = story;
    std::size_t chunks = 2;
    while (current.size() >= 2) {
        const std::size_t size = current.size();
        chunks = std::min(chunks, size);
        bool reduced = false;
        for (std::size_t i = 0; i < chunks && !reduced; ++i) {
            const std::size_t begin = size * i / chunks;
            const std::size_t end = size * (i + 1) / chunks;
            Story without(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(begin));
            without.insert(without.end(), current.begin() + static_cast<std::ptrdiff_t>(end),
                           current.end());
            if (!without.empty() && fails(without)) {
                current = without;
                chunks = std::max<std::size_t>(chunks - 1, 2);
                reduced = true;
            }
        }
        if (reduced)
            continue;
        if (chunks >= size)
            break;
        chunks = std::min(chunks * 2, size);
    }
    return current;
}

std::string AsCode(const Story& story)
{
    std::ostringstream out;
    out << "{";
    for (std::size_t i = 0; i < story.size(); ++i)
        out << (i ? ", " : "") << "{Action::" << ActionName(story[i].action) << ", " << story[i].a
            << "u, " << story[i].b << "u}";
    out << "}";
    return out.str();
}

} // namespace ks::test::stories
