// The client end of the self-test host: fake native players, the fake client
// that a seat's packets reach (it records the UI commands it is given and
// queues the replies its front-end sends), the client's packet entry (a
// recording client until the real client plugs in) and the routing that runs
// it as if the packet had come over the network.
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

#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/core/value.h"
#include "framework/host/client_host.h"
#include "framework/host/fake_server_host.h"
#include "framework/host/host_list.h"
#include "framework/host/local/local_client.h"
#include "framework/host/packet_router.h"
#include "framework/host/server_host.h"

namespace qd {

class FakeClient;
class PlayerBase;

// The owning host list under the name the tests know.
template <typename T>
using FakeQList = ValueHostList<T>;

// A native player as the client sees it: stored fields, no host behind.
// Its total game time stays 0: a fake host keeps no time. A test that
// follows the time derives a player that adds it up (FakeClient's player
// factory).
class FakePlayer : public LocalClientPlayer {
 public:
  using LocalClientPlayer::LocalClientPlayer;

  int64_t getTotalGameTime() const override { return 0; }
  void addTotalGameTime(int64_t /*seconds*/) override {}
  bool died() const { return died_; }
  void setDied(bool flag) { died_ = flag; }

  // The in-process client that receives this seat's packets; null for a
  // seat that nobody watches. Non-owning.
  FakeClient* _fake_router = nullptr;

 private:
  bool died_ = false;
};

// The harness's end of the client's UI; `cb` runs after the command was
// recorded.
using FakeUI = ClientUi;

// The native client of one in-process client. Server players route to it
// (it is their router): requests always, notifications only from its own
// player's connection; it answers their polls from its prepared replies,
// to which the front-end's "ReplyToServer" adds.
class FakeClient final : public LocalClient, public PacketRouter {
 public:
  struct Packet {
    std::string command;
    std::string data;
    bool isRequest = false;
  };
  struct UiCommand {
    std::string command;
    Value data;
  };
  // Makes the players of addPlayer; plain FakePlayers when empty.
  using PlayerFactory =
      std::function<std::unique_ptr<FakePlayer>(int id, std::string name, std::string avatar)>;

  // The own player, kept among the players.
  explicit FakeClient(int selfId, std::string screenName = {}, std::string avatar = {},
                      PlayerFactory makePlayer = {});
  FakeClient(const FakeClient&) = delete;
  FakeClient& operator=(const FakeClient&) = delete;

  // ---- NativeClient ----
  // A player of a known id is reset in place (name, avatar, time 0, online,
  // not died), so that what points at it stays valid.
  FakePlayer& addPlayer(int id, std::string name, std::string avatar) override;
  FakePlayer* getSelf() const override { return static_cast<FakePlayer*>(self_); }
  // Records the command, queues a "ReplyToServer" value as the next reply,
  // then runs the scripted reaction.
  void notifyUI(std::string_view command, const Value& data) override;
  void notifyServer(std::string_view command, std::string_view text) override;
  void sendSetupPacket(const Value& value) override;
  void setupServerLag(int64_t ms) override { serverLag_ = ms; }
  void saveRecord(std::string_view text, std::string_view label) override;
  void saveGameData(const FinishedGameData& data) override { savedGames_.push_back(data); }
  void replyToServer(std::string_view command, std::string_view text) override;

  // ---- PacketRouter ----
  std::optional<int> selfId() const override { return LocalClient::selfId(); }
  void onRequest(NativeServerPlayer& player, std::string_view command,
                 std::string_view data) override;
  void onNotify(NativeServerPlayer& player, std::string_view command,
                std::string_view data) override;
  // The oldest prepared reply, CBOR-encoded, removed.
  std::optional<std::string> takeReply() override;

  // What the recording client was given, in order.
  const std::vector<Packet>& packets() const { return packets_; }
  void recordPacket(std::string_view command, std::string_view data, bool isRequest);
  // The UI commands in call order.
  const std::vector<UiCommand>& uiCommands() const { return uiCommands_; }
  void clearUiCommands() { uiCommands_.clear(); }
  // What the client sent its host besides UI commands: [operation, value …]
  // lists in call order ("notifyServer", "sendSetupPacket", "saveRecord",
  // "replyToServer").
  const std::vector<Value>& hostCalls() const { return hostCalls_; }
  std::optional<int64_t> serverLag() const { return serverLag_; }
  const std::vector<FinishedGameData>& savedGames() const { return savedGames_; }

  // By id; every one a FakePlayer. A player whose id changed (setId) is
  // filed under its new id at the next add, remove or self switch.
  std::map<int, std::unique_ptr<LocalClientPlayer>>& players = players_;
  // Prepared replies, oldest first.
  std::deque<Value> _reply_list;
  FakeUI& _ui = ui_;

 private:
  std::vector<Packet> packets_;
  std::vector<UiCommand> uiCommands_;
  std::vector<Value> hostCalls_;
  std::optional<int64_t> serverLag_;
  std::vector<FinishedGameData> savedGames_;
};

// The client's packet entry: the native client, the command, the data text
// and whether the packet is a request.
using ClientPacketEntry = std::function<void(NativeClient& client, std::string_view command,
                                             std::string_view data, bool isRequest)>;

// Runs the installed client entry on a packet; without one the fake client
// records it.
void runClientEntry(FakeClient& client, std::string_view command, std::string_view data,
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

// Hands a packet to the client as one that came over the network: no server
// room is current and Self is ClientSelf meanwhile; both are restored
// afterwards, also when the client throws.
void routeToClient(FakeClient& client, std::string_view command, std::string_view data,
                   bool isRequest);

}  // namespace qd
