// The card room's parts behind a room record or a logic.
#include "ovra/server/ruleset_parts.h"

#include "framework/core/error.h"
#include "framework/core/room_base.h"
#include "framework/server/game_logic.h"

namespace qd {

RulesetParts& rulesetPartsOf(RoomBase& room) {
  RulesetParts* parts = room.rulesetParts();
  if (!parts) throw Error("the room is no card-game server room");
  return *parts;
}

RulesetParts& rulesetPartsOf(const GameLogic& logic) {
  return rulesetPartsOf(logic.room().roomRecord());
}

}  // namespace qd
