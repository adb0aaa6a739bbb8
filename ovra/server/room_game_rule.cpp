// Room actions of the default game rule: burial of a dead seat and game
// over with a winner rule's answer.
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {

void Room::bury(Player& player) {
  if (auto* seat = dynamic_cast<ServerPlayer*>(&player)) seat->bury();
}

void Room::gameOver(const Winners& winners) { ServerRoomBase::gameOver(winnersText(winners)); }

}  // namespace qd
