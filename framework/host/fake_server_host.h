// An in-process server host for tests and the self-test kit: players that
// record their packets and answer from prepared replies, rooms and lobby
// tasks that record timers, results and stores, and their lookups.
// Everything is deterministic: no threads, no clock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/error.h"
#include "framework/host/host_list.h"
#include "framework/host/packet_router.h"
#include "framework/host/server_host.h"

namespace qd {

// The pointer host list under the name the tests know.
template <typename T, typename Item = T>
using FakeHostList = PointerHostList<T, Item>;

// Key-value store of json texts. At once, a save gives false and a load the
// text; answering later, a save gives true and a load nullopt, and the answer
// the host would resume with ("query_done", or the loaded text) waits in a
// queue for the test to take. A missing key loads as "{}". Saves are stored
// when made, also when their answer comes later.
class FakeStore {
 public:
  void setAnswerLater(bool later) { later_ = later; }
  bool answersLater() const { return later_; }

  bool save(std::string_view key, std::string_view json);
  StoredJson load(std::string_view key);

  // Direct access, without answers.
  std::optional<std::string> value(std::string_view key) const;
  void put(std::string_view key, std::string_view json);

  // The oldest answer not yet taken, removed; nullopt when none waits.
  std::optional<std::string> takeAnswer();
  int pendingAnswers() const { return static_cast<int>(answers_.size()); }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::deque<std::string> answers_;
  bool later_ = false;
};

// A router that records what reaches it and answers from its own queue.
class RecordingRouter : public PacketRouter {
 public:
  struct Packet {
    int playerId = 0;
    std::string command;
    std::string data;
    bool isRequest = false;
  };

  explicit RecordingRouter(int selfId) : selfId_(selfId) {}

  std::optional<int> selfId() const override { return selfId_; }
  void setSelfId(int id) { selfId_ = id; }
  void onRequest(NativeServerPlayer& player, std::string_view command,
                 std::string_view data) override;
  void onNotify(NativeServerPlayer& player, std::string_view command,
                std::string_view data) override;
  std::optional<std::string> takeReply() override;

  void addReply(std::string reply) { replies_.push_back(std::move(reply)); }
  const std::vector<Packet>& packets() const { return packets_; }

 private:
  int selfId_;
  std::vector<Packet> packets_;
  std::deque<std::string> replies_;
};

// The operations a fake host object offers: all until one is withdrawn.
class HostOperations {
 public:
  bool offers(HostOperation op) const { return !(missing_ & bit(op)); }
  void set(HostOperation op, bool offered) {
    missing_ = offered ? missing_ & ~bit(op) : missing_ | bit(op);
  }

 private:
  static unsigned bit(HostOperation op) { return 1u << static_cast<unsigned>(op); }
  unsigned missing_ = 0;
};

class FakeServerPlayer final : public NativeServerPlayer {
 public:
  struct Request {
    std::string command;
    std::string data;
    int timeout = 0;
    int64_t timestamp = 0;
  };
  struct Packet {
    std::string command;
    std::string data;
  };

  explicit FakeServerPlayer(int id, std::string screenName = {}, std::string avatar = {},
                            PlayerState state = Player_Online);
  FakeServerPlayer(const FakeServerPlayer&) = delete;
  FakeServerPlayer& operator=(const FakeServerPlayer&) = delete;

  int getId() const override { return id_; }
  std::string getScreenName() const override { return screenName_; }
  std::string getAvatar() const override { return avatar_; }
  int64_t getTotalGameTime() const override { return totalGameTime_; }
  PlayerState getState() const override { return state_; }
  GameData getGameData() const override { return gameData_; }

  // Records the request and passes it to the router.
  void doRequest(std::string_view command, std::string_view data, int timeout,
                 int64_t timestamp) override;
  // In order: "__notready" while polls of the last request remain to be
  // refused (setNotReadyPolls), the player's oldest prepared reply, the
  // router's, else "__cancel".
  std::string waitForReply(int timeout) override;
  bool thinking() const override { return thinking_; }
  void setThinking(bool flag) override { thinking_ = flag; }

  // Records the notification; passes it to the router only when the router's
  // own player is this one.
  void doNotify(std::string_view command, std::string_view data) override;
  void emitKick() override { ++kicks_; }
  void setDied(bool flag) override { died_ = flag; }

  bool saveState(std::string_view json) override { return saveStore_.save("", json); }
  StoredJson getSaveState() override { return saveStore_.load(""); }
  bool saveGlobalState(std::string_view key, std::string_view json) override {
    return globalStore_.save(key, json);
  }
  StoredJson getGlobalSaveState(std::string_view key) override { return globalStore_.load(key); }
  bool hasOperation(HostOperation op) const override { return operations_.offers(op); }
  // Plays an older host that lacks the operation (or offers it again).
  void setOperationOffered(HostOperation op, bool offered) { operations_.set(op, offered); }

  void setId(int id) { id_ = id; }
  void setScreenName(std::string name) { screenName_ = std::move(name); }
  void setAvatar(std::string avatar) { avatar_ = std::move(avatar); }
  void setState(PlayerState state) { state_ = state; }
  void setTotalGameTime(int64_t seconds) { totalGameTime_ = seconds; }
  void setGameData(int total, int win, int run) { gameData_ = {total, win, run}; }

  // Replaces the queue of prepared replies, oldest first.
  void setNextReplies(std::vector<std::string> replies);
  void addReply(std::string reply) { replies_.push_back(std::move(reply)); }
  int pendingReplies() const { return static_cast<int>(replies_.size()); }
  // Each request is answered "__notready" by its first n polls.
  void setNotReadyPolls(int n) { notReadyPolls_ = n; }
  // Non-owning; null for none.
  void setRouter(PacketRouter* router) { router_ = router; }
  PacketRouter* router() const { return router_; }
  // The audit point of the room that took the player in last; shared, so
  // that a player that outlives its room still has it.
  void setPacketAudit(std::shared_ptr<const PacketAuditPoint> point) { audit_ = std::move(point); }

  const std::vector<Request>& requests() const { return requests_; }
  const std::vector<Packet>& notifications() const { return notifications_; }
  // The commands of the notifications, in order.
  std::vector<std::string> notifiedCommands() const;
  int polls() const { return polls_; }
  int kicks() const { return kicks_; }
  bool died() const { return died_; }
  void clearRecords();

  // Key "" of the save store holds the save of the game mode.
  FakeStore& saveStore() { return saveStore_; }
  FakeStore& globalStore() { return globalStore_; }

 private:
  int id_;
  std::string screenName_;
  std::string avatar_;
  PlayerState state_;
  int64_t totalGameTime_ = 0;
  GameData gameData_;
  bool thinking_ = false;
  bool died_ = false;
  int kicks_ = 0;
  int polls_ = 0;
  int notReadyPolls_ = 0;
  int notReadyLeft_ = 0;
  std::deque<std::string> replies_;
  PacketRouter* router_ = nullptr;
  std::shared_ptr<const PacketAuditPoint> audit_;
  std::vector<Request> requests_;
  std::vector<Packet> notifications_;
  FakeStore saveStore_;
  FakeStore globalStore_;
  HostOperations operations_;
};

class FakeRoom final : public NativeRoom, public AuditedHostRoom {
 public:
  struct PlayerWinRate {
    int id = 0;
    std::string mode;
    std::string role;
    GameResult result = ResultDraw;
    bool operator==(const PlayerWinRate&) const = default;
  };
  struct GeneralWinRate {
    std::string general;
    std::string mode;
    std::string role;
    GameResult result = ResultDraw;
    bool operator==(const GeneralWinRate&) const = default;
  };

  // Settings start as the CBOR of an empty map.
  explicit FakeRoom(int id);
  FakeRoom(const FakeRoom&) = delete;
  FakeRoom& operator=(const FakeRoom&) = delete;

  int getId() const override { return id_; }
  const HostList<NativeServerPlayer>& getPlayers() const override { return players_; }
  const HostList<NativeServerPlayer>& getObservers() const override { return observers_; }
  // The owner set, else the first player, else null.
  NativeServerPlayer* getOwner() const override;
  bool hasObserver(const NativeServerPlayer& player) const override;
  int getTimeout() const override { return timeout_; }
  std::string settings() const override { return settings_; }

  void delay(int ms) override { delays_.push_back(ms); }
  void setRequestTimer(int ms) override;
  void destroyRequestTimer() override { requestTimerRunning_ = false; }

  // Clears the died and thinking flags of every player.
  void gameOver() override;
  void updatePlayerWinRate(int id, std::string_view mode, std::string_view role,
                           GameResult result) override;
  void updateGeneralWinRate(std::string_view general, std::string_view mode, std::string_view role,
                            GameResult result) override;

  void increaseRefCount() override { ++refCount_; }
  // Raises qd::Error below zero: a release without a matching hold.
  void decreaseRefCount() override;

  int64_t getSessionId() const override { return sessionId_; }
  std::string getSessionData() const override { return sessionData_; }
  void setSessionData(std::string_view json) override { sessionData_ = json; }
  // A robot owned by the room, id below every id handed out before (shared
  // with the rooms of its thread) and unused among the room's players,
  // observers and robots. It joins neither list.
  NativeServerPlayer* addNpc() override;
  // The robot leaves npcs() and is recorded in removedNpcs(); it stays
  // alive with the room. Raises qd::Error for a player that is not one of
  // the room's robots.
  void removeNpc(NativeServerPlayer& player) override;

  bool saveGlobalState(std::string_view key, std::string_view json) override {
    return globalStore_->save(key, json);
  }
  StoredJson getGlobalSaveState(std::string_view key) override { return globalStore_->load(key); }
  bool hasOperation(HostOperation op) const override { return operations_.offers(op); }
  // Plays an older host that lacks the operation (or offers it again).
  void setOperationOffered(HostOperation op, bool offered) { operations_.set(op, offered); }

  // The audit of the packets to every player, observer and robot the room
  // took in.
  std::shared_ptr<PacketAuditPoint> packetAudit() override { return audit_; }

  // A player owned by the room, appended to the players.
  FakeServerPlayer& createPlayer(int id, std::string screenName = {}, std::string avatar = {});
  // Appends a player that the caller keeps.
  void addPlayer(FakeServerPlayer& player);
  FakeServerPlayer& createObserver(int id, std::string screenName = {}, std::string avatar = {});
  void addObserver(FakeServerPlayer& player);
  // False when no observer has that id.
  bool removeObserver(int id);
  void setOwner(FakeServerPlayer* owner) { owner_ = owner; }
  void setTimeout(int seconds) { timeout_ = seconds; }
  void setSettings(std::string data) { settings_ = std::move(data); }
  void setSessionId(int64_t id) { sessionId_ = id; }
  void setRefCount(int count) { refCount_ = count; }
  // Non-owning; the room's own store until set.
  void setGlobalStore(FakeStore& store) { globalStore_ = &store; }
  // Non-owning; robots then take their ids from this counter.
  void shareNpcIds(int& nextNpcId) { nextNpcId_ = &nextNpcId; }

  // The player, observer or robot of that id, or null.
  FakeServerPlayer* findPlayer(int id) const;
  const std::vector<FakeServerPlayer*>& players() const { return players_.items(); }
  const std::vector<FakeServerPlayer*>& observers() const { return observers_.items(); }
  const std::vector<FakeServerPlayer*>& npcs() const { return npcs_; }
  // The ids of the robots removed, in order.
  const std::vector<int>& removedNpcs() const { return removedNpcs_; }

  // Every delay asked, in order; the last, or nullopt.
  const std::vector<int>& delays() const { return delays_; }
  std::optional<int> lastDelay() const;
  const std::vector<int>& requestTimers() const { return requestTimers_; }
  std::optional<int> lastRequestTimer() const;
  bool requestTimerRunning() const { return requestTimerRunning_; }

  int gameOverCount() const { return gameOverCount_; }
  const std::vector<PlayerWinRate>& playerWinRates() const { return playerWinRates_; }
  const std::vector<GeneralWinRate>& generalWinRates() const { return generalWinRates_; }
  int refCount() const { return refCount_; }
  FakeStore& globalStore() { return *globalStore_; }

 private:
  bool idInUse(int id) const;

  int id_;
  FakeHostList<NativeServerPlayer, FakeServerPlayer> players_;
  FakeHostList<NativeServerPlayer, FakeServerPlayer> observers_;
  std::vector<FakeServerPlayer*> npcs_;
  std::vector<int> removedNpcs_;
  std::vector<std::unique_ptr<FakeServerPlayer>> owned_;
  std::shared_ptr<PacketAuditPoint> audit_ = std::make_shared<PacketAuditPoint>();
  FakeServerPlayer* owner_ = nullptr;
  int timeout_ = 15;
  std::string settings_;
  std::vector<int> delays_;
  std::vector<int> requestTimers_;
  bool requestTimerRunning_ = false;
  int gameOverCount_ = 0;
  std::vector<PlayerWinRate> playerWinRates_;
  std::vector<GeneralWinRate> generalWinRates_;
  int refCount_ = 0;
  int64_t sessionId_ = 0;
  std::string sessionData_ = "{}";
  int ownNextNpcId_ = -1;
  int* nextNpcId_ = &ownNextNpcId_;
  FakeStore ownStore_;
  FakeStore* globalStore_ = &ownStore_;
  HostOperations operations_;
};

class FakeLobbyTask final : public NativeLobbyTask {
 public:
  // The id must be negative. The host's own hold: the count starts at 1.
  FakeLobbyTask(int id, std::string taskType, std::string data = {},
                FakeServerPlayer* player = nullptr);
  FakeLobbyTask(const FakeLobbyTask&) = delete;
  FakeLobbyTask& operator=(const FakeLobbyTask&) = delete;

  int getId() const override { return id_; }
  std::string getTaskType() const override { return taskType_; }
  std::string getData() const override { return data_; }
  NativeServerPlayer* getPlayer() const override { return player_; }
  void delay(int ms) override { delays_.push_back(ms); }
  // Raises qd::Error below zero.
  void decreaseRefCount() override;

  bool saveGlobalState(std::string_view key, std::string_view json) override {
    return globalStore_->save(key, json);
  }
  StoredJson getGlobalSaveState(std::string_view key) override { return globalStore_->load(key); }
  // The player's global store; a task without a player has one of its own.
  bool savePlayerGlobalState(std::string_view key, std::string_view json) override {
    return playerStore().save(key, json);
  }
  StoredJson getPlayerGlobalSaveState(std::string_view key) override {
    return playerStore().load(key);
  }
  bool servedOverLink() const override { return overLink_; }

  void setGlobalStore(FakeStore& store) { globalStore_ = &store; }
  // Non-owning; the player's store (or the task's own) until set.
  void setPlayerStore(FakeStore& store) { playerStore_ = &store; }
  // Makes the task pose as the child-process link's copy.
  void setServedOverLink(bool flag) { overLink_ = flag; }
  void setRefCount(int count) { refCount_ = count; }

  FakeServerPlayer* player() const { return player_; }
  const std::vector<int>& delays() const { return delays_; }
  int refCount() const { return refCount_; }
  FakeStore& globalStore() { return *globalStore_; }
  FakeStore& playerStore() {
    if (playerStore_) return *playerStore_;
    return player_ ? player_->globalStore() : ownPlayerStore_;
  }

 private:
  int id_;
  std::string taskType_;
  std::string data_;
  FakeServerPlayer* player_;
  std::vector<int> delays_;
  int refCount_ = 1;
  FakeStore ownStore_;
  FakeStore ownPlayerStore_;
  FakeStore* globalStore_ = &ownStore_;
  FakeStore* playerStore_ = nullptr;
  bool overLink_ = false;
};

// Owns its rooms; they share the thread's global store and robot ids.
class FakeRoomThread final : public RoomThread {
 public:
  FakeRoomThread() = default;
  FakeRoomThread(const FakeRoomThread&) = delete;
  FakeRoomThread& operator=(const FakeRoomThread&) = delete;

  NativeRoom* getRoom(int id) const override { return findRoom(id); }
  bool isConsoleStart() const override { return consoleStart_; }

  // Raises qd::Error when a room of that id exists.
  FakeRoom& createRoom(int id);
  FakeRoom* findRoom(int id) const;
  // False when there is no such room.
  bool removeRoom(int id);
  void setConsoleStart(bool flag) { consoleStart_ = flag; }
  FakeStore& globalStore() { return globalStore_; }

 private:
  bool consoleStart_ = false;
  int nextNpcId_ = -1;
  FakeStore globalStore_;
  // Declared after what the rooms point to, so they go first.
  std::map<int, std::unique_ptr<FakeRoom>> rooms_;
};

// Owns its lobby tasks; they share the server's global store.
class FakeServer final : public NativeServer {
 public:
  FakeServer() = default;
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  NativeLobbyTask* getTask(int id) const override { return findTask(id); }

  // Raises qd::Error when a task of that id exists or the id is not negative.
  FakeLobbyTask& createTask(int id, std::string taskType, std::string data = {},
                            FakeServerPlayer* player = nullptr);
  FakeLobbyTask* findTask(int id) const;
  bool removeTask(int id);
  FakeStore& globalStore() { return globalStore_; }

 private:
  FakeStore globalStore_;
  std::map<int, std::unique_ptr<FakeLobbyTask>> tasks_;
};

}  // namespace qd
