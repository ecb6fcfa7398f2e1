#pragma once

// The form of a path that every wide call of the Windows file system gets:
// UTF-16, in full, after Windows' own normalisation (GetFullPathNameW: "/"
// for "\", "." and "..", trailing dots and blanks), and with the "\\?\"
// before it ("\\?\UNC\" for a share), so that no call applies the old
// limit of 260 characters or normalises the path again.

#include "fs/Errors.h"

#include <string>
#include <vector>

namespace ks::fs::win32 {

// The full form of `given`, as GetFullPathNameW makes it; kErrorFilenameTooLong
// when `given` or its full form reaches kMaxPathUnits.
[[nodiscard]] ErrorCode FullFormOf(const std::wstring& given, std::wstring& full);

// The wide call's form of `path` (UTF-8). kErrorInvalidName for a NUL or a
// byte of no UTF-8 character, kErrorPathNotFound for an empty path, and
// kErrorFilenameTooLong when the path as given, or its full form with the
// prefix, reaches kMaxPathUnits (fs/FileSystem.h). A path given with "\\?\"
// is taken as it is.
[[nodiscard]] ErrorCode SystemPathOf(const std::string& path, std::wstring& systemPath);

// The same path as the program writes it: UTF-8, without the prefix.
std::string ProgramPathOf(std::wstring systemPath);

// For tests: every path SystemPathOf gives from now on is appended to
// `paths` (nullptr: none is kept). Wine takes long paths without the prefix,
// so only this shows that every call gets it.
void KeepSystemPaths(std::vector<std::wstring>* paths);

} // namespace ks::fs::win32
