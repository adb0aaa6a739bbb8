// The current room as a card room, and the area of a card from its ids.
#include "ovra/core/card_room.h"

#include "framework/core/current_room.h"
#include "framework/core/room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/player.h"

namespace qd {

CardArea CardRoom::cardAreaOf(const Card& card) const {
  if (card.id != 0) return getCardArea(card.id);
  if (card.subcards.empty()) return CardArea::Unknown;
  const CardArea first = getCardArea(card.subcards.front());
  for (int id : card.subcards)
    if (getCardArea(id) != first) return CardArea::Unknown;
  return first;
}

CardRoom* currentCardRoom() { return currentRoomAs<CardRoom>(); }

CardRoom* cardRoomOf(const Player* player) {
  if (player && player->room()) return player->room();
  return currentCardRoom();
}

}  // namespace qd
