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
PlayerBase* gClientSelf = nullptr;
}  // namespace

// ---- FakeClient ----

FakeClient::FakeClient(int selfId, std::string screenName, std::string avatar) {
  _self = &addPlayer(selfId, std::move(screenName), std::move(avatar));
}

FakePlayer& FakeClient::addPlayer(int id, std::string name, std::string avatar) {
  auto player = std::make_unique<FakePlayer>(id, std::move(name), std::move(avatar));
  FakePlayer& added = *player;
  auto it = players.find(id);
  if (it == players.end()) {
    players.emplace(id, std::move(player));
  } else {
    if (_self == it->second.get()) _self = &added;
    it->second = std::move(player);
  }
  return added;
}

void FakeClient::removePlayer(int id) {
  auto it = players.find(id);
  if (it == players.end()) return;
  // No dangling own player: the client then has none.
  if (_self == it->second.get()) _self = nullptr;
  players.erase(it);
}

void FakeClient::changeSelf(int id) {
  auto it = players.find(id);
  if (it != players.end()) _self = it->second.get();
}

void FakeClient::notifyUI(std::string_view command, const Value& data) const {
  if (_ui.cb) _ui.cb(command, data);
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

void ClientCallback(FakeClient& client, std::string_view command, std::string_view data,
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

PlayerBase* ClientSelf() { return gClientSelf; }
void setClientSelf(PlayerBase* player) { gClientSelf = player; }

void routeToClient(FakeClient& client, std::string_view command, std::string_view data,
                   bool isRequest) {
  RoomInstanceGuard noServerRoom(nullptr);
  SelfGuard self(ClientSelf());
  ClientCallback(client, command, data, isRequest);
}

}  // namespace qd
