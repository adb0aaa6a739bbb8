// The fake client, its packet entry and the routing into it.
#include "framework/test_kit/fake_client.h"

#include "framework/core/codec.h"
#include "framework/core/current_room.h"

namespace qd {

namespace {
ClientPacketEntry& installedEntry() {
  static ClientPacketEntry entry;
  return entry;
}
}  // namespace

// ---- FakeClient ----

FakeClient::FakeClient(int selfId, std::string screenName, std::string avatar) {
  _self = &addPlayer(selfId, std::move(screenName), std::move(avatar));
}

FakeClient::~FakeClient() {
  // The client objects point at the players: they go first.
  clientHolder().replaced.clear();
  clientHolder().current.reset();
}

void FakeClient::rekeyPlayers() {
  std::vector<std::unique_ptr<FakePlayer>> moved;
  for (auto it = players.begin(); it != players.end();) {
    if (it->first == it->second->getId()) {
      ++it;
      continue;
    }
    moved.push_back(std::move(it->second));
    it = players.erase(it);
  }
  for (auto& p : moved) {
    auto& slot = players[p->getId()];
    // A player that took a taken id (the own player at "Setup") replaces
    // the one there, which stays alive for what still points at it.
    if (slot) displaced_.push_back(std::move(slot));
    slot = std::move(p);
  }
}

FakePlayer& FakeClient::addPlayer(int id, std::string name, std::string avatar) {
  rekeyPlayers();
  auto it = players.find(id);
  if (it == players.end()) {
    auto player = std::make_unique<FakePlayer>(id, std::move(name), std::move(avatar));
    return *players.emplace(id, std::move(player)).first->second;
  }
  FakePlayer& player = *it->second;
  player.setScreenName(std::move(name));
  player.setAvatar(std::move(avatar));
  player.addTotalGameTime(-player.getTotalGameTime());
  player.setState(Player_Online);
  player.setDied(false);
  return player;
}

void FakeClient::removePlayer(int id) {
  rekeyPlayers();
  auto it = players.find(id);
  if (it == players.end()) return;
  // No dangling own player: the client then has none.
  if (_self == it->second.get()) _self = nullptr;
  players.erase(it);
}

void FakeClient::changeSelf(int id) {
  rekeyPlayers();
  auto it = players.find(id);
  if (it != players.end()) _self = it->second.get();
  if (_ui.onChangeSelf) _ui.onChangeSelf(id);
}

void FakeClient::notifyUI(std::string_view command, const Value& data) {
  uiCommands_.push_back({std::string(command), data});
  if (command == "ReplyToServer") _reply_list.push_back(data);
  if (_ui.cb) _ui.cb(command, data);
}

void FakeClient::notifyServer(std::string_view command, std::string_view text) {
  hostCalls_.push_back(Value::list({"notifyServer", command, text}));
}

void FakeClient::sendSetupPacket(const Value& value) {
  hostCalls_.push_back(Value::list({"sendSetupPacket", value}));
}

void FakeClient::saveRecord(std::string_view text, std::string_view label) {
  hostCalls_.push_back(Value::list({"saveRecord", Value::bytes(std::string(text)), label}));
}

void FakeClient::replyToServer(std::string_view command, std::string_view text) {
  hostCalls_.push_back(Value::list({"replyToServer", command, text}));
}

std::optional<int> FakeClient::selfId() const {
  if (!_self) return std::nullopt;
  return _self->getId();
}

void FakeClient::onRequest(NativeServerPlayer& /*player*/, std::string_view command,
                           std::string_view data) {
  routeToClient(*this, command, data, /*isRequest=*/true);
}

void FakeClient::onNotify(NativeServerPlayer& /*player*/, std::string_view command,
                          std::string_view data) {
  routeToClient(*this, command, data, /*isRequest=*/false);
}

std::optional<std::string> FakeClient::takeReply() {
  if (_reply_list.empty()) return std::nullopt;
  Value reply = std::move(_reply_list.front());
  _reply_list.pop_front();
  return encodeCbor(reply);
}

void FakeClient::recordPacket(std::string_view command, std::string_view data, bool isRequest) {
  packets_.push_back({std::string(command), std::string(data), isRequest});
}

// ---- the packet entry ----

void runClientEntry(FakeClient& client, std::string_view command, std::string_view data,
                    bool isRequest) {
  // A copy: the entry may install another while it runs.
  if (const ClientPacketEntry entry = installedEntry()) {
    entry(client, command, data, isRequest);
  } else {
    client.recordPacket(command, data, isRequest);
  }
}

ClientEntryGuard::ClientEntryGuard(ClientPacketEntry entry)
    : previous_(std::exchange(installedEntry(), std::move(entry))) {}

ClientEntryGuard::~ClientEntryGuard() { installedEntry() = std::move(previous_); }

void routeToClient(FakeClient& client, std::string_view command, std::string_view data,
                   bool isRequest) {
  RoomInstanceGuard noServerRoom(nullptr);
  SelfGuard self(ClientSelf());
  runClientEntry(client, command, data, isRequest);
}

}  // namespace qd
