// Copies of the parent's host objects in the child: players, rooms, lobby
// tasks, the room thread and the server, built from the records the parent
// sends. Plain getters answer from the copy; every other operation is an
// outbound call named "<Class>_<operation>".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/core/value.h"
#include "framework/host/server_host.h"
#include "framework/server/rpc/link.h"

namespace qd::rpc {

// The bytes of a data text as the parent sent it: a byte string or a text
// (CBOR framing), or a text with one code point per byte (JSON framing).
std::optional<std::string> dataFromWire(const Value& value, Framing framing);
// A data text as the parent expects it: a byte string, which the JSON
// framing writes with one code point per byte.
Value dataToWire(std::string_view bytes);
// A record text decoded as a CBOR map whose fields the proxies read are
// checked: connId, id, ownerId and timeout ints, totalGameTime a whole
// number, state a player state, the gameData entries ints, the names and
// data texts texts, players and observers lists of player records checked
// alike. A whole number held as a real (15.0) is written back as its
// integer. Otherwise the refusal, naming the field ("players[0].id") and
// the reason.
std::variant<Value, std::string> readRecord(const Value& text, Framing framing);
// readRecord's record; nullopt for a refusal.
std::optional<Value> decodeRecord(const Value& text, Framing framing);

template <typename T, typename Item>
class OwningHostList final : public HostList<T> {
 public:
  int length() const override { return static_cast<int>(items.size()); }
  T* at(int i) const override {
    return i >= 0 && i < length() ? items[static_cast<size_t>(i)].get() : nullptr;
  }
  std::vector<std::unique_ptr<Item>> items;
};

class PlayerProxy final : public NativeServerPlayer {
 public:
  // record: a decoded player record.
  PlayerProxy(const Value& record, Caller& caller);

  int connId() const { return connId_; }
  void setState(PlayerState state) { state_ = state; }

  int getId() const override { return id_; }
  std::string getScreenName() const override { return screenName_; }
  std::string getAvatar() const override { return avatar_; }
  int64_t getTotalGameTime() const override { return totalGameTime_; }
  PlayerState getState() const override { return state_; }
  GameData getGameData() const override { return gameData_; }

  void doRequest(std::string_view command, std::string_view data, int timeout,
                 int64_t timestamp) override;
  // "__cancel" when the call fails.
  std::string waitForReply(int timeout) override;
  bool thinking() const override;
  void setThinking(bool flag) override;
  void doNotify(std::string_view command, std::string_view data) override;
  void emitKick() override;
  void setDied(bool flag) override;
  bool saveState(std::string_view json) override;
  StoredJson getSaveState() override;
  bool saveGlobalState(std::string_view key, std::string_view json) override;
  StoredJson getGlobalSaveState(std::string_view key) override;

 private:
  std::optional<Value> call(std::string_view op, ValueList rest) const;

  Caller* caller_;
  int connId_;
  int id_;
  std::string screenName_;
  std::string avatar_;
  int64_t totalGameTime_;
  PlayerState state_;
  GameData gameData_;
};

class RoomProxy final : public NativeRoom {
 public:
  RoomProxy(const Value& record, Caller& caller);

  // The first player or observer of that id, else null.
  PlayerProxy* findPlayer(int id) const;
  PlayerProxy* findObserver(int id) const;
  void addObserver(std::unique_ptr<PlayerProxy> player);
  // False when no observer has that id. The removed copy is kept alive, as
  // the room may still hold it.
  bool removeObserver(int id);

  int getId() const override { return id_; }
  const HostList<NativeServerPlayer>& getPlayers() const override { return players_; }
  const HostList<NativeServerPlayer>& getObservers() const override { return observers_; }
  NativeServerPlayer* getOwner() const override { return findPlayer(ownerId_); }
  bool hasObserver(const NativeServerPlayer& player) const override {
    return findObserver(player.getId()) != nullptr;
  }
  int getTimeout() const override { return timeout_; }
  std::string settings() const override { return settings_; }

  void delay(int ms) override;
  void setRequestTimer(int ms) override;
  void destroyRequestTimer() override;
  void gameOver() override;
  void updatePlayerWinRate(int id, std::string_view mode, std::string_view role,
                           GameResult result) override;
  void updateGeneralWinRate(std::string_view general, std::string_view mode,
                            std::string_view role, GameResult result) override;
  // The parent keeps its own count: nothing is sent.
  void increaseRefCount() override {}
  void decreaseRefCount() override;
  int64_t getSessionId() const override;
  // "{}" when the call fails.
  std::string getSessionData() const override;
  void setSessionData(std::string_view json) override;
  // Null when the parent gives no record.
  NativeServerPlayer* addNpc() override;
  // Sends the robot's connId; the player must be a copy made by this link.
  void removeNpc(NativeServerPlayer& player) override;
  bool saveGlobalState(std::string_view key, std::string_view json) override;
  StoredJson getGlobalSaveState(std::string_view key) override;

 private:
  std::optional<Value> call(std::string_view op, ValueList rest) const;

  Caller* caller_;
  int id_;
  int ownerId_;
  int timeout_;
  std::string settings_;
  OwningHostList<NativeServerPlayer, PlayerProxy> players_;
  OwningHostList<NativeServerPlayer, PlayerProxy> observers_;
  std::vector<std::unique_ptr<PlayerProxy>> retired_;
  std::vector<std::unique_ptr<PlayerProxy>> npcs_;
};

class TaskProxy final : public NativeLobbyTask {
 public:
  TaskProxy(const Value& record, Caller& caller);

  int getId() const override { return id_; }
  std::string getTaskType() const override { return taskType_; }
  std::string getData() const override { return data_; }
  // A new copy on every call; null when the task has no player.
  NativeServerPlayer* getPlayer() const override;
  void delay(int ms) override;
  void decreaseRefCount() override;
  bool saveGlobalState(std::string_view key, std::string_view json) override;
  StoredJson getGlobalSaveState(std::string_view key) override;
  bool savePlayerGlobalState(std::string_view key, std::string_view json) override;
  StoredJson getPlayerGlobalSaveState(std::string_view key) override;
  bool servedOverLink() const override { return true; }

 private:
  std::optional<Value> call(std::string_view op, ValueList rest) const;

  Caller* caller_;
  int id_;
  std::string taskType_;
  std::string data_;
  mutable std::vector<std::unique_ptr<PlayerProxy>> players_;
};

class RoomThreadProxy final : public RoomThread {
 public:
  explicit RoomThreadProxy(Caller& caller) : caller_(&caller) {}
  // Fetches the room record: a new copy on every call, null without one.
  NativeRoom* getRoom(int id) const override;
  bool isConsoleStart() const override { return false; }

 private:
  Caller* caller_;
  mutable std::vector<std::unique_ptr<RoomProxy>> rooms_;
};

class ServerProxy final : public NativeServer {
 public:
  explicit ServerProxy(Caller& caller) : caller_(&caller) {}
  // Fetches the task record: a new copy on every call, null without one.
  NativeLobbyTask* getTask(int id) const override;

 private:
  Caller* caller_;
  mutable std::vector<std::unique_ptr<TaskProxy>> tasks_;
};

}  // namespace qd::rpc
