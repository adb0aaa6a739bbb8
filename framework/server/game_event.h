// GameEvent: one unit of play on the server (a damage, a move, a turn ...)
// with its prepare, main, clean-up and exit steps, ids, parent chain and
// history search; the root event "GameEvent.Game" and the clean-up event
// "GameEvent.ClearEvent"; and the control-flow exceptions that end events.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/control_flow.h"
#include "framework/core/error.h"
#include "framework/core/value.h"
#include "framework/server/event_class.h"
#include "framework/server/log_message.h"

namespace qd {

class EventRoom;
class GameLogic;
class Skill;

enum class EventStatus : uint8_t {
  Ready,    // created; a cancelled event (prepare gave true) stays so
  Running,  // pushed by exec, its body running or waiting on inner events
  Exiting,  // its clean-up event has been made
  Dead,     // its body is over; the clean-up step may still be running
};

// "ready", "running", "exiting" or "dead".
std::string_view statusName(EventStatus status);

// What exec gives: whether the body was cut short (an error, a break, a kill,
// or the event did not run at all) and what main returned (nil unless main
// returned normally).
struct ExecResult {
  bool interrupted = false;
  Value result{};
};

// Thrown by shutdown(): unwinds the bodies of the killed events up to the
// exec of the one named. Caught only by the event frames of the loop.
class EventKilled final : public ControlFlow {
 public:
  const char* name() const noexcept override { return "kill"; }
};

// Thrown by breakEvent(): ends the running event as interrupted.
class EventBreak final : public ControlFlow {
 public:
  const char* name() const noexcept override { return "break"; }
};

// Thrown by GameLogic::yieldEvent() with a value that is no marker: ends the
// running event at once with that value as its result.
class EventFinished final : public ControlFlow {
 public:
  explicit EventFinished(Value value) : value(std::move(value)) {}
  const char* name() const noexcept override { return "finish"; }
  Value value;
};

// An error that ends a game event as interrupted without the critical log;
// event data records raise it to stop code that reads them after an
// interruption. Any error whose text contains "__manuallyBreak" counts too.
class ManuallyBreak : public Error {
 public:
  explicit ManuallyBreak(std::string_view reason = {});
};

// Renders a log message to display text: the translated type with "%from",
// "%to", "%card", "%arg2", "%arg3" and "%arg" replaced in that order.
std::string renderLogMessage(const LogMessage& log, EventRoom& room);

// How findParent looks.
struct ParentSearch {
  // The event itself counts when its class matches (even with depth 0).
  bool includeSelf = false;
  // Levels up the parent chain to look at, the parent being level 1; all
  // when absent.
  std::optional<int> depth{};
};

// A game event. Executors derive from it, keep their own descriptor
// (`klass()`) and override the steps; content-declared kinds use the step
// functions of their descriptor. Events are made by their logic and owned
// by it for the rest of the game (the history refers to them).
//
// Statuses, ids and the order of steps as the loop runs them:
//   exec: parent = current event; prepare() (true: cancelled, nothing else)
//         -> pushed: id, history, recorder; "running"
//         -> main() (inner events run nested in it)
//         -> "exiting", then "dead"; the clean-up event runs clear() and the
//            extra clean-ups, gives the end id and pops the event
//         -> back in the caller: exit() and the extra exits
class GameEvent : public Object {
 public:
  using StepFunc = std::function<void(GameEvent&)>;
  using Filter = std::function<bool(GameEvent&)>;

  GameEvent(GameLogic& logic, const EventClass& klass);
  ~GameEvent() override;
  GameEvent(const GameEvent&) = delete;
  GameEvent& operator=(const GameEvent&) = delete;

  // The descriptor of the class "GameEvent" itself.
  static const EventClass& klass();

  // -1 until pushed, then the next value of the logic's event counter.
  int64_t id() const { return id_; }
  // -1 until the clean-up has finished; then the id itself when no event was
  // pushed after this one, else a further id taken after all of theirs.
  int64_t end_id() const { return end_id_; }
  GameLogic& logic() const { return *logic_; }
  EventRoom& room() const;
  // The event's class: the key of the history recorder.
  const EventClass& event() const { return *event_; }
  // The creation arguments: with exactly one argument that value, otherwise
  // the list of them (an empty list when there were none).
  Value& data() {
    if (dataPending_) [[unlikely]]
      makeData();
    return data_;
  }
  void setData(Value data);
  // The event that was current when this one was started; null for the
  // root event and before exec.
  GameEvent* parent() const { return parent_; }
  const std::vector<StepFunc>& extra_clear() const;
  const std::vector<StepFunc>& extra_exit() const;
  // What main returned; nil when it did not return normally.
  const Value& exec_ret() const;
  EventStatus status() const { return status_; }
  // Set when the body ended by an error, a break or a kill (before the
  // clean-up runs, so clear() can read it).
  bool interrupted() const { return interrupted_; }
  // Set on every event that a shutdown reached.
  bool killed() const { return killed_; }

  // "<GameEvent.Damage #12>": the registered class name and the id.
  std::string toString() const override;
  // The log message that describes the event; the base gives "#GameEvent".
  virtual LogMessage desc() const;
  // desc() rendered to display text.
  virtual std::string getDesc() const;
  // True cancels the event before it is pushed. The base asks the class's
  // prepare_func, if any.
  virtual bool prepare();
  // The body; its result becomes exec's. The base calls main_func, if any.
  virtual Value main();
  // The clean-up, run whatever way the body ended. The base calls
  // clear_func, if any.
  virtual void clear();
  // The last step, run in the caller after the event left the stack. The
  // base calls exit_func, if any.
  virtual void exit();

  // The skill whose effect this event runs: the skill-effect executor gives
  // the skill of its data (its derived classes inherit that); null for every
  // other event.
  virtual const Skill* effectSkill() const { return nullptr; }

  void addCleaner(StepFunc f);
  void addExitFunc(StepFunc f);
  void prependExitFunc(StepFunc f);

  // This event (ParentSearch::includeSelf) or the nearest event up the
  // parent chain whose class equals `eventType`; null when none.
  GameEvent* findParent(const EventClass& eventType, ParentSearch how = {}) const;
  // Up to n recorded events of the kind of `eventType` (its base class)
  // that pass `func` (all when empty), with ids from this event's id to
  // endEvent's id (this event's end id without one; an end of -1 or 1 means
  // the newest id so far), in increasing id order. n must be at least 1.
  std::vector<GameEvent*> searchEvents(const EventClass& eventType, int n = 1,
                                       const Filter& func = nullptr,
                                       const GameEvent* endEvent = nullptr) const;

  // Runs the event inside the running event or clean-up step and gives
  // (interrupted, result). An event that is not "ready" (it ran already)
  // gives (true, nil) and runs nothing; so does a cancelled one. Raises
  // qd::Error outside the event loop. When a shutdown kills the caller's
  // event as well, this does not return: the kill goes on unwinding.
  ExecResult exec();
  // Kills every event from the top of the stack down to this one, newest
  // first; only this one's exit steps run. Nothing happens when the event is
  // not running (ended, not started, or the root event), or when asked from
  // a clean-up step.
  void shutdown();

 private:
  friend class GameLogic;
  friend class ClearEvent;

  // The extra clean-up and exit steps. Most events have none, and every
  // event stays in the history to the end of the game: they are kept apart,
  // made in the logic's arena when the first step comes.
  struct ExtraSteps {
    std::vector<StepFunc> clear;
    std::vector<StepFunc> exit;
  };
  ExtraSteps& extraSteps();
  // Keeps what main returned. Most bodies give nil or a boolean, and every
  // event stays in the history: a boolean points at a shared constant, any
  // other value goes into the logic's arena (its slot reused when set again).
  void setExecRet(Value value);
  bool ownsExecRet() const;

  void runExitSteps();
  // Fills data_ when no argument was given: an empty list, or for a
  // clean-up event the event it cleans.
  void makeData();

  GameLogic* logic_;
  const EventClass* event_;
  GameEvent* parent_ = nullptr;
  int64_t id_ = -1;
  int64_t end_id_ = -1;
  Value data_{};
  // Null for nil; see setExecRet.
  const Value* execRet_ = nullptr;
  ExtraSteps* steps_ = nullptr;
  // Steps put before the others by prependExitFunc, so far: where a step
  // that was moved out to run goes back.
  uint32_t exitPrepends_ = 0;
  EventStatus status_ = EventStatus::Ready;
  bool interrupted_ = false;
  bool killed_ = false;
  // No arguments were given and data() has not made the empty list yet.
  bool dataPending_ = true;
};

// The clean-up event "GameEvent.ClearEvent": made by the loop for an event
// whose body has ended, with that event as its data and as its id the event
// counter at that moment (it takes no id of its own and is not recorded).
// Its body runs the event's clear() and extra clean-ups, each guarded, sets
// the end id and pops the event. The logic reuses clean-up events once they
// have finished: a handle to one is valid while it runs.
class ClearEvent final : public GameEvent {
 public:
  ClearEvent(GameLogic& logic, const EventClass& klass);
  static const EventClass& klass();

  // The event being cleaned up.
  GameEvent& target() const { return *target_; }
  Value main() override;

 private:
  friend class GameLogic;
  GameEvent* target_ = nullptr;
};

// The root event "GameEvent.Game", id 1: sets the room's game_started,
// broadcasts "StartGame" and runs the logic's game flow. It is never started
// through exec, so it stays "ready" while it runs and has no exit steps.
class GameRootEvent final : public GameEvent {
 public:
  GameRootEvent(GameLogic& logic, const EventClass& klass);
  static const EventClass& klass();

  // "<Game " + the room's setting "gameMode" + " #1>".
  std::string toString() const override;
  Value main() override;
};

}  // namespace qd
