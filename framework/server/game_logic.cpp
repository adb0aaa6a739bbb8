// The event loop: numbering and recording events, running bodies and
// clean-ups as nested frames, ending events by errors, breaks and kills,
// waiting for the host, the dumps and the trace of where play stands; the
// trigger-skill tables, firing timing points, the history queries and the
// seat adjustment.
#include "framework/server/game_logic.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "framework/core/coroutine.h"
#include "framework/core/pcall.h"
#include "framework/core/room_base.h"
#include "framework/core/sanitizer.h"
#include "framework/core/seat_array.h"
#include "framework/core/skill.h"
#include "framework/host/host_services.h"
#include "framework/server/game_finished.h"

namespace qd {

namespace {

// The logic whose room's main coroutine runs now. One thread runs every room.
constinit GameLogic* gRunning = nullptr;

constexpr size_t kReservedDepth = 64;
constexpr size_t kReservedHistory = 1024;

// Lines for error traces: the running clean-up step, then the current event
// and each event up its parent chain.
std::string eventTrace(const TraceProvider& previous) {
  std::string lines;
  if (GameLogic* logic = GameLogic::running()) {
    // The top clean-up step runs unless an event it started is on top.
    ClearEvent* cleaner = logic->getCurrentCleaner();
    if (cleaner && logic->getCurrentEvent() == &cleaner->target()) {
      lines += "in " + cleaner->toString() + " of " + cleaner->target().toString() + "\n";
    }
    for (GameEvent* e = logic->getCurrentEvent(); e; e = e->parent()) {
      lines += "in game event " + e->toString() + "\n";
    }
  }
  if (previous) lines += previous();
  return lines;
}

void installEventTrace() {
  static const bool installed = [] {
    auto previous = std::make_shared<TraceProvider>();
    *previous = setTraceProvider([previous] { return eventTrace(*previous); });
    return true;
  }();
  (void)installed;
}

// A block holds about 80 events. Small blocks leave little unused at the
// end of the last one, which counts in every room in play.
constexpr size_t kArenaBlock = 16 * 1024;
constexpr size_t kMaxPooledBlocks = 256;

// Free standard arena blocks, last in first out. One thread runs every room,
// so nothing is locked.
struct BlockPool {
  std::byte* blocks[kMaxPooledBlocks];
  size_t count;
};
constinit BlockPool gBlockPool{};

std::byte* takeBlock() {
  if (gBlockPool.count > 0) return gBlockPool.blocks[--gBlockPool.count];
  return new std::byte[kArenaBlock];
}

void giveBlock(std::byte* block) {
  // Under AddressSanitizer freed at once, so that it sees a handle to an
  // event of an ended game used.
  if (!kUnderAsan && gBlockPool.count < kMaxPooledBlocks) {
    gBlockPool.blocks[gBlockPool.count++] = block;
  } else {
    delete[] block;
  }
}

std::byte* alignUp(std::byte* p, size_t align) {
  const auto at = reinterpret_cast<uintptr_t>(p);
  return p + (((at + align - 1) & ~(uintptr_t{align} - 1)) - at);
}

bool isManualBreak(const char* text) {
  return std::string_view(text).find("__manuallyBreak") != std::string_view::npos;
}

}  // namespace

// Sets the frame for one body or clean-up step and restores the caller's,
// also when the frame unwinds.
class GameLogic::FrameScope {
 public:
  FrameScope(GameLogic& logic, Frame frame) : logic_(logic), saved_(logic.frame_) {
    logic.frame_ = frame;
  }
  ~FrameScope() { logic_.frame_ = saved_; }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  GameLogic& logic_;
  Frame saved_;
};

// Makes a logic the running one while its loop runs.
class GameLogic::RunningScope {
 public:
  explicit RunningScope(GameLogic& logic) : logic_(logic) {
    logic.outer_ = gRunning;
    gRunning = &logic;
  }
  ~RunningScope() { gRunning = logic_.outer_; }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  GameLogic& logic_;
};

GameLogic::GameLogic(EventRoom& room) : room_(&room) {
  installEventTrace();
  installTriggerSkillDataSetter(
      [](TriggerEvent& event, const Skill& skill, std::string_view key, Value value) {
        event.setSkillData(skill, key, std::move(value));
      });
  game_event_stack_.t.reserve(kReservedDepth);
  cleaner_stack_.t.reserve(kReservedDepth);
  all_game_events_.reserve(kReservedHistory);
  events_.reserve(kReservedHistory);
}

GameLogic::~GameLogic() {
  if (gRunning == this) gRunning = outer_;
  for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
    if (*it) (*it)->~GameEvent();
  }
}

GameLogic::Arena::~Arena() {
  for (const Block& block : blocks_) {
    if (block.standard) {
      giveBlock(block.data);
    } else {
      delete[] block.data;
    }
  }
}

void* GameLogic::Arena::allocate(size_t size, size_t align) {
  if (next_) {
    std::byte* at = alignUp(next_, align);
    if (size <= static_cast<size_t>(end_ - at)) {
      next_ = at + size;
      return at;
    }
  }
  blocks_.reserve(blocks_.size() + 1);
  if (size + align > kArenaBlock / 4) {
    // A record too big for a quarter block gets a block of its own, so the
    // rest of the current block is not wasted.
    auto* data = new std::byte[size + align];
    blocks_.push_back(Block{.data = data, .standard = false});
    return alignUp(data, align);
  }
  std::byte* data = takeBlock();
  blocks_.push_back(Block{.data = data, .standard = true});
  end_ = data + kArenaBlock;
  std::byte* at = alignUp(data, align);
  next_ = at + size;
  return at;
}

GameLogic* GameLogic::running() { return gRunning; }

void GameLogic::run() { hostServices().print("Hello, world."); }

void GameLogic::fireGameFinished(std::span<PlayerBase* const> winners) {
  if (!triggerHooks(GameFinished())) return;
  auto record = makeRecord<GameFinishData>(
      recordPool(),
      GameFinishSpec{.players = std::vector<PlayerBase*>(winners.begin(), winners.end())});
  trigger(GameFinished(), nullptr, recordValue(record));
}

void GameLogic::start() {
  if (started_) throw Error("the event loop has already started");
  started_ = true;
  RunningScope running(*this);
  GameEvent& root = createEvent<GameRootEvent>(GameRootEvent::klass());
  pushEvent(root);
  runEvent(root);
  // Both stacks are empty: the root event ended without a game over.
  room_->sendLog(LogMessage{.type = "#NoEventDraw", .toast = true});
  room_->gameOver("");
}

void GameLogic::pushEvent(GameEvent& event) {
  game_event_stack_.push(&event);
  event.id_ = ++current_event_id_;
  all_game_events_.push_back(HistoryEntry{.event = &event});
  const uint32_t slot = event.event_->getBaseClass().slot();
  if (slot >= event_recorder_.size()) event_recorder_.resize(slot + 1);
  event_recorder_[slot].push_back(&event);
}

std::span<GameEvent* const> GameLogic::event_recorder(const EventClass& eventType) const {
  const uint32_t slot = eventType.getBaseClass().slot();
  if (slot >= event_recorder_.size()) return {};
  return event_recorder_[slot];
}

void GameLogic::runEvent(GameEvent& event) {
  bool failed = false;
  std::string failure;
  {
    FrameScope frame(*this, Frame{.event = &event});
    try {
      Value result = event.main();
      if (!result.isNil()) event.setExecRet(std::move(result));
    } catch (const EventFinished& finished) {
      event.setExecRet(finished.value);
    } catch (const EventKilled&) {
      QD_DCHECK(event.killed_);
      event.interrupted_ = true;
    } catch (const EventBreak&) {
      event.interrupted_ = true;
    } catch (const ManuallyBreak&) {
      event.interrupted_ = true;
    } catch (const std::exception& e) {
      event.interrupted_ = true;
      if (!isManualBreak(e.what())) {
        failed = true;
        failure = e.what();
        failure += '\n';
        failure += traceback();
      }
    }
    // The handlers are left before anything below may switch coroutines.
  }
  if (failed) {
    failure += '\n';
    failure += dumpEventStack().value_or("");
    hostServices().qCritical(failure);
  }
  ClearEvent& cleaner = clearEvent(event);
  event.status_ = EventStatus::Dead;
  FrameScope frame(*this, Frame{.event = &cleaner, .cleaner = true});
  cleaner.main();
  cleaner.status_ = EventStatus::Dead;
}

ClearEvent& GameLogic::clearEvent(GameEvent& event) {
  event.status_ = EventStatus::Exiting;
  const size_t depth = static_cast<size_t>(cleaner_stack_.p);
  if (depth == cleanerPool_.size()) {
    cleanerPool_.push_back(std::make_unique<ClearEvent>(*this, ClearEvent::klass()));
  }
  ClearEvent& cleaner = *cleanerPool_[depth];
  cleaner.target_ = &event;
  // Its data (the event) is made when asked for.
  if (!cleaner.dataPending_) {
    cleaner.data_ = Value();
    cleaner.dataPending_ = true;
  }
  cleaner.id_ = current_event_id_;
  cleaner.end_id_ = -1;
  if (!cleaner.exec_ret().isNil()) cleaner.setExecRet(Value());
  cleaner.status_ = EventStatus::Ready;
  cleaner.interrupted_ = false;
  cleaner.killed_ = false;
  cleaner_stack_.push(&cleaner);
  return cleaner;
}

void GameLogic::breakEvent(const Value&) {
  if (!frame_.event || frame_.cleaner || gRunning != this) return;
  throw EventBreak();
}

Value GameLogic::waitForHost(Value value) {
  // The logic's own list goes out and comes back with the reply: a wait
  // allocates no list.
  hostWait_.clear();
  hostWait_.emplace_back("__handleRequest");
  hostWait_.push_back(std::move(value));
  if (gRunning != this) {
    Coroutine::yieldInPlace(hostWait_);
  } else {
    // Another room may run until the host resumes this one; whoever resumes
    // it has its own running logic, to be given back at the next wait.
    struct Swap {
      GameLogic& logic;
      ~Swap() {
        logic.outer_ = gRunning;
        gRunning = &logic;
      }
    } swap{*this};
    gRunning = outer_;
    Coroutine::yieldInPlace(hostWait_);
  }
  Value reply = hostWait_.empty() ? Value() : std::move(hostWait_.front());
  hostWait_.clear();
  return reply;
}

ValueList GameLogic::yieldEvent(ValueList values) {
  const Value first = values.empty() ? Value() : values[0];
  const Value second = values.size() > 1 ? values[1] : Value();
  if (first.isText() && first.asText() == "__handleRequest") return {waitForHost(second)};
  if (first.isText() && first.asText() == "__breakEvent") {
    breakEvent();
    return {};
  }
  if (second.isText() && second.asText() == "__breakEvent") {
    if (auto* event = first.isObject() ? dynamic_cast<GameEvent*>(first.asObject()) : nullptr) {
      event->shutdown();
      return {};
    }
  }
  if (second.isText() && second.asText() == "__newEvent") return {};
  // A clean-up step always finishes: it must still pop its event.
  if (!frame_.event || frame_.cleaner || gRunning != this) return {};
  throw EventFinished(first);
}

std::optional<std::string> GameLogic::dumpEventStack() const {
  GameEvent* top = getCurrentEvent();
  if (!top) return std::nullopt;
  std::string out = "===== Start of event stack dump =====\n";
  for (GameEvent* e = top; e; e = e->parent()) {
    out += e->toString();
    out += '\n';
  }
  out += "===== End of event stack dump =====\n";
  return out;
}

void GameLogic::dumpAllEvents(int64_t from, std::optional<int64_t> to) const {
  const int64_t last = to.value_or(static_cast<int64_t>(all_game_events_.size()));
  QD_CHECK_LE(from, last);
  HostServices& host = hostServices();
  int level = 0;
  for (int64_t id = from; id <= last; ++id) {
    if (id < 1 || id > static_cast<int64_t>(all_game_events_.size())) continue;
    const HistoryEntry& entry = all_game_events_[id - 1];
    if (entry.isEndMarker()) {
      if (level > 0) --level;
      continue;
    }
    host.print(std::string(2 * level, ' ') + entry.event->toString());
    if (entry.event->end_id() != entry.event->id()) ++level;
  }
}

// ---- trigger-skill tables ----

void GameLogic::addTriggerSkill(const TriggerSkill* skill) {
  if (!skill || skillNames_.contains(skill->name)) return;
  skillNames_.insert(skill->name);
  skills_.push_back(skill->name);
  hookSkill(*skill);
  if (!skill->visible) return;
  for (const Skill* related : skill->related_skills) {
    // The name test above ends a chain of skills related to each other.
    if (auto* trigger = dynamic_cast<const TriggerSkill*>(related)) addTriggerSkill(trigger);
  }
}

void GameLogic::hookSkill(const TriggerSkill& skill) {
  for (size_t h = 0; h < skill.events.size(); ++h) {
    const TriggerHook& hook = skill.events[h];
    QD_CHECK(hook.event != nullptr);
    // A timing point listed twice by one skill is hooked once.
    bool listed = false;
    for (size_t k = 0; k < h; ++k) listed = listed || skill.events[k].event == hook.event;
    if (listed) continue;
    const uint32_t slot = hook.event->slot();
    if (slot >= hookTables_.size()) hookTables_.resize(slot + 1);
    if (!hookTables_[slot]) hookTables_[slot] = std::make_unique<TriggerHookList>();
    TriggerHookList& list = *hookTables_[slot];
    QD_CHECK_LT(list.skills.size(), size_t{std::numeric_limits<uint32_t>::max()});
    const bool refreshes = skill.hasRefreshSteps();
    list.skills.push_back(&skill);
    list.facts.push_back(TriggerHookList::Facts{.priority = hook.priority,
                                                .reach = skill.triggerReach(),
                                                .refreshes = refreshes,
                                                .asksAtOnce = skill.asksAtSeatAtOnce()});
    if (refreshes) ++list.refreshCount;
    auto at = std::find_if(list.priorities.begin(), list.priorities.end(),
                           [&](double p) { return p <= hook.priority; });
    if (at == list.priorities.end() || *at != hook.priority)
      list.priorities.insert(at, hook.priority);
  }
}

TriggerResult GameLogic::trigger(const TriggerEventClass& event, PlayerBase* target, Value data,
                                 TriggerOptions options) {
  // One named result, so that it is built where the caller keeps it.
  TriggerResult fired;
  if (!event.parent()) {
    fired.broken = true;
  } else {
    fired.event.emplace(*this, event, target, std::move(data));
    fired.event->setRefreshOnly(options.refresh_only);
    fired.broken = fired.event->exec();
  }
  return fired;
}

std::span<const TriggerSkill* const> GameLogic::skill_table(const TriggerEventClass& event) const {
  const TriggerHookList* list = triggerHooks(event);
  if (!list) return {};
  return list->skills;
}

std::span<const double> GameLogic::skill_priority_table(const TriggerEventClass& event) const {
  const TriggerHookList* list = triggerHooks(event);
  if (!list) return {};
  return list->priorities;
}

// ---- history queries ----

void GameLogic::setScopeEventClass(HistoryScope scope, const EventClass& klass) {
  const int index = static_cast<int>(scope) - static_cast<int>(HistoryScope::Phase);
  QD_CHECK(index >= 0 && index < 3);
  scopeClasses_[index] = &klass;
}

GameEvent* GameLogic::getScopeEvent(HistoryScope scope) const {
  if (scope == HistoryScope::Game) {
    return all_game_events_.empty() ? nullptr : all_game_events_.front().event;
  }
  const int index = static_cast<int>(scope) - static_cast<int>(HistoryScope::Phase);
  if (index < 0 || index >= 3 || !scopeClasses_[index]) return nullptr;
  GameEvent* current = getCurrentEvent();
  if (!current) return nullptr;
  return current->findParent(*scopeClasses_[index], {.includeSelf = true});
}

GameEvent* GameLogic::getMostRecentEvent(const EventClass& eventType, ParentSearch how) const {
  GameEvent* current = getCurrentEvent();
  return current ? current->findParent(eventType, how) : nullptr;
}

std::optional<std::string> GameLogic::getCurrentSkillName() const {
  GameEvent* current = getCurrentEvent();
  const Skill* skill = current ? current->effectSkill() : nullptr;
  if (!skill) return std::nullopt;
  // An effect of a skill reports the skill: its skeleton's main skill
  // carries the skeleton's name.
  if (skill->skeleton) return skill->skeleton->name;
  return skill->name;
}

std::vector<GameEvent*> GameLogic::getEventsOfScope(const EventClass& eventType, int n,
                                                    const GameEvent::Filter& func,
                                                    HistoryScope scope) const {
  QD_CHECK_LE(1, n);
  GameEvent* from = getScopeEvent(scope);
  if (!from) return {};
  return from->searchEvents(eventType, n, func);
}

std::vector<GameEvent*> GameLogic::getEventsByRule(const EventClass& eventType, int n,
                                                   const GameEvent::Filter& func,
                                                   std::optional<int64_t> end_id,
                                                   std::optional<HistoryScope> scope) const {
  QD_CHECK(func != nullptr);
  QD_CHECK_LE(1, n);
  if (scope) {
    if (*scope == HistoryScope::Game) {
      end_id = 0;
    } else if (GameEvent* e = getScopeEvent(*scope)) {
      end_id = e->id();
    }
  }
  if (!end_id) {
    GameEvent* current = getCurrentEvent();
    QD_CHECK(current != nullptr);
    end_id = current->id();
  }
  std::vector<GameEvent*> found;
  // Newest first, stopping at the first event not above the end id.
  const std::span<GameEvent* const> events = event_recorder(eventType);
  for (size_t i = events.size(); i-- > 0;) {
    GameEvent* e = events[i];
    if (e->id() <= *end_id) break;
    if (!func(*e)) continue;
    found.push_back(e);
    if (static_cast<int>(found.size()) >= n) break;
  }
  return found;
}

int64_t GameLogic::takeSpecificEventId(const EventClass& klass) {
  const uint32_t slot = klass.slot();
  if (slot >= specificEventIds_.size()) specificEventIds_.resize(slot + 1, 0);
  return ++specificEventIds_[slot];
}

void GameLogic::adjustSeats() {
  const std::span<PlayerBase* const> players = room_->roomRecord().players();
  size_t first = 0;
  for (size_t i = 0; i < players.size(); ++i) {
    if (players[i]->role() == "lord") {
      first = i;
      break;
    }
  }
  SeatArray<PlayerBase*> order;
  for (size_t i = first; i < players.size(); ++i) order.push_back(players[i]);
  for (size_t i = 0; i < first; ++i) order.push_back(players[i]);
  room_->arrangeSeats(order.span());
}

}  // namespace qd
