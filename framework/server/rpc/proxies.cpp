// Host proxies of the child-process link: records to copies, operations to
// outbound calls.
#include "framework/server/rpc/proxies.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "framework/core/codec.h"
#include "framework/core/error.h"
#include "framework/core/reply_text.h"
#include "framework/host/host_services.h"

namespace qd::rpc {

// Turns the parent's player, room and task records into local proxy objects, and their operations
// into outbound calls. A lookup goes out through the Caller, its answer passes readRecord, which
// decodes and checks it, and a constructor then copies the fields. Those copies are not refreshed
// afterwards; each operation sends a new call with the object's own id as first parameter. Raw
// pointers handed out stay owned by the proxy that made the lookup, in lists that keep earlier
// objects when new ones arrive. Failed calls become fixed fallback values, so callers see no
// exception or special state for them.
std::optional<std::string> dataFromWire(const Value& value, Framing framing) {
  if (!value.isText()) return std::nullopt;
  if (value.isBytes() || framing == Framing::Cbor) return value.asText();
  return codePointsToBytes(value.asText());
}

// Marking the data as bytes makes a framing argument unnecessary: dataFromWire gives a bytes value
// back unchanged in both framings, and converts code points only for plain text under JSON.
Value dataToWire(std::string_view bytes) { return Value::bytes(std::string(bytes)); }

namespace {

// The whole number a field holds: an integer, or a real without a fraction
// (a CBOR float 15.0 is 15); nullopt for anything else.
std::optional<int64_t> wholeNumber(const Value& v) {
  // Integers return before the detour through double, which would round values past 2^53.
  if (v.isInt()) return v.asInt();
  if (!v.isNumber()) return std::nullopt;
  const double d = v.asNumber();
  // 2^63 itself does not fit.
  if (!std::isfinite(d) || std::trunc(d) != d || d < -0x1p63 || d >= 0x1p63) return std::nullopt;
  // The cast is undefined outside the int64_t range, hence the test above. Both bounds are powers
  // of two and so exact as doubles: -2^63 passes, 2^63 is refused, and 15.5 fails the truncation
  // test.
  return static_cast<int64_t>(d);
}

// Names only the kind of a text, list or map, so that a refusal stays short whatever the value
// holds; a number is printed itself, as in "1.5 is not a whole number".
std::string describe(const Value& v) {
  if (v.isText()) return "a text";
  if (v.isList()) return "a list";
  if (v.isMap()) return "a map";
  if (v.isBool()) return "a boolean";
  return toJson(v);
}

// Checks the fields that the proxies read, writing a whole number held as a
// real back as its integer. The refusal names the field (`prefix` names the
// record inside a room record) and the reason; nothing for a good record.
std::optional<std::string> checkFields(Value& record, const std::string& prefix) {
  // Builds the full path of the field: prefix "players[2]." and key "state" give field
  // "players[2].state".
  const auto refuse = [&](std::string_view key, const std::string& why) {
    return fmt::format("field \"{}{}\": {}", prefix, key, why);
  };
  struct IntField {
    const char* key;
    int64_t min, max;
  };
  constexpr int64_t kIntMin = std::numeric_limits<int>::min();
  constexpr int64_t kIntMax = std::numeric_limits<int>::max();
  // The int ranges exist because intField narrows with a plain cast, which would silently change a
  // larger number. The state is held between two PlayerState enumerators because PlayerProxy casts
  // it to that type. totalGameTime stays an int64_t, so its limits exclude nothing and only
  // wholeness matters.
  constexpr IntField kInts[] = {
      {"connId", kIntMin, kIntMax},
      {"id", kIntMin, kIntMax},
      {"ownerId", kIntMin, kIntMax},
      {"timeout", kIntMin, kIntMax},
      {"state", Player_Invalid, Player_Offline},
      {"totalGameTime", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()},
  };
  // The record must be a map; both callers test that first. This is a reference into the record,
  // so integers set through it are what the proxy constructors later read.
  ValueMap& fields = record.asMap();
  for (const IntField& f : kInts) {
    const Value v = record.get(f.key);
    // An absent field is accepted, and the constructors fall back to 0 or an empty text for it.
    if (v.isNil()) continue;
    const std::optional<int64_t> n = wholeNumber(v);
    if (!n) return refuse(f.key, describe(v) + " is not a whole number");
    if (*n < f.min || *n > f.max)
      return refuse(f.key, fmt::format("{} is out of range ({} to {})", *n, f.min, f.max));
    // A field sent as 15.0 is stored back as 15, so that later reads through intOr find an
    // integer. The loop runs over kInts and not over the map, so setting a field does not disturb
    // it.
    if (!v.isInt()) fields.set(f.key, Value(*n));
  }
  // Only the kind is checked here. The conversion of "settings" and "data" from their wire form
  // waits for the constructors, which know the framing.
  for (const char* key : {"screenName", "avatar", "taskType", "settings", "data"}) {
    const Value v = record.get(key);
    if (!v.isNil() && !v.isText()) return refuse(key, describe(v) + " is not a text");
  }
  if (Value data = record.get("gameData"); !data.isNil()) {
    if (!data.isList()) return refuse("gameData", describe(data) + " is not a list");
    for (size_t i = 0; i < data.size(); ++i) {
      const std::optional<int64_t> n = wholeNumber(data.at(i));
      // The elements are held to the int range because PlayerProxy narrows them to int. Unlike a
      // field, a nil element is refused, since its place in the list has a meaning.
      if (!n || *n < kIntMin || *n > kIntMax)
        return refuse(fmt::format("gameData[{}]", i), describe(data.at(i)) + " is not a whole number");
      if (!data.at(i).isInt()) data.asList()[i] = Value(*n);
    }
  }
  for (const char* key : {"players", "observers"}) {
    Value list = record.get(key);
    if (list.isNil()) continue;
    if (!list.isList()) return refuse(key, describe(list) + " is not a list");
    for (size_t i = 0; i < list.size(); ++i) {
      Value entry = list.at(i);
      const std::string at = fmt::format("{}{}[{}]", prefix, key, i);
      if (!entry.isMap()) return fmt::format("field \"{}\": {} is not a player record", at, describe(entry));
      // Player entries go through the same checks as the outer record, with their own path as
      // prefix. The first refusal ends the whole check, so one bad player refuses the room.
      if (std::optional<std::string> refusal = checkFields(entry, at + ".")) return refusal;
    }
  }
  return std::nullopt;
}

}  // namespace

// Gives the record, or the reason for refusing it as a std::string. Callers tell the two apart by
// the alternative held, so each refusal must be returned as a string and not wrapped in a Value.
std::variant<Value, std::string> readRecord(const Value& text, Framing framing) {
  const std::optional<std::string> bytes = dataFromWire(text, framing);
  if (!bytes) return std::string("the record is ") + describe(text) + ", not a data text";
  // The record is CBOR inside a text, under the JSON framing too; the framing only decides how the
  // text turns back into bytes.
  std::optional<Value> record = decodeCbor(*bytes);
  if (!record) return std::string("the record is not CBOR");
  if (!record->isMap()) return "the record is " + describe(*record) + ", not a map";
  if (std::optional<std::string> refusal = checkFields(*record, "")) return *refusal;
  return std::move(*record);
}

// For callers that need no reason: each refusal becomes nullopt.
std::optional<Value> decodeRecord(const Value& text, Framing framing) {
  std::variant<Value, std::string> read = readRecord(text, framing);
  if (Value* record = std::get_if<Value>(&read)) return std::move(*record);
  return std::nullopt;
}

namespace {

// decodeRecord has checked the range.
int intField(const Value& record, const char* key) {
  return static_cast<int>(record.get(key).intOr(0));
}

// A save answered with a flag is done by a later resume ("query_done").
bool answersLater(const std::optional<Value>& answer) {
  // A failed call, or an answer other than a boolean, counts as false, so only an explicit true
  // announces a later resume.
  return answer && answer->isBool() && answer->asBool();
}

// A load answered with its text is done at once; a flag means a later
// resume. A failed call reads as an empty record rather than a wait that
// would never end.
StoredJson loaded(const std::optional<Value>& answer) {
  if (!answer) return std::string("{}");
  if (answer->isText()) return answer->asText();
  // Either flag, true or false, gives nullopt here; answersLater, by contrast, looks at the flag's
  // value.
  if (answer->isBool()) return std::nullopt;
  return std::string("{}");
}

// The record of a lookup's answer. A record that is refused is logged with
// the field and the reason, and nothing of it is built.
std::optional<Value> recordFromAnswer(const std::optional<Value>& answer, Caller& caller,
                                      std::string_view lookup) {
  // No answer, or none carried: the parent has no such record.
  if (!answer || answer->isNil()) return std::nullopt;
  std::variant<Value, std::string> read = readRecord(*answer, caller.framing());
  if (Value* record = std::get_if<Value>(&read)) return std::move(*record);
  hostServices().qWarning(
      fmt::format("{}: the record is refused, {}", lookup, std::get<std::string>(read)));
  return std::nullopt;
}

// Null covers both a record the parent does not have and one that was refused; only the second
// leaves a warning, under the lookup's name.
std::unique_ptr<PlayerProxy> playerFrom(const std::optional<Value>& answer, Caller& caller,
                                        std::string_view lookup) {
  std::optional<Value> record = recordFromAnswer(answer, caller, lookup);
  if (!record) return nullptr;
  return std::make_unique<PlayerProxy>(*record, caller);
}

}  // namespace

// ---- player ----

PlayerProxy::PlayerProxy(const Value& record, Caller& caller)
    : caller_(&caller),
      connId_(intField(record, "connId")),
      id_(intField(record, "id")),
      screenName_(record.get("screenName").textOr("")),
      avatar_(record.get("avatar").textOr("")),
      totalGameTime_(record.get("totalGameTime").intOr(0)),
      state_(static_cast<PlayerState>(intField(record, "state"))) {
  // The order in the list is fixed: [10, 4, 1] gives total 10, win 4 and run 1. Without a list,
  // gameData_ keeps its initial values.
  const Value data = record.get("gameData");
  if (data.isList()) {
    gameData_.total = static_cast<int>(data.at(0).intOr(0));
    gameData_.win = static_cast<int>(data.at(1).intOr(0));
    gameData_.run = static_cast<int>(data.at(2).intOr(0));
  }
}

// Puts the connection id, not the player id, before the operation's own parameters:
// call("setDied", {true}) on connection 7 sends ServerPlayer_setDied with [7, true]. Through a
// Link this blocks, and other inbound messages may be served before it returns, so handlers can
// run in the middle of any proxy operation.
std::optional<Value> PlayerProxy::call(std::string_view op, ValueList rest) const {
  ValueList params;
  params.reserve(rest.size() + 1);
  params.emplace_back(connId_);
  for (Value& v : rest) params.push_back(std::move(v));
  return caller_->call(std::string("ServerPlayer_") + std::string(op), std::move(params));
}

// The answer is dropped but still waited for, as Caller offers only blocking calls. The payload
// goes as bytes, the command as text.
void PlayerProxy::doRequest(std::string_view command, std::string_view data, int timeout,
                            int64_t timestamp) {
  (void)call("doRequest", {Value(command), dataToWire(data), Value(timeout), Value(timestamp)});
}

std::string PlayerProxy::waitForReply(int timeout) {
  const std::optional<Value> answer = call("waitForReply", {Value(timeout)});
  // A failed call reads as a cancelled request, while an answer that is not a text means no reply
  // is ready; the caller can tell the two apart.
  if (!answer) return std::string(kCancelReply);
  return answer->isText() ? answer->asText() : std::string(kNotReadyReply);
}

// Asked of the parent on each use and not cached; a failed call reads as not thinking.
bool PlayerProxy::thinking() const {
  const std::optional<Value> answer = call("thinking", {});
  return answer && answer->truthy();
}

void PlayerProxy::setThinking(bool flag) { (void)call("setThinking", {Value(flag)}); }

void PlayerProxy::doNotify(std::string_view command, std::string_view data) {
  (void)call("doNotify", {Value(command), dataToWire(data)});
}

void PlayerProxy::emitKick() { (void)call("emitKick", {}); }
void PlayerProxy::setDied(bool flag) { (void)call("setDied", {Value(flag)}); }

bool PlayerProxy::saveState(std::string_view json) {
  return answersLater(call("saveState", {Value(json)}));
}
StoredJson PlayerProxy::getSaveState() { return loaded(call("getSaveState", {})); }
bool PlayerProxy::saveGlobalState(std::string_view key, std::string_view json) {
  return answersLater(call("saveGlobalState", {Value(key), Value(json)}));
}
StoredJson PlayerProxy::getGlobalSaveState(std::string_view key) {
  return loaded(call("getGlobalSaveState", {Value(key)}));
}

// ---- room ----

RoomProxy::RoomProxy(const Value& record, Caller& caller)
    : caller_(&caller),
      id_(intField(record, "id")),
      ownerId_(intField(record, "ownerId")),
      timeout_(intField(record, "timeout")) {
  // Settings may hold arbitrary bytes, so they are converted from the wire form; an absent field
  // gives an empty string.
  settings_ = dataFromWire(record.get("settings"), caller.framing()).value_or("");
  auto fill = [&](const Value& list, auto& into) {
    if (!list.isList()) return;
    for (size_t i = 0; i < list.size(); ++i) {
      const Value entry = list.at(i);
      // The proxies are held by pointer, so their addresses survive growth of the list.
      // checkFields has already refused records with entries that are not maps.
      if (entry.isMap()) into.items.push_back(std::make_unique<PlayerProxy>(entry, caller));
    }
  };
  fill(record.get("players"), players_);
  fill(record.get("observers"), observers_);
}

// Searches only the players of the room record; proxies made by addNpc live in npcs_ and are not
// found here. The room keeps ownership of the result.
PlayerProxy* RoomProxy::findPlayer(int id) const {
  for (const auto& p : players_.items) {
    if (p->getId() == id) return p.get();
  }
  return nullptr;
}

PlayerProxy* RoomProxy::findObserver(int id) const {
  for (const auto& p : observers_.items) {
    if (p->getId() == id) return p.get();
  }
  return nullptr;
}

// Takes ownership. The pointer must not be null, since the searches dereference the entries. Ids
// are not compared: with a duplicate, findObserver gives the earlier one.
void RoomProxy::addObserver(std::unique_ptr<PlayerProxy> player) {
  observers_.items.push_back(std::move(player));
}

bool RoomProxy::removeObserver(int id) {
  auto& items = observers_.items;
  for (auto it = items.begin(); it != items.end(); ++it) {
    if ((*it)->getId() == id) {
      // The proxy is moved to retired_ before its slot is erased, so a pointer obtained from
      // findObserver stays valid after the removal. Erasing invalidates the iterator, hence the
      // immediate return.
      retired_.push_back(std::move(*it));
      items.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<Value> RoomProxy::call(std::string_view op, ValueList rest) const {
  ValueList params;
  params.reserve(rest.size() + 1);
  params.emplace_back(id_);
  for (Value& v : rest) params.push_back(std::move(v));
  return caller_->call(std::string("Room_") + std::string(op), std::move(params));
}

void RoomProxy::delay(int ms) { (void)call("delay", {Value(ms)}); }
void RoomProxy::setRequestTimer(int ms) { (void)call("setRequestTimer", {Value(ms)}); }
void RoomProxy::destroyRequestTimer() { (void)call("destroyRequestTimer", {}); }
void RoomProxy::gameOver() { (void)call("gameOver", {}); }

// The result travels as the enumerator's integer, so both ends must agree on the numbering of
// GameResult.
void RoomProxy::updatePlayerWinRate(int id, std::string_view mode, std::string_view role,
                                    GameResult result) {
  (void)call("updatePlayerWinRate",
             {Value(id), Value(mode), Value(role), Value(static_cast<int>(result))});
}

void RoomProxy::updateGeneralWinRate(std::string_view general, std::string_view mode,
                                     std::string_view role, GameResult result) {
  (void)call("updateGeneralWinRate",
             {Value(general), Value(mode), Value(role), Value(static_cast<int>(result))});
}

void RoomProxy::decreaseRefCount() { (void)call("decreaseRefCount", {}); }

int64_t RoomProxy::getSessionId() const {
  const std::optional<Value> answer = call("getSessionId", {});
  return answer ? answer->intOr(0) : 0;
}

std::string RoomProxy::getSessionData() const {
  const std::optional<Value> answer = call("getSessionData", {});
  // The fallback is an empty JSON object, so a caller that parses the text still gets valid JSON
  // after a failed call.
  return answer && answer->isText() ? answer->asText() : "{}";
}

void RoomProxy::setSessionData(std::string_view json) {
  (void)call("setSessionData", {Value(json)});
}

NativeServerPlayer* RoomProxy::addNpc() {
  std::unique_ptr<PlayerProxy> npc = playerFrom(call("addNpc", {}), *caller_, "Room_addNpc");
  if (!npc) return nullptr;
  // Stored only once the call has returned, and no call goes out between push_back and back(), so
  // back() is the proxy just added even if nested handlers added others earlier.
  npcs_.push_back(std::move(npc));
  return npcs_.back().get();
}

void RoomProxy::removeNpc(NativeServerPlayer& player) {
  const auto* npc = dynamic_cast<const PlayerProxy*>(&player);
  // The cast gives null for a player that is not a PlayerProxy; this must be checked before
  // connId() is read. The proxy itself stays in npcs_, so pointers to it remain valid.
  QD_CHECK(npc != nullptr);
  (void)call("removeNpc", {Value(npc->connId())});
}

bool RoomProxy::saveGlobalState(std::string_view key, std::string_view json) {
  return answersLater(call("saveGlobalState", {Value(key), Value(json)}));
}
StoredJson RoomProxy::getGlobalSaveState(std::string_view key) {
  return loaded(call("getGlobalSaveState", {Value(key)}));
}

// ---- task ----

TaskProxy::TaskProxy(const Value& record, Caller& caller)
    : caller_(&caller),
      id_(intField(record, "id")),
      taskType_(record.get("taskType").textOr("")),
      data_(dataFromWire(record.get("data"), caller.framing()).value_or("")) {}

std::optional<Value> TaskProxy::call(std::string_view op, ValueList rest) const {
  ValueList params;
  params.reserve(rest.size() + 1);
  params.emplace_back(id_);
  for (Value& v : rest) params.push_back(std::move(v));
  return caller_->call(std::string("Task_") + std::string(op), std::move(params));
}

NativeServerPlayer* TaskProxy::getPlayer() const {
  std::unique_ptr<PlayerProxy> player = playerFrom(call("getPlayer", {}), *caller_, "Task_getPlayer");
  if (!player) return nullptr;
  // Each successful call builds and keeps another proxy, so two calls give different objects for
  // one player: compare ids, not addresses.
  players_.push_back(std::move(player));
  return players_.back().get();
}

void TaskProxy::delay(int ms) { (void)call("delay", {Value(ms)}); }
void TaskProxy::decreaseRefCount() { (void)call("decreaseRefCount", {}); }
bool TaskProxy::saveGlobalState(std::string_view key, std::string_view json) {
  return answersLater(call("saveGlobalState", {Value(key), Value(json)}));
}
StoredJson TaskProxy::getGlobalSaveState(std::string_view key) {
  return loaded(call("getGlobalSaveState", {Value(key)}));
}
// Carries the task's id but no player id, so the parent has to find the player from the task.
bool TaskProxy::savePlayerGlobalState(std::string_view key, std::string_view json) {
  return answersLater(call("savePlayerGlobalState", {Value(key), Value(json)}));
}
StoredJson TaskProxy::getPlayerGlobalSaveState(std::string_view key) {
  return loaded(call("getPlayerGlobalSaveState", {Value(key)}));
}

// ---- lookups ----

NativeRoom* RoomThreadProxy::getRoom(int id) const {
  const std::optional<Value> answer = caller_->call("RoomThread_getRoom", {Value(id)});
  std::optional<Value> record =
      recordFromAnswer(answer, *caller_, fmt::format("RoomThread_getRoom {}", id));
  if (!record) return nullptr;
  // A repeated lookup of one id adds a fresh copy of the record and leaves earlier RoomProxy
  // objects, and pointers to them, as they were.
  rooms_.push_back(std::make_unique<RoomProxy>(*record, *caller_));
  return rooms_.back().get();
}

NativeLobbyTask* ServerProxy::getTask(int id) const {
  const std::optional<Value> answer = caller_->call("Server_getTask", {Value(id)});
  std::optional<Value> record =
      recordFromAnswer(answer, *caller_, fmt::format("Server_getTask {}", id));
  // Null stands for a failed call, an unknown task and a refused record alike.
  if (!record) return nullptr;
  tasks_.push_back(std::make_unique<TaskProxy>(*record, *caller_));
  return tasks_.back().get();
}

}  // namespace qd::rpc
