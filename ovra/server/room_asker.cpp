// RoomAsker: what the asker is built on; its requests live in the
// room_ask_*.cpp units, one family of requests each.
#include "ovra/server/room_asker.h"

#include "ovra/server/room.h"

namespace qd {

RoomAsker::RoomAsker(Room& room) : room_(room), record_(room), cards_(room), actions_(room) {}

uint64_t RoomAsker::requestsSent() const { return record_.requests_asked; }

}  // namespace qd
