// Room: whether the room holds a skill, as a skill skeleton's gain and loss
// asks it.
#include "ovra/server/room.h"

namespace qd {

bool Room::hasRoomSkill(std::string_view skillName) const {
  return ServerRoomBase::hasSkill(skillName);
}

}  // namespace qd
