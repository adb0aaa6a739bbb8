// The client end of the self-test host: fake native players, the fake client
// that a seat's packets reach, the client's packet entry (a recording client
// until the real client plugs in) and the routing that runs it as if the
// packet had come over the network.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/error.h"
#include "framework/core/value.h"
#include "framework/host/fake_server_host.h"
#include "framework/host/server_host.h"

namespace qd {

class FakeClient;
class PlayerBase;

// A host list that owns its items; at() hands out pointers into it, as a
// host list does from its const accessor.
template <typename T>
class FakeQList final : public HostList<T> {
 public:
  FakeQList() = default;
  explicit FakeQList(std::vector<T> items) : items_(std::move(items)) {}

  int length() const override { return static_cast<int>(items_.size()); }
  T* at(int i) const override {
    QD_CHECK(i >= 0 && i < length());
    return &items_[static_cast<size_t>(i)];
  }
  const std::vector<T>& items() const { return items_; }

 private:
  mutable std::vector<T> items_;
};

// A native player as the client sees it: stored fields, no host behind.
class FakePlayer {
 public:
  FakePlayer(int id, std::string screenName, std::string avatar)
      : id_(id), screenName_(std::move(screenName)), avatar_(std::move(avatar)) {}
  FakePlayer(const FakePlayer&) = delete;
  FakePlayer& operator=(const FakePlayer&) = delete;

  int getId() const { return id_; }
  std::string getScreenName() const { return screenName_; }
  std::string getAvatar() const { return avatar_; }
  PlayerState getState() const { return state_; }
  bool died() const { return died_; }
  // Playing time is not kept.
  int64_t getTotalGameTime() const { return 0; }
  void addTotalGameTime(int64_t /*seconds*/) {}
  // [total, win, run]; empty until set.
  const HostList<int>& getGameData() const { return gameData_; }

  void setId(int id) { id_ = id; }
  void setScreenName(std::string name) { screenName_ = std::move(name); }
  void setAvatar(std::string avatar) { avatar_ = std::move(avatar); }
  void setState(PlayerState state) { state_ = state; }
  void setDied(bool flag) { died_ = flag; }
  void setGameData(int total, int win, int run) { gameData_ = FakeQList<int>({total, win, run}); }

  // The in-process client that receives this seat's packets; null for a
  // seat that nobody watches. Non-owning.
  FakeClient* _fake_router = nullptr;

 private:
  int id_;
  std::string screenName_;
  std::string avatar_;
  PlayerState state_ = Player_Online;
  bool died_ = false;
  FakeQList<int> gameData_;
};

// The harness's end of the client's UI.
struct FakeUI {
  std::function<void(std::string_view command, const Value& data)> cb;
};

// The native client of one in-process client. Server players route to it
// (it is their router): requests always, notifications only from its own
// player's connection; it answers their polls from its prepared replies.
class FakeClient final : public PacketRouter {
 public:
  struct Packet {
    std::string command;
    std::string data;
    bool isRequest = false;
  };

  // The own player, kept among the players.
  explicit FakeClient(int selfId, std::string screenName = {}, std::string avatar = {});
  FakeClient(const FakeClient&) = delete;
  FakeClient& operator=(const FakeClient&) = delete;

  // A new fake player kept by id; it replaces one of the same id (and
  // becomes the own player when that one was).
  FakePlayer& addPlayer(int id, std::string name, std::string avatar);
  // Forgets the player; the own player too, and then the client has none.
  void removePlayer(int id);
  FakePlayer* getSelf() const { return _self; }
  // Keeps the current own player when no player has that id.
  void changeSelf(int id);
  void notifyUI(std::string_view command, const Value& data) const;

  // The client's calls to its host that the in-process host ignores.
  template <typename... Args>
  void sendSetupPacket(Args&&...) {}
  template <typename... Args>
  void setupServerLag(Args&&...) {}
  template <typename... Args>
  void replyToServer(Args&&...) {}
  template <typename... Args>
  void notifyServer(Args&&...) {}
  template <typename... Args>
  void saveRecord(Args&&...) {}
  template <typename... Args>
  void saveGameData(Args&&...) {}
  template <typename... Args>
  void installMyAESKey(Args&&...) {}

  // ---- PacketRouter ----
  std::optional<int> selfId() const override;
  void onRequest(NativeServerPlayer& player, std::string_view command,
                 std::string_view data) override;
  void onNotify(NativeServerPlayer& player, std::string_view command,
                std::string_view data) override;
  // The oldest prepared reply, CBOR-encoded, removed.
  std::optional<std::string> takeReply() override;

  // What the recording client was given, in order.
  const std::vector<Packet>& packets() const { return packets_; }
  void recordPacket(std::string_view command, std::string_view data, bool isRequest);

  std::map<int, std::unique_ptr<FakePlayer>> players;
  // The client's own player, one of `players`, or null.
  FakePlayer* _self = nullptr;
  // Prepared replies, oldest first.
  std::deque<Value> _reply_list;
  FakeUI _ui;

 private:
  std::vector<Packet> packets_;
};

// The client's packet entry: the client, the command, the data text and
// whether the packet is a request.
using ClientPacketEntry = std::function<void(FakeClient& client, std::string_view command,
                                             std::string_view data, bool isRequest)>;

// Runs the installed client on a packet; without one the client records it.
void ClientCallback(FakeClient& client, std::string_view command, std::string_view data,
                    bool isRequest);

// Installs the in-process client's packet entry for its lifetime and
// restores the previous one.
class ClientEntryGuard {
 public:
  explicit ClientEntryGuard(ClientPacketEntry entry);
  ~ClientEntryGuard();
  ClientEntryGuard(const ClientEntryGuard&) = delete;
  ClientEntryGuard& operator=(const ClientEntryGuard&) = delete;

 private:
  ClientPacketEntry previous_;
};

// The in-process client's own player on the client side, which becomes
// Self while the client handles a packet; null when none.
PlayerBase* ClientSelf();
void setClientSelf(PlayerBase* player);

// Hands a packet to the client as one that came over the network: no server
// room is current and Self is ClientSelf meanwhile; both are restored
// afterwards, also when the client throws.
void routeToClient(FakeClient& client, std::string_view command, std::string_view data,
                   bool isRequest);

}  // namespace qd
