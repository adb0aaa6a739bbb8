// Room: the room skills that a skill skeleton's gain and loss ask of the
// room's actions.
#include "ovra/server/room.h"

namespace qd {

bool Room::hasRoomSkill(std::string_view skillName) const {
  return ServerRoomBase::hasSkill(skillName);
}

void Room::addRoomSkill(std::string_view skillName) { ServerRoomBase::addSkill(skillName); }

}  // namespace qd
