// A skill's voice line outside a skill use, asked by content.
#include "ovra/core/player.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {

void Room::broadcastSkillInvoke(const Player& player, std::string_view skillName, int index) {
  if (auto* seat = dynamic_cast<ServerPlayer*>(getPlayerById(player.id)))
    seat->broadcastSkillInvoke(skillName, index);
}

}  // namespace qd
