#pragma once

// Files taken byte for byte, for the game's own files that are saved and put
// back unchanged (text files go through TextFile's rules instead).

#include "fs/Errors.h"

#include <optional>
#include <string>

namespace ks {

// Copies `source` over `target` unchanged and forces the copy to the disk.
// Does nothing and answers false when the source is not an existing file;
// any other failure raises EInOutError.
bool CopyBytesToDisk(const std::string& source, const std::string& target);

// A file's bytes, read whole; nothing when it is not an existing file. Any
// other failure to read raises EInOutError.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Whether `a` and `b`, both there, are two files: not one file that two
// paths reach (the mod folder inside the game, a link). A file is never a
// copy of itself: taking one of the two away would take it. A failure to
// ask raises EInOutError.
bool AreTwoFiles(const std::string& a, const std::string& b);

// How the files two paths reach compare.
enum class Comparison {
    NotThere, // one of them is not an existing file
    OneFile,  // both paths reach one file (AreTwoFiles)
    Same,     // two files, the same bytes
    Different,
};

// Compares the bytes of `a` and `b`, opened in that order. Any failure to
// read but a file that is not there raises EInOutError.
Comparison CompareBytes(const std::string& a, const std::string& b);

// The SHA-256 of a file's bytes (fs/Digest.h), in hexadecimal; nothing when
// it is not an existing file. Any other failure to read raises EInOutError.
std::optional<std::string> DigestOf(const std::string& path);

// Whether `path` is an existing file, decided by opening it: a failure that
// does not mean "not there" raises EInOutError.
bool IsThere(const std::string& path);

// Whether a failure to open `path` for reading means that there is no such
// file: it is missing, its folder is, the path's form cannot name one (a
// character no name holds, a length past the limit), or it is a folder. Any
// other failure is one to report, never a file to pass over: "invalid name"
// from the system for a path any file could have included.
bool MeansNotThere(fs::ErrorCode error, const std::string& path);

// Whether `error` ("invalid name", "too long") is what the form of `path`
// alone explains: a character no name holds, a name longer than 255 units, a
// length past the limit.
bool RuledOutByItsForm(fs::ErrorCode error, const std::string& path);

} // namespace ks
