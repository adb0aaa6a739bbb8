// The action contract.
#include "ovra/server/events/game_event_wrappers.h"

namespace qd {

// Runs an event and maps its outcome to an optional, which actionTruth narrows to true, false or
// nothing.
std::optional<Value> runAction(GameEvent& event) {
  ExecResult ran = event.exec();
  if (ran.interrupted) return std::nullopt;
  return std::move(ran.result);
}

std::optional<bool> actionTruth(const std::optional<Value>& result) {
  if (!result || result->isNil()) return std::nullopt;
  return result->truthy();
}

}  // namespace qd
