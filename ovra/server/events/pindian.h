// The pindian executor "GameEvent.Pindian": its text form, main and
// clean-up steps, which the room carries out.
#pragma once

#include <string>

#include "framework/core/value.h"
#include "framework/server/game_event.h"
#include "ovra/core/events/pindian.h"

namespace qd {

class Room;

class PindianExecutor final : public GameEvent {
 public:
  // Made for a card-game server room only.
  PindianExecutor(GameLogic& logic, const EventClass& klass);

  PindianData& record() { return triggerData<PindianData>(data()); }

  // "<Pindian reason: initiator => [target, target] #id>".
  std::string toString() const override;
  Value main() override;
  // The cards still in processing to the discard pile.
  void clear() override;

 private:
  Room* room_;
};

}  // namespace qd
