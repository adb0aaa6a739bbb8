// The descriptors of qd.GameFinished and its family.
#include "framework/server/game_finished.h"

#include "framework/server/trigger_event.h"

namespace qd {

const TriggerEventClass& GameFinishEvent() {
  static const TriggerEventClass k("GameFinishEvent", TriggerEvent::klass());
  return k;
}

const TriggerEventClass& GameFinished() {
  static const TriggerEventClass k("qd.GameFinished", GameFinishEvent());
  return k;
}

}  // namespace qd
