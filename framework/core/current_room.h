// Which room shared code runs in: the server room that the scheduler serves
// at the moment, else the client's room; and Self, the player whose view the
// client side takes. All are set by guards that restore the previous value,
// also when entry points nest or throw.
#pragma once

namespace qd {

class PlayerBase;
class Rand;
class RoomBase;

// The server room being served (set around HandleRequest and ResumeRoom),
// or null.
RoomBase* RoomInstance();
// The client's room while the client runs (never on the server), or null.
RoomBase* ClientInstance();
// RoomInstance, else ClientInstance, else null.
RoomBase* currentRoom();
// The current room's generator (RoomBase::generator), or null when there is
// no current room or it keeps none.
Rand* currentRoomGenerator();

class RoomInstanceGuard {
 public:
  explicit RoomInstanceGuard(RoomBase* room);
  ~RoomInstanceGuard();
  RoomInstanceGuard(const RoomInstanceGuard&) = delete;
  RoomInstanceGuard& operator=(const RoomInstanceGuard&) = delete;

 private:
  RoomBase* previous_;
};

// The client side's current player, which the computer players may set
// while they answer for a seat; null when none.
PlayerBase* Self();
void setSelf(PlayerBase* player);

class SelfGuard {
 public:
  explicit SelfGuard(PlayerBase* self);
  ~SelfGuard();
  SelfGuard(const SelfGuard&) = delete;
  SelfGuard& operator=(const SelfGuard&) = delete;

 private:
  PlayerBase* previous_;
};

class ClientInstanceGuard {
 public:
  explicit ClientInstanceGuard(RoomBase* client);
  ~ClientInstanceGuard();
  ClientInstanceGuard(const ClientInstanceGuard&) = delete;
  ClientInstanceGuard& operator=(const ClientInstanceGuard&) = delete;

 private:
  RoomBase* previous_;
};

// Replaces the client object for the rest of the running entry: a guard
// around it still restores its own previous value on exit.
void replaceClientInstance(RoomBase* client);

// The local user's client player between packets, which becomes Self while
// the client handles one; null when none. The client keeps it in step with
// Self whenever it changes Self.
PlayerBase* ClientSelf();
void setClientSelf(PlayerBase* player);

}  // namespace qd
