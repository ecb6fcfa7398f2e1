#pragma once

// Paths: how they are split, and how the player should read them.

#include <string>
#include <vector>

namespace ks::fs {

// Windows paths take both "\" and "/" between names.
inline bool IsDelimiter(char c)
{
    return c == '\\' || c == '/';
}

// Whether no Windows name holds the character `c`: a control character, a
// wildcard ("*", "?"), a double quote, "<", ">" or "|". (A delimiter and ":"
// stand between names and after a drive.)
inline bool NoNameHolds(char c)
{
    return static_cast<unsigned char>(c) < 32 || c == '*' || c == '?' || c == '"' || c == '<' ||
           c == '>' || c == '|';
}

// The folder `path` lies in, with its final delimiter: everything up to and
// including the last "\" or "/" ("" for a bare name). `withDrive` counts a
// drive's ":" as a delimiter too ("C:x" lies in "C:").
std::string FolderOf(const std::string& path, bool withDrive = false);

// The same without the final delimiter: the parent folder of a file or of a
// folder named without one ("" for a bare name).
std::string ParentFolderOf(const std::string& path);

// `path` and every folder it lies in, nearest first, each without its final
// delimiter but for the root of its drive ("C:\Games\Emperor", "C:\Games",
// "C:\"): the folders a look up the tree asks about.
std::vector<std::string> FolderAndAncestors(std::string path);

// `folder` with a final delimiter ("\" added where it has none); "" stays "".
std::string WithFinalDelimiter(std::string folder);

// `path` without its final delimiters, but for a root's ("C:\", "\", "/"):
// a folder as it is opened to ask about it, or compared with another.
std::string WithoutFinalDelimiter(std::string path);

// `name` in `folder`, with one delimiter between them.
std::string Joined(const std::string& folder, const std::string& name);

// A name in one letter case, as the file system compares names (letters of
// the Latin, Greek and Cyrillic scripts without regard to case, as Windows'
// table has them: fs/Unicode.h): two names are one name exactly when their
// folded forms are equal.
std::string Folded(std::string name);

// Whether two names are one for the file system: letters match without
// regard to case (as Folded tells).
bool SameFileName(const std::string& a, const std::string& b);

// The path as the file system resolves it: a relative path joined to the
// working folder, so a message can say where a file is whatever folder the
// program was started from. A path that cannot be resolved comes back as
// given.
std::string FullPathName(const std::string& path);

// A relative path joined to the working folder, as the system joins it; any
// other, and an empty one, as given.
std::string JoinedToWorkingFolder(const std::string& path);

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

// Each platform's part (posix/ and win32/ Paths.cpp), which the rest of the
// module is built on:
// the working folder, in full and with its final delimiter; empty when it
// cannot be told;
std::string WorkingFolder();
// makes the folder of the program's own file the working folder; false,
// changing nothing, when it cannot.
bool EnterProgramFolder();

} // namespace ks::fs
