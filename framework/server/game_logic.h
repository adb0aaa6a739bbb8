// GameLogic: a server room's game logic as far as game events and timing
// points go: the event and clean-up stacks, the event counter, the history
// and its recorder with the queries over it, the loop that runs the root
// event, the wait that hands control to the host, the trigger-skill tables
// and the firing of timing points, and the seat adjustment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/history_scope.h"
#include "framework/core/record_pool.h"
#include "framework/core/util.h"
#include "framework/core/value.h"
#include "framework/server/event_room.h"
#include "framework/server/game_event.h"
#include "framework/server/trigger_event.h"

namespace qd {

// One entry of the history, indexed by id from 1: at an event's id the event
// itself, at an end id the class of the event that ended there.
struct HistoryEntry {
  GameEvent* event = nullptr;         // null at an end id
  const EventClass* endOf = nullptr;  // set at an end id only
  bool isEndMarker() const { return event == nullptr; }
};

// How a timing point is fired.
struct TriggerOptions {
  // Only refresh steps run.
  bool refresh_only = false;
};

// Game events run inside the room's main coroutine as nested calls: exec
// pushes the event, runs its body (and, inside it, every event it starts),
// runs its clean-up, pops it and runs its exit steps in the caller. Breaks
// and kills are control-flow exceptions caught by the exec frame they end;
// errors are caught there too. A wait anywhere (waitForHost) suspends the
// room's main coroutine; closing that coroutine unwinds every frame without
// running another step.
class GameLogic {
 public:
  explicit GameLogic(EventRoom& room);
  virtual ~GameLogic();
  GameLogic(const GameLogic&) = delete;
  GameLogic& operator=(const GameLogic&) = delete;

  EventRoom& room() const { return *room_; }
  // Where the game's event records are made (makeRecord).
  RecordPool& recordPool() const { return *recordPool_.get(); }

  // The game flow, run by the root event. The base prints "Hello, world."
  virtual void run();

  // Fires the timing point qd.GameFinished with a GameFinishData whose
  // players are the winners' seats. Game over calls it only inside the
  // room's coroutine.
  virtual void fireGameFinished(std::span<PlayerBase* const> winners);

  // Runs the loop: the root event (id 1) and, when it ends without a game
  // over, the log "#NoEventDraw" and a draw. Called once by the room's run
  // inside the room's main coroutine; does not return while the game lasts.
  void start();

  // A new event of the C++ class T, made as T(*this, args...) and owned by
  // this logic for the rest of the game (the history refers to it).
  template <typename T, typename... Args>
  T& createEvent(Args&&... args) {
    static_assert(std::is_base_of_v<GameEvent, T>);
    events_.push_back(nullptr);
    T* event;
    try {
      event = new (arena_.allocate(sizeof(T), alignof(T))) T(*this, std::forward<Args>(args)...);
    } catch (...) {
      events_.pop_back();
      throw;
    }
    events_.back() = event;
    return *event;
  }

  // The top of the event stack; null when it is empty.
  GameEvent* getCurrentEvent() const {
    return game_event_stack_.p ? game_event_stack_.t.back() : nullptr;
  }
  // The top of the clean-up stack; null when no clean-up runs.
  ClearEvent* getCurrentCleaner() const {
    return cleaner_stack_.p ? cleaner_stack_.t.back() : nullptr;
  }
  int getCurrentEventDepth() const { return game_event_stack_.p; }
  // Whether a game event's body or a clean-up step is running now (false for
  // the loop's own code and outside the loop).
  bool insideEvent() const { return frame_.event != nullptr; }

  // Ends the running event as interrupted: its exec gives (true, nil). The
  // value has no effect. Ignored in a clean-up step and outside events.
  void breakEvent(const Value& value = false);

  // Waits for the host: suspends the room's main coroutine with
  // "__handleRequest" and `value` and gives the reason of the resume that
  // continues it (nil for a resume without one). The room's yield, delay,
  // requests and game over wait through it, from any event or clean-up step.
  Value waitForHost(Value value = {});
  // Suspension by marker, for code written against the markers: values
  // "__handleRequest", v wait for the host and give {reason};
  // "__breakEvent" breaks the running event; an event, "__breakEvent" shuts
  // it down; "__newEvent" belongs to exec and does nothing here. Anything
  // else ends the running event at once with the first value as its result
  // (ignored in a clean-up step, which always finishes).
  ValueList yieldEvent(ValueList values);

  // "===== Start of event stack dump =====", the top event and each event
  // up its parent chain, "===== End of event stack dump =====", each line
  // ending in a line break; nullopt when the stack is empty.
  std::optional<std::string> dumpEventStack() const;
  // Prints the history from `from` to `to` (1 and its length by default),
  // nested two spaces per level; from greater than to raises qd::Error.
  void dumpAllEvents(int64_t from = 1, std::optional<int64_t> to = std::nullopt) const;

  // Called after each game event that ran has ended (its exit steps done),
  // before its exec returns; empty for none. For audits of whole games: the
  // hook must not wait or throw.
  using EventEndHook = std::function<void(const GameEvent& event)>;
  void setEventEndHook(EventEndHook hook) { eventEndHook_ = std::move(hook); }

  // ---- the loop's state ----
  const Stack<GameEvent*>& game_event_stack() const { return game_event_stack_; }
  const Stack<ClearEvent*>& cleaner_stack() const { return cleaner_stack_; }
  // The event counter: the last id given.
  int64_t current_event_id() const { return current_event_id_; }
  // The history, entry i holding id i + 1.
  const std::vector<HistoryEntry>& all_game_events() const { return all_game_events_; }
  // The recorder's list for the kind of `eventType` (its base class): the
  // recorded events of that kind in push order, so in increasing id order.
  std::span<GameEvent* const> event_recorder(const EventClass& eventType) const;

  // The logic whose room's main coroutine runs now, or null.
  static GameLogic* running();

  // ---- trigger-skill tables ----
  // Hooks a trigger skill under each of its timing points, in the order the
  // skills come, keeping each point's priorities strictly descending; when
  // the skill is visible, its related trigger skills follow by the same
  // steps. Nothing happens for null or for a name added before (another
  // object of that name included). Skills are never unhooked: a skill that
  // a player loses stays, and its own tests stop it from acting.
  void addTriggerSkill(const TriggerSkill* skill);
  // Fires a timing point: a new trigger event of that class (the next id)
  // for the player and data, executed. Gives whether an effect ended it and
  // the event; TriggerEvent's own class is no timing point and gives true
  // alone, running nothing.
  TriggerResult trigger(const TriggerEventClass& event, PlayerBase* target, Value data = {},
                        TriggerOptions options = {});

  // The names of the trigger skills added, in order, each once.
  const std::vector<std::string>& skills() const { return skills_; }
  // The skills hooked to exactly that class, in hook order (empty when none).
  std::span<const TriggerSkill* const> skill_table(const TriggerEventClass& event) const;
  // The distinct priorities of those skills, strictly descending.
  std::span<const double> skill_priority_table(const TriggerEventClass& event) const;
  // The hook list of exactly that class; null when no skill hooks it.
  const TriggerHookList* triggerHooks(const TriggerEventClass& event) const {
    const uint32_t slot = event.slot();
    if (slot >= hookTables_.size()) return nullptr;
    const TriggerHookList* list = hookTables_[slot].get();
    return list && !list->skills.empty() ? list : nullptr;
  }
  // The last trigger-event id given; 0 before the first firing.
  int64_t current_trigger_event_id() const { return current_trigger_event_id_; }

  // ---- history queries ----
  // The classes whose nearest event from the current one upward is the
  // phase, turn or round scope; the ruleset's logic names its executors.
  // The game scope is the root event.
  void setScopeEventClass(HistoryScope scope, const EventClass& klass);
  // The event of the scope: for a phase, turn or round the nearest event of
  // its class from the current event upward (the current event included),
  // for the game the root event; null when there is none.
  GameEvent* getScopeEvent(HistoryScope scope) const;
  // The nearest event of the class from the current event upward; the
  // current event counts unless how.includeSelf is false.
  GameEvent* getMostRecentEvent(const EventClass& eventType,
                                ParentSearch how = {.includeSelf = true}) const;
  // The skill whose effect runs as the current event, or its main skill's
  // name when the skill is an effect of a skeleton; nullopt otherwise.
  std::optional<std::string> getCurrentSkillName() const;
  // Up to n events of the kind that pass func (all when empty) from the
  // scope's event to its end (the newest id while it runs), oldest first;
  // the scope's event counts when it is of that kind. Empty when there is
  // no scope event. n must be at least 1.
  std::vector<GameEvent*> getEventsOfScope(const EventClass& eventType, int n = 1,
                                           const GameEvent::Filter& func = nullptr,
                                           HistoryScope scope = HistoryScope::Turn) const;
  // Up to n events of the kind that pass func, newest first, with ids above
  // end_id. A scope replaces end_id: the game gives 0, a phase, turn or round
  // its event's id when there is one. Without either, end_id is the current
  // event's id. n (at least 1) and func must be given.
  std::vector<GameEvent*> getEventsByRule(const EventClass& eventType, int n,
                                          const GameEvent::Filter& func,
                                          std::optional<int64_t> end_id = std::nullopt,
                                          std::optional<HistoryScope> scope = std::nullopt) const;

  // The running number of a kind of event (from 1), raised by one: the
  // damage executor numbers the damages in the order they were dealt.
  int64_t takeSpecificEventId(const EventClass& klass);

  // Rotates the seats so that the first lord in seat order sits first (the
  // first seat when there is none) and gives the order to the room.
  void adjustSeats();

 private:
  friend class GameEvent;
  friend class ClearEvent;
  friend class TriggerEvent;

  void hookSkill(const TriggerSkill& skill);

  // Where control is inside the loop: the event whose body runs, or the
  // clean-up event whose step runs. Each exec frame saves and restores it.
  struct Frame {
    GameEvent* event = nullptr;
    bool cleaner = false;
  };
  class FrameScope;
  class RunningScope;

  // Storage of the event records: blocks that live as long as the logic, so
  // making an event costs no allocation of its own. Standard blocks go back
  // to a process-wide free list when the logic ends: their pages are warm,
  // where a fresh block faults every page in on first use.
  class Arena {
   public:
    Arena() = default;
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    void* allocate(size_t size, size_t align);

   private:
    struct Block {
      std::byte* data;
      bool standard;  // of the standard size, from the free list
    };
    std::vector<Block> blocks_;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
  };

  // Puts a started event on the stack, numbers it and records it.
  void pushEvent(GameEvent& event);
  // Runs the body of a pushed event, then its clean-up.
  void runEvent(GameEvent& event);
  // Makes the clean-up event of an ended event and pushes it.
  ClearEvent& clearEvent(GameEvent& event);

  EventRoom* room_;
  EventEndHook eventEndHook_;
  RecordPool::Owner recordPool_;
  Stack<GameEvent*> game_event_stack_;
  Stack<ClearEvent*> cleaner_stack_;
  int64_t current_event_id_ = 0;
  std::vector<HistoryEntry> all_game_events_;
  // By base-class slot.
  std::vector<std::vector<GameEvent*>> event_recorder_;
  // Every event made for this logic, in the order made; destroyed with it.
  Arena arena_;
  std::vector<GameEvent*> events_;
  // Clean-up events by clean-up depth, reused.
  std::vector<std::unique_ptr<ClearEvent>> cleanerPool_;
  Frame frame_;
  // The logic that was running when this one's coroutine was last resumed.
  GameLogic* outer_ = nullptr;
  // The list a wait for the host yields and gets its reply in, kept so
  // that its storage is reused.
  ValueList hostWait_;
  bool started_ = false;

  std::vector<std::string> skills_;
  std::set<std::string, std::less<>> skillNames_;
  // By timing-class slot; a list's address stays while the table grows.
  std::vector<std::unique_ptr<TriggerHookList>> hookTables_;
  int64_t current_trigger_event_id_ = 0;
  // By event-class slot: the next specific id minus one.
  std::vector<int64_t> specificEventIds_;
  // Phase, turn and round.
  const EventClass* scopeClasses_[3] = {};
};

// The factory of a C++ event class whose constructor is (GameLogic&, const
// EventClass&), for its descriptor.
template <typename T>
GameEvent& makeEventOf(GameLogic& logic, const EventClass& klass) {
  return logic.createEvent<T>(klass);
}

}  // namespace qd
