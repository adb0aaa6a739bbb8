// The server room's broadcasts: properties, focus, animations, the seat
// order, tags, marks and banners, room skills, the snapshot for a view,
// outside observers and reconnection.
#include <fmt/printf.h>

#include <algorithm>
#include <utility>

#include "framework/core/codec.h"
#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/core/skill.h"
#include "framework/host/host_services.h"
#include "framework/server/request.h"
#include "framework/server/server_room_base.h"

namespace qd {

namespace {

// The ids keep the order of the span, which the client message of arrangeSeats relies on.
Value idList(std::span<PlayerBase* const> players) {
  Value ids = Value::list();
  ValueList& list = ids.asList();
  list.reserve(players.size());
  for (const PlayerBase* p : players) list.push_back(p->id());
  return ids;
}

// Looks the skill up by name in the current engine. The result is null both when there is no
// engine and when the name is unknown, so callers must test it.
Skill* engineSkill(std::string_view name) {
  EngineBase* engine = currentEngine();
  if (!engine) return nullptr;
  auto it = engine->skills.find(name);
  return it == engine->skills.end() ? nullptr : it->second;
}

// The CBOR major type of an array. It fills the upper three bits of the head byte, so an array of
// 3 items starts with 0x83.
constexpr uint8_t kCborArray = 4;

// The bytes of propertyPayload, written straight.
void appendPropertyPayload(std::string& out, const PlayerBase& player, std::string_view property) {
  const Value value = player.property(property);
  // The head states the item count before any item follows, so it has to agree with the appends
  // below: 2 for id and name, 3 when a value comes too. A nil value is left out, not encoded as
  // null.
  appendCborHead(out, kCborArray, value.isNil() ? 2 : 3);
  appendCborInt(out, player.id());
  appendCborText(out, property);
  if (!value.isNil()) encodeCbor(value, out);
}

}  // namespace

// ---- seats and notifications ----

ServerPlayerBase* ServerRoomBase::findSeat(int64_t playerId) const {
  return toSeat(getPlayerById(playerId));
}

// Moves a connection from the observer list that holds it to the list of the target seat, and
// returns the seat it was found at, which is the target itself if nothing had to move. A
// connection in no list gives null and is not added anywhere. The search stops at the first match,
// so a connection is expected in one list at a time.
ServerPlayerBase* ServerRoomBase::switchView(NativeServerPlayer& connection, ServerPlayerBase& to) {
  for (ServerPlayerBase* seat : seats_) {
    auto it = std::find(seat->_observers.begin(), seat->_observers.end(), &connection);
    if (it == seat->_observers.end()) continue;
    if (seat != &to) {
      // The erase invalidates the iterator; the function returns right after the move and never
      // uses it again.
      seat->_observers.erase(it);
      to._observers.push_back(&connection);
    }
    return seat;
  }
  return nullptr;
}

void ServerRoomBase::viewSwitched(NativeServerPlayer&, const ServerPlayerBase*,
                                  const ServerPlayerBase&) {}

// Builds [id, property] for a nil value and [id, property, value] otherwise. appendPropertyPayload
// writes the same shape as bytes, so a change to one needs the same change in the other.
Value ServerRoomBase::propertyPayload(const PlayerBase& player, std::string_view property) {
  Value value = player.property(property);
  if (value.isNil()) return Value::list({player.id(), property});
  return Value::list({player.id(), property, std::move(value)});
}

void ServerRoomBase::notifyProperty(ServerPlayerBase& to, const PlayerBase& player,
                                    std::string_view property) {
  EncodeBuffer buffer;
  appendPropertyPayload(buffer.bytes(), player, property);
  to.notifyEncoded("PropertyUpdate", buffer.bytes());
}

void ServerRoomBase::broadcastProperty(const PlayerBase& player, std::string_view property) {
  EncodeBuffer buffer;
  appendPropertyPayload(buffer.bytes(), player, property);
  broadcastEncoded("PropertyUpdate", buffer.bytes(), {});
}

void ServerRoomBase::setPlayerProperty(PlayerBase& player, std::string_view property,
                                       const Value& value) {
  // The value is stored before the broadcast because broadcastProperty reads it back from the
  // player. If the player refuses the property, the throw comes before anything is sent.
  if (!player.setProperty(property, value)) {
    throw Error(fmt::format("{} keeps no property {}", player.toString(), property));
  }
  broadcastProperty(player, property);
}

void ServerRoomBase::notifyMoveFocus(std::span<PlayerBase* const> players, std::string_view text,
                                     std::optional<int64_t> timeoutMs) {
  // The argument is in milliseconds, while the room's timeout is scaled by 1000, so a timeout of
  // 15 gives 15000. Only an absent argument falls back to it; an explicit 0 is kept. The widening
  // comes before the multiplication so that the product is computed in 64 bits.
  const int64_t ms = timeoutMs.value_or(int64_t{timeout} * 1000);
  // [ids, text, ms], written straight.
  EncodeBuffer buffer;
  std::string& out = buffer.bytes();
  appendCborHead(out, kCborArray, 3);
  // The nested id list needs a head of its own with exactly as many ids after it; an empty span
  // still writes an empty list, so the text stays the second item.
  appendCborHead(out, kCborArray, players.size());
  for (const PlayerBase* p : players) appendCborInt(out, p->id());
  appendCborText(out, text);
  appendCborInt(out, ms);
  broadcastEncoded("MoveFocus", out, {});
}

void ServerRoomBase::notifyMoveFocus(PlayerBase& player, std::string_view text,
                                     std::optional<int64_t> timeoutMs) {
  PlayerBase* one[] = {&player};
  notifyMoveFocus(one, text, timeoutMs);
}

void ServerRoomBase::doAnimate(std::string_view type, const Value& data,
                               std::span<ServerPlayerBase* const> to) {
  doAnimateWith(type, data, ownFormWriter(), to);
}

void ServerRoomBase::doAnimateWith(std::string_view type, const Value& data,
                                   const CborObjectWriter& writer,
                                   std::span<ServerPlayerBase* const> to) {
  QD_CHECK(data.isMap());
  // The type is written into the map that the caller passed in, replacing any "type" already
  // there. The check above must come first, since only a map can take the key.
  data.asMap().set("type", type);
  doBroadcastNotifyWith("Animate", data, writer, to);
}

// ---- seat order ----

void ServerRoomBase::arrangeSeats() {
  const std::span<PlayerBase* const> seats = players();
  for (size_t i = 0; i < seats.size(); ++i) {
    seats[i]->setSeat(static_cast<int>(i + 1));
    // The modulo closes the ring: with three seats, index 2 gets seat number 3 and its next is
    // index (2 + 1) % 3 = 0. A lone player is its own next.
    seats[i]->setNext(seats[(i + 1) % seats.size()]);
  }
  doBroadcastNotify("ArrangeSeats", idList(seats));
}

void ServerRoomBase::arrangeSeats(std::span<PlayerBase* const> order) {
  // The new order must be as long as the seat list. It is stored before arrangeSeats() runs,
  // because that call takes numbers and neighbours from players().
  QD_CHECK_EQ(order.size(), players().size());
  // A copy: the order may be a view of the seat list itself.
  SeatArray<PlayerBase*> copy;
  for (PlayerBase* p : order) copy.push_back(p);
  setPlayerOrder(copy.span());
  arrangeSeats();
}

// ---- tags ----

void ServerRoomBase::setTag(std::string_view name, Value value) { tag.set(name, std::move(value)); }

Value ServerRoomBase::getTag(std::string_view name) const { return tag.get(name); }

void ServerRoomBase::removeTag(std::string_view name) { tag.erase(name); }

// ---- marks and banners ----

void ServerRoomBase::setPlayerMark(PlayerBase& player, std::string_view mark, const Value& value,
                                   const CborObjectWriter& writer) {
  player.setMark(mark, value);
  doBroadcastNotifyWith("SetPlayerMark", Value::list({player.id(), mark, value}), writer);
}

// Adds to a numeric mark and never lets the result fall below zero: a mark of 2 with a count of -5
// becomes 0. Any other kind of mark throws before it is changed.
void ServerRoomBase::addPlayerMark(PlayerBase& player, std::string_view mark, int64_t count) {
  const Value current = player.getMark(mark);
  if (!current.isNumeric()) {
    throw Error(fmt::format("mark {} is not a number (it is {})", mark, kindName(current.kind())));
  }
  // An integer mark stays an integer; any other numeric mark is computed as a double, so 1.5 with
  // a count of -1 becomes 0.5.
  if (current.isInt()) {
    setPlayerMark(player, mark, std::max<int64_t>(current.asInt() + count, 0), ownFormWriter());
  } else {
    setPlayerMark(player, mark, std::max(current.asNumber() + static_cast<double>(count), 0.0),
                  ownFormWriter());
  }
}

void ServerRoomBase::removePlayerMark(PlayerBase& player, std::string_view mark, int64_t count) {
  addPlayerMark(player, mark, -count);
}

void ServerRoomBase::setBanner(std::string_view name, Value value, const CborObjectWriter& writer) {
  // The base class stores the banner first. The value is moved only in the line after, since it is
  // needed for both.
  RoomBase::setBanner(name, value);
  doBroadcastNotifyWith("SetBanner", Value::list({name, std::move(value)}), writer);
}

void ServerRoomBase::setBanner(std::string_view name, Value value) {
  setBanner(name, std::move(value), ownFormWriter());
}

// ---- snapshot ----

Value ServerRoomBase::serialize(const NotifyView& view) const {
  Value out = RoomBase::serialize();
  // A view without a seat gets a snapshot without the "you" key.
  if (view.seat) out.asMap().set("you", view.seat->id());
  return out;
}

// The view is not used at this level, so equal payloads give equal bytes for every viewer.
std::string ServerRoomBase::encodeFor(const NotifyView& /*view*/, const Value& payload) const {
  return encodeCbor(payload);
}

// ---- room skills ----

void ServerRoomBase::addSkill(std::string_view skillName) {
  // An unknown name is ignored here, whereas addFakeSkill throws for one.
  if (Skill* skill = engineSkill(skillName)) addSkill(*skill);
}

void ServerRoomBase::addSkill(Skill& skill) {
  std::vector<const Skill*> seen;
  addSkillOnce(skill, seen);
}

void ServerRoomBase::addSkillOnce(Skill& first, std::vector<const Skill*>& seen) {
  // Depth first, each skill before its related skills, as a recursion would
  // go, but on a list of its own: related skills may form a cycle or a long
  // chain.
  std::vector<Skill*> todo{&first};
  while (!todo.empty()) {
    Skill& skill = *todo.back();
    todo.pop_back();
    // Tested when a skill is taken off the list, not when it is put on, because two skills may
    // both queue the same related one before it is visited.
    if (std::find(seen.begin(), seen.end(), &skill) != seen.end()) continue;
    seen.push_back(&skill);
    // The status test comes first, and hasSkill tests in the same order, so both look at the same
    // side for a given skill. Only status skills are announced to the clients.
    if (auto* status = dynamic_cast<StatusSkill*>(&skill)) {
      fileStatusSkill(*status);
      doBroadcastNotify("AddStatusSkill", Value::list({skill.name}));
    } else if (auto* trigger = dynamic_cast<TriggerSkill*>(&skill)) {
      addTriggerSkill(*trigger);
    }
    // Pushed in reverse because the list is taken from its end: for related skills A and B, B goes
    // on first, then A, so A and everything below it are handled before B.
    for (auto it = skill.related_skills.rbegin(); it != skill.related_skills.rend(); ++it) {
      if (*it) todo.push_back(*it);
    }
  }
}

bool ServerRoomBase::hasSkill(std::string_view skillName) const {
  const Skill* skill = engineSkill(skillName);
  return skill && hasSkill(*skill);
}

bool ServerRoomBase::hasSkill(const Skill& skill) const {
  if (auto* status = dynamic_cast<const StatusSkill*>(&skill)) return hasStatusSkill(*status);
  if (auto* trigger = dynamic_cast<const TriggerSkill*>(&skill)) return hasTriggerSkill(*trigger);
  return false;
}

void ServerRoomBase::addFakeSkill(ServerPlayerBase& player, std::string_view skillName) {
  Skill* skill = engineSkill(skillName);
  if (!skill) throw Error("Skill not found");
  player.addFakeSkill(*skill);
  // The effects of the skill's skeleton: its main skill and the related
  // skills that the skeleton made, each once. A skill without a skeleton
  // is its only effect.
  Skill* root = skill;
  // The walk starts at the skeleton's main skill, even if a related skill was named. If the engine
  // does not know the main skill, it starts at the named one.
  if (skill->skeleton) {
    if (Skill* main = engineSkill(skill->skeleton->name)) root = main;
  }
  std::vector<Skill*> todo{root};
  std::vector<const Skill*> seen;
  while (!todo.empty()) {
    Skill& effect = *todo.back();
    todo.pop_back();
    if (std::find(seen.begin(), seen.end(), &effect) != seen.end()) continue;
    seen.push_back(&effect);
    const bool own = skill->skeleton ? effect.skeleton == skill->skeleton : &effect == skill;
    // Skipping here also skips the related skills below, so the walk never passes through a skill
    // of another skeleton.
    if (!own) continue;
    if (auto* trigger = dynamic_cast<TriggerSkill*>(&effect)) addTriggerSkill(*trigger);
    for (auto it = effect.related_skills.rbegin(); it != effect.related_skills.rend(); ++it) {
      if (*it) todo.push_back(*it);
    }
  }
}

// ---- outside observers ----

NativeServerPlayer* ServerRoomBase::observerConnection(const ObserverEntry& entry) const {
  for (const auto& link : observerLinks_) {
    if (link.get() == entry.connection) return &link->native();
  }
  return nullptr;
}

// Sends a newcomer the room as seen from the first seat, then records the connection. The snapshot
// goes out before the entry in observers exists.
void ServerRoomBase::tellRoomToObserver(NativeServerPlayer& connection) {
  // Nothing to watch before the seats exist.
  if (players().empty()) return;
  const ServerPlayerBase& observee = seat(0);
  const int64_t started = hostServices().GetMicroSecond();

  Value snapshot = serialize(NotifyView{&observee, /*observer=*/true});
  // The observer's own copy of the settings; the room's stay as they are.
  const Value roomSettings = snapshot.get("settings");
  Value settingsCopy = roomSettings.isMap() ? roomSettings.copy() : Value::map();
  settingsCopy.asMap().set("isObserver", true);
  snapshot.asMap().set("settings", std::move(settingsCopy));
  connection.doNotify("Observe", encodeFor(NotifyView{&observee, /*observer=*/true}, snapshot));
  // So that an observer who came before the start finds the waiting room.
  NativeServerPlayer* owner = room->getOwner();
  connection.doNotify("RoomOwner",
                      encodeCbor(owner ? Value::list({owner->getId()}) : Value::list()));

  const double ms = static_cast<double>(hostServices().GetMicroSecond() - started) / 1000.0;
  hostServices().qInfo(
      fmt::sprintf("[Observe] %d, %s, in %.3fms", id, connection.getScreenName(), ms));
  // The link is stored first because the entry below points to it. Holding it by unique_ptr keeps
  // that address valid when the vector grows.
  observerLinks_.push_back(std::make_unique<NativeObserver>(connection));
  observers.push_back({.watchedId = observee.id(),
                       .connection = observerLinks_.back().get(),
                       .connectionId = connection.getId()});
}

// Does nothing for an id that is already recorded or that the room does not list among its
// observers.
void ServerRoomBase::addObserver(int64_t playerId) {
  for (const ObserverEntry& entry : observers) {
    if (entry.connectionId == playerId) return;
  }
  for (auto [i, observer] : qlist(room->getObservers())) {
    if (observer->getId() != playerId) continue;
    tellRoomToObserver(*observer);
    doBroadcastNotify("AddObserver",
                      Value::list({playerId, observer->getScreenName(), observer->getAvatar(),
                                   false, observer->getTotalGameTime()}));
    return;
  }
}

void ServerRoomBase::removeObserver(int64_t playerId) {
  auto it = std::find_if(observers.begin(), observers.end(),
                         [playerId](const ObserverEntry& e) { return e.connectionId == playerId; });
  if (it == observers.end()) return;
  // The pointer is read before the erase makes the iterator invalid. The entry then goes before
  // the link it points to, so no entry is left with a dangling connection.
  const ObserverConnection* link = it->connection;
  observers.erase(it);
  std::erase_if(observerLinks_, [link](const auto& l) { return l.get() == link; });
  doBroadcastNotify("RemoveObserver", Value::list({playerId}));
}

// ---- reconnection ----

void ServerRoomBase::playerReconnect(int64_t playerId) {
  if (ServerPlayerBase* seat = findSeat(playerId)) seat->reconnect();
}

// ---- hooks of the layers above ----

// The logic's trigger tables.

void ServerRoomBase::fileStatusSkill(StatusSkill&) {}
bool ServerRoomBase::hasStatusSkill(const StatusSkill&) const { return false; }
// Without a logic object the skill is dropped, not kept for later.
void ServerRoomBase::addTriggerSkill(TriggerSkill& skill) {
  if (logic) logic->addTriggerSkill(&skill);
}

// True as soon as one of the skill's events has it in its table. The match is by address, so
// another skill object of the same name does not count.
bool ServerRoomBase::hasTriggerSkill(const TriggerSkill& skill) const {
  if (!logic) return false;
  for (const TriggerHook& hook : skill.events) {
    // A hook without an event has no table to search, and the dereference below needs one.
    if (!hook.event) continue;
    const std::span<const TriggerSkill* const> table = logic->skill_table(*hook.event);
    if (std::find(table.begin(), table.end(), &skill) != table.end()) return true;
  }
  return false;
}
// Acts only while a request is open, still waits for the viewed seat, and the connection of the
// reconnecting seat is marked as thinking. The two seats may differ: the flag belongs to the
// connection of the first, the packet to the second.
void ServerRoomBase::resendRequestAfterReconnect(ServerPlayerBase& seat, ServerPlayerBase& viewed) {
  Request* request = current_request;
  if (!request || !request->waitsFor(viewed) || !seat._splayer->thinking()) return;
  // The new client has nothing to answer until the packet comes again.
  seat._splayer->setThinking(false);
  request->_sendPacket(viewed);
}
void ServerRoomBase::summarizeGame(std::string_view) {}

}  // namespace qd
