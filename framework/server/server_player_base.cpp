// A server seat's notifications to its viewers.
#include "framework/server/server_player_base.h"

#include "framework/core/codec.h"
#include "framework/server/server_room_base.h"

namespace qd {

ServerPlayerBase::ServerPlayerBase(NativeServerPlayer& player)
    : serverplayer(&player), _splayer(&player), _observers{&player} {
  id = player.getId();
}

void ServerPlayerBase::doNotify(std::string_view command, const Value& data) {
  notifyEncoded(command, encodeCbor(data));
}

void ServerPlayerBase::notifyEncoded(std::string_view command, std::string_view data) {
  // By index: a host call may change the list (child-process mode).
  for (size_t i = 0; i < _observers.size(); ++i) {
    NativeServerPlayer* viewer = _observers[i];
    if (viewer->getState() == Player_Robot) continue;
    if (room) room->noteNotifyPacket();
    viewer->doNotify(command, data);
  }
  if (room) room->guardNotifyFlood();
}

}  // namespace qd
