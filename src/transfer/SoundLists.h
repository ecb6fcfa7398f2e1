#pragma once

// The game's four sound list files, saved into "data\backup of sfx" of the
// game folder before activation and put back after deactivation.

namespace ks {

void BackupSoundLists();
void RestoreSoundLists();

} // namespace ks
