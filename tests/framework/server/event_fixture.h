// Test games for game events: a room that captures what the loop sends it, a
// logic whose game flow is a test function, a main coroutine that runs the
// loop, and a scripted event whose steps are test functions and which writes
// every step it runs to the game's trace.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/coroutine.h"
#include "framework/core/player_base.h"
#include "framework/core/room_base.h"
#include "framework/host/memory_host_services.h"
#include "framework/server/event_room.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"

namespace qd::testing {

class DescPlayer : public PlayerBase {
 public:
  std::string general;
  std::string deputyGeneral;
  Value property(std::string_view key) const override {
    if (key == "general") return Value(general);
    if (key == "deputyGeneral") return Value(deputyGeneral);
    return PlayerBase::property(key);
  }
};

class EventTestRoom : public EventRoom {
 public:
  EventTestRoom() { record.settings.asMap().set("gameMode", "test_mode"); }

  RoomBase& roomRecord() override { return record; }
  void setGameStarted(bool started) override { gameStarted = started; }
  void doBroadcastNotify(std::string_view command, const Value& data) override {
    notifies.push_back(std::string(command) + ":" + (data.isText() ? data.asText() : "?"));
  }
  void sendLog(const LogMessage& log) override { logs.push_back(log); }
  void gameOver(std::string_view winners) override { gameOvers.emplace_back(winners); }
  // Orders, numbers and rings the seats and records the announced order as
  // seat ids.
  void arrangeSeats(std::span<PlayerBase* const> order) override {
    record.setPlayerOrder(order);
    std::vector<int64_t> ids;
    for (size_t i = 0; i < order.size(); ++i) {
      order[i]->setSeat(static_cast<int>(i) + 1);
      order[i]->setNext(order[(i + 1) % order.size()]);
      ids.push_back(order[i]->id());
    }
    arranged.push_back(std::move(ids));
  }
  std::string translate(std::string_view key) const override {
    auto it = translations.find(std::string(key));
    return it == translations.end() ? std::string(key) : it->second;
  }
  std::string cardLogText(int64_t id) const override { return "card" + std::to_string(id); }

  RoomBase record;
  bool gameStarted = false;
  std::vector<std::string> notifies;
  std::vector<LogMessage> logs;
  std::vector<std::string> gameOvers;
  std::vector<std::vector<int64_t>> arranged;
  std::map<std::string, std::string> translations;
};

class TestLogic : public GameLogic {
 public:
  using GameLogic::GameLogic;
  void run() override {
    if (flow) flow(*this);
  }
  std::function<void(TestLogic&)> flow;
};

class ScriptEvent;

// The steps of a scripted event; an empty one does what the base does.
struct Script {
  std::function<bool(ScriptEvent&)> prepare{};
  std::function<Value(ScriptEvent&)> main{};
  std::function<void(ScriptEvent&)> clear{};
  std::function<void(ScriptEvent&)> exit{};
};

// Writes "<name>.<step>" to the trace for each step before running it.
class ScriptEvent : public GameEvent {
 public:
  ScriptEvent(GameLogic& logic, const EventClass& klass, std::string name,
              std::vector<std::string>* trace, Script script)
      : GameEvent(logic, klass), name(std::move(name)), trace_(trace), script_(std::move(script)) {}

  bool prepare() override {
    note("prepare");
    return script_.prepare ? script_.prepare(*this) : false;
  }
  Value main() override {
    note("main");
    return script_.main ? script_.main(*this) : Value();
  }
  void clear() override {
    note("clear");
    if (script_.clear) script_.clear(*this);
  }
  void exit() override {
    note("exit");
    if (script_.exit) script_.exit(*this);
  }

  void note(std::string_view what) { trace_->push_back(name + "." + std::string(what)); }

  std::string name;

 private:
  std::vector<std::string>* trace_;
  Script script_;
};

// Event classes of the tests: A, B, C, D plain; Turn, Phase, Damage as
// executors would be; TurnVariant derives from Turn as a game mode's would.
inline const EventClass& classA() {
  static const EventClass k("GameEvent.A", &GameEvent::klass());
  return k;
}
inline const EventClass& classTurn() {
  static const EventClass k("GameEvent.Turn", &GameEvent::klass());
  return k;
}
inline const EventClass& classTurnVariant() {
  static const EventClass k("GameEvent.TurnVariant", &classTurn());
  return k;
}
inline const EventClass& classPhase() {
  static const EventClass k("GameEvent.Phase", &GameEvent::klass());
  return k;
}
inline const EventClass& classDamage() {
  static const EventClass k("GameEvent.Damage", &GameEvent::klass());
  return k;
}

// One game: captured host services, room, logic and the room's main
// coroutine. Members are destroyed in reverse order, so the coroutine is
// closed while the logic it runs in still exists.
struct EventGame {
  EventGame() : logic(room) {}

  // A scripted event of the class.
  ScriptEvent& make(std::string name, Script script = {}, const EventClass& klass = classA()) {
    return logic.createEvent<ScriptEvent>(klass, std::move(name), &trace, std::move(script));
  }

  // Runs the game flow in the loop until the main coroutine waits or ends.
  ValueList play(std::function<void(TestLogic&)> flow) {
    logic.flow = std::move(flow);
    return main.resume();
  }

  std::vector<std::string> criticals() const { return host.logsAt(LogLevel::Critical); }

  MemoryHostServices host;
  ScopedHostServices scopedHost{host};
  EventTestRoom room;
  TestLogic logic;
  std::vector<std::string> trace;
  Coroutine main{[this](ValueList) {
    logic.start();
    return ValueList{"loop returned"};
  }};
};

}  // namespace qd::testing
