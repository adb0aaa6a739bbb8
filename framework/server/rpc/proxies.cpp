// Host proxies of the child-process link: records to copies, operations to
// outbound calls.
#include "framework/server/rpc/proxies.h"

#include <limits>

#include "framework/core/codec.h"

namespace qd::rpc {

std::optional<std::string> dataFromWire(const Value& value, Framing framing) {
  if (!value.isText()) return std::nullopt;
  if (value.isBytes() || framing == Framing::Cbor) return value.asText();
  return codePointsToBytes(value.asText());
}

Value dataToWire(std::string_view bytes) { return Value::bytes(std::string(bytes)); }

namespace {

bool fitsInt(const Value& v) {
  return v.isInt() && v.asInt() >= std::numeric_limits<int>::min() &&
         v.asInt() <= std::numeric_limits<int>::max();
}

// The integer fields that records carry hold ints, and a state names one of
// the player states; the players and observers of a room record likewise.
bool fieldsInRange(const Value& record) {
  for (const char* key : {"connId", "id", "ownerId", "timeout", "state"}) {
    const Value v = record.get(key);
    if (!v.isNil() && !fitsInt(v)) return false;
  }
  const Value state = record.get("state");
  if (!state.isNil() && (state.asInt() < Player_Invalid || state.asInt() > Player_Offline))
    return false;
  for (const char* key : {"players", "observers"}) {
    const Value list = record.get(key);
    if (!list.isList()) continue;
    for (size_t i = 0; i < list.size(); ++i)
      if (list.at(i).isMap() && !fieldsInRange(list.at(i))) return false;
  }
  return true;
}

}  // namespace

std::optional<Value> decodeRecord(const Value& text, Framing framing) {
  const std::optional<std::string> bytes = dataFromWire(text, framing);
  if (!bytes) return std::nullopt;
  std::optional<Value> record = decodeCbor(*bytes);
  if (!record || !record->isMap() || !fieldsInRange(*record)) return std::nullopt;
  return record;
}

namespace {

// decodeRecord has checked the range.
int intField(const Value& record, const char* key) {
  return static_cast<int>(record.get(key).intOr(0));
}

// A save answered with a flag is done by a later resume ("query_done").
bool answersLater(const std::optional<Value>& answer) {
  return answer && answer->isBool() && answer->asBool();
}

// A load answered with its text is done at once; a flag means a later
// resume. A failed call reads as an empty record rather than a wait that
// would never end.
StoredJson loaded(const std::optional<Value>& answer) {
  if (!answer) return std::string("{}");
  if (answer->isText()) return answer->asText();
  if (answer->isBool()) return std::nullopt;
  return std::string("{}");
}

std::unique_ptr<PlayerProxy> playerFrom(const std::optional<Value>& answer, Caller& caller) {
  if (!answer) return nullptr;
  std::optional<Value> record = decodeRecord(*answer, caller.framing());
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
  const Value data = record.get("gameData");
  if (data.isList()) {
    gameData_.total = static_cast<int>(data.at(0).intOr(0));
    gameData_.win = static_cast<int>(data.at(1).intOr(0));
    gameData_.run = static_cast<int>(data.at(2).intOr(0));
  }
}

std::optional<Value> PlayerProxy::call(std::string_view op, ValueList rest) const {
  ValueList params;
  params.reserve(rest.size() + 1);
  params.emplace_back(connId_);
  for (Value& v : rest) params.push_back(std::move(v));
  return caller_->call(std::string("ServerPlayer_") + std::string(op), std::move(params));
}

void PlayerProxy::doRequest(std::string_view command, std::string_view data, int timeout,
                            int64_t timestamp) {
  (void)call("doRequest", {Value(command), dataToWire(data), Value(timeout), Value(timestamp)});
}

std::string PlayerProxy::waitForReply(int timeout) {
  const std::optional<Value> answer = call("waitForReply", {Value(timeout)});
  if (!answer) return "__cancel";
  return answer->isText() ? answer->asText() : "__notready";
}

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
  settings_ = dataFromWire(record.get("settings"), caller.framing()).value_or("");
  auto fill = [&](const Value& list, auto& into) {
    if (!list.isList()) return;
    for (size_t i = 0; i < list.size(); ++i) {
      const Value entry = list.at(i);
      if (entry.isMap()) into.items.push_back(std::make_unique<PlayerProxy>(entry, caller));
    }
  };
  fill(record.get("players"), players_);
  fill(record.get("observers"), observers_);
}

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

void RoomProxy::addObserver(std::unique_ptr<PlayerProxy> player) {
  observers_.items.push_back(std::move(player));
}

bool RoomProxy::removeObserver(int id) {
  auto& items = observers_.items;
  for (auto it = items.begin(); it != items.end(); ++it) {
    if ((*it)->getId() == id) {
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
  return answer && answer->isText() ? answer->asText() : "{}";
}

void RoomProxy::setSessionData(std::string_view json) {
  (void)call("setSessionData", {Value(json)});
}

NativeServerPlayer* RoomProxy::addNpc() {
  std::unique_ptr<PlayerProxy> npc = playerFrom(call("addNpc", {}), *caller_);
  if (!npc) return nullptr;
  npcs_.push_back(std::move(npc));
  return npcs_.back().get();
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
  std::unique_ptr<PlayerProxy> player = playerFrom(call("getPlayer", {}), *caller_);
  if (!player) return nullptr;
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
bool TaskProxy::savePlayerGlobalState(std::string_view key, std::string_view json) {
  return answersLater(call("savePlayerGlobalState", {Value(key), Value(json)}));
}
StoredJson TaskProxy::getPlayerGlobalSaveState(std::string_view key) {
  return loaded(call("getPlayerGlobalSaveState", {Value(key)}));
}

// ---- lookups ----

NativeRoom* RoomThreadProxy::getRoom(int id) const {
  const std::optional<Value> answer = caller_->call("RoomThread_getRoom", {Value(id)});
  if (!answer) return nullptr;
  std::optional<Value> record = decodeRecord(*answer, caller_->framing());
  if (!record) return nullptr;
  rooms_.push_back(std::make_unique<RoomProxy>(*record, *caller_));
  return rooms_.back().get();
}

NativeLobbyTask* ServerProxy::getTask(int id) const {
  const std::optional<Value> answer = caller_->call("Server_getTask", {Value(id)});
  if (!answer) return nullptr;
  std::optional<Value> record = decodeRecord(*answer, caller_->framing());
  if (!record) return nullptr;
  tasks_.push_back(std::make_unique<TaskProxy>(*record, *caller_));
  return tasks_.back().get();
}

}  // namespace qd::rpc
