// The pindian executor "GameEvent.Pindian": its text form, main and
// clean-up steps.
#pragma once

#include <string>

#include "framework/core/value.h"
#include "framework/server/game_event.h"
#include "ovra/core/events/pindian.h"

namespace qd {

class AbstractRoom;
class RoomActions;
class ServerRoomBase;

class PindianExecutor final : public GameEvent {
 public:
  // Made for a card-game server room only; takes the room's card zones,
  // its actions and its seats and broadcasts.
  PindianExecutor(GameLogic& logic, const EventClass& klass);

  PindianData& record() { return triggerData<PindianData>(data()); }

  // "<Pindian reason: initiator => [target, target] #id>".
  std::string toString() const override;
  // The cards given in advance, then one request for the others; the
  // cards shown, compared and logged, a result record per target.
  Value main() override;
  // The cards still in processing to the discard pile.
  void clear() override;

 private:
  AbstractRoom& zones_;
  RoomActions& actions_;
  ServerRoomBase& sender_;
};

}  // namespace qd
