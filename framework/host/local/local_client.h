// The native client of an in-process client: its native players by id, the
// local user's own player among them, and the front-end's end of the UI as
// callbacks. It talks to no server: what a client sends its host (replies,
// notifications, setup packets, records, finished games) is dropped, since
// the in-process connection that feeds it answers for itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"
#include "framework/host/client_host.h"
#include "framework/host/host_list.h"
#include "framework/host/server_host.h"

namespace qd {

// A native player with stored fields; the total game time adds up.
class LocalClientPlayer : public NativeClientPlayer {
 public:
  LocalClientPlayer(int id, std::string screenName, std::string avatar)
      : id_(id), screenName_(std::move(screenName)), avatar_(std::move(avatar)) {}
  LocalClientPlayer(const LocalClientPlayer&) = delete;
  LocalClientPlayer& operator=(const LocalClientPlayer&) = delete;

  int getId() const override { return id_; }
  std::string getScreenName() const override { return screenName_; }
  std::string getAvatar() const override { return avatar_; }
  PlayerState getState() const override { return state_; }
  int64_t getTotalGameTime() const override { return totalGameTime_; }
  void addTotalGameTime(int64_t seconds) override { totalGameTime_ += seconds; }
  // [total, win, run]; empty until set.
  const HostList<int>& getGameData() const override { return gameData_; }

  void setId(int id) override { id_ = id; }
  void setScreenName(std::string name) override { screenName_ = std::move(name); }
  void setAvatar(std::string avatar) override { avatar_ = std::move(avatar); }
  void setState(PlayerState state) override { state_ = state; }
  void setGameData(int total, int win, int run) override {
    gameData_ = ValueHostList<int>({total, win, run});
  }

 private:
  int id_;
  std::string screenName_;
  std::string avatar_;
  PlayerState state_ = Player_Online;
  int64_t totalGameTime_ = 0;
  ValueHostList<int> gameData_;
};

// The front-end's end of an in-process client: reactions that run inside
// the client's call, as a real front-end's do.
struct ClientUi {
  // Inside notifyUI.
  std::function<void(std::string_view command, const Value& data)> cb;
  // Inside changeSelf, after the own player changed.
  std::function<void(int id)> onChangeSelf;
};

class LocalClient : public NativeClient {
 public:
  // Makes the players of addPlayer; plain LocalClientPlayers when empty.
  using PlayerFactory = std::function<std::unique_ptr<LocalClientPlayer>(int id, std::string name,
                                                                         std::string avatar)>;

  // The own player, kept among the players.
  explicit LocalClient(int selfId, std::string screenName = {}, std::string avatar = {},
                       PlayerFactory makePlayer = {});
  ~LocalClient() override;
  LocalClient(const LocalClient&) = delete;
  LocalClient& operator=(const LocalClient&) = delete;

  // A player of a known id is reset in place (name, avatar, time 0,
  // online), so that what points at it stays valid.
  LocalClientPlayer& addPlayer(int id, std::string name, std::string avatar) override;
  // Forgets the player; the own player too, and then the client has none.
  void removePlayer(int id) override;
  LocalClientPlayer* getSelf() const override { return self_; }
  // Keeps the current own player when no player has that id; then runs the
  // front-end's reaction.
  void changeSelf(int id) override;
  // Hands the command to the front-end's callback.
  void notifyUI(std::string_view command, const Value& data) override;
  void notifyServer(std::string_view, std::string_view) override {}
  void sendSetupPacket(const Value&) override {}
  void setupServerLag(int64_t) override {}
  void saveRecord(std::string_view, std::string_view) override {}
  void saveGameData(const FinishedGameData&) override {}
  void replyToServer(std::string_view, std::string_view) override {}
  void installMyAESKey() override {}

  // The own player's id; nullopt while the client has none.
  std::optional<int> selfId() const;
  // By id; a player whose id changed (setId) is filed under its new id at
  // the next add, remove or self switch.
  const std::map<int, std::unique_ptr<LocalClientPlayer>>& players() const { return players_; }
  ClientUi& ui() { return ui_; }

 protected:
  std::map<int, std::unique_ptr<LocalClientPlayer>> players_;
  // One of players_, or null.
  LocalClientPlayer* self_ = nullptr;
  ClientUi ui_;

 private:
  void rekeyPlayers();

  PlayerFactory makePlayer_;
  // Players that another took the id of, alive for what still points at
  // them.
  std::vector<std::unique_ptr<LocalClientPlayer>> displaced_;
};

}  // namespace qd
