#include "platform/Faults.h"

#include <array>

namespace ks::platform {
namespace {

struct FaultState {
    std::array<int, static_cast<int>(FaultOp::Count)> counts{};
    FaultOp op = FaultOp::Count;
    int n = 0;
    ErrorCode code = kErrorSuccess;
    bool fired = false;
};

FaultState& State()
{
    static FaultState state;
    return state;
}

} // namespace

const char* FaultOpName(FaultOp op)
{
    switch (op) {
    case FaultOp::Exists: return "Exists";
    case FaultOp::Move: return "Move";
    case FaultOp::Replace: return "Replace";
    case FaultOp::Delete: return "Delete";
    case FaultOp::CreateFolder: return "CreateFolder";
    case FaultOp::RemoveFolder: return "RemoveFolder";
    case FaultOp::Open: return "Open";
    case FaultOp::Read: return "Read";
    case FaultOp::Write: return "Write";
    case FaultOp::Flush: return "Flush";
    case FaultOp::Close: return "Close";
    case FaultOp::Count: break;
    }
    return "?";
}

void ArmFault(FaultOp op, int n, ErrorCode code)
{
    State() = FaultState{};
    State().op = op;
    State().n = n;
    State().code = code;
}

void DisarmFaults()
{
    State() = FaultState{};
}

bool FaultFired()
{
    return State().fired;
}

ErrorCode CheckFault(FaultOp op)
{
    FaultState& state = State();
    const int count = ++state.counts[static_cast<int>(op)];
    if (op != state.op || count != state.n)
        return kErrorSuccess;
    state.fired = true;
    return state.code;
}

} // namespace ks::platform
