#include "transfer/Outcome.h"

namespace ks {
namespace {

CommandOutcome outsideACommand;
CommandOutcome* running = &outsideACommand;

} // namespace

CommandOutcome& Outcome()
{
    return *running;
}

CommandScope::CommandScope(CommandOutcome& outcome) : previous_(running)
{
    running = &outcome;
}

CommandScope::~CommandScope()
{
    running = previous_;
}

} // namespace ks
