// Room actions of the default game rule: game over with a winner rule's
// answer.
#include "ovra/server/room.h"

namespace qd {

void Room::gameOver(const Winners& winners) { ServerRoomBase::gameOver(winnersText(winners)); }

}  // namespace qd
