// What content asks of the room outside the game events: a player's mark
// set for every client, and a skill's voice line outside a skill use.
#include "ovra/core/player.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {

void Room::setPlayerMark(Player& player, std::string_view mark, const Value& value) {
  ServerRoomBase::setPlayerMark(static_cast<PlayerBase&>(player), mark, value);
}

void Room::broadcastSkillInvoke(const Player& player, std::string_view skillName, int index) {
  if (auto* seat = dynamic_cast<ServerPlayer*>(getPlayerById(player.id)))
    seat->broadcastSkillInvoke(skillName, index);
}

}  // namespace qd
