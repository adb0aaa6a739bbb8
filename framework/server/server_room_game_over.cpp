// The server room's end of a game: game over with its results, surrender
// and the surrender check; the room's seeded generator, robots and the
// room's stored states.
#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <charconv>
#include <exception>

#include "framework/core/codec.h"
#include "framework/core/error.h"
#include "framework/core/game_mode.h"
#include "framework/core/pcall.h"
#include "framework/core/seat_array.h"
#include "framework/core/string_helpers.h"
#include "framework/host/host_services.h"
#include "framework/server/scheduler.h"
#include "framework/server/server_room_base.h"
#include "framework/server/stored_state.h"

namespace qd {

namespace {

// Wall-clock seconds that make a game's results count.
constexpr int64_t kMinCountedSeconds = 45;

int64_t nowInSeconds() { return hostServices().GetMicroSecond() / 1'000'000; }

std::optional<int64_t> parseId(std::string_view text) {
  int64_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

}  // namespace

const GameMode* ServerRoomBase::findGameMode(std::string_view) const { return nullptr; }

const GameMode* ServerRoomBase::gameMode() const {
  const Value name = settings.isMap() ? settings.get("gameMode") : Value();
  return name.isText() ? findGameMode(name.asText()) : nullptr;
}

// ---- game over ----

void ServerRoomBase::revealForGameOver() {
  // A copy: the notices below may pause the room.
  const SeatArray<ServerPlayerBase*> seats = seats_;
  for (ServerPlayerBase* seat : seats) {
    // Seats of a board game without hidden roles keep no such property.
    if (seat->setProperty("role_shown", true)) broadcastProperty(*seat, "role_shown");
    // Back at its own seat, so that what follows reaches it from there.
    switchView(*seat->_splayer, *seat);
    if (seat->_splayer->getState() != Player_Robot) {
      seat->_splayer->doNotify("ChangeSelf", encodeCbor(Value(seat->id())));
    }
  }
}

void ServerRoomBase::gameOver(std::string_view result) {
  if (ending_ || game_finished) return;
  ending_ = true;
  // A copy: the caller's text may live in what game over changes.
  const std::string winners(result);
  revealForGameOver();
  summarizeGame(winners);
  if (!game_started) {
    // Nothing started, so nothing ends; a later call may end the game.
    ending_ = false;
    return;
  }
  room->destroyRequestTimer();

  SeatArray<PlayerBase*> winnerSeats;
  for (std::string_view part : str::split(winners, "+")) {
    std::optional<int64_t> winner = parseId(part);
    PlayerBase* p = winner ? getPlayerById(*winner) : nullptr;
    if (p) winnerSeats.push_back(p);
  }

  // Only a game over reached inside the game fires the timing point: the
  // seat check of a resume and the error path end the game from outside.
  if (busy() && logic) logic->fireGameFinished(winnerSeats.span());

  game_started = false;
  game_finished = true;
  const Value modeName = settings.isMap() ? settings.get("gameMode") : Value();
  const std::string mode = modeName.isText() ? modeName.asText() : std::string();
  if (shouldUpdateWinRate()) {
    for (PlayerBase* p : players()) {
      if (p->id() <= 0) continue;
      room->updatePlayerWinRate(static_cast<int>(p->id()), mode, p->role(),
                                victoryResult(winners, p->id()));
    }
  }

  // The winners' roles, each once, in the order of the winners.
  std::string roles;
  SeatArray<const PlayerBase*> counted;
  for (const PlayerBase* p : winnerSeats) {
    bool known = false;
    for (const PlayerBase* c : counted) known = known || c->role() == p->role();
    if (known) continue;
    counted.push_back(p);
    if (!roles.empty()) roles += '+';
    roles += p->role();
  }

  doBroadcastNotify("GameOver", Value(winners));
  hostServices().qInfo(
      fmt::sprintf("[GameOver] %d, %s, %s, in %ds", id, mode, roles, nowInSeconds() - start_time));
  room->gameOver();

  if (insideMainCoroutine()) {
    // For good: resume() never runs a finished room again; closing the
    // coroutine unwinds from here.
    for (;;) suspendMain("over");
  }
  closeMainCoroutine();
}

GameResult ServerRoomBase::victoryResult(std::string_view winners, std::string_view playerId) {
  if (winners.empty()) return ResultDraw;
  for (std::string_view part : str::split(winners, "+")) {
    if (part == playerId) return ResultWin;
  }
  return ResultLoss;
}

GameResult ServerRoomBase::victoryResult(std::string_view winners, int64_t playerId) {
  return victoryResult(winners, std::to_string(playerId));
}

bool ServerRoomBase::shouldUpdateWinRate() const {
  if (getSettings("enableFreeAssign").truthy()) return false;
  if (nowInSeconds() - start_time < kMinCountedSeconds) return false;
  for (const ServerPlayerBase* seat : seats_) {
    // A robot playing for itself; a robot summoned by a human counts.
    if (seat->id() < 0 && seat->initialController() == seat->_splayer) return false;
  }
  const GameMode* mode = gameMode();
  return mode && mode->countInFunc(*this);
}

std::string ServerRoomBase::winnersText(const Winners& winners) const {
  if (winners.players.empty()) return winners.text;
  std::string text;
  for (const PlayerBase* p : winners.players) {
    if (!text.empty()) text += '+';
    text += std::to_string(p->id());
  }
  return text;
}

// ---- surrender ----

void ServerRoomBase::handleSurrender(int64_t playerId, std::span<const std::string>) {
  ServerPlayerBase* seat = findSeat(playerId);
  if (!seat || !game_started || game_finished) return;
  // A seat that cannot be marked cannot surrender.
  if (!seat->setProperty("surrendered", true)) return;
  const GameMode* mode = gameMode();
  // Guarded, so that a failing rule cannot leave the mark behind.
  std::optional<std::string> winners;
  if (mode) winners = Pcall([&] { return winnersText(mode->getWinner(*this, *seat)); });
  if (!winners || winners->empty()) {
    seat->setProperty("surrendered", false);
    return;
  }
  hasSurrendered = true;
  doBroadcastNotify("CancelRequest", Value(""));
  (void)ResumeRoom(id);
}

void ServerRoomBase::checkSurrender() {
  if (!hasSurrendered) return;
  ServerPlayerBase* seat = nullptr;
  for (ServerPlayerBase* p : seats_) {
    if (p->property("surrendered").truthy()) {
      seat = p;
      break;
    }
  }
  if (!seat) {
    hasSurrendered = false;
    return;
  }
  broadcastProperty(*seat, "surrendered");
  const GameMode* mode = gameMode();
  // A rule that fails names nobody: the surrender is taken back.
  std::optional<std::string> winners;
  if (mode) winners = Pcall([&] { return winnersText(mode->getWinner(*this, *seat)); });
  if (winners && !winners->empty()) {
    gameOver(*winners);
    return;
  }
  seat->setProperty("surrendered", false);
  broadcastProperty(*seat, "surrendered");
  hasSurrendered = false;
}

// ---- the room's generator ----

double ServerRoomBase::random() { return _rng.random(); }
int64_t ServerRoomBase::random(int64_t m) { return _rng.random(m); }
int64_t ServerRoomBase::random(int64_t m, int64_t n) { return _rng.random(m, n); }

void ServerRoomBase::randomseed(std::optional<int64_t> x, std::optional<int64_t> y) {
  _rng.randomseed(x, y);
}

// ---- robots ----

ServerPlayerBase& ServerRoomBase::addNpc(PlayerBase& nextPlayer) {
  const std::span<PlayerBase* const> seats = players();
  QD_CHECK(std::find(seats.begin(), seats.end(), &nextPlayer) != seats.end());
  // Before a robot is taken, so that a full room loses none.
  QD_CHECK_LT(seats.size(), static_cast<size_t>(kMaxSeats));
  NativeServerPlayer* native = nullptr;
  if (!unused_bots.empty()) {
    native = unused_bots.back();
    unused_bots.pop_back();
  } else {
    native = room->addNpc();
  }
  QD_CHECK(native != nullptr);
  std::unique_ptr<ServerPlayerBase> made = serverplayer_klass(*native);
  QD_CHECK(made != nullptr);
  ServerPlayerBase& robot = *made;
  addPlayer(std::move(made));

  SeatArray<PlayerBase*> order;
  for (PlayerBase* p : players()) {
    if (p == &robot) continue;
    if (p == &nextPlayer) order.push_back(&robot);
    order.push_back(p);
  }
  setPlayerOrder(order.span());
  doBroadcastNotify(
      "AddNpc", Value::list({robot.id(), native->getScreenName(), native->getAvatar(), true, 0}));
  arrangeSeats();
  return robot;
}

// ---- stored states of the room ----

int64_t ServerRoomBase::getSessionId() {
  if (!room->hasOperation(HostOperation::GetSessionId)) {
    hostServices().qWarning("Room::getSessionId doesn't exist, please use quendrel-asio 0.0.8+");
    return 0;
  }
  return room->getSessionId();
}

Value ServerRoomBase::getSessionData() {
  if (!room->hasOperation(HostOperation::GetSessionData)) {
    hostServices().qWarning("Room::getSessionData doesn't exist, please use quendrel-asio 0.0.8+");
    return Value::map();
  }
  const std::string text = room->getSessionData();
  std::optional<Value> data = parseJson(text.empty() ? std::string_view("{}") : text);
  if (!data) {
    hostServices().qWarning("Failed to decode save data: " + text);
    return Value::map();
  }
  return std::move(*data);
}

void ServerRoomBase::setSessionData(const Value& data) {
  if (!room->hasOperation(HostOperation::SetSessionData)) {
    hostServices().qWarning("Room::setSessionData doesn't exist, please use quendrel-asio 0.0.8+");
    return;
  }
  std::optional<std::string> json;
  std::string error;
  try {
    json = toJson(data);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!json) {
    hostServices().qWarning("Failed to encode session data: " + error);
    return;
  }
  room->setSessionData(*json);
}

void ServerRoomBase::saveGlobalState(std::string_view key, const Value& data) {
  NativeRoom& host = *room;
  saveStoredState(
      this, host.hasOperation(HostOperation::SaveGlobalState),
      {.lacking = "Room::saveGlobalState doesn't exist, please use quendrel-asio 0.0.8+",
       .failed = "Failed to encode global save data: "},
      data, [&](std::string_view json) { return host.saveGlobalState(key, json); });
}

Value ServerRoomBase::getGlobalSaveState(std::string_view key) {
  NativeRoom& host = *room;
  return loadStoredState(
      this, host.hasOperation(HostOperation::GetGlobalSaveState),
      {.lacking = "Room::getGlobalSaveState doesn't exist, please use quendrel-asio 0.0.8+",
       .failed = "Failed to decode global save data: "},
      [&] { return host.getGlobalSaveState(key); });
}

}  // namespace qd
