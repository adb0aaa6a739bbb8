// ServerPlayerBase: a seat of a server room bound to its native player, to
// the connection that controls it and to the connections that view the game
// from it; it sends every notification addressed to the seat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/core/player_base.h"
#include "framework/core/value.h"
#include "framework/host/server_host.h"

namespace qd {

class ServerRoomBase;

class ServerPlayerBase : public PlayerBase {
 public:
  // Binds the seat to its own native player, which must outlive the seat;
  // it controls the seat and views the game from it at first.
  explicit ServerPlayerBase(NativeServerPlayer& player);

  // The controlling connection: the native player whose answers count.
  NativeServerPlayer* serverplayer;
  // The seat's own native player; never changes.
  NativeServerPlayer* _splayer;
  // The connections that see the game from this seat, in the order added.
  std::vector<NativeServerPlayer*> _observers;
  // Set by the room that made the seat.
  ServerRoomBase* room = nullptr;

  // Encodes the payload as CBOR once and sends it to the seat's viewers.
  virtual void doNotify(std::string_view command, const Value& data);
  // Sends an encoded payload to every viewer not in the robot state, each
  // packet counted by the room, then lets the room's flood guard act.
  virtual void notifyEncoded(std::string_view command, std::string_view data);
};

}  // namespace qd
