// Room: the room skills and card moves that a skill skeleton's gain and loss
// ask of the room's actions.
#include <fmt/format.h>

#include "framework/core/error.h"
#include "ovra/server/room.h"

namespace qd {

bool Room::hasRoomSkill(std::string_view skillName) const {
  return ServerRoomBase::hasSkill(skillName);
}

void Room::addRoomSkill(std::string_view skillName) { ServerRoomBase::addSkill(skillName); }

void Room::moveCards(std::span<const CardsMoveSpec>) {
  throw Error(fmt::format("Room::{} is not available yet", "moveCards"));
}

}  // namespace qd
