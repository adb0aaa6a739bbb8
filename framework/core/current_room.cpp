// The current server room, client room and Self.
#include "framework/core/current_room.h"

#include "framework/core/room_base.h"

namespace qd {
namespace {
// Keeps the process-wide pointers through which shared code finds its room and player without
// having them passed along. Each guard saves one pointer when built and puts it back when
// destroyed, so nested guards must end in reverse order, as scoped locals do. The pointers own
// nothing, and nothing here locks them.
RoomBase* gRoomInstance = nullptr;
RoomBase* gClientInstance = nullptr;
PlayerBase* gSelf = nullptr;
PlayerBase* gClientSelf = nullptr;
}  // namespace

RoomBase* RoomInstance() { return gRoomInstance; }
RoomBase* ClientInstance() { return gClientInstance; }
RoomBase* currentRoom() { return gRoomInstance ? gRoomInstance : gClientInstance; }

Rand* currentRoomGenerator() {
  RoomBase* room = currentRoom();
  return room ? room->generator() : nullptr;
}

RoomInstanceGuard::RoomInstanceGuard(RoomBase* room) : previous_(gRoomInstance) {
  gRoomInstance = room;
}
RoomInstanceGuard::~RoomInstanceGuard() { gRoomInstance = previous_; }

PlayerBase* Self() { return gSelf; }
void setSelf(PlayerBase* player) { gSelf = player; }

// The old value is read before the body overwrites it, so a setSelf made within the guard's scope
// is undone too.
SelfGuard::SelfGuard(PlayerBase* self) : previous_(gSelf) { gSelf = self; }
SelfGuard::~SelfGuard() { gSelf = previous_; }

ClientInstanceGuard::ClientInstanceGuard(RoomBase* client) : previous_(gClientInstance) {
  gClientInstance = client;
}
ClientInstanceGuard::~ClientInstanceGuard() { gClientInstance = previous_; }

void replaceClientInstance(RoomBase* client) { gClientInstance = client; }

PlayerBase* ClientSelf() { return gClientSelf; }
void setClientSelf(PlayerBase* player) { gClientSelf = player; }

}  // namespace qd
