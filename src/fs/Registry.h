#pragma once

// What Windows records about the machine that the program reads: the
// registry's string values and the fixed drives. Only read, never written.
//
// On POSIX there is no registry and no drive: the twin answers from what a
// test has set (fs/posix/Registry.h), and answers nothing by default.

#include <optional>
#include <string>
#include <vector>

namespace ks::fs {

// Where a key is looked up: HKEY_LOCAL_MACHINE as a 64-bit program sees it,
// its 32-bit view (the keys 32-bit installers write), HKEY_CURRENT_USER.
enum class RegistryRoot { LocalMachine, LocalMachine32, CurrentUser };

// The names of the sub-keys of `key` (a path such as "Software\\Microsoft");
// none when the key is not there or cannot be read.
std::vector<std::string> RegistrySubKeys(RegistryRoot root, const std::string& key);

// A string value of `key` (REG_SZ, or REG_EXPAND_SZ with its environment
// variables expanded); nothing when the key or the value is not there or is
// not a string.
std::optional<std::string> RegistryString(RegistryRoot root, const std::string& key,
                                          const std::string& name);

// The root folders of the fixed drives ("C:\\", "D:\\", ...), in drive
// order.
std::vector<std::string> FixedDrives();

} // namespace ks::fs
