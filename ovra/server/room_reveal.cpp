// RoomSeats' reveal action: the seat shows its hidden general itself.
#include "ovra/server/room.h"
#include "ovra/server/room_seats.h"
#include "ovra/server/server_player.h"

namespace qd {

void RoomSeats::revealGeneral(Player& player, bool isDeputy) {
  if (auto* seat = dynamic_cast<ServerPlayer*>(&player)) seat->revealGeneral(isDeputy);
}

}  // namespace qd
