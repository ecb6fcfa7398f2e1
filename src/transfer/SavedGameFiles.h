#pragma once

// The game files that activation replaces, saved in the game folder's backup
// folder "data\backup of sfx" before the mod's sound files are copied in, and
// put back by deactivation: the game's four sound lists (always, as text
// copies) and every other game file that the sound section replaces (moved
// there, byte for byte).
//
// While "data\backup of sfx" exists it is a complete record of what the game
// had: a sound file the sound section names has a saved copy there exactly
// when the game had its own file of that name. That is what lets
// deactivation tell the mod's copies from the game's own files, after an
// interruption at any point too. So the folder only ever appears whole and
// goes whole: a backup is made in "data\backup of sfx.tmp" and renamed when
// it is complete, and a backup that is no longer needed is renamed back to
// that name before its files are deleted. A "data\backup of sfx.tmp" found
// at the start of a command is the trace of an interrupted run; it is
// finished before anything else (FinishUnfinishedBackup).

#include "fs/FileSystem.h"
#include "modinfo/ModInfo.h"
#include "transfer/BackupFolder.h"
#include "transfer/Outcome.h"
#include "transfer/OwnFiles.h"
#include "transfer/Record.h"

#include <optional>
#include <string>
#include <vector>

namespace ks {

// Saves the game's four sound lists and the game's own files that the sound
// section of `listed` is about to replace, and records what the activation
// is about to put into the game (Record.h). A saved copy already there is
// kept: it holds the game's file from an activation not yet undone.
// `listings`: the command's listings of the folders it works in.
class FolderStamps;
void BackupSoundLists(const ListedFiles& listed, FolderStamps& listings);

// The game files RestoreSoundLists(record) would write over now.
std::vector<std::string> GameFilesRestoreWrites(const std::optional<Record>& record);

// Puts every saved copy in the backup folder back in the game's sound folder
// where the game has no such file or has the mod's copy; the saved copies
// stay until RemoveSoundBackup. The mod's copy is the one `record` holds
// (for a backup without a record, a text copy of the mod's file). A list
// the mod never replaced is the game's own and stays as the game has it. A
// file the mod replaced that is neither the mod's copy nor the one that was
// saved was changed while the mod was active: both stay, it is listed in
// ErrorText and counted in the outcome's filesStillToUndo.
void RestoreSoundLists(const std::optional<Record>& record, CommandOutcome& outcome);

// Once everything the backup folder holds is back in the game, for a
// backup folder that is to stay (files the player keeps that the next
// Deactivate is to ask about again): an empty record takes the record's
// place in one step, then the saved copies go, each the very bytes of the
// game's file. So a later Deactivate by it has nothing to take out or put
// back, whatever a game update does meanwhile. Raises EInOutError when the
// record cannot be replaced (the backup folder then stays as it was).
void EmptyBackupFolder();

// Removes the backup folder, its saved copies and its record once every one
// is back. False when the folder could not be taken out of use (it stays,
// whole); what cannot be deleted of it afterwards is left to the next
// command.
bool RemoveSoundBackup();

// Puts back the game files an interrupted backup had moved and removes
// "data\backup of sfx.tmp", if there is one. Raises, naming the file, when a
// copy there differs from the game's own version of it.
void FinishUnfinishedBackup();

// The names of the saved copies in the backup folder (relative to it, "\"
// between names); nothing when there is no backup folder.
std::optional<std::vector<std::string>> SavedCopies();

// The game's four sound lists, as the restore writes them.
std::vector<std::string> SoundListFiles();

// Whether `entry` of the sound section names one of the four sound lists.
bool IsSoundList(const std::string& entry);

// Where the game's own file replaced by `entry` of the sound section is
// saved, whether or not it is there.
std::string SavedCopyOf(const std::string& entry);

// Every path in the game folder that a backup, a restore or their clean-up
// may use (the folders, the saved copies, unfinished or not, their partial
// copies and the record), folders first: to check them against the path limit
// before a command starts. `soundEntries`: the sound section's entries that
// name a file (ListedSoundFiles).
struct BackupPath {
    std::string path;
    bool isFolder;
};
std::vector<BackupPath> BackupPaths(const std::vector<std::string>& soundEntries);

} // namespace ks
