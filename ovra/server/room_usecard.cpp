// The room's card-use and card-effect actions: each runs a record through
// its executor; the caller reads the outcome from its record or spec.
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"

namespace qd {

void Room::doCardEffect(const RecordRef<CardEffectRecord>& effect) {
  (void)runAction(*logic, executor::CardEffect(), effect);
}

void Room::useCard(CardUseData& use) {
  auto record = makeRecord<CardUseRecord>(logic->recordPool(), use);
  (void)runAction(*logic, executor::UseCard(), record);
  // The caller reads the outcome from its own data.
  use = *record;
}

}  // namespace qd
