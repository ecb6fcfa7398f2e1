#pragma once

// Fault injection for tests: makes the N-th platform operation of one kind
// fail with a given error code, so a test can prove what happens when any
// single step of a command fails. Disarmed, it costs one counter increment.

#include "platform/Errors.h"

namespace ks::platform {

enum class FaultOp {
    Exists,       // FileExists, FolderExists (a failure reads as "missing")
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
    Count
};

const char* FaultOpName(FaultOp op);

// Fail the `n`-th (1-based) operation of kind `op` from now on with `code`.
void ArmFault(FaultOp op, int n, ErrorCode code);
void DisarmFaults();
// Whether an armed fault has fired since it was armed.
bool FaultFired();

// Called by the platform implementations at the start of each operation:
// returns the injected error code, or kErrorSuccess to go on.
ErrorCode CheckFault(FaultOp op);

} // namespace ks::platform
