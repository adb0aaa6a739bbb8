// The card-move executor "GameEvent.MoveCards": its batch, its text form
// for event-stack dumps, and its main step, which the room carries out.
#pragma once

#include <string>

#include "framework/core/value.h"
#include "framework/server/game_event.h"
#include "ovra/core/events/movecard.h"

namespace qd {

class Room;

class MoveCardsExecutor final : public GameEvent {
 public:
  // Made for a card-game server room only.
  MoveCardsExecutor(GameLogic& logic, const EventClass& klass);

  CardsMoveBatch& batch() { return triggerData<CardsMoveBatch>(data()); }

  // "<MoveCards " then, per move and per run of its cards from one source
  // area, "[cards]: area of player => area of player", then " #id>".
  std::string toString() const override;
  // No prepare, exit or clean-up of its own.
  Value main() override;

 private:
  Room* room_;
};

}  // namespace qd
