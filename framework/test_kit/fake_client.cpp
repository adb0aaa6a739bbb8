// The fake client, its packet entry and the routing into it.
#include "framework/test_kit/fake_client.h"

#include "framework/core/codec.h"
#include "framework/core/current_room.h"

namespace qd {

namespace {
// One entry for the whole process, so all fake clients share it. Being a function-local static, it
// is ready at its first use, whatever order other statics are set up in.
ClientPacketEntry& installedEntry() {
  static ClientPacketEntry entry;
  return entry;
}
}  // namespace

// ---- FakeClient ----

namespace {
// Fits the test's factory to the type the base client takes. Both branches yield a FakePlayer,
// which is what makes the static_cast in addPlayer and getSelf valid.
LocalClient::PlayerFactory fakePlayers(FakeClient::PlayerFactory make) {
  return [make = std::move(make)](int id, std::string name,
                                  std::string avatar) -> std::unique_ptr<LocalClientPlayer> {
    if (make) return make(id, std::move(name), std::move(avatar));
    return std::make_unique<FakePlayer>(id, std::move(name), std::move(avatar));
  };
}
}  // namespace

FakeClient::FakeClient(int selfId, std::string screenName, std::string avatar,
                       PlayerFactory makePlayer)
    : LocalClient(selfId, std::move(screenName), std::move(avatar),
                  fakePlayers(std::move(makePlayer))) {}

FakePlayer& FakeClient::addPlayer(int id, std::string name, std::string avatar) {
  auto& player =
      static_cast<FakePlayer&>(LocalClient::addPlayer(id, std::move(name), std::move(avatar)));
  // The died flag lives in FakePlayer, out of the base client's reach, so a player re-added under
  // a known id would stay dead without this.
  player.setDied(false);
  return player;
}

void FakeClient::notifyUI(std::string_view command, const Value& data) {
  uiCommands_.push_back({std::string(command), data});
  // Queued before the base call, so a scripted reaction run by that call already finds the reply
  // in the list.
  if (command == "ReplyToServer") _reply_list.push_back(data);
  LocalClient::notifyUI(command, data);
}

void FakeClient::notifyServer(std::string_view command, std::string_view text) {
  hostCalls_.push_back(Value::list({"notifyServer", command, text}));
}

void FakeClient::sendSetupPacket(const Value& value) {
  hostCalls_.push_back(Value::list({"sendSetupPacket", value}));
}

void FakeClient::saveRecord(std::string_view text, std::string_view label) {
  // The record text is kept as a bytes value and the label as text, so a test has to read them
  // differently.
  hostCalls_.push_back(Value::list({"saveRecord", Value::bytes(std::string(text)), label}));
}

void FakeClient::replyToServer(std::string_view command, std::string_view text) {
  hostCalls_.push_back(Value::list({"replyToServer", command, text}));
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
  // Nothing prepared gives nullopt rather than an encoded nil. Replies stay values until they are
  // taken, so a test can still change the queue.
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

// Guards nest: each puts back the entry it found, so they must end in reverse order of creation.
// An empty entry brings back recording for the guard's lifetime.
ClientEntryGuard::ClientEntryGuard(ClientPacketEntry entry)
    : previous_(std::exchange(installedEntry(), std::move(entry))) {}

ClientEntryGuard::~ClientEntryGuard() { installedEntry() = std::move(previous_); }

void routeToClient(FakeClient& client, std::string_view command, std::string_view data,
                   bool isRequest) {
  // Packets are sent while the server room is playing, so its room and Self are still installed
  // here. Both guards last until the entry has returned or thrown.
  RoomInstanceGuard noServerRoom(nullptr);
  SelfGuard self(ClientSelf());
  runClientEntry(client, command, data, isRequest);
}

}  // namespace qd
