#include "fs/Faults.h"

#include <array>

namespace ks::fs {
namespace {

struct FaultState {
    std::array<int, static_cast<int>(FaultOp::Count)> counts{};
    FaultOp op = FaultOp::Count;
    int n = 0;
    ErrorCode code = kErrorSuccess;
    bool fired = false;
};

struct KillPoint {
    int n = 0; // 0: none armed
    int attempts = 0;
    KillMode mode = KillMode::Kill;
    unsigned long long arming = 0;
};

FaultState& State()
{
    static FaultState state;
    return state;
}

KillPoint& Kill()
{
    static KillPoint point;
    return point;
}

// Numbers the armings of power cuts; never reset, so never reused.
unsigned long long armings = 0;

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
    case FaultOp::Check: return "Check";
    case FaultOp::Attributes: return "Attributes";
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
    Kill() = KillPoint{};
}

bool FaultFired()
{
    return State().fired;
}

int OperationsBegun(FaultOp op)
{
    return State().counts[static_cast<int>(op)];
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

void ArmKillPoint(int n, KillMode mode)
{
    Kill() = KillPoint{n, 0, mode, mode == KillMode::PowerCut ? ++armings : 0};
}

bool AtKillPoint()
{
    KillPoint& point = Kill();
    return point.n > 0 && ++point.attempts == point.n;
}

KillMode ArmedKillMode()
{
    return Kill().mode;
}

unsigned long long PowerCutArming()
{
    return Kill().arming;
}

} // namespace ks::fs
