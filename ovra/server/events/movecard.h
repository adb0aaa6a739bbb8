// The card-move executor "GameEvent.MoveCards": the building of its batch,
// its text form for event-stack dumps, and its main step.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/value.h"
#include "framework/server/game_event.h"
#include "ovra/core/events/movecard.h"

namespace qd {

class AbstractRoom;
class MoveNotifier;
class RoomActions;

// The player's virtual card standing for the id, as a handle; null when
// none does.
std::shared_ptr<Card> virtualRecordOf(const Player& player, int id);

// Builds one batch from the callers' moves, in order (cards whose target
// area is sealed split off to the discard pile), and runs the executor on
// it as a nested event of the logic's room: false for an empty batch (no
// event), true when the executor ran to its end, none when it broke.
std::optional<bool> runCardsMoves(GameLogic& logic, const AbstractRoom& zones,
                                  std::vector<CardsMoveInfo> moves);

class MoveCardsExecutor final : public GameEvent {
 public:
  // Made for a card-game server room only; takes the room's card zones,
  // its actions and its move notifier.
  MoveCardsExecutor(GameLogic& logic, const EventClass& klass);

  CardsMoveBatch& batch() { return triggerData<CardsMoveBatch>(data()); }

  // "<MoveCards " then, per move and per run of its cards from one source
  // area, "[cards]: area of player => area of player", then " #id>".
  std::string toString() const override;
  // Stale and destroyed cards dropped, then the cards placed, marks,
  // virtual equipment, sight and "MoveCards", trackers, equipment skills and
  // filters; true, or a break when no card is left to move. No prepare,
  // exit or clean-up of its own.
  Value main() override;

 private:
  AbstractRoom& zones_;
  RoomActions& actions_;
  MoveNotifier& notifier_;
};

}  // namespace qd
