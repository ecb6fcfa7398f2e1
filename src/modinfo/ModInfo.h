#pragma once

// The mod information file "KSinfo.dat" in the mod folder (the working
// folder): line 1 the state ("Active" or anything else), line 2 the game
// folder or "[Empty]", line 3 free text, then six sections of file names.

#include <string>

namespace ks {

inline constexpr const char* kInfoFileName = "KSinfo.dat";
inline constexpr const char* kInfoTempFileName = "KSInfo2.dat";
inline constexpr const char* kActive = "Active";
inline constexpr const char* kUnactive = "Unactive";
inline constexpr const char* kEmptyGamePath = "[Empty]";
inline constexpr const char* kStatusKey = "ModStatus";
inline constexpr const char* kGamePathKey = "EmperorPath";

// True when line 1 is exactly "Active". When the file is missing, says so in
// the message box and answers false.
bool IsModActive();

// Whether line 1 is exactly "Active"; raises EInOutError when the file cannot
// be read (a missing file included).
bool ReadIsModActive();

// The game folder recorded on line 2. When it is "[Empty]", asks the user
// (AskGamePath, GameFolder.h) and records the answer. A game folder without
// its final backslash gets one.
std::string GetGamePath();

// Whether line 2 records a game folder (it is not "[Empty]"), so that
// GetGamePath asks nothing.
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
