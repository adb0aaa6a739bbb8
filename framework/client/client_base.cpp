// The client base: its callback table, the room entry and settings change,
// the room's people, marks, banners, chat and the base log text.
#include "framework/client/client_base.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/core/restricted_io.h"
#include "framework/host/host_services.h"

namespace qd {

namespace {

// The host clock in whole seconds and in milliseconds.
int64_t clockSeconds() { return hostServices().GetMicroSecond() / 1000000; }

// The host clock's local time of day, "%H:%M:%S".
std::string timeOfDay() { return os::date("%H:%M:%S", clockSeconds()); }

// An entry that is not an integer reads as the fallback, 0 by default, so an id of 0 may mean a
// missing or mistyped field. Handlers that must tell these apart test `isInt()` themselves.
int intAt(const Value& list, size_t i, int64_t fallback = 0) { return list.at(i).intOr(fallback); }
std::string textAt(const Value& list, size_t i) { return list.at(i).textOr(""); }

// The text of a log argument before translation.
std::string argumentText(const Value& v) {
  // The integer test comes before the general number test, so whole numbers print through
  // `std::to_string`. Nil, lists and maps match no case and give an empty text.
  if (v.isText()) return v.asText();
  if (v.isInt()) return std::to_string(v.asInt());
  if (v.isNumber()) return fmt::format("{}", v.asNumber());
  if (v.isBool()) return v.asBool() ? "true" : "false";
  return {};
}

// A word outside these five yields `Player_Invalid` instead of raising, so an unfamiliar state
// still reaches the player.
PlayerState netState(std::string_view word) {
  if (word == "online") return Player_Online;
  if (word == "trust") return Player_Trust;
  if (word == "run") return Player_Run;
  if (word == "robot") return Player_Robot;
  if (word == "offline") return Player_Offline;
  return Player_Invalid;
}

void warn(std::string_view command, std::string_view why) {
  hostServices().qWarning(fmt::format("{}: {}", command, why));
}

}  // namespace

// The search resumes after the inserted text, so a replacement that contains `from` is not
// expanded again: "a.b" with "." to "%2e" becomes "a%2eb" and the search goes on at index 4.
// `from` must not be empty, as an empty one matches everywhere and the loop would not end.
void replaceLiteral(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Fills only a "%arg" with no digit after it: with "X", "%arg hits %arg2" becomes "X hits %arg2".
// A bare "%arg" at the very end of the text counts as plain too.
void replacePlainArg(std::string& text, std::string_view to) {
  constexpr std::string_view kPlain = "%arg";
  for (size_t at = text.find(kPlain); at != std::string::npos; at = text.find(kPlain, at)) {
    const size_t after = at + kPlain.size();
    if (after < text.size() && text[after] >= '0' && text[after] <= '9') {
      at = after;
      continue;
    }
    text.replace(at, kPlain.size(), to);
    // Steps over the inserted text, so a "%arg" inside the argument itself stays as it is.
    at += to.size();
  }
}

// ---- ClientPlayerBase ----

ClientPlayerBase::ClientPlayerBase(NativeClientPlayer& native) : native_(&native) {
  // The id is copied once, here, so the native player must have its final id before this object is
  // built; `setup` follows that order.
  setId(native.getId());
}

Value ClientPlayerBase::serialize(const CborObjectWriter& writer) const {
  return withClientLayer(PlayerBase::serialize(writer));
}

// Adds the client's fields to a snapshot that must already be a map. "setup_data" keeps the
// positions of the AddPlayer message, with the total game time at index 4, where `enterRoom` looks
// for it.
Value ClientPlayerBase::withClientLayer(Value snapshot) const {
  ValueMap& m = snapshot.asMap();
  m.set("setup_data", Value::list({id(), native_->getScreenName(), native_->getAvatar(), false,
                                   native_->getTotalGameTime()}));
  m.set("ready", ready);
  m.set("owner", owner);
  m.set("markArea", markArea);
  return snapshot;
}

// ---- the carried values ----

ClientBase::Carried ClientBase::carried() const {
  // The values that must outlive a change of client object. They are listed by position, so their
  // order has to follow the fields of `Carried`, and a field added there needs a line both here
  // and in `restore`.
  return {isObserving(),  observer_setup_data, isReplaying(), isReplayingShow(),
          seesAllCards(), recording,           record};
}

void ClientBase::restore(const Carried& values) {
  setObserving(values.observing);
  observer_setup_data = values.observer_setup_data;
  setReplaying(values.replaying);
  setReplayingShow(values.replaying_show);
  setSeesAllCards(values.sees_all_cards);
  recording = values.recording;
  record = values.record;
}

// ---- ClientBase ----

ClientBase::ClientBase(NativeClient& client) : client_(&client) {
  // Each body works on the client handed to it at call time, not on a captured one. With
  // `Echo::Yes` the message goes on to the UI after the body; the bodies under `Echo::No` that
  // need the UI notify it themselves, often under a condition or with other data.
  const auto on = [this](std::string_view command, Echo echo, auto body) {
    addCallback(
        command, [body](ClientBase& c, Value& data) { body(c, data); }, echo);
  };
  using E = Echo;
  on("NetworkDelayTest", E::No, [](ClientBase& c, Value& d) { c.client().sendSetupPacket(d); });
  on("Setup", E::No, [](ClientBase& c, Value& d) { c.setup(d); });
  on("Heartbeat", E::No, [](ClientBase& c, Value&) { c.client().notifyServer("Heartbeat", ""); });
  // This handler and ChangeRoom replace the running client while one of its own callbacks is still
  // on the stack; the echo afterwards goes through the old object, which `installReplacement`
  // keeps alive.
  on("EnterRoom", E::Yes, [](ClientBase& c, Value& d) { c.enterRoom(d); });
  on("ChangeRoom", E::Yes, [](ClientBase& c, Value& d) { c.changeRoom(d); });
  on("EnterLobby", E::Yes, [](ClientBase& c, Value&) { c.stopRecording(""); });
  on("AddPlayer", E::No,
     [](ClientBase& c, Value& d) { c.addPlayerCallback(d, "AddPlayer", /*replayCheck=*/true); });
  on("RemovePlayer", E::No, [](ClientBase& c, Value& d) { c.removePlayerCallback(d); });
  // Index 3 is skipped: observers share the AddPlayer layout, where that place holds the ready
  // flag.
  on("AddObserver", E::Yes, [](ClientBase& c, Value& d) {
    c.addObserverRecord(intAt(d, 0), textAt(d, 1), textAt(d, 2), intAt(d, 4));
  });
  on("RemoveObserver", E::Yes, [](ClientBase& c, Value& d) {
    const int64_t id = intAt(d, 0);
    // Only the list entry goes. The connection object it pointed to stays in `observerRecords_`.
    auto it = std::find_if(c.observers.begin(), c.observers.end(),
                           [&](const ObserverEntry& e) { return e.connectionId == id; });
    if (it != c.observers.end()) c.observers.erase(it);
  });
  on("SwitchToObserver", E::Yes, [](ClientBase& c, Value& d) { c.switchToObserver(d); });
  on("SwitchToPlayer", E::Yes, [](ClientBase& c, Value& d) { c.switchToPlayer(d); });
  on("UpdateGameData", E::Yes, [](ClientBase& c, Value& d) {
    if (ClientPlayerBase* p = c.clientPlayer(intAt(d, 0)))
      p->native().setGameData(intAt(d, 1), intAt(d, 2), intAt(d, 3));
  });
  on("AddTotalGameTime", E::No, [](ClientBase& c, Value& d) {
    ClientPlayerBase* p = c.clientPlayer(intAt(d, 0));
    if (!p) return;
    p->native().addTotalGameTime(intAt(d, 1));
    // The time is added for whichever player is named, but the UI hears of it only when that
    // player is the local user.
    if (p == asClientPlayer(Self())) c.notifyUI("AddTotalGameTime", d);
  });
  on("NetStateChanged", E::Yes, [](ClientBase& c, Value& d) {
    if (ClientPlayerBase* p = c.clientPlayer(intAt(d, 0)))
      p->native().setState(netState(textAt(d, 1)));
  });
  on("ReadyChanged", E::Yes, [](ClientBase& c, Value& d) {
    if (ClientPlayerBase* p = c.clientPlayer(intAt(d, 0))) p->ready = d.at(1).truthy();
  });
  on("RoomOwner", E::Yes, [](ClientBase& c, Value& d) {
    const int64_t id = intAt(d, 0);
    // Rewrites the flag on each client seat instead of setting one, so the former owner loses it
    // in the same pass. An id that is not seated leaves the room without an owner.
    for (PlayerBase* seat : c.players())
      if (ClientPlayerBase* p = asClientPlayer(seat)) p->owner = p->id() == id;
  });
  on("Chat", E::No, [](ClientBase& c, Value& d) { c.chat(d); });
  on("StartGame", E::No, [](ClientBase& c, Value& d) { c.startGame(d); });
  on("ArrangeSeats", E::No, [](ClientBase& c, Value& d) { c.arrangeSeats(d); });
  on("SetPlayerMark", E::No, [](ClientBase& c, Value& d) { c.setPlayerMark(d); });
  on("SetBanner", E::No, [](ClientBase& c, Value& d) {
    const std::string name = textAt(d, 0);
    c.setBanner(name, d.at(1));
    // The banner is stored whatever its name; only names starting with "@" are shown.
    // `sendDataToUI` applies the same test.
    if (name.starts_with("@")) c.notifyUI("SetBanner", d);
  });
  on("Reconnect", E::No, [](ClientBase& c, Value& d) { c.reconnect(d); });
  on("Observe", E::No, [](ClientBase& c, Value& d) { c.observe(d); });
  on("PropertyUpdate", E::No, [](ClientBase& c, Value& d) {
    PlayerBase* p = c.getPlayerById(intAt(d, 0, 0));
    // The lookup has already read a non-integer id as 0, so this test keeps such a message from
    // changing a player whose id is 0.
    if (!p || !d.at(0).isInt()) return;
    c.setPlayerProperty(*p, textAt(d, 1), d.at(2));
    // Sent even if `setPlayerProperty` caught an error and only logged it.
    c.notifyUI("PropertyUpdate", d);
  });
  on("GameLog", E::No, [](ClientBase& c, Value& d) { c.appendLog(d); });
  on("AddNpc", E::No,
     [](ClientBase& c, Value& d) { c.addPlayerCallback(d, "AddNpc", /*replayCheck=*/false); });
  on("GameOver", E::No, [](ClientBase& c, Value& d) { c.gameOver(d.textOr("")); });
}

ClientBase::~ClientBase() = default;

// Registering a command again replaces its earlier handler, so a later registration can override
// one from the constructor.
void ClientBase::addCallback(std::string_view command, Callback handler, Echo echo) {
  if (echo == Echo::Yes) {
    handler = [handler = std::move(handler), name = std::string(command)](ClientBase& c,
                                                                          Value& data) {
      // The handler takes `data` by reference and runs first, so the UI sees its edits;
      // `changeRoom` relies on this to pass on the list it rebuilt.
      handler(c, data);
      c.notifyUI(name, data);
    };
  }
  callbacks_.insert_or_assign(std::string(command), std::move(handler));
}

// Returns nullptr for a command that has no handler, so the caller must test the result before
// using it.
const ClientBase::Callback* ClientBase::callback(std::string_view command) const {
  auto it = callbacks_.find(command);
  return it == callbacks_.end() ? nullptr : &it->second;
}

void ClientBase::notifyUI(std::string_view command, const Value& value) const {
  client_->notifyUI(command, value);
}

// An exception from the property's setter stops here and becomes a warning, so one bad update does
// not break off the handling of the message.
void ClientBase::setPlayerProperty(PlayerBase& player, std::string_view property,
                                   const Value& value) {
  std::string refused;
  try {
    player.setProperty(property, value);
  } catch (const std::exception& e) {
    refused = e.what();
  }
  // Logged outside the handler: logging is a host call.
  if (!refused.empty()) warn("PropertyUpdate", refused);
}

// Builds the log line from the translated "type" and puts each argument, itself translated, in
// coloured bold markup. With type text "%arg draws %arg2", the loop fills "%arg2" first and the
// last step fills "%arg".
std::string ClientBase::parseMsg(const Value& message, bool nocolor) const {
  const EngineBase& engine = Qd();
  const std::string_view color = nocolor ? "white" : "#0598BC";
  const auto shown = [&](const Value& arg) {
    return fmt::format("<font color=\"{}\"><b>{}</b></font>", color,
                       engine.translate(argumentText(arg)));
  };
  std::string text = engine.translate(message.get("type").textOr(""));
  // Every given numbered argument is filled; one that is absent leaves its
  // placeholder. The numbered ones go first so that "%arg" never takes the
  // start of "%arg2".
  for (int n = 9; n >= 2; --n) {
    const std::string key = fmt::format("arg{}", n);
    const Value& arg = message.get(key);
    if (arg.isNil()) continue;
    replaceLiteral(text, "%" + key, shown(arg));
  }
  // Unlike the numbered arguments, the plain one has no nil test, so its placeholder is replaced
  // even when "arg" is absent.
  replacePlainArg(text, shown(message.get("arg")));
  return text;
}

void ClientBase::appendLog(const Value& message) {
  const std::string text = parseMsg(message, /*nocolor=*/false);
  notifyUI("GameLog", text);
  // A toast comes on top of the log entry, with the same text, markup included.
  if (message.get("toast").truthy()) notifyUI("ShowToast", text);
}

// The base class ignores the summary and sends only the visible banners again, one message each,
// in the same form as a SetBanner message.
void ClientBase::sendDataToUI(const Value& /*summary*/) {
  for (const auto& [name, value] : banners()) {
    if (name.isText() && name.asText().starts_with("@"))
      notifyUI("SetBanner", Value::list({name.asText(), value}));
  }
}

// The base hides nothing. A true result makes `setPlayerMark` show the UI a 0 while the real value
// stays stored on the player.
bool ClientBase::markHiddenInUI(std::string_view, const Value&, const PlayerBase&) const {
  return false;
}

// Searches seated players only, so a player held in `loose_`, such as a local user who is
// observing, is not found. The result is also null when the seat is not a client player.
ClientPlayerBase* ClientBase::clientPlayer(int64_t playerId) const {
  for (PlayerBase* p : players())
    if (p->id() == playerId) return asClientPlayer(p);
  return nullptr;
}

// A null input gives a null result, which callers use to pass `Self()` without testing it first.
ClientPlayerBase* ClientBase::asClientPlayer(PlayerBase* player) {
  return dynamic_cast<ClientPlayerBase*>(player);
}

// Both self pointers are set together here, so that they do not come to name different players.
void ClientBase::setSelfPlayer(PlayerBase* player) {
  setSelf(player);
  setClientSelf(player);
}

// Takes over a player who holds no seat. Raw pointers to him, above all the one behind `Self()`,
// stay valid because the object itself does not move, only its owner.
PlayerBase& ClientBase::keepLoose(std::unique_ptr<PlayerBase> player) {
  loose_.push_back(std::move(player));
  return *loose_.back();
}

// Gives ownership back to the caller, or returns null if this client does not hold the player
// loosely; a seated player also gives null.
std::unique_ptr<PlayerBase> ClientBase::releaseLoose(PlayerBase* player) {
  auto it = std::find_if(loose_.begin(), loose_.end(),
                         [&](const std::unique_ptr<PlayerBase>& p) { return p.get() == player; });
  if (it == loose_.end()) return nullptr;
  std::unique_ptr<PlayerBase> released = std::move(*it);
  loose_.erase(it);
  return released;
}

// The seat leaves the player list, but its object is kept, since `Self()` may still point to it:
// `setup` drops the old seats before it names the new self.
void ClientBase::dropSeat(PlayerBase& player) {
  if (std::unique_ptr<PlayerBase> seat = removePlayer(player)) keepLoose(std::move(seat));
}

ClientPlayerBase& ClientBase::seatNew(NativeClientPlayer& native) {
  PlayerBase& seat = addPlayer(createPlayer(native));
  ClientPlayerBase* p = asClientPlayer(&seat);
  // Later code dereferences the seat as a client player, so `createPlayer` has to supply that
  // type.
  QD_CHECK(p != nullptr);
  return *p;
}

void ClientBase::addObserverRecord(int64_t observerId, std::string name, std::string avatar,
                                   int64_t totalTime) {
  // The record must be stored first: the list entry below holds a bare pointer to it. Each record
  // is a separate heap object, so the pointer survives growth of the vector.
  observerRecords_.push_back(
      std::make_unique<ClientObserver>(observerId, std::move(name), std::move(avatar), totalTime));
  observers.push_back(
      {.watchedId = 0, .connection = observerRecords_.back().get(), .connectionId = observerId});
}

ClientBase& ClientBase::installReplacement(std::unique_ptr<ClientBase> replacement) {
  QD_CHECK(replacement != nullptr);
  ClientBase& fresh = *replacement;
  ClientHolder& holder = client_->clientHolder();
  // The old client is set aside, not destroyed, because this call usually runs inside one of its
  // member functions. Only then may the new one take its place.
  if (holder.current) holder.replaced.push_back(std::move(holder.current));
  holder.current = std::move(replacement);
  replaceClientInstance(&fresh);
  return fresh;
}

// Raises when the mode has no client class, before anything is installed, so after such an error
// the current client is still in place.
std::unique_ptr<ClientBase> ClientBase::makeForMode(std::string_view mode, NativeClient& native) {
  const BoardGame game = Qd().getBoardGame(mode);
  if (!game.client_klass || !game.client_klass->create)
    throw Error(fmt::format("the board game {} has no client class", game.name));
  std::unique_ptr<ClientBase> fresh = game.client_klass->create(native);
  QD_CHECK(fresh != nullptr);
  fresh->setKlass(game.client_klass);
  return fresh;
}

ClientBase& ClientBase::replaceForMode(std::string_view mode) {
  return installReplacement(makeForMode(mode, *client_));
}

// Keeps the room entry both as encoded bytes, for recordings, and as decoded fields. The fields
// fall back to 0 or an empty map when a value has the wrong type; the bytes keep what was passed.
void ClientBase::setRoomEntry(const Value& cap, const Value& time, const Value& roomSettings) {
  const Value entry = Value::list({cap, time, roomSettings});
  enter_room_data = encodeCbor(entry);
  // Index 2 is where `startRecording` puts the room entry, so a recording that is already running
  // takes on the newest settings.
  if (recording && record.isList() && record.size() > 2)
    record.asList()[2] = Value::bytes(enter_room_data);
  capacity = static_cast<int>(cap.intOr(0));
  timeout = static_cast<int>(time.intOr(0));
  settings = roomSettings.isMap() ? roomSettings : Value::map();
}

// Runs on the old client but fills the new one: after the replacement, seats, observers and
// settings go to `fresh`, which is also returned.
ClientBase& ClientBase::enterRoom(const Value& data) {
  const Value roomSettings = data.at(2).isMap() ? data.at(2) : Value::map();
  // Read before the replacement, because the new client starts with its own values and gets these
  // back through `restore`.
  const Carried values = carried();
  ClientBase& fresh = replaceForMode(roomSettings.get("gameMode").textOr(""));
  fresh.restore(values);

  // The local user in the host's map, with the time of the seat it views
  // when it observes one.
  QD_CHECK(client_->getSelf() != nullptr);
  NativeClientPlayer& me = *client_->getSelf();
  // An observer takes the total time from index 4 of the carried setup data; without such an entry
  // the local user's own time is used.
  const int64_t total = values.observer_setup_data.at(4).isNil()
                            ? me.getTotalGameTime()
                            : values.observer_setup_data.at(4).intOr(0);
  std::vector<int> gameData;
  for (const auto& [i, n] : qlist(me.getGameData())) gameData.push_back(*n);
  NativeClientPlayer& native = client_->addPlayer(me.getId(), me.getScreenName(), me.getAvatar());
  // Adds only the difference, as the native interface adds and does not set: for a total of 500
  // and a native player already at 120 it adds 380.
  native.addTotalGameTime(total - native.getTotalGameTime());
  if (gameData.size() == 3) native.setGameData(gameData[0], gameData[1], gameData[2]);
  std::unique_ptr<PlayerBase> self = fresh.createPlayer(native);
  // Taken before ownership moves on, either to the loose players or to a seat; the address stays
  // the same in both cases.
  PlayerBase* selfPlayer = self.get();

  const bool observer = roomSettings.get("isObserver").truthy();
  const Value& seated = roomSettings.get("_players");
  if (observer && seated.isList()) {
    // An observer is not one of the seated players, so his object is kept apart and the seats come
    // from "_players" alone. Otherwise the local user takes the first seat of the new client.
    fresh.keepLoose(std::move(self));
    for (const Value& e : seated.asList()) {
      NativeClientPlayer& n = client_->addPlayer(intAt(e, 0), textAt(e, 1), textAt(e, 2));
      n.addTotalGameTime(intAt(e, 4));
      fresh.seatNew(n);
    }
  } else {
    fresh.addPlayer(std::move(self));
  }
  fresh.resetAlivePlayers();
  // Comes after the self player has found an owner in `fresh`; until here `Self()` still names the
  // old client's player.
  setSelfPlayer(selfPlayer);

  fresh.setRoomEntry(data.at(0), data.at(1), roomSettings);
  const Value& watching = roomSettings.get("_observers");
  if (observer && watching.isList()) {
    for (const Value& e : watching.asList())
      fresh.addObserverRecord(intAt(e, 0), textAt(e, 1), textAt(e, 2), intAt(e, 4));
  }
  return fresh;
}

// Rewrites `data` in place into the form `enterRoom` reads, because the echo then hands the same
// value to the UI.
ClientBase& ClientBase::changeRoom(Value& data) {
  if (!data.isList()) data = Value::list();
  ValueList& list = data.asList();
  // Drops the leading element, so that [x, 8, 15, {...}] becomes [8, 15, {...}]: capacity,
  // timeout, settings. Short lists are then padded with nil up to three entries.
  if (!list.empty()) list.erase(list.begin());
  while (list.size() < 3) list.emplace_back();
  if (!list[2].isMap()) list[2] = Value::map();

  // What a seat keeps across the change. The native player lives outside the client object, so a
  // pointer to it is enough, while the two flags sit on the old seat and must be copied.
  struct Seat {
    NativeClientPlayer* native;
    bool ready;
    bool owner;
  };
  std::vector<Seat> seats;
  for (PlayerBase* p : players())
    if (ClientPlayerBase* c = asClientPlayer(p))
      seats.push_back({&c->native(), c->ready, c->owner});
  PlayerBase* oldSelf = Self();
  // Only the id can find the self player again, since the new client creates new seat objects.
  const int64_t oldSelfId = oldSelf ? oldSelf->id() : 0;
  const Carried values = carried();

  ClientBase& fresh = replaceForMode(list[2].get("gameMode").textOr(""));
  fresh.restore(values);
  for (const Seat& s : seats) {
    ClientPlayerBase& p = fresh.seatNew(*s.native);
    p.ready = s.ready;
    p.owner = s.owner;
  }
  fresh.resetAlivePlayers();
  // The copied entries point at connections owned by the old client, so the next line moves their
  // ownership as well. Moving the owning pointers leaves the addresses unchanged.
  fresh.observers = observers;
  fresh.observerRecords_ = std::move(observerRecords_);
  if (oldSelf) {
    PlayerBase* self = fresh.getPlayerById(oldSelfId);
    // An observer before the game is no player: it keeps its identity.
    if (!self) {
      // The old client must release the object before the new one adopts it, so that it has one
      // owner at a time. If it was not held loosely, it stays with the old client, which is kept
      // too.
      if (std::unique_ptr<PlayerBase> kept = releaseLoose(oldSelf))
        fresh.keepLoose(std::move(kept));
      self = oldSelf;
    }
    setSelfPlayer(self);
  }

  // The lists are written from the seats and observers now in place, replacing what the message
  // held under these keys.
  ValueMap& edited = list[2].asMap();
  edited.set("isObserver", fresh.isObserving());
  ValueList seatedList;
  for (PlayerBase* seat : fresh.players()) {
    ClientPlayerBase* p = asClientPlayer(seat);
    NativeClientPlayer& n = p->native();
    // Same positions as an AddPlayer message, id, name, avatar, ready, total time, with the owner
    // flag added at index 5.
    seatedList.push_back(Value::list(
        {n.getId(), n.getScreenName(), n.getAvatar(), p->ready, n.getTotalGameTime(), p->owner}));
  }
  edited.set("_players", Value(std::move(seatedList)));
  ValueList watching;
  for (const ObserverEntry& e : fresh.observers) {
    watching.push_back(Value::list({e.connection->id(), e.connection->screenName(),
                                    e.connection->avatar(), false, e.connection->totalGameTime()}));
  }
  edited.set("_observers", Value(std::move(watching)));
  // Must follow the edits above, so that the encoded entry includes the current players and
  // observers.
  fresh.setRoomEntry(list[0], list[1], list[2]);
  return fresh;
}

void ClientBase::setup(const Value& data) {
  QD_CHECK(client_->getSelf() != nullptr);
  NativeClientPlayer& me = *client_->getSelf();
  // The identity is written to the native player first, because the player object created below
  // copies its id.
  me.setId(intAt(data, 0));
  me.setScreenName(textAt(data, 1));
  me.setAvatar(textAt(data, 2));
  while (!players().empty()) dropSeat(*players().front());
  PlayerBase& self = addPlayer(createPlayer(me));
  setSelfPlayer(&self);
  const Value& lag = data.at(3);
  // Nil and false both mean that no lag is to be set up; a number, even 0, is passed on.
  if (!lag.isNil() && !(lag.isBool() && !lag.asBool())) client_->setupServerLag(lag.intOr(0));
}

void ClientBase::addPlayerCallback(const Value& data, std::string_view uiCommand,
                                   bool replayCheck) {
  const int playerId = intAt(data, 0);
  NativeClientPlayer& native = client_->addPlayer(playerId, textAt(data, 1), textAt(data, 2));
  native.addTotalGameTime(intAt(data, 4));
  // Positive ids belong to connected users, others to robots: 12 starts online, -2 as a robot.
  native.setState(playerId > 0 ? Player_Online : Player_Robot);
  seatNew(native).ready = data.at(3).truthy();
  notifyUI(uiCommand, data);
  // In a replay the last arrival starts the game: with capacity 8, the eighth seat does. The UI
  // has already been told of the player, and AddNpc skips this test.
  if (replayCheck && isReplaying() && static_cast<int>(players().size()) == capacity)
    startGame(Value{});
}

void ClientBase::removePlayerCallback(const Value& data) {
  const int64_t playerId = intAt(data, 0);
  ClientPlayerBase* leaving = nullptr;
  for (PlayerBase* p : players()) {
    ClientPlayerBase* c = asClientPlayer(p);
    if (c && c->native().getId() == playerId) {
      leaving = c;
      break;
    }
  }
  if (leaving) dropSeat(*leaving);
  const PlayerBase* self = Self();
  // When the local user is the one removed, the seat is gone but the native player stays and the
  // UI is not told, as `Self()` still refers to him.
  if (self && self->id() == playerId) return;
  client_->removePlayer(static_cast<int>(playerId));
  notifyUI("RemovePlayer", data);
}

void ClientBase::switchToObserver(const Value& data) {
  const int64_t playerId = intAt(data, 0);
  ClientPlayerBase* p = clientPlayer(playerId);
  if (!p) return warn("SwitchToObserver", fmt::format("no player {}", playerId));
  NativeClientPlayer& n = p->native();
  // Copied out now, since the native player may be removed before the observer record is made.
  std::string name = n.getScreenName(), avatar = n.getAvatar();
  const int64_t total = n.getTotalGameTime();
  dropSeat(*p);
  const PlayerBase* self = Self();
  // The local user's native player is kept, because the self player still refers to it.
  if (!self || self->id() != playerId) client_->removePlayer(static_cast<int>(playerId));
  addObserverRecord(playerId, std::move(name), std::move(avatar), total);
}

void ClientBase::switchToPlayer(const Value& data) {
  const int64_t playerId = intAt(data, 0);
  auto it = std::find_if(observers.begin(), observers.end(),
                         [&](const ObserverEntry& e) { return e.connectionId == playerId; });
  if (it == observers.end()) return;
  const ObserverConnection& record = *it->connection;
  // Values are copied before the entry is erased and the iterator becomes invalid. An id that is
  // not observing has already returned without any change.
  std::string name = record.screenName(), avatar = record.avatar();
  const int64_t total = record.totalGameTime();
  observers.erase(it);
  NativeClientPlayer& native = client_->addPlayer(static_cast<int>(playerId), name, avatar);
  native.addTotalGameTime(total);
  ClientPlayerBase& seated = seatNew(native);
  const PlayerBase* self = Self();
  if (self && self->id() == playerId) {
    // Self first: the front-end refreshes inside changeSelf.
    setSelfPlayer(&seated);
    client_->changeSelf(static_cast<int>(playerId));
  }
}

// Names that cannot be found are logged and skipped, and a repeated one counts once. With players
// A, B, C and the list [C, C, A], the order becomes C, A, B.
void ClientBase::arrangeSeats(const Value& data) {
  std::vector<PlayerBase*> order;
  for (const Value& v : data.isList() ? data.asList() : ValueList{}) {
    PlayerBase* p = v.isInt() ? getPlayerById(v.asInt()) : nullptr;
    if (!p) {
      warn("ArrangeSeats", fmt::format("no player {}", argumentText(v)));
      continue;
    }
    if (std::find(order.begin(), order.end(), p) == order.end()) order.push_back(p);
  }
  // Players the list leaves out keep their order after the named ones.
  for (PlayerBase* p : players())
    if (std::find(order.begin(), order.end(), p) == order.end()) order.push_back(p);
  for (size_t i = 0; i < order.size(); ++i) {
    // Seats count from 1 and the last player's next is the first: three players get seats 1, 2, 3
    // and the third points back to the first. A lone player is his own next.
    order[i]->setSeat(static_cast<int>(i) + 1);
    order[i]->setNext(order[(i + 1) % order.size()]);
  }
  setPlayerOrder(order);
  notifyUI("ArrangeSeats", data);
}

void ClientBase::setPlayerMark(const Value& data) {
  const int64_t playerId = intAt(data, 0);
  PlayerBase* p = data.at(0).isInt() ? getPlayerById(playerId) : nullptr;
  if (!p) return warn("SetPlayerMark", fmt::format("no player {}", playerId));
  const std::string name = textAt(data, 1);
  const Value value = data.at(2);
  // Stored before the name is tested, so marks without "@" still take effect in the client and
  // merely stay out of the UI.
  p->setMark(name, value);
  if (!name.starts_with("@")) return;
  const bool hidden = markHiddenInUI(name, value, *p);
  notifyUI("SetPlayerMark", Value::list({playerId, name, hidden ? Value(0) : value}));
}

void ClientBase::chat(Value& data) {
  if (!data.isMap()) return;
  ValueMap& m = data.asMap();
  // Type 1 needs no known sender and is shown with an empty general. Other types must come from a
  // seated player or an observer, or the message is dropped.
  if (data.get("type").intOr(0) == 1) {
    m.set("general", "");
    m.set("time", timeOfDay());
    notifyUI("Chat", data);
    return;
  }
  const int64_t sender = data.get("sender").intOr(0);
  std::string general, userName;
  if (ClientPlayerBase* p = clientPlayer(sender)) {
    const Value g = p->property("general");
    // Before a general is chosen the avatar stands in for it. An observer's message keeps the
    // general empty.
    general = g.isText() && !g.asText().empty() ? g.asText() : p->native().getAvatar();
    userName = p->native().getScreenName();
  } else {
    auto it = std::find_if(observers.begin(), observers.end(),
                           [&](const ObserverEntry& e) { return e.connectionId == sender; });
    if (it == observers.end()) return;
    userName = it->connection->screenName();
  }
  m.set("general", general);
  m.set("userName", userName);
  m.set("time", timeOfDay());
  notifyUI("Chat", data);
}

void ClientBase::startGame(const Value& data) {
  // A second call does nothing, so a replay may reach this both from the StartGame message and
  // from the last arriving player.
  if (gameStarted) return;
  if (!isReplaying()) startRecording();
  // In a replay of a room for several, a lone player means the others have not been seated yet. It
  // returns with `gameStarted` still false, so `addPlayerCallback` can start the game once the
  // room is full.
  if (isReplaying() && capacity > 1 && players().size() == 1) return;
  gameStarted = true;
  gameStartTime = clockSeconds();
  notifyUI("StartGame", data);
}

void ClientBase::startRecording() {
  if (recording || isReplaying()) return;
  const std::string label = os::date("%Y%m%d%H%M%S", clockSeconds());
  PlayerBase* self = Self();
  const ClientPlayerBase* me = asClientPlayer(self);
  Value selfData =
      me ? Value::list({me->id(), me->native().getScreenName(), me->native().getAvatar()})
         : Value::list();
  // The first ten entries form the header, and events follow from index 10. `stopRecording`
  // rewrites index 1 and `setRoomEntry` index 2, so the positions must not shift.
  record = Value::list({std::string_view(QD_VERSION), label, Value::bytes(enter_room_data),
                        Value::bytes(encodeCbor(selfData)), "", "normal", "", "", "", ""});
  const int64_t ms = hostServices().GetMicroSecond() / 1000;
  for (PlayerBase* p : players()) {
    const ClientPlayerBase* c = asClientPlayer(p);
    // The other players sat down before recording began, so their arrival is written in as
    // AddPlayer events. The local user is left out because the header already holds his data.
    if (!c || p == self) continue;
    const NativeClientPlayer& n = c->native();
    record.asList().push_back(Value::list(
        {ms, false, "AddPlayer",
         Value::bytes(encodeCbor(Value::list(
             {n.getId(), n.getScreenName(), n.getAvatar(), true, n.getTotalGameTime()})))}));
  }
  // Set last, once the header and the seated players are in place.
  recording = true;
}

// Does nothing unless a recording runs, so leaving for the lobby after a finished game does not
// rewrite the label. The record itself stays in `record`.
void ClientBase::stopRecording(std::string_view result) {
  if (!recording) return;
  // start time . screen name ("." written "%2e") . game mode . general .
  // role ("unknown" before roles) . result
  PlayerBase* self = Self();
  const ClientPlayerBase* me = asClientPlayer(self);
  // Without a client player as self, the name comes from the local native user, and if that is
  // missing too it stays empty.
  const NativeClientPlayer* own = me ? &me->native() : client_->getSelf();
  std::string name = own ? own->getScreenName() : std::string();
  // Dots separate the label's fields, so those in the name are escaped: "a.b" is written "a%2eb"
  // and still counts as one field.
  replaceLiteral(name, ".", "%2e");
  const Value general = self ? self->property("general") : Value{};
  const std::string role = self && !self->role().empty() ? self->role() : "unknown";
  if (record.isList() && record.size() > 1) {
    record.asList()[1] =
        fmt::format("{}.{}.{}.{}.{}.{}", record.at(1).textOr(""), name,
                    argumentText(getSettings("gameMode")), general.textOr(""), role, result);
  }
  recording = false;
}

// Null when no client exists or the current one is of another type, so callers must test the
// result.
ClientBase* currentClient() { return dynamic_cast<ClientBase*>(ClientInstance()); }

}  // namespace qd
