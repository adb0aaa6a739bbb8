// Timing points: the class descriptors of the points a game fires
// ("qd.Damaged" ...), the trigger event of one firing with its per-skill
// values, and the dispatch that lets the hooked skills act on it.
#pragma once

#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/skill.h"
#include "framework/core/value.h"

namespace qd {

class EventRoom;
class GameLogic;
class PlayerBase;
class Skill;
class TriggerEvent;
class TriggerSkill;

// How a seat's player picks which of its skills acts first at a timing
// point. The room implements it (through its choice request once that
// exists); tests script it.
class TriggerChooser {
 public:
  virtual ~TriggerChooser() = default;
  // Asks `player` to pick one of `choices` (at least two) under the request
  // skill name and prompt. Gives the chosen text; anything that is not one
  // of the choices (an empty text when the player gives none) counts as the
  // first choice.
  virtual std::string askToChoice(PlayerBase& player, std::span<const std::string> choices,
                                  std::string_view skill_name, std::string_view prompt) = 0;
};

// A kind of timing point. The ruleset's kinds are function-local statics;
// content may make more at run time. A descriptor is a fact of the process,
// compared by identity where skills are filed, and outlives every firing of
// its kind. Every descriptor but TriggerEvent's own derives from it.
class TriggerEventClass {
 public:
  // Whether the timing point must end after an effect has acted.
  using BreakCheck = std::function<bool(const TriggerEvent&)>;

  // A kind derived from `parent`; without a break test of its own it keeps
  // its parent's.
  TriggerEventClass(std::string name, const TriggerEventClass& parent,
                    BreakCheck breakCheck = nullptr);
  TriggerEventClass(const TriggerEventClass&) = delete;
  TriggerEventClass& operator=(const TriggerEventClass&) = delete;

  // "qd.Damaged" ...
  const std::string& name() const { return name_; }
  // Null only for TriggerEvent itself.
  const TriggerEventClass* parent() const { return parent_; }
  // A dense number per descriptor of the process, for tables indexed by kind.
  uint32_t slot() const { return slot_; }
  // Equal for descriptors (and trigger events) of equal names.
  uint32_t nameId() const { return nameId_; }
  // True for this class and every class derived from `other`.
  bool derivesFrom(const TriggerEventClass& other) const;
  // The break test of this class or of its nearest ancestor that has one;
  // false without any.
  bool breakCheck(const TriggerEvent& event) const {
    return breaker_ ? breaker_->breakCheck_(event) : false;
  }

 private:
  friend class TriggerEvent;
  struct RootTag {};
  explicit TriggerEventClass(RootTag);

  std::string name_;
  const TriggerEventClass* parent_ = nullptr;
  BreakCheck breakCheck_;
  const TriggerEventClass* breaker_ = nullptr;
  uint32_t slot_;
  uint32_t nameId_;
};

// The id a name is known by in trigger-event equality: the same for equal
// names, process-wide.
uint32_t triggerNameId(std::string_view name);

// The skills hooked to one timing class, in the order they were added (the
// hook order of the dispatch), with what the dispatch needs of each hook,
// and the distinct priorities strictly descending. Lists only grow: skills
// are never unhooked, so a hook keeps its index for the rest of the game.
struct TriggerHookList {
  // What a hook's skill answered when it was hooked, read at every seat.
  struct Facts {
    // The priority the skill acts at here.
    double priority;
    // The seats the skill may act for.
    TriggerSkill::TriggerReach reach;
    // Whether the skill has refresh steps (one without is never asked
    // canRefresh).
    bool refreshes;
    // Whether the skill answers askAtSeat itself; the others are asked
    // triggerableTimes and triggerable directly, one call fewer.
    bool asksAtOnce;
  };
  std::vector<const TriggerSkill*> skills;
  // Parallel to skills.
  std::vector<Facts> facts;
  std::vector<double> priorities;
  // How many hooked skills have refresh steps; 0 skips both passes.
  size_t refreshCount = 0;
};

// One firing of a timing point: the player it concerns, its data record and
// the values skills keep for the length of the firing. Made by the logic's
// trigger, executed once, then only read by the code that fired it. A plain
// value: it lives where the firing's caller keeps it, and allocates nothing
// unless a skill stores values of its own or a player is asked.
class TriggerEvent {
 public:
  // Binds the logic (and through it the room), the timing class, the player
  // and the data, and takes the logic's next trigger-event id.
  TriggerEvent(GameLogic& logic, const TriggerEventClass& klass, PlayerBase* target, Value data);
  TriggerEvent(TriggerEvent&&) noexcept = default;
  TriggerEvent& operator=(TriggerEvent&&) noexcept = default;
  TriggerEvent(const TriggerEvent&) = delete;
  TriggerEvent& operator=(const TriggerEvent&) = delete;

  // The descriptor of "TriggerEvent" itself, from which timing classes derive.
  static const TriggerEventClass& klass();

  // From 1 in each room, in the order of firing.
  int64_t id() const { return id_; }
  // From 1 in the process, in the order of making: tells firings apart where
  // an address and an id repeat (another room, a later room at the same
  // address).
  uint64_t serial() const { return serial_; }
  GameLogic& logic() const { return *logic_; }
  EventRoom& room() const;
  const TriggerEventClass& eventClass() const { return *klass_; }
  // The player the timing concerns, or null.
  PlayerBase* target() const { return target_; }
  // The timing's data record, shared with the code that fired it and with
  // every skill hook, which may change it.
  Value& data() { return data_; }
  const Value& data() const { return data_; }

  // The event's own name when one was set, else its class's registered name.
  const std::string& name() const;
  void setName(std::string_view name);
  // Trigger events equal each other and timing classes by name.
  bool is(const TriggerEventClass& klass) const { return nameId_ == klass.nameId(); }
  friend bool operator==(const TriggerEvent& a, const TriggerEventClass& b) { return a.is(b); }
  friend bool operator==(const TriggerEvent& a, const TriggerEvent& b) {
    return a.nameId_ == b.nameId_;
  }

  // Per-skill values for the length of the firing, by skill name; reading an
  // absent one gives nil. "cost_data" is what a cost step chose for its
  // effect, "cancel_cost" whether the cost was not paid (kept as a truth
  // value: nil leaves it unset, false reads false, anything else true).
  void setSkillData(const Skill& skill, std::string_view key, Value value);
  Value getSkillData(const Skill& skill, std::string_view key) const;
  void setCostData(const Skill& skill, Value value);
  Value getCostData(const Skill& skill) const;
  // True exactly when the skill's "cancel_cost" is set and not false.
  bool isCancelCost(const Skill& skill) const;

  // The times the skill of that name acted for the seat under consideration
  // at the current priority; -1 bars it for that seat and priority.
  int invokedTimes(std::string_view skillName) const;

  // Only refresh steps run: asked by the creator, or the current game event
  // had been killed.
  bool refresh_only() const { return refresh_only_; }
  void setRefreshOnly(bool refreshOnly) { refresh_only_ = refreshOnly; }
  // An effect ended the timing point; break_reason names its skill.
  bool broken() const { return broken_; }
  const std::string& break_reason() const { return break_reason_; }

  // Whether the timing point must end after an effect: the class's test.
  bool breakCheck() const { return klass_->breakCheck(*this); }

  // The dispatch. Runs the refresh steps of every skill hooked to this exact
  // class for every seat; then, unless refresh-only, for each priority from
  // the highest and each seat round the ring from the current player (dead
  // seats included), lets the seat's candidate skills act: its character
  // skills first, the player choosing among several above priority 0, the
  // first in hook order acting unasked at 0 and below. An effect ends the
  // timing point when its trigger step gives true, when breakCheck holds or
  // when the current game event has been killed. The late refresh steps run
  // last in every case. Gives whether the timing point was ended. Errors of
  // skill hooks are not caught.
  bool exec();

 private:
  // A hook's count and recorded limit at the seat under consideration.
  struct SeatCount {
    uint32_t hook;
    int count;
    int limit;  // 0: none recorded
  };
  // "cancel_cost" of a skill. Every trigger step writes it, so it is kept
  // apart from the other values, as its truth value: false, or true for
  // anything set that is not false.
  struct CancelMark {
    const Skill* skill;
    bool cancelled;
  };
  struct SkillValues {
    const Skill* skill;
    Value costData{};
    ValueMap others{};
  };
  using Hooks = boost::container::small_vector<uint32_t, 16>;

  // The early pass runs the refresh steps not marked late_refresh, the late
  // pass those marked.
  enum class RefreshPass : uint8_t { Early, Late };
  void refreshPass(const TriggerHookList& list, RefreshPass pass);
  // Handles one seat at one priority; true when an effect ended the point.
  bool runSeat(const TriggerHookList& list, double priority, PlayerBase& seat);
  void collectCandidates(const TriggerHookList& list, double priority, PlayerBase& seat,
                         Hooks& out);
  // The hook the seat's player picks among the offered ones.
  uint32_t choose(const TriggerHookList& list, PlayerBase& seat, const Hooks& offered);
  SeatCount* countOf(uint32_t hook);
  const SeatCount* countOf(uint32_t hook) const;
  SeatCount& addCount(uint32_t hook);
  const CancelMark* cancelOf(const Skill& skill) const;
  const SkillValues* valuesOf(const Skill& skill) const;
  SkillValues& valuesFor(const Skill& skill);

  GameLogic* logic_;
  const TriggerEventClass* klass_;
  PlayerBase* target_;
  Value data_;
  int64_t id_;
  uint64_t serial_;
  uint32_t nameId_;
  bool refresh_only_ = false;
  bool broken_ = false;
  std::string break_reason_;
  // The hooks of the running or last dispatch, for invokedTimes.
  const TriggerHookList* hooks_ = nullptr;
  boost::container::small_vector<SeatCount, 8> counts_;
  boost::container::small_vector<CancelMark, 4> cancels_;
  std::vector<SkillValues> skillData_;
};

// What firing a timing point gives: whether it was ended, and the trigger
// event (none when the class was no timing class, which counts as ended).
struct TriggerResult {
  bool broken = false;
  std::optional<TriggerEvent> event{};
};

}  // namespace qd
