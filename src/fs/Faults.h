#pragma once

// Fault injection for tests: makes the N-th file-system operation of one kind
// fail with a given error code, so a test can prove what happens when any
// single step of a command fails. Disarmed, it costs one counter increment.
// It is compiled into the test programs only (KS_FAULT_INJECTION, set by the
// build for the tests' file system): in the program itself the calls below
// are empty and vanish.
//
// Kill points go further: the process ends at the N-th change to disk, as if
// the player pulled the plug there, so a test can prove what a command leaves
// behind when it never gets to finish.

#include "fs/Errors.h"

namespace ks::fs {

// A move onto another file system copies: its steps are Open, Read, Write
// and Flush operations too.
enum class FaultOp {
    Exists,       // FileExists, FolderExists (a failure reads as "missing"), ListFiles, StampOf
    Move,         // MoveOneFile
    Replace,      // ReplaceOneFile
    Delete,       // DeleteOneFile
    CreateFolder, // CreateFolder (and so each step of ForceFolders)
    RemoveFolder, // RemoveFolder
    Open,         // File::OpenRead, File::OpenWrite
    Read,         // File::Read
    Write,        // File::Write
    Flush,        // File::Flush
    Close,        // File::Close
    Check,        // CheckCanChange
    Attributes,   // GetAttributes, SetAttributes, SetLastWriteTime
    Count
};

enum class KillMode {
    Kill,     // the process ends; what it wrote stays, as after a crash
    PowerCut, // ... and what was written but not flushed is lost as well
    Stop,     // the process stops (SIGSTOP) before the change, and makes it once
              // continued: a test does something else while a command is half-way
              // (PowerCut and Stop: the POSIX layer only)
};

// The exit code of a process ended at its kill point.
inline constexpr int kKilledExitCode = 86;

#ifdef KS_FAULT_INJECTION

const char* FaultOpName(FaultOp op);

// Fail the `n`-th (1-based) operation of kind `op` from now on with `code`.
void ArmFault(FaultOp op, int n, ErrorCode code);
// Disarms the fault and the kill point.
void DisarmFaults();
// Whether an armed fault has fired since it was armed.
bool FaultFired();

// How many operations of kind `op` have begun since the faults were last
// armed or disarmed, whether they succeeded or not: what a command asked of
// the file system (a test counts its look-ups with FaultOp::Exists).
int OperationsBegun(FaultOp op);

// Called by the platform implementations at the start of each operation:
// returns the injected error code, or kErrorSuccess to go on.
[[nodiscard]] ErrorCode CheckFault(FaultOp op);

// From now on, the `n`-th (1-based) attempted change to disk ends the process
// at once with kKilledExitCode (POSIX: _exit; Windows: TerminateProcess on
// itself): no destructors, no clean-up, before the change is made. The
// changes are those that ChangesMade counts, each attempt counted whether it
// would succeed or not. File::Write, and each write of a move's copy onto
// another file system, is the one that goes part of the way: it writes the
// first half of its bytes (rounded down) and then ends.
//
// PowerCut: before the process ends, every file that received bytes from
// File::Write since its last successful File::Flush is cut back to the length
// it had then (the length before those bytes), also when it has been closed,
// moved or renamed since.
//
// Both layers end the process at a kill point (KillMode::Kill). PowerCut and
// Stop are the POSIX layer's only: Windows cannot cut a file back to what
// was flushed once the process is gone, nor stop it from outside between two
// calls, so on Windows a kill point armed with them has no effect.
void ArmKillPoint(int n, KillMode mode);

// For the platform layers, before each change to disk: counts the attempt and
// tells whether it is the one to end (or stop) the process at.
bool AtKillPoint();
// The mode of the kill point armed.
KillMode ArmedKillMode();
// Zero while no power cut is armed; otherwise a number that is new with each
// ArmKillPoint(..., KillMode::PowerCut), so that what was kept for an earlier
// arming is known to be stale.
unsigned long long PowerCutArming();

#else

// The program itself: no fault is ever armed.
[[nodiscard]] constexpr ErrorCode CheckFault(FaultOp) noexcept
{
    return kErrorSuccess;
}
constexpr bool AtKillPoint() noexcept
{
    return false;
}
constexpr KillMode ArmedKillMode() noexcept
{
    return KillMode::Kill;
}
constexpr unsigned long long PowerCutArming() noexcept
{
    return 0;
}

#endif

} // namespace ks::fs
