// The server room's main coroutine, resume protocol, waits, seat check,
// start of play, flood guard and the seat notifications they rest on.
#include "framework/server/server_room_base.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <exception>
#include <utility>

#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/core/game_mode.h"
#include "framework/core/pcall.h"
#include "framework/core/seat_array.h"
#include "framework/core/skill.h"
#include "framework/core/string_helpers.h"
#include "framework/host/host_services.h"
#include "framework/server/simulation_depth.h"

namespace qd {

std::optional<Value> decodeRoomSettings(std::string_view data) {
  std::optional<Value> settings = decodeCbor(data);
  if (!settings || !settings->isMap()) return std::nullopt;
  return settings;
}

namespace {

bool isDelayDone(std::string_view reason) { return reason == "delay_done"; }
bool isQueryDone(std::string_view reason) { return reason == "query_done"; }
bool isJsonText(std::string_view reason) { return parseJson(reason).has_value(); }

int wholeMilliseconds(double ms) {
  if (!(ms > 0)) return 0;  // NaN too
  const double up = std::ceil(ms);
  return up >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(up);
}

// "GameLog"'s payload, written straight: a map of "type", then "from",
// "to", "card" (the ids, then the objects), "arg", "arg2" … "arg9" and
// "toast", each only when set. Objects are written by `writer`, or in their
// own form when it is null.
void appendLogPayload(std::string& out, const LogMessage& log, const CborObjectWriter* writer) {
  constexpr uint8_t kArray = 4, kMap = 5;
  const auto value = [&](const Value& v) {
    if (writer) {
      encodeCbor(v, out, *writer);
    } else {
      encodeCbor(v, out);
    }
  };
  const auto ids = [&](const std::vector<int64_t>& list, size_t more) {
    appendCborHead(out, kArray, list.size() + more);
    for (int64_t id : list) appendCborInt(out, id);
  };
  const bool cards = !log.card.empty() || !log.cardObjects.empty();
  const auto extra = log.extraArgs();
  uint64_t fields = 1 + (log.from ? 1 : 0) + (log.to.empty() ? 0 : 1) + (cards ? 1 : 0) +
                    (log.arg.isNil() ? 0 : 1) + (log.toast ? 1 : 0);
  for (const auto& [key, v] : extra) fields += v->isNil() ? 0 : 1;
  appendCborHead(out, kMap, fields);
  appendCborAscii(out, "type");
  appendCborText(out, log.type);
  if (log.from) {
    appendCborAscii(out, "from");
    appendCborInt(out, *log.from);
  }
  if (!log.to.empty()) {
    appendCborAscii(out, "to");
    ids(log.to, 0);
  }
  if (cards) {
    appendCborAscii(out, "card");
    ids(log.card, log.cardObjects.size());
    for (const Value& c : log.cardObjects) value(c);
  }
  if (!log.arg.isNil()) {
    appendCborAscii(out, "arg");
    value(log.arg);
  }
  for (const auto& [key, v] : extra) {
    if (v->isNil()) continue;
    appendCborText(out, key);
    value(*v);
  }
  if (log.toast) {
    appendCborAscii(out, "toast");
    encodeCbor(Value(true), out);
  }
}

}  // namespace

ServerRoomBase::ServerRoomBase(NativeRoom& native)
    : room(&native), id(native.getId()), _rand_seed(drawRoomSeed()), _rng(_rand_seed) {
  timeout = native.getTimeout();
  if (std::optional<Value> decoded = decodeRoomSettings(native.settings())) {
    settings = std::move(*decoded);
  } else {
    hostServices().qWarning(fmt::format(
        "cbor decode error on room initialization: room {} plays with empty settings", id));
  }
  serverplayer_klass = [](NativeServerPlayer& player) {
    return std::make_unique<ServerPlayerBase>(player);
  };
  logic_klass = [](ServerRoomBase& r) { return std::make_unique<GameLogic>(r); };

  addCallback("reconnect", [](ServerRoomBase& r, int64_t sender, std::span<const std::string>) {
    r.playerReconnect(sender);
  });
  addCallback("observe", [](ServerRoomBase& r, int64_t sender, std::span<const std::string>) {
    r.addObserver(sender);
  });
  addCallback("leave", [](ServerRoomBase& r, int64_t sender, std::span<const std::string>) {
    r.removeObserver(sender);
  });
  addCallback("surrender",
              [](ServerRoomBase& r, int64_t sender, std::span<const std::string> fields) {
                r.handleSurrender(sender, fields);
              });
}

void RoomCloser::operator()(ServerRoomBase* room) const {
  {
    RoomInstanceGuard current(room);
    try {
      room->closeMainCoroutine();
    } catch (...) {
      // Raised by the game while it unwound; the room goes all the same.
    }
  }
  delete room;
}

ServerRoomBase::~ServerRoomBase() { closeMainCoroutine(); }

// ---- message callbacks ----

void ServerRoomBase::addCallback(std::string_view command, Callback handler) {
  auto it = callbacks_.find(command);
  if (it != callbacks_.end()) {
    it->second = std::move(handler);
  } else {
    callbacks_.emplace(std::string(command), std::move(handler));
  }
}

const ServerRoomBase::Callback* ServerRoomBase::findCallback(std::string_view command) const {
  auto it = callbacks_.find(command);
  return it == callbacks_.end() || !it->second ? nullptr : &it->second;
}

// ---- resume protocol ----

bool ServerRoomBase::busy() const {
  return main_co_ && (main_co_->status() == Coroutine::Status::Running ||
                      main_co_->status() == Coroutine::Status::Normal);
}

bool ServerRoomBase::insideMainCoroutine() const {
  return main_co_ && Coroutine::running() == main_co_.get();
}

bool ServerRoomBase::resume(std::optional<std::string_view> reason) {
  if (busy()) {
    hostServices().qWarning(fmt::format("Room {} is running; a nested resume is ignored", id));
    return false;
  }
  // Over is final, whatever wait was pending when the game ended.
  if (game_finished) return true;
  if (!main_co_) {
    main_co_ = std::make_unique<Coroutine>([this](ValueList) {
      std::string message;
      try {
        run();
        return ValueList{};
      } catch (const ControlFlow& flow) {
        message = std::string("uncaught control flow: ") + flow.name();
      } catch (const std::exception& e) {
        message = e.what();
      }
      mainError_ = message + "\n" + traceback();
      return ValueList{};
    });
  }

  // The seat check comes first, so that even a refused resume can end an
  // abandoned game.
  if (!checkNoHuman()) {
    if (reason && resume_fn_ && !resume_fn_(*reason)) return false;
    // Reset at once, so that no forgotten filter can lock the room.
    resume_fn_ = nullptr;
    if (!game_finished && main_co_ && main_co_->status() == Coroutine::Status::Suspended) {
      notify_count = 0;
      // One list kept by the room carries the wake-up reason in and the
      // coroutine's yield out, so a resume allocates no list.
      wakeValues_.clear();
      wakeValues_.push_back(reason ? Value(std::string(*reason)) : Value());
      main_co_->resumeInPlace(wakeValues_);
      wakeValues_.clear();
      if (mainError_) {
        std::string error = std::move(*mainError_);
        mainError_.reset();
        hostServices().qCritical(error);
      } else if (!game_finished && main_co_->status() != Coroutine::Status::Dead) {
        return false;
      }
      // Otherwise game over suspended the coroutine for good, or the body
      // ended without one.
    }
  }
  if (!game_finished) gameOver("");
  // A game that never started has nothing for game over to end.
  game_finished = true;
  closeMainCoroutine();
  return true;
}

Value ServerRoomBase::suspendMain(Value value) {
  // A wait inside a simulated event would suspend the room in the middle of
  // a computer player's answer.
  QD_CHECK(simulationDepth() == 0);
  if (logic) return logic->waitForHost(std::move(value));
  ValueList reply = Coroutine::yield({"__handleRequest", std::move(value)});
  return reply.empty() ? Value() : std::move(reply.front());
}

std::optional<std::string> ServerRoomBase::yield(WakeFilter filter, Value extra) {
  if (!insideMainCoroutine()) {
    throw Error(fmt::format("room {} can wait only inside its main coroutine", id));
  }
  resume_fn_ = std::move(filter);
  Value reason = suspendMain(std::move(extra));
  if (reason.isText()) return reason.asText();
  return std::nullopt;
}

void ServerRoomBase::delay(double ms) {
  if (!_test_disable_delay && !insideMainCoroutine()) {
    throw Error(fmt::format("room {} can wait only inside its main coroutine", id));
  }
  const int whole = wholeMilliseconds(ms);
  room->delay(whole);
  if (_test_disable_delay) return;
  yield(isDelayDone, Value(whole));
}

void ServerRoomBase::waitForQueryDone() {
  while (!yield(isQueryDone)) {
  }
}

std::string ServerRoomBase::waitForStoredValue() {
  for (;;) {
    if (std::optional<std::string> reason = yield(isJsonText)) return std::move(*reason);
  }
}

bool ServerRoomBase::checkNoHuman(bool chkOnly) {
  if (players().empty()) return false;
  for (ServerPlayerBase* p : seats_) {
    const PlayerState state = p->serverplayer->getState();
    if (state == Player_Online || state == Player_Trust) return false;
  }
  if (!chkOnly) gameOver("");
  return true;
}

void ServerRoomBase::closeMainCoroutine() {
  if (!main_co_ || busy()) return;
  main_co_->close();
  main_co_.reset();
}

void ServerRoomBase::run() {
  start_time = hostServices().GetMicroSecond() / 1'000'000;
  for (auto [i, native] : qlist(room->getPlayers())) {
    std::unique_ptr<ServerPlayerBase> player = serverplayer_klass(*native);
    QD_CHECK(player != nullptr);
    addPlayer(std::move(player));
  }

  // Observers who came before the start: each is shown the game, then every
  // one of them hears of it, itself included.
  const auto observers = qlist(room->getObservers());
  for (auto [i, observer] : observers) {
    tellRoomToObserver(*observer);
    const std::string data =
        encodeCbor(Value::list({observer->getId(), observer->getScreenName(), observer->getAvatar(),
                                false, observer->getTotalGameTime()}));
    for (auto [j, to] : observers) to->doNotify("AddObserver", data);
  }

  const Value modeName = settings.isMap() ? settings.get("gameMode") : Value();
  const GameMode* mode = modeName.isText() ? findGameMode(modeName.asText()) : nullptr;
  logic = mode && mode->logic && !logic_klass_first ? mode->logic(*this) : logic_klass(*this);
  QD_CHECK(logic != nullptr);
  if (mode && mode->rule) addSkill(*mode->rule);
  logic->start();
}

// ---- seats and notifications ----

ServerPlayerBase& ServerRoomBase::seat(size_t i) const {
  QD_CHECK_LT(i, seats_.size());
  return *seats_[i];
}

void ServerRoomBase::seatsChanged() {
  SeatArray<ServerPlayerBase*> typed;
  for (PlayerBase* p : players()) {
    auto* seat = dynamic_cast<ServerPlayerBase*>(p);
    if (!seat) throw Error(fmt::format("{} is not a server seat", p->toString()));
    typed.push_back(seat);
  }
  seats_ = typed;
  for (ServerPlayerBase* seat : seats_) seat->room = this;
}

ServerPlayerBase* ServerRoomBase::toSeat(const PlayerBase* player) const {
  if (!player) return nullptr;
  for (ServerPlayerBase* seat : seats_)
    if (static_cast<const PlayerBase*>(seat) == player) return seat;
  throw Error(fmt::format("{} is no seat of this room", player->toString()));
}

void ServerRoomBase::pauseForFlood() {
  // Game over sends its notices without pausing: a pause there would let a
  // resume's seat check end the game a second time.
  if (game_finished || ending_) return;
  // Only game events pause: the loop's own code and the message callbacks,
  // which run outside the main coroutine, never do.
  if (!insideMainCoroutine() || !logic || !logic->insideEvent()) return;
  delay(kFloodPauseMs);
}

void ServerRoomBase::doBroadcastNotify(std::string_view command, const Value& data,
                                       std::span<ServerPlayerBase* const> to) {
  EncodeBuffer buffer;
  encodeCbor(data, buffer.bytes());
  broadcastEncoded(command, buffer.bytes(), to);
}

void ServerRoomBase::doBroadcastNotifyWith(std::string_view command, const Value& data,
                                           const CborObjectWriter& writer,
                                           std::span<ServerPlayerBase* const> to) {
  EncodeBuffer buffer;
  encodeCbor(data, buffer.bytes(), writer);
  broadcastEncoded(command, buffer.bytes(), to);
}

void ServerRoomBase::broadcastEncoded(std::string_view command, const std::string& bytes,
                                      std::span<ServerPlayerBase* const> to) {
  // A copy: a notify may pause the room, and the seats may change meanwhile.
  SeatArray<ServerPlayerBase*> seats;
  if (to.empty()) {
    seats = seats_;
  } else {
    for (ServerPlayerBase* p : to) seats.push_back(p);
  }
  for (ServerPlayerBase* p : seats) p->notifyEncoded(command, bytes);
}

void ServerRoomBase::doBroadcastNotify(std::string_view command, ViewPayloads& payloads,
                                       std::span<ServerPlayerBase* const> to) {
  SeatArray<ServerPlayerBase*> seats;
  if (to.empty()) {
    seats = seats_;
  } else {
    for (ServerPlayerBase* p : to) seats.push_back(p);
  }
  for (ServerPlayerBase* p : seats) p->notifyViews(command, payloads);
}

void ServerRoomBase::doBroadcastNotify(std::string_view command, const Value& data) {
  doBroadcastNotify(command, data, {});
}

void ServerRoomBase::sendLog(const LogMessage& log) {
  EncodeBuffer buffer;
  appendLogPayload(buffer.bytes(), log, nullptr);
  broadcastEncoded("GameLog", buffer.bytes(), {});
}

void ServerRoomBase::sendLog(const LogMessage& log, const CborObjectWriter& writer) {
  EncodeBuffer buffer;
  appendLogPayload(buffer.bytes(), log, &writer);
  broadcastEncoded("GameLog", buffer.bytes(), {});
}

}  // namespace qd
