#pragma once

// Paths: how they are split, and how the player should read them.

#include <string>

namespace ks::fs {

// Windows paths take both "\" and "/" between names.
inline bool IsDelimiter(char c)
{
    return c == '\\' || c == '/';
}

// The path as the file system resolves it: a relative path joined to the
// working folder, so a message can say where a file is whatever folder the
// program was started from. A path that cannot be resolved comes back as
// given.
std::string FullPathName(const std::string& path);

// Makes the folder that holds the program's own file the working folder, so
// that every relative path (KSinfo.dat, the entries it lists) names a file of
// the mod folder, whatever folder the program was started in: a shortcut's
// "Start in", a launcher or a scheduled task may start it anywhere. The
// working folder it replaces is kept as StartingFolder(). Answers false,
// changing nothing, when that folder cannot be found or worked in.
bool WorkInProgramFolder();

// The working folder the program was started in, in full and with its final
// delimiter: the one WorkInProgramFolder replaced, or, before that, the
// working folder now. A relative path the player gives on the command line is
// meant from there.
std::string StartingFolder();

// A path the player gave on the command line, as the program must use it: a
// relative one joined to StartingFolder(), any other as given.
std::string PathFromStartingFolder(const std::string& path);

} // namespace ks::fs
