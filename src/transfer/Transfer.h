#pragma once

// The section walks: moving the mod's listed files between the mod folder
// (the working folder) and the game's data folders, section by section of
// "KSinfo.dat", through the read cursor InfoFile; and the two whole
// transfers that run them in the order of the sections. What goes in is
// recorded first (Record.h); what comes out by that record is TakeOut.h's.

#include "modinfo/ModInfo.h"
#include "transfer/Outcome.h"

#include <string>

namespace ks {

// What a walk out does with a listed file that is in the mod folder and not
// in the game: a failed move (the file is missing from the game), or, taking
// out an activation an older version made and did not finish, a file back
// in place already, counted in the outcome's filesInPlace.
enum class FileBackInMod { Fails, Counts };

class FolderStamps;

// What a walk is told by the transfer that runs it.
struct WalkTerms {
    FileBackInMod backInMod = FileBackInMod::Fails;
    // A walk in: one listing of the mod folder, which tells which listed
    // names are folders without a look-up for each; without it, each is
    // looked up.
    FolderStamps* modFolder = nullptr;
};

// The section walks. Each reads on through InfoFile from where the previous
// one stopped, keeps the line read in CurrentLine, and appends an error entry
// to ErrorText for each failed move. A file of the mod's that cannot leave
// the game yet is counted in the outcome's filesStillToUndo.
void MoveSectionFiles(const std::string& SourcePrefix, const std::string& TargetPrefix,
                      const std::string& EndMarker, CommandOutcome& outcome,
                      const WalkTerms& terms = {});
void MoveStringFiles(const std::string& SourcePrefix, const std::string& TargetPrefix,
                     CommandOutcome& outcome, const WalkTerms& terms = {});
void CopySoundFiles();
void DeleteSoundFiles(CommandOutcome& outcome);

// The whole transfers over the sections of `info` ("KSinfo.dat" as the
// command read it). `listings`: the command's listings, which tell which
// listed names are folders.
void MoveModFilesIn(const ModInfo& info, CommandOutcome& outcome, FolderStamps& listings);
void MoveModFilesOut(const ModInfo& info, CommandOutcome& outcome,
                     FileBackInMod backInMod = FileBackInMod::Fails);

} // namespace ks
