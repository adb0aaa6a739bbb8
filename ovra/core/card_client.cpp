// The current client object as a card-game client.
#include "ovra/core/card_client.h"

#include "framework/core/current_room.h"
#include "framework/core/room_base.h"

namespace qd {

CardClient* currentCardClient() { return dynamic_cast<CardClient*>(ClientInstance()); }

}  // namespace qd
