// The seat actions content reaches through the room: control and the died
// flag.
#include "ovra/core/player.h"
#include "ovra/server/room.h"
#include "ovra/server/room_seats.h"
#include "ovra/server/server_player.h"

namespace qd {

// Passes seat control and the died flag from content on to the server seats. The control pair
// finds both seats by id in this room and does nothing unless both are ServerPlayers.
void RoomSeats::control(Player& controller, Player& target) {
  auto* from = dynamic_cast<ServerPlayer*>(room_.getPlayerById(controller.id()));
  auto* to = dynamic_cast<ServerPlayer*>(room_.getPlayerById(target.id()));
  if (from && to) from->control(*to);
}

void RoomSeats::uncontrol(Player& controller, Player& target) {
  auto* from = dynamic_cast<ServerPlayer*>(room_.getPlayerById(controller.id()));
  auto* to = dynamic_cast<ServerPlayer*>(room_.getPlayerById(target.id()));
  if (from && to) from->uncontrol(*to);
}

void RoomSeats::setPlayerDied(Player& player, bool died) {
  ServerPlayerBase* seat = room_.toSeat(&player);
  // The flag is set on the object behind _splayer; a seat without one is left alone.
  if (seat && seat->_splayer) seat->_splayer->setDied(died);
}

}  // namespace qd
