// The server room's main coroutine, resume protocol, waits, seat check,
// start of play, flood guard, broadcasts and the draw that ends a game.
#include "framework/server/server_room_base.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <exception>
#include <utility>

#include "framework/core/codec.h"
#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/core/game_mode.h"
#include "framework/core/pcall.h"
#include "framework/core/seat_array.h"
#include "framework/core/skill.h"
#include "framework/core/string_helpers.h"
#include "framework/host/host_services.h"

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

Value logValue(const LogMessage& log) {
  Value out = Value::map({{"type", log.type}});
  ValueMap& m = out.asMap();
  auto ids = [](const std::vector<int64_t>& list) {
    Value v = Value::list();
    for (int64_t id : list) v.asList().push_back(id);
    return v;
  };
  if (log.from) m.set("from", *log.from);
  if (!log.to.empty()) m.set("to", ids(log.to));
  if (!log.card.empty()) m.set("card", ids(log.card));
  if (!log.arg.isNil()) m.set("arg", log.arg);
  if (!log.arg2.isNil()) m.set("arg2", log.arg2);
  if (!log.arg3.isNil()) m.set("arg3", log.arg3);
  if (log.toast) m.set("toast", true);
  return out;
}

}  // namespace

ServerRoomBase::ServerRoomBase(NativeRoom& native) : room(&native), id(native.getId()) {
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
      main_co_->resume({reason ? Value(std::string(*reason)) : Value()});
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
  for (PlayerBase* p : players()) {
    const PlayerState state = static_cast<ServerPlayerBase*>(p)->serverplayer->getState();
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
    player->room = this;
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
  logic = mode && mode->logic ? mode->logic(*this) : logic_klass(*this);
  QD_CHECK(logic != nullptr);
  if (mode && mode->rule) addSkill(*mode->rule);
  logic->start();
}

// ---- seats and notifications ----

ServerPlayerBase& ServerRoomBase::seat(size_t i) const {
  QD_CHECK_LT(i, players().size());
  return *static_cast<ServerPlayerBase*>(players()[i]);
}

std::vector<ServerPlayerBase*> ServerRoomBase::serverPlayers() const {
  std::vector<ServerPlayerBase*> out;
  out.reserve(players().size());
  for (PlayerBase* p : players()) out.push_back(static_cast<ServerPlayerBase*>(p));
  return out;
}

void ServerRoomBase::guardNotifyFlood() {
  if (notify_count < notify_max || game_finished) return;
  // Only game events pause: the loop's own code and the message callbacks,
  // which run outside the main coroutine, never do.
  if (!insideMainCoroutine() || !logic || !logic->insideEvent()) return;
  delay(kFloodPauseMs);
}

void ServerRoomBase::doBroadcastNotify(std::string_view command, const Value& data,
                                       std::span<ServerPlayerBase* const> to) {
  const std::string bytes = encodeCbor(data);
  // A copy: a notify may pause the room, and the seats may change meanwhile.
  SeatArray<ServerPlayerBase*> seats;
  if (to.empty()) {
    for (PlayerBase* p : players()) seats.push_back(static_cast<ServerPlayerBase*>(p));
  } else {
    for (ServerPlayerBase* p : to) seats.push_back(p);
  }
  for (ServerPlayerBase* p : seats) p->notifyEncoded(command, bytes);
}

void ServerRoomBase::doBroadcastNotify(std::string_view command, const Value& data) {
  doBroadcastNotify(command, data, {});
}

void ServerRoomBase::sendLog(const LogMessage& log) { doBroadcastNotify("GameLog", logValue(log)); }

void ServerRoomBase::gameOver(std::string_view winners) {
  if (!game_started) return;
  room->destroyRequestTimer();
  const bool inside = insideMainCoroutine();

  // The winners' roles, each once, in the order of the winners.
  std::string roles;
  std::vector<std::string_view> seen;
  for (std::string_view part : str::split(winners, "+")) {
    int64_t winner = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), winner);
    if (ec != std::errc() || end != part.data() + part.size()) continue;
    PlayerBase* p = getPlayerById(winner);
    if (!p) continue;
    bool known = false;
    for (std::string_view r : seen) known = known || r == p->role;
    if (known) continue;
    seen.push_back(p->role);
    if (!roles.empty()) roles += '+';
    roles += p->role;
  }

  game_started = false;
  game_finished = true;
  doBroadcastNotify("GameOver", Value(std::string(winners)));
  const Value modeName = settings.isMap() ? settings.get("gameMode") : Value();
  const int64_t seconds = hostServices().GetMicroSecond() / 1'000'000 - start_time;
  hostServices().qInfo(fmt::sprintf("[GameOver] %d, %s, %s, in %ds", id,
                                    modeName.isText() ? modeName.asText() : std::string(), roles,
                                    seconds));
  room->gameOver();

  if (inside) {
    // For good: resume() never runs a finished room again; closing the
    // coroutine unwinds from here.
    for (;;) suspendMain("over");
  }
  closeMainCoroutine();
}

// ---- hooks ----

const GameMode* ServerRoomBase::findGameMode(std::string_view) const { return nullptr; }

void ServerRoomBase::addSkill(std::string_view skillName) {
  EngineBase* engine = currentEngine();
  if (!engine) return;
  auto it = engine->skills.find(skillName);
  if (it == engine->skills.end() || !it->second) return;
  addSkill(*it->second);
}

void ServerRoomBase::addSkill(Skill& skill) {
  for (Skill* related : skill.related_skills) {
    if (related) addSkill(*related);
  }
}

void ServerRoomBase::tellRoomToObserver(NativeServerPlayer&) {}
void ServerRoomBase::playerReconnect(int64_t) {}
void ServerRoomBase::addObserver(int64_t) {}
void ServerRoomBase::removeObserver(int64_t) {}
void ServerRoomBase::handleSurrender(int64_t, std::span<const std::string>) {}

void ServerRoomBase::arrangeSeats(std::span<PlayerBase* const> order) {
  setPlayerOrder(order);
  const std::span<PlayerBase* const> seats = players();
  ValueList ids;
  ids.reserve(seats.size());
  for (size_t i = 0; i < seats.size(); ++i) {
    seats[i]->seat = static_cast<int>(i) + 1;
    seats[i]->next = seats[(i + 1) % seats.size()];
    ids.push_back(seats[i]->id);
  }
  doBroadcastNotify("ArrangeSeats", Value(std::move(ids)));
}

}  // namespace qd
