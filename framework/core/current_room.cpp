// The current server room and client room.
#include "framework/core/current_room.h"

namespace qd {
namespace {
RoomBase* gRoomInstance = nullptr;
RoomBase* gClientInstance = nullptr;
}  // namespace

RoomBase* RoomInstance() { return gRoomInstance; }
RoomBase* ClientInstance() { return gClientInstance; }
RoomBase* currentRoom() { return gRoomInstance ? gRoomInstance : gClientInstance; }

RoomInstanceGuard::RoomInstanceGuard(RoomBase* room) : previous_(gRoomInstance) {
  gRoomInstance = room;
}
RoomInstanceGuard::~RoomInstanceGuard() { gRoomInstance = previous_; }

ClientInstanceGuard::ClientInstanceGuard(RoomBase* client) : previous_(gClientInstance) {
  gClientInstance = client;
}
ClientInstanceGuard::~ClientInstanceGuard() { gClientInstance = previous_; }

}  // namespace qd
