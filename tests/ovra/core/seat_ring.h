// Seats a card-game room's players in a ring in their list order, all
// alive, as a game's seating does.
#pragma once

#include "ovra/core/abstract_room.h"
#include "ovra/core/player.h"

namespace qd::testing {

inline void seatInRing(AbstractRoom& room) {
  const auto players = room.cardPlayers();
  for (size_t i = 0; i < players.size(); ++i) {
    players[i]->setSeat(static_cast<int>(i) + 1);
    players[i]->setNext(players[(i + 1) % players.size()]);
  }
  room.recomputeAlivePlayers();
}

}  // namespace qd::testing
