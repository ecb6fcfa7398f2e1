#include "CommandLock.h"

#include "fs/FileSystem.h"
#include "fs/FolderLock.h"
#include "fs/Paths.h"
#include "modinfo/ModInfo.h"
#include "transfer/SharedState.h"
#include "ui/Dialogs.h"

namespace ks {
namespace {

struct Locks {
    std::chrono::milliseconds wait{5000};
    int depth = 0;
    std::string whatNext;
    fs::FolderLock mod;
    fs::FolderLock game;
};

Locks& Held()
{
    static Locks locks;
    return locks;
}

// The game folder the other copy works on, as far as this one knows it: line
// 2 of KSinfo.dat (only read: the other copy replaces the file in one step),
// else the one resolved already. (On Windows a read at the very moment the
// other copy replaces the file makes that replace fail for want of sharing:
// that copy then stops with nothing lost, and its button finishes.)
std::string KnownGameFolder()
{
    try {
        const std::string line = RecordedGamePathLine();
        if (!line.empty() && line != kEmptyGamePath)
            return WithFinalBackslash(line);
    } catch (const fs::EInOutError&) {
    }
    return GamePath;
}

void ShowOtherCopyAtWork()
{
    const std::string game = KnownGameFolder();
    const std::string where = game.empty() ? "with the mod in \"" + fs::WorkingFolder() + "\""
                                           : "on the game in \"" + game + "\"";
    ui::ShowMessage("Another copy of KSActivator is working " + where +
                    ". Nothing was changed.\n\rWait for it to finish (it may be waiting for "
                    "you to close one of its boxes), then " +
                    Held().whatNext);
}

// Takes `lock` for the folder with `identity`; false after the box when
// another copy holds it.
bool TakeLock(fs::FolderLock& lock, const fs::FileIdentity& identity, const std::string& folder)
{
    const fs::ErrorCode error = lock.Take(identity, Held().wait);
    if (error == fs::kErrorWaitTimeout) {
        ShowOtherCopyAtWork();
        return false;
    }
    if (error != fs::kErrorSuccess)
        fs::RaiseInOutError(error, folder);
    return true;
}

} // namespace

void SetCommandLockWait(std::chrono::milliseconds wait)
{
    Held().wait = wait;
}

CommandLock::CommandLock(const std::string& whatNext)
{
    if (Held().depth++ == 0)
        Held().whatNext = whatNext;
}

CommandLock::~CommandLock()
{
    if (--Held().depth == 0)
        ReleaseCommandLocks();
}

bool CommandLock::Take(const std::string& gamePath)
{
    Locks& locks = Held();
    if (!locks.mod.Held()) {
        fs::FileIdentity mod;
        if (const fs::ErrorCode error = fs::IdentityOf(".", mod))
            fs::RaiseInOutError(error, fs::WorkingFolder());
        if (!TakeLock(locks.mod, mod, fs::WorkingFolder()))
            return false;
    }
    if (gamePath.empty())
        return true;
    const std::string folder = fs::WithoutFinalDelimiter(gamePath);
    fs::FileIdentity game;
    if (fs::IdentityOf(folder, game) != fs::kErrorSuccess) {
        // No such folder, or none the system can open: the command finds no
        // game there and changes nothing in it. (The mod folder's lock is
        // held all the same.)
        locks.game.Release();
        return true;
    }
    if (locks.game.Held() && locks.game.Identity() == game)
        return true;
    locks.game.Release();
    // The mod unpacked into the game folder itself: its lock is held.
    if (game == locks.mod.Identity())
        return true;
    return TakeLock(locks.game, game, gamePath);
}

void ReleaseCommandLocks()
{
    Held().game.Release();
    Held().mod.Release();
}

} // namespace ks
