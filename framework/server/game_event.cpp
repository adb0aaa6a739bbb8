// Game events: fields, the steps as seen from the event (exec, exit steps,
// shutdown), parent and history searches, descriptions, and the root and
// clean-up events.
#include "framework/server/game_event.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "framework/core/coroutine.h"
#include "framework/core/pcall.h"
#include "framework/core/player_base.h"
#include "framework/core/room_base.h"
#include "framework/server/event_room.h"
#include "framework/server/game_logic.h"

namespace qd {

namespace {

constexpr std::string_view kFromColour = "#0C8F0C";
constexpr std::string_view kToColour = "#CC3131";
constexpr std::string_view kArgColour = "#0598BC";

std::string fontTag(std::string_view colour, std::string_view text) {
  return fmt::format("<font color=\"{}\"><b>{}</b></font>", colour, text);
}

// Replaces every occurrence of `key`, inserting `with` as it is.
void replaceAll(std::string& text, std::string_view key, std::string_view with) {
  size_t at = text.find(key);
  while (at != std::string::npos) {
    text.replace(at, key.size(), with);
    at = text.find(key, at + with.size());
  }
}

// A value as the text a translation key is looked up by.
std::string keyText(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Nil:
      return {};
    case ValueKind::Text:
    case ValueKind::Bytes:
      return v.asText();
    case ValueKind::Int:
      return std::to_string(v.asInt());
    case ValueKind::Bool:
      return v.asBool() ? "true" : "false";
    case ValueKind::Number:
      return fmt::format("{}", v.asNumber());
    default:
      return v.toDebugString();
  }
}

std::string generalOf(const PlayerBase& p) { return p.property("general").textOr(""); }
std::string deputyOf(const PlayerBase& p) { return p.property("deputyGeneral").textOr(""); }

// A player of a description; empty when no seat has the id.
std::string playerText(EventRoom& room, int64_t id, std::string_view colour) {
  const RoomBase& record = room.roomRecord();
  const PlayerBase* player = record.getPlayerById(id);
  if (!player) return {};
  const std::string general = generalOf(*player);
  const std::string deputy = deputyOf(*player);
  std::string text;
  if (general == "anjiang" && (deputy == "anjiang" || deputy.empty())) {
    text = room.translate("seat#") + std::to_string(player->seat());
  } else {
    text = room.translate(general);
    if (!deputy.empty()) text += "/" + room.translate(deputy);
    for (const PlayerBase* other : record.players()) {
      if (other != player && generalOf(*other) == general && deputyOf(*other) == deputy) {
        text += "[" + std::to_string(player->seat()) + "]";
        break;
      }
    }
  }
  return fontTag(colour, text);
}

std::string cardsText(EventRoom& room, const std::vector<int64_t>& cards,
                      const std::vector<Value>& objects) {
  std::string text;
  int unknown = 0;
  for (int64_t id : cards) {
    if (id == -1) {
      ++unknown;
      continue;
    }
    if (!text.empty()) text += ", ";
    text += room.cardLogText(id);
  }
  for (const Value& card : objects) {
    if (!card.isObject()) continue;
    if (!text.empty()) text += ", ";
    text += room.cardLogText(*card.asObject());
  }
  if (text.empty()) return {};
  if (unknown > 0) {
    text += ", " + room.translate("unknown_card");
    if (unknown > 1) text += "x" + std::to_string(unknown);
  }
  return text;
}

}  // namespace

std::string_view statusName(EventStatus status) {
  switch (status) {
    case EventStatus::Ready:
      return "ready";
    case EventStatus::Running:
      return "running";
    case EventStatus::Exiting:
      return "exiting";
    case EventStatus::Dead:
      return "dead";
  }
  return "?";
}

ManuallyBreak::ManuallyBreak(std::string_view reason)
    : Error(reason.empty() ? std::string("__manuallyBreak")
                           : "__manuallyBreak: " + std::string(reason)) {}

std::string renderLogMessage(const LogMessage& log, EventRoom& room) {
  std::string text = room.translate(log.type);
  const std::string from = log.from ? playerText(room, *log.from, kFromColour) : std::string();
  std::string to;
  for (int64_t id : log.to) {
    if (!to.empty()) to += ", ";
    to += playerText(room, id, kToColour);
  }
  replaceAll(text, "%from", from);
  replaceAll(text, "%to", to);
  replaceAll(text, "%card", cardsText(room, log.card, log.cardObjects));
  for (const auto& [key, value] : log.extraArgs())
    replaceAll(text, std::string("%") + key, fontTag(kArgColour, room.translate(keyText(*value))));
  replaceAll(text, "%arg", fontTag(kArgColour, room.translate(keyText(log.arg))));
  return text;
}

// ---- GameEvent ----

GameEvent::GameEvent(GameLogic& logic, const EventClass& klass) : logic_(&logic), event_(&klass) {}

GameEvent::~GameEvent() {
  // The blocks are the arena's, freed with it.
  if (steps_) steps_->~ExtraSteps();
  if (ownsExecRet()) execRet_->~Value();
}

namespace {
const std::vector<GameEvent::StepFunc> kNoSteps;
const Value kNilRet;
const Value kTrueRet(true);
const Value kFalseRet(false);
}  // namespace

const Value& GameEvent::exec_ret() const { return execRet_ ? *execRet_ : kNilRet; }

bool GameEvent::ownsExecRet() const {
  return execRet_ && execRet_ != &kTrueRet && execRet_ != &kFalseRet;
}

void GameEvent::setExecRet(Value value) {
  if (ownsExecRet()) {
    *const_cast<Value*>(execRet_) = std::move(value);
  } else if (value.isNil()) {
    execRet_ = nullptr;
  } else if (value.isBool()) {
    execRet_ = value.asBool() ? &kTrueRet : &kFalseRet;
  } else {
    execRet_ = new (logic_->arena_.allocate(sizeof(Value), alignof(Value))) Value(std::move(value));
  }
}

const std::vector<GameEvent::StepFunc>& GameEvent::extra_clear() const {
  return steps_ ? steps_->clear : kNoSteps;
}

const std::vector<GameEvent::StepFunc>& GameEvent::extra_exit() const {
  return steps_ ? steps_->exit : kNoSteps;
}

GameEvent::ExtraSteps& GameEvent::extraSteps() {
  if (!steps_) {
    steps_ = new (logic_->arena_.allocate(sizeof(ExtraSteps), alignof(ExtraSteps))) ExtraSteps();
  }
  return *steps_;
}

const EventClass& GameEvent::klass() {
  static const EventClass k("GameEvent", nullptr, &makeEventOf<GameEvent>);
  return k;
}

EventRoom& GameEvent::room() const { return logic_->room(); }

void GameEvent::makeData() {
  if (event_ == &ClearEvent::klass()) {
    data_ = Value::ref(&static_cast<ClearEvent*>(this)->target());
  } else {
    data_ = Value::list();
  }
  dataPending_ = false;
}

void GameEvent::setData(Value data) {
  data_ = std::move(data);
  dataPending_ = false;
}

std::string GameEvent::toString() const {
  return "<" + event_->name() + " #" + std::to_string(id_) + ">";
}

LogMessage GameEvent::desc() const { return LogMessage{.type = "#GameEvent"}; }

std::string GameEvent::getDesc() const { return renderLogMessage(desc(), room()); }

bool GameEvent::prepare() {
  if (event_->prepare_func) return event_->prepare_func(*this);
  return false;
}

Value GameEvent::main() {
  if (event_->main_func) return event_->main_func(*this);
  return {};
}

void GameEvent::clear() {
  if (event_->clear_func) event_->clear_func(*this);
}

void GameEvent::exit() {
  if (event_->exit_func) event_->exit_func(*this);
}

void GameEvent::addCleaner(StepFunc f) { extraSteps().clear.push_back(std::move(f)); }

void GameEvent::addExitFunc(StepFunc f) { extraSteps().exit.push_back(std::move(f)); }

void GameEvent::prependExitFunc(StepFunc f) {
  std::vector<StepFunc>& steps = extraSteps().exit;
  ++exitPrepends_;
  steps.insert(steps.begin(), std::move(f));
}

GameEvent* GameEvent::findParent(const EventClass& eventType, ParentSearch how) const {
  if (how.includeSelf && sameEventClass(*event_, eventType)) return const_cast<GameEvent*>(this);
  if (how.depth && *how.depth == 0) return nullptr;
  int level = 0;
  for (GameEvent* e = parent_; e; e = e->parent_) {
    ++level;
    if (sameEventClass(*e->event_, eventType)) return e;
    if (how.depth && level == *how.depth) break;
  }
  return nullptr;
}

std::vector<GameEvent*> GameEvent::searchEvents(const EventClass& eventType, int n,
                                                const Filter& func,
                                                const GameEvent* endEvent) const {
  std::vector<GameEvent*> found;
  const std::span<GameEvent* const> candidates = logic_->event_recorder(eventType);
  const int64_t from = id_;
  int64_t to = endEvent ? endEvent->id_ : end_id_;
  if (to == -1 || to == 1) to = logic_->current_event_id();
  const auto take = [&](GameEvent* e) {
    if (!func || func(*e)) found.push_back(e);
    // The count is tested after each examined candidate.
    return static_cast<int64_t>(found.size()) >= n;
  };
  if (candidates.size() < 6) {
    for (GameEvent* e : candidates) {
      if (e->id_ < from || e->id_ > to) continue;
      if (take(e)) break;
    }
    return found;
  }
  // Ids increase along the list: the start is found by binary search and
  // the scan stops at the end of the range.
  auto it = std::lower_bound(candidates.begin(), candidates.end(), from,
                             [](const GameEvent* e, int64_t id) { return e->id_ < id; });
  for (; it != candidates.end() && (*it)->id_ <= to; ++it) {
    if (take(*it)) break;
  }
  return found;
}

ExecResult GameEvent::exec() {
  Coroutine::safePoint();
  if (status_ != EventStatus::Ready) return {true, {}};
  GameLogic& logic = *logic_;
  const GameLogic::Frame caller = logic.frame_;
  if (!caller.event || GameLogic::running() != &logic) {
    throw Error("cannot exec a game event outside the event loop");
  }
  // Called while a stack unwinds (a destructor in a killed body, or in a
  // closing room): that body would never run again, so nothing starts.
  if (std::uncaught_exceptions() > 0) return {true, {}};
  parent_ = logic.getCurrentEvent();
  if (prepare()) return {true, {}};
  logic.pushEvent(*this);
  status_ = EventStatus::Running;
  logic.runEvent(*this);
  // A shutdown that killed the event whose body called us as well: that
  // body ends here, and our exit steps never run.
  if (!caller.cleaner && caller.event->killed_) throw EventKilled();
  runExitSteps();
  if (logic.eventEndHook_) logic.eventEndHook_(*this);
  return {interrupted_, exec_ret()};
}

namespace {

// A step taken out of its list while it runs, and put back after, also when
// the run unwinds: a step may add steps, which may move the list under a
// step run where it lies, and a copy would cost allocations every run. A
// move costs none. `prepends` counts the steps put in front meanwhile (null
// for a list that only grows at its end).
struct StepOut {
  StepOut(std::vector<GameEvent::StepFunc>& steps, size_t index, const uint32_t* prepends)
      : steps(steps),
        index(index),
        prepends(prepends),
        before(prepends ? *prepends : 0),
        f(std::move(steps[index])) {}
  ~StepOut() { steps[index + (prepends ? *prepends - before : 0)] = std::move(f); }
  StepOut(const StepOut&) = delete;
  StepOut& operator=(const StepOut&) = delete;

  std::vector<GameEvent::StepFunc>& steps;
  size_t index;
  const uint32_t* prepends;
  uint32_t before;
  GameEvent::StepFunc f;
};

}  // namespace

void GameEvent::runExitSteps() {
  Pcall([this] { exit(); });
  // By position: an exit step may add further ones, which run too.
  if (!steps_) return;
  // The list stays where it is: steps_ is set once, in the arena.
  std::vector<StepFunc>& steps = steps_->exit;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!steps[i]) continue;
    StepOut step(steps, i, &exitPrepends_);
    Pcall(step.f, *this);
  }
}

void GameEvent::shutdown() {
  if (status_ != EventStatus::Running) return;
  GameLogic& logic = *logic_;
  // From a clean-up step (or from outside any event) the request is ignored.
  if (!logic.frame_.event || logic.frame_.cleaner || GameLogic::running() != &logic) return;
  Stack<GameEvent*>& stack = logic.game_event_stack_;
  for (int i = stack.p - 1; i >= 0; --i) {
    stack.t[i]->killed_ = true;
    if (stack.t[i] == this) break;
  }
  throw EventKilled();
}

// ---- ClearEvent ----

ClearEvent::ClearEvent(GameLogic& logic, const EventClass& klass) : GameEvent(logic, klass) {}

const EventClass& ClearEvent::klass() {
  static const EventClass k("GameEvent.ClearEvent", &GameEvent::klass(), &makeEventOf<ClearEvent>);
  return k;
}

Value ClearEvent::main() {
  GameEvent& e = *target_;
  Pcall([&e] { e.clear(); });
  if (e.steps_) {
    std::vector<StepFunc>& steps = e.steps_->clear;
    for (size_t i = 0; i < steps.size(); ++i) {
      if (!steps[i]) continue;
      StepOut step(steps, i, nullptr);
      Pcall(step.f, e);
    }
  }
  GameLogic& logic = e.logic();
  if (e.id_ == logic.current_event_id_) {
    e.end_id_ = e.id_;
  } else {
    e.end_id_ = ++logic.current_event_id_;
    logic.all_game_events_.push_back(HistoryEntry{.event = nullptr, .endOf = e.event_});
  }
  QD_DCHECK(logic.getCurrentEvent() == &e && logic.getCurrentCleaner() == this);
  logic.game_event_stack_.pop();
  logic.cleaner_stack_.pop();
  return {};
}

// ---- GameRootEvent ----

GameRootEvent::GameRootEvent(GameLogic& logic, const EventClass& klass) : GameEvent(logic, klass) {}

const EventClass& GameRootEvent::klass() {
  static const EventClass k("GameEvent.Game", &GameEvent::klass(), &makeEventOf<GameRootEvent>);
  return k;
}

std::string GameRootEvent::toString() const {
  return "<Game " + keyText(room().roomRecord().getSettings("gameMode")) + " #" +
         std::to_string(id()) + ">";
}

Value GameRootEvent::main() {
  EventRoom& r = room();
  r.setGameStarted(true);
  r.doBroadcastNotify("StartGame", "");
  logic().run();
  return {};
}

}  // namespace qd
