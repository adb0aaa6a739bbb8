// The handle's parts of an object that implements every action interface
// itself: the room, the simulation and the all-inert stand-in.
#pragma once

#include "ovra/core/room_actions.h"

namespace qd {

template <class Self>
RoomActionParts partsOf(const AbstractRoom* state, Self& self) {
  return RoomActionParts{.state = state,
                         .queries = self,
                         .flow = self,
                         .moves = self,
                         .hp = self,
                         .uses = self,
                         .asks = self,
                         .board = self,
                         .seats = self,
                         .media = self};
}

}  // namespace qd
