// A server seat's notifications to its viewers and observers, reconnection,
// the server layer of its snapshot and its stored states.
#include "framework/server/server_player_base.h"

#include <algorithm>

#include "framework/core/codec.h"
#include "framework/core/coroutine.h"
#include "framework/server/server_room_base.h"
#include "framework/server/stored_state.h"

namespace qd {

// One mutable object for the process: a change made through the reference holds for every later
// reader.
HostOptions& hostOptions() {
  static HostOptions options;
  return options;
}

// Searches the keys seen so far and encodes only on a miss. If three viewers have keys 1, 1 and 2,
// the encoder runs twice and the second viewer gets the first one's bytes.
std::string_view ViewPayloads::bytesFor(const NotifyView& view) {
  const int64_t key = keyOf(view);
  // The count covers boxed entries too. With 6 payloads the first loop stops at the 4 inline ones
  // and the second covers the other 2.
  const int inlined = std::min(count_, kInline);
  for (int i = 0; i < inlined; ++i) {
    if (inline_[i].key == key) return inline_[i].bytes;
  }
  for (const std::unique_ptr<Entry>& e : more_) {
    if (e->key == key) return e->bytes;
  }
  // The key must be in the entry before encode, which reads it from there.
  Entry& entry = add(key);
  encode(entry);
  // The view may point into the entry's own string, and a short string keeps its characters inside
  // the object; that is why entries must never move.
  return entry.bytes;
}

ViewPayloads::Entry& ViewPayloads::add(int64_t key) {
  Entry* entry;
  // Counts 0 to 3 pick an inline slot; the fifth payload, at count 4, is the first to be boxed.
  if (count_ < kInline) {
    entry = &inline_[count_];
  } else {
    more_.push_back(std::make_unique<Entry>());
    entry = more_.back().get();
  }
  ++count_;
  entry->key = key;
  return *entry;
}

// The own native player fills three roles at first: controller, owner of the seat and sole viewer.
// The first and last may change later, so code that means the person's own connection must use
// _splayer.
ServerPlayerBase::ServerPlayerBase(NativeServerPlayer& player)
    : serverplayer(&player), _splayer(&player), _observers{&player} {
  setId(player.getId());
}

// ---- notifications ----

template <typename ViewerBytes, typename ObserverBytes>
void ServerPlayerBase::fanOut(std::string_view command, ViewerBytes viewerBytes,
                              ObserverBytes observerBytes) {
  // By index: a host call may change the lists (child-process mode).
  for (size_t i = 0; i < _observers.size(); ++i) {
    NativeServerPlayer* viewer = _observers[i];
    // A robot viewer is neither sent to nor counted.
    if (viewer->getState() == Player_Robot) continue;
    // Counted whether or not this view gets anything: the flood guard's
    // pauses, and with them the game's time, are the same with the host's
    // masking on and off.
    if (room) room->noteNotifyPacket();
    // Asked for only once a recipient is known, so a seat with only robots watching costs no
    // encoding with per-view payloads.
    const std::string_view bytes = viewerBytes();
    if (bytes.empty()) continue;
    viewer->doNotify(command, bytes);
  }
  // A seat without a room still reaches its viewers; outside observers and the flood guard need
  // the room.
  if (!room) return;
  if (command != "Reconnect") {
    for (size_t i = 0; i < room->observers.size(); ++i) {
      const ObserverEntry& entry = room->observers[i];
      if (entry.watchedId != id()) continue;
      NativeServerPlayer* connection = room->observerConnection(entry);
      // The room's list can name a connection that is gone or that the native room no longer
      // holds, so both are checked before sending.
      if (!connection || !room->room->hasObserver(*connection)) continue;
      if (connection->getState() == Player_Robot) continue;
      const std::string_view bytes = observerBytes();
      if (!bytes.empty()) connection->doNotify(command, bytes);
    }
  }
  // Comes once per notification, after the last packet, so a pause here never splits one
  // notification between its recipients. It is reached even if no packet was sent.
  room->guardNotifyFlood();
}

void ServerPlayerBase::doNotify(std::string_view command, const Value& data) {
  EncodeBuffer buffer;
  encodeCbor(data, buffer.bytes());
  // Goes through the virtual notifyEncoded, so a seat that overrides it also handles payloads
  // given as values. The buffer lives until that call returns.
  notifyEncoded(command, buffer.bytes());
}

void ServerPlayerBase::doNotify(std::string_view command, const Value& data,
                                const CborObjectWriter& writer) {
  EncodeBuffer buffer;
  encodeCbor(data, buffer.bytes(), writer);
  notifyEncoded(command, buffer.bytes());
}

void ServerPlayerBase::notifyEncoded(std::string_view command, std::string_view data) {
  // Stands ahead of the first packet: a coroutine stopped here has sent nothing of this
  // notification.
  Coroutine::safePoint();
  auto same = [data] { return data; };
  fanOut(command, same, same);
}

// The payloads belong to the caller, who can pass the same object to seat after seat; a key
// already met at one seat is not encoded again at the next.
void ServerPlayerBase::notifyViews(std::string_view command, ViewPayloads& payloads) {
  fanOut(
      command,
      [&]() -> std::string_view {
        return payloads.bytesFor({this, false});
      },
      [&]() -> std::string_view {
        return payloads.bytesFor({this, true});
      });
}

void ServerPlayerBase::chat(std::string_view msg) {
  if (!room) return;
  room->doBroadcastNotify("Chat", Value::map({{"type", 2}, {"sender", id()}, {"msg", msg}}));
}

// ---- reconnection ----

void ServerPlayerBase::reconnect() {
  if (!room) return;
  // Taken before switchView moves the connection, but sent only afterwards, when the returning
  // client is among this seat's viewers.
  const Value snapshot = room->serialize(*this);
  // The seat the connection viewed when it dropped: it may have been
  // answering for another seat.
  ServerPlayerBase* viewed = room->switchView(*_splayer, *this);
  if (!viewed) {
    // In no seat's list: without this the rebuilt client would hear nothing.
    _observers.push_back(_splayer);
  }
  // Must follow the move, because notifications go to the connections in _observers. Anyone else
  // viewing from this seat gets the snapshot too.
  notifyEncoded("Reconnect", room->encodeFor(NotifyView{this}, snapshot));
  NativeServerPlayer* owner = room->room->getOwner();
  // The payload is a list in either case: one id, or empty when the room has no owner.
  doNotify("RoomOwner", owner ? Value::list({owner->getId()}) : Value::list());
  // The seat keeps no field "state": the payload is [id, "state"].
  room->broadcastProperty(*this, "state");
  // Comes last, so the client has its snapshot before any request packet. A connection that was in
  // no list counts as having viewed this seat.
  room->resendRequestAfterReconnect(*this, viewed ? *viewed : *this);
}

Skill* ServerPlayerBase::addFakeSkill(Skill&) { return nullptr; }

Value ServerPlayerBase::serialize(const CborObjectWriter& writer) const {
  Value out = PlayerBase::serialize(writer);
  addSetupData(out);
  return out;
}

// Takes the data from the seat's own player, not from the controlling connection, so the seat
// shows the same person whoever plays it. The snapshot must already be a map.
void ServerPlayerBase::addSetupData(Value& snapshot) const {
  snapshot.asMap().set("setup_data",
                       Value::list({_splayer->getId(), _splayer->getScreenName(),
                                    _splayer->getAvatar(), false, _splayer->getTotalGameTime()}));
}

// ---- stored states ----

void ServerPlayerBase::saveState(const Value& data) {
  // Without a native player a save does nothing, and the loads below give an empty map.
  if (!_splayer) return;
  NativeServerPlayer& host = *_splayer;
  // The host call is wrapped in a function and support for it is passed separately, so
  // saveStoredState can leave an unsupported operation uncalled and warn with the first text.
  saveStoredState(room, host.hasOperation(HostOperation::SaveState),
                  {.lacking = "self._splayer.saveState doesn't exist, Please ensure that the "
                              "server version is quendrel-asio 0.0.5+",
                   .failed = "Failed to encode save data: "},
                  data, [&](std::string_view json) { return host.saveState(json); });
}

Value ServerPlayerBase::getSaveState() {
  if (!_splayer) return Value::map();
  NativeServerPlayer& host = *_splayer;
  // Same arrangement as saveState, but with its own operation check: a host may offer one
  // direction and lack the other.
  return loadStoredState(room, host.hasOperation(HostOperation::GetSaveState),
                         {.lacking = "self._splayer.getSaveState doesn't exist, Please ensure that "
                                     "the server version is quendrel-asio 0.0.5+",
                          .failed = "Failed to decode save data: "},
                         [&] { return host.getSaveState(); });
}

void ServerPlayerBase::saveGlobalState(std::string_view key, const Value& data) {
  if (!_splayer) return;
  NativeServerPlayer& host = *_splayer;
  // The key goes straight to the host beside the JSON and is not part of the encoded data.
  saveStoredState(room, host.hasOperation(HostOperation::SaveGlobalState),
                  {.lacking = "self._splayer.saveGlobalState doesn't exist, Please ensure that "
                              "the server version is quendrel-asio 0.0.6+",
                   .failed = "Failed to encode global save data: "},
                  data, [&](std::string_view json) { return host.saveGlobalState(key, json); });
}

// Must be given the same key as saveGlobalState; the host does the lookup, and nothing is cached
// in the seat.
Value ServerPlayerBase::getGlobalSaveState(std::string_view key) {
  if (!_splayer) return Value::map();
  NativeServerPlayer& host = *_splayer;
  return loadStoredState(
      room, host.hasOperation(HostOperation::GetGlobalSaveState),
      {.lacking = "self._splayer.getGlobalSaveState doesn't exist, Please ensure "
                  "that the server version is quendrel-asio 0.0.6+",
       .failed = "Failed to decode global save data: "},
      [&] { return host.getGlobalSaveState(key); });
}

}  // namespace qd
