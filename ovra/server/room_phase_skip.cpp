// Phase skips asked of the room by content: the seat marks the entries of
// its enclosing turn.
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {

void Room::skip(Player& player, Phase phase) {
  if (auto* seat = dynamic_cast<ServerPlayer*>(&player)) seat->skip(phase);
}

}  // namespace qd
