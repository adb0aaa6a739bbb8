// RoomSeats: the hidden-general actions that content and the skill-effect
// steps reach through the room-actions interface.
#include "framework/core/error.h"
#include "ovra/server/room.h"
#include "ovra/server/room_seats.h"
#include "ovra/server/server_player.h"

namespace qd {

void RoomSeats::revealBySkillName(Player& player, std::string_view skill_name) {
  auto* seat = dynamic_cast<ServerPlayer*>(&player);
  QD_CHECK(seat != nullptr);
  seat->revealBySkillName(skill_name);
}

}  // namespace qd
