// The current room as a card room.
#include "ovra/core/card_room.h"

#include "framework/core/current_room.h"
#include "framework/core/room_base.h"

namespace qd {

CardRoom* currentCardRoom() { return dynamic_cast<CardRoom*>(currentRoom()); }

}  // namespace qd
