// The server room's display of a skill at work without a log line: the
// voice line of the holder's seat and an animation to every seat.
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {

void Room::broadcastSkillInvoke(const Player& player, std::string_view skillName, int index) {
  // A player of another room, or one without a seat, has no voice here.
  if (auto* seat = dynamic_cast<ServerPlayer*>(getPlayerById(player.id)))
    seat->broadcastSkillInvoke(skillName, index);
}

void Room::animate(std::string_view type, const Value& data) {
  // The record is the caller's: the type goes onto a copy.
  doAnimate(type, data.isMap() ? data.copy() : Value::map());
}

}  // namespace qd
