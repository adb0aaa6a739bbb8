// Trigger events: timing-class descriptors and name ids, per-skill values of
// a firing, and the dispatch round the table by priority.
#include "framework/server/trigger_event.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "framework/core/coroutine.h"
#include "framework/core/error.h"
#include "framework/core/player_base.h"
#include "framework/core/room_base.h"
#include "framework/core/seat_array.h"
#include "framework/core/skill.h"
#include "framework/server/event_room.h"
#include "framework/server/game_logic.h"

namespace qd {

namespace {

// Descriptors and names are facts of the process; one thread makes them.
uint32_t nextSlot() {
  static uint32_t next = 0;
  return next++;
}

// One thread makes every firing.
uint64_t nextFiringSerial() {
  static uint64_t next = 0;
  return ++next;
}

// Names by id; the map's keys do not move, so the list points at them.
struct NameTable {
  std::map<std::string, uint32_t, std::less<>> ids;
  std::vector<const std::string*> names;
};

NameTable& nameTable() {
  static NameTable table;
  return table;
}

constexpr std::string_view kMultiTrigger = "#skill_muti_trigger:::";
constexpr std::string_view kChooseTrigger = "#choose-trigger";
constexpr std::string_view kTriggerRequest = "trigger";
constexpr std::string_view kCancelCost = "cancel_cost";
constexpr std::string_view kCostData = "cost_data";

// Every seat once, from the current player round the ring through next,
// dead seats included. A ring rearranged while the walk runs still brings it
// back to its start; one that never does is a broken precondition.
template <typename F>
bool walkRing(RoomBase& record, F&& visit) {
  PlayerBase* start = record.current();
  QD_CHECK(start != nullptr);
  PlayerBase* seat = start;
  for (int steps = 0;; ++steps) {
    QD_CHECK_LT(steps, 2 * kMaxSeats);
    if (visit(*seat)) return true;
    seat = seat->next();
    QD_CHECK(seat != nullptr);
    if (seat == start) return false;
  }
}

}  // namespace

uint32_t triggerNameId(std::string_view name) {
  NameTable& table = nameTable();
  auto it = table.ids.find(name);
  if (it != table.ids.end()) return it->second;
  const auto id = static_cast<uint32_t>(table.names.size());
  it = table.ids.emplace(std::string(name), id).first;
  table.names.push_back(&it->first);
  return id;
}

// ---- TriggerEventClass ----

TriggerEventClass::TriggerEventClass(std::string name, const TriggerEventClass& parent,
                                     BreakCheck breakCheck)
    : name_(std::move(name)),
      parent_(&parent),
      breakCheck_(std::move(breakCheck)),
      breaker_(breakCheck_ ? this : parent.breaker_),
      slot_(nextSlot()),
      nameId_(triggerNameId(name_)) {}

TriggerEventClass::TriggerEventClass(RootTag)
    : name_("TriggerEvent"), slot_(nextSlot()), nameId_(triggerNameId(name_)) {}

bool TriggerEventClass::derivesFrom(const TriggerEventClass& other) const {
  for (const TriggerEventClass* k = this; k; k = k->parent_) {
    if (k == &other) return true;
  }
  return false;
}

// ---- TriggerEvent: fields and values ----

TriggerEvent::TriggerEvent(GameLogic& logic, const TriggerEventClass& klass, PlayerBase* target,
                           Value data)
    : logic_(&logic),
      klass_(&klass),
      target_(target),
      data_(std::move(data)),
      id_(++logic.current_trigger_event_id_),
      serial_(nextFiringSerial()),
      nameId_(klass.nameId()) {}

const TriggerEventClass& TriggerEvent::klass() {
  static const TriggerEventClass k{TriggerEventClass::RootTag{}};
  return k;
}

EventRoom& TriggerEvent::room() const { return logic_->room(); }

const std::string& TriggerEvent::name() const { return *nameTable().names[nameId_]; }

void TriggerEvent::setName(std::string_view name) { nameId_ = triggerNameId(name); }

namespace {
bool sameSkill(const Skill* a, const Skill& b) { return a == &b || a->name == b.name; }
}  // namespace

const TriggerEvent::CancelMark* TriggerEvent::cancelOf(const Skill& skill) const {
  for (const CancelMark& m : cancels_) {
    if (sameSkill(m.skill, skill)) return &m;
  }
  return nullptr;
}

const TriggerEvent::SkillValues* TriggerEvent::valuesOf(const Skill& skill) const {
  for (const SkillValues& v : skillData_) {
    if (sameSkill(v.skill, skill)) return &v;
  }
  return nullptr;
}

TriggerEvent::SkillValues& TriggerEvent::valuesFor(const Skill& skill) {
  for (SkillValues& v : skillData_) {
    if (sameSkill(v.skill, skill)) return v;
  }
  return skillData_.emplace_back(SkillValues{.skill = &skill});
}

void TriggerEvent::setSkillData(const Skill& skill, std::string_view key, Value value) {
  if (key == kCancelCost) {
    auto it = std::find_if(cancels_.begin(), cancels_.end(),
                           [&](const CancelMark& m) { return sameSkill(m.skill, skill); });
    if (value.isNil()) {
      if (it != cancels_.end()) cancels_.erase(it);
      return;
    }
    const bool cancelled = !(value.isBool() && !value.asBool());
    if (it != cancels_.end()) {
      it->cancelled = cancelled;
    } else {
      cancels_.push_back(CancelMark{.skill = &skill, .cancelled = cancelled});
    }
  } else if (key == kCostData) {
    valuesFor(skill).costData = std::move(value);
  } else {
    valuesFor(skill).others.set(key, std::move(value));
  }
}

Value TriggerEvent::getSkillData(const Skill& skill, std::string_view key) const {
  if (key == kCancelCost) {
    const CancelMark* m = cancelOf(skill);
    return m ? Value(m->cancelled) : Value();
  }
  const SkillValues* v = valuesOf(skill);
  if (!v) return Value();
  if (key == kCostData) return v->costData;
  const Value* found = v->others.find(key);
  return found ? *found : Value();
}

void TriggerEvent::setCostData(const Skill& skill, Value value) {
  valuesFor(skill).costData = std::move(value);
}

Value TriggerEvent::getCostData(const Skill& skill) const {
  const SkillValues* v = valuesOf(skill);
  return v ? v->costData : Value();
}

bool TriggerEvent::isCancelCost(const Skill& skill) const {
  const CancelMark* m = cancelOf(skill);
  return m && m->cancelled;
}

TriggerEvent::SeatCount* TriggerEvent::countOf(uint32_t hook) {
  for (SeatCount& c : counts_) {
    if (c.hook == hook) return &c;
  }
  return nullptr;
}

const TriggerEvent::SeatCount* TriggerEvent::countOf(uint32_t hook) const {
  return const_cast<TriggerEvent*>(this)->countOf(hook);
}

TriggerEvent::SeatCount& TriggerEvent::addCount(uint32_t hook) {
  if (SeatCount* c = countOf(hook)) return *c;
  return counts_.emplace_back(SeatCount{.hook = hook, .count = 0, .limit = 0});
}

int TriggerEvent::invokedTimes(std::string_view skillName) const {
  if (!hooks_) return 0;
  for (uint32_t i = 0; i < hooks_->skills.size(); ++i) {
    if (hooks_->skills[i]->name != skillName) continue;
    const SeatCount* c = countOf(i);
    return c ? c->count : 0;
  }
  return 0;
}

// ---- the dispatch ----
//
// Skill hooks may hook further skills into this very list (a player gains a
// skill in an effect), so the lists are read by index and their sizes are
// read again after every hook call; nothing holds an element across one.

bool TriggerEvent::exec() {
  Coroutine::safePoint();
  const TriggerHookList* list = logic_->triggerHooks(*klass_);
  if (!list) return false;
  hooks_ = list;
  refreshPass(*list, RefreshPass::Early);
  GameEvent* current = logic_->getCurrentEvent();
  if (current && current->killed()) refresh_only_ = true;
  if (!refresh_only_) {
    RoomBase& record = room().roomRecord();
    double last = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < list->priorities.size(); ++i) {
      const double priority = list->priorities[i];
      // A priority that a skill hooked during this firing put above the ones
      // already handled is not handled again.
      if (!(priority < last)) continue;
      last = priority;
      if (walkRing(record, [&](PlayerBase& seat) { return runSeat(*list, priority, seat); })) {
        break;
      }
    }
  }
  refreshPass(*list, RefreshPass::Late);
  return broken_;
}

void TriggerEvent::refreshPass(const TriggerHookList& list, RefreshPass pass) {
  if (list.refreshCount == 0) return;
  const bool late = pass == RefreshPass::Late;
  walkRing(room().roomRecord(), [&](PlayerBase& seat) {
    for (size_t i = 0; i < list.skills.size(); ++i) {
      if (!list.facts[i].refreshes) continue;
      const TriggerSkill& skill = *list.skills[i];
      // canRefresh is asked before the flag is looked at, in both passes.
      if (skill.canRefresh(*this, target_, seat, data_) && skill.late_refresh == late) {
        skill.refresh(*this, target_, seat, data_);
      }
    }
    return false;
  });
}

void TriggerEvent::collectCandidates(const TriggerHookList& list, double priority, PlayerBase& seat,
                                     Hooks& out) {
  out.clear();
  for (uint32_t i = 0; i < list.skills.size(); ++i) {
    const TriggerHookList::Facts facts = list.facts[i];
    if (facts.priority != priority) continue;
    SeatCount* c = countOf(i);
    const int count = c ? c->count : 0;
    if (count == -1) continue;
    // A skill that cannot act for this seat is not asked: its hooks would
    // give no candidate and change nothing.
    if (facts.reach == TriggerSkill::TriggerReach::NoSeat) continue;
    if (facts.reach == TriggerSkill::TriggerReach::TargetSeat && &seat != target_) continue;
    const TriggerSkill& skill = *list.skills[i];
    TriggerSkill::SeatAsk ask;
    if (facts.asksAtOnce) {
      ask = skill.askAtSeat(*this, target_, seat, data_, count);
    } else {
      ask.limit = skill.triggerableTimes(*this, target_, seat, data_);
      ask.candidate = count < ask.limit && skill.triggerable(*this, target_, seat, data_);
    }
    if (ask.limit > 1) addCount(i).limit = ask.limit;
    if (ask.candidate) out.push_back(i);
  }
}

bool TriggerEvent::runSeat(const TriggerHookList& list, double priority, PlayerBase& seat) {
  counts_.clear();
  Hooks available;
  Hooks offered;
  collectCandidates(list, priority, seat, available);
  const auto isOwn = [&](uint32_t hook) {
    return list.skills[hook]->isPlayerSkill(seat, {.includeModeSkill = true});
  };
  bool ownStage = true;
  while (!available.empty()) {
    offered.clear();
    if (ownStage) {
      for (uint32_t hook : available) {
        if (isOwn(hook)) offered.push_back(hook);
      }
      if (offered.empty()) {
        ownStage = false;
        offered = available;
      }
    } else {
      // A character skill that became available again after the seat left
      // its own-skills stage is not offered at this seat and priority.
      available.erase(std::remove_if(available.begin(), available.end(), isOwn), available.end());
      if (available.empty()) break;
      offered = available;
    }

    uint32_t chosen;
    if (priority <= 0) {
      // Nobody is asked: the first available skill in hook order acts.
      chosen = available.front();
    } else if (offered.size() == 1) {
      chosen = offered.front();
    } else {
      chosen = choose(list, seat, offered);
    }

    const TriggerSkill& skill = *list.skills[chosen];
    ++addCount(chosen).count;
    bool ended = skill.trigger(*this, target_, seat, data_);
    if (!ended) ended = breakCheck();
    if (!ended) {
      GameEvent* current = logic_->getCurrentEvent();
      ended = current && current->killed();
    }
    if (isCancelCost(skill)) addCount(chosen).count = -1;
    if (ended) {
      broken_ = true;
      break_reason_ = skill.name;
      return true;
    }
    collectCandidates(list, priority, seat, available);
  }
  return false;
}

uint32_t TriggerEvent::choose(const TriggerHookList& list, PlayerBase& seat, const Hooks& offered) {
  std::vector<std::string> labels;
  labels.reserve(offered.size());
  for (uint32_t hook : offered) {
    const std::string& name = list.skills[hook]->name;
    const SeatCount* c = countOf(hook);
    const int limit = c && c->limit > 0 ? c->limit : 1;
    const int remaining = limit - (c ? c->count : 0);
    if (remaining > 1) {
      std::string label;
      label.reserve(kMultiTrigger.size() + name.size() + 4);
      label += kMultiTrigger;
      label += name;
      label += ':';
      label += std::to_string(remaining);
      labels.push_back(std::move(label));
    } else {
      labels.push_back(name);
    }
  }
  const std::string reply =
      room().triggerChooser().askToChoice(seat, labels, kTriggerRequest, kChooseTrigger);
  // The label is resolved among the skills offered here, never by name in
  // the engine: the engine's skill of that name may be another object than
  // the hooked one. A reply that is none of the labels takes the first.
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i] == reply) return offered[i];
  }
  return offered.front();
}

}  // namespace qd
