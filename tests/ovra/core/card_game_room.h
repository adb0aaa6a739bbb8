// CardGameRoom: the card-game layer on a bare room record, without a server
// or a client, for tests of that layer alone. It joins the record's steps
// to the layer's as the server room and the client do.
#pragma once

#include <memory>

#include "framework/core/room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/player.h"

namespace qd::testing {

class CardGameRoom : public RoomBase, public AbstractRoom {
 public:
  CardGameRoom() : AbstractRoom(static_cast<RoomBase&>(*this)) {}

  using AbstractRoom::addPlayer;
  Player* getCurrent() const override { return AbstractRoom::getCurrent(); }
  Value serialize() const override { return AbstractRoom::serialize(); }
  void deserialize(const Value& snapshot) override { AbstractRoom::deserialize(snapshot); }

 protected:
  void seatsChanged() override { AbstractRoom::seatsChanged(); }
};

}  // namespace qd::testing
