#pragma once

// The game's four sound list files, saved into "data\backup of sfx" of the
// game folder before activation and put back after deactivation.

#include <string>

namespace ks {

void BackupSoundLists();
void RestoreSoundLists();

// Whether `entry` names one of the four sound lists while there is no backup
// folder: the sound folder then holds the game's own list under that name.
bool IsUnsavedSoundList(const std::string& entry);

} // namespace ks
