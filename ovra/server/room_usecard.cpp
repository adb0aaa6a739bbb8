// The room's card-effect action: runs the caller's effect record through
// its executor; the caller reads the outcome from the record.
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"

namespace qd {

void Room::doCardEffect(const RecordRef<CardEffectRecord>& effect) {
  (void)runAction(*logic, executor::CardEffect(), effect);
}

}  // namespace qd
