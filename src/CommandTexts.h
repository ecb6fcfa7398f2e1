#pragma once

// The texts a command ends with, as players (and the scripts that start the
// program) have always seen them, spelling included. The state texts of line
// 1 of "KSinfo.dat", which the window shows too, are kActive and kUnactive
// (modinfo/ModInfo.h); an entry of a report is made by ReportEntries.h.

namespace ks {

inline constexpr const char* kActivatedText = "Mod activated succesfully!";
inline constexpr const char* kDeactivatedText = "Mod deactivated!";
inline constexpr const char* kAlreadyActiveText = "Mod is already active!";
inline constexpr const char* kNotActiveText = "Mod is not active!";
// Above the entries of a report that lists failures.
inline constexpr const char* kErrorsHeader = "The following errors occured: \n\r";

} // namespace ks
