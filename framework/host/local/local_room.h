// The local host's room, room thread and server: rooms whose delays and
// request timers run on the virtual clock, whose global states live in the
// host's store, and which tell the host when their game is over.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/host/host_list.h"
#include "framework/host/local/local_server_player.h"
#include "framework/host/local/local_store.h"
#include "framework/host/local/virtual_clock.h"
#include "framework/host/packet_router.h"
#include "framework/host/server_host.h"

namespace qd {

class LocalRoom final : public NativeRoom, public AuditedHostRoom {
 public:
  // `settings` is CBOR; the time-out is in seconds.
  LocalRoom(int id, VirtualClock& clock, LocalStore& globalStore, std::string settings,
            int timeout);
  LocalRoom(const LocalRoom&) = delete;
  LocalRoom& operator=(const LocalRoom&) = delete;

  int getId() const override { return id_; }
  const HostList<NativeServerPlayer>& getPlayers() const override { return players_; }
  const HostList<NativeServerPlayer>& getObservers() const override { return observers_; }
  NativeServerPlayer* getOwner() const override;
  bool hasObserver(const NativeServerPlayer& player) const override;
  int getTimeout() const override { return timeout_; }
  std::string settings() const override { return settings_; }

  // "delay_done" after `ms` on the clock.
  void delay(int ms) override;
  // "request_timer" after `ms`; a room has one request timer, a new one
  // replaces it.
  void setRequestTimer(int ms) override;
  void destroyRequestTimer() override;

  // Runs the host's game-over hook, while the server room is still alive.
  void gameOver() override;
  void updatePlayerWinRate(int, std::string_view, std::string_view, GameResult) override {}
  void updateGeneralWinRate(std::string_view, std::string_view, std::string_view,
                            GameResult) override {}

  void increaseRefCount() override { ++refCount_; }
  void decreaseRefCount() override { --refCount_; }

  int64_t getSessionId() const override { return id_; }
  std::string getSessionData() const override { return sessionData_; }
  void setSessionData(std::string_view json) override { sessionData_ = json; }
  // A robot of the room, ids going down from -1; it joins neither list.
  NativeServerPlayer* addNpc() override;
  // The robot leaves the room but stays alive with it; its id is not given
  // again. Raises qd::Error for a player that is not one of its robots.
  void removeNpc(NativeServerPlayer& player) override;

  bool saveGlobalState(std::string_view key, std::string_view json) override {
    return globalStore_.save(key, json);
  }
  StoredJson getGlobalSaveState(std::string_view key) override { return globalStore_.load(key); }

  // The audit of the packets to every connection and robot the room took in.
  std::shared_ptr<PacketAuditPoint> packetAudit() override { return audit_; }
  void addPlayer(LocalServerPlayer& player);
  void addObserver(LocalServerPlayer& player);
  void setGameOverHook(std::function<void()> hook) { onGameOver_ = std::move(hook); }
  bool over() const { return over_; }
  int refCount() const { return refCount_; }

 private:
  int id_;
  VirtualClock& clock_;
  LocalStore& globalStore_;
  std::string settings_;
  int timeout_;
  PointerHostList<NativeServerPlayer, LocalServerPlayer> players_;
  PointerHostList<NativeServerPlayer, LocalServerPlayer> observers_;
  std::optional<VirtualClock::TimerId> requestTimer_;
  std::function<void()> onGameOver_;
  bool over_ = false;
  int refCount_ = 0;
  std::string sessionData_ = "{}";
  std::shared_ptr<PacketAuditPoint> audit_ = std::make_shared<PacketAuditPoint>();
  LocalStore npcStore_;
  // The robots in the room, then those that left it.
  std::vector<std::unique_ptr<LocalServerPlayer>> npcs_;
  std::vector<std::unique_ptr<LocalServerPlayer>> removedNpcs_;
  int nextNpcId_ = -1;
};

class LocalRoomThread final : public RoomThread {
 public:
  NativeRoom* getRoom(int id) const override;
  bool isConsoleStart() const override { return true; }
  // Non-owning.
  void addRoom(LocalRoom& room) { rooms_[room.getId()] = &room; }
  void removeRoom(int id) { rooms_.erase(id); }

 private:
  std::map<int, LocalRoom*> rooms_;
};

// The local host runs no lobby tasks.
class LocalServer final : public NativeServer {
 public:
  NativeLobbyTask* getTask(int) const override { return nullptr; }
};

}  // namespace qd
