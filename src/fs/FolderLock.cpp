#include "fs/FolderLock.h"

#include <cstdio>

namespace ks::fs {

std::string FolderLockName(const FileIdentity& identity)
{
    char name[64];
    std::snprintf(name, sizeof name, "KSActivator folder %016llX-%016llX",
                  static_cast<unsigned long long>(identity.volume),
                  static_cast<unsigned long long>(identity.index));
    return name;
}

} // namespace ks::fs
