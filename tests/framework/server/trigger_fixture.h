// Test tables for timing points: seats in a ring that hold skills by name, a
// chooser that records what each player was offered and answers from a
// queue, scripted trigger skills of the three origins (character,
// equipment, plain) that write what they do to the game's trace, and a game
// that runs the event loop around them.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/player_base.h"
#include "framework/core/skill.h"
#include "framework/server/trigger_event.h"
#include "tests/framework/server/event_fixture.h"

namespace qd::testing {

// A seat that holds the skills named in `held`.
class SeatPlayer : public PlayerBase {
 public:
  bool holdsSkill(const Skill& skill) const override { return held.contains(skill.name); }
  std::set<std::string, std::less<>> held;
};

// Records every question as "<player id>: <choice>,<choice> | <skill name> |
// <prompt>" and answers with the next queued reply ("" when none is left).
class ScriptedChooser : public TriggerChooser {
 public:
  std::string askToChoice(PlayerBase& player, std::span<const std::string> choices,
                          std::string_view skill_name, std::string_view prompt) override {
    std::string line = std::to_string(player.id()) + ":";
    for (size_t i = 0; i < choices.size(); ++i) line += (i ? "," : " ") + choices[i];
    asks.push_back(line + " | " + std::string(skill_name) + " | " + std::string(prompt));
    if (replies.empty()) return {};
    std::string reply = std::move(replies.front());
    replies.pop_front();
    return reply;
  }
  std::vector<std::string> asks;
  std::deque<std::string> replies;
};

class TriggerTestRoom : public EventTestRoom {
 public:
  TriggerChooser& triggerChooser() override { return chooser; }
  ScriptedChooser chooser;
};

// Timing classes of the tests.
inline const TriggerEventClass& timingA() {
  static const TriggerEventClass k("qd.TestA", TriggerEvent::klass());
  return k;
}
inline const TriggerEventClass& timingB() {
  static const TriggerEventClass k("qd.TestB", TriggerEvent::klass());
  return k;
}

// Where a scripted skill comes from, as isPlayerSkill sees it.
enum class Origin {
  Character,  // a skeleton of its own: the seat's own skill
  Equipment,  // a skeleton tied to an equipment card
  Plain,      // no skeleton
};

// What a hook sees: the event, the target and the seat under consideration.
using HookTest = std::function<bool(TriggerEvent&, PlayerBase* target, PlayerBase& seat)>;

inline constexpr int64_t kAnySeat = -1;

struct SkillScript {
  const TriggerEventClass* event = &timingA();
  double priority = 1;
  Origin origin = Origin::Character;
  // Acts for this seat id whatever the target; kAnySeat for every seat; 0
  // uses the default test (the target, holding the skill or global).
  int64_t owner = 0;
  int times = 1;
  // The seats the skill says it may act for.
  TriggerSkill::TriggerReach reach = TriggerSkill::TriggerReach::AnySeat;
  // Empty: true.
  HookTest triggerable{};
  // Empty: the cost is paid.
  HookTest cost{};
  // Runs after the effect is traced; its result ends the timing point.
  HookTest effect{};
  // Refresh steps: none unless one of these is set; canRefresh is traced
  // only as a count.
  HookTest can_refresh{};
  bool late_refresh = false;
};

// Writes "<name>@<seat id>" for each effect, "<name> declined@<seat id>" for
// an unpaid cost and "<name> refresh@<seat id>" (or "late refresh") for each
// refresh step.
class ScriptSkill : public TriggerSkill {
 public:
  ScriptSkill(std::string name, std::vector<std::string>* trace, SkillScript script)
      : TriggerSkill(std::move(name), *script.event, script.priority),
        trace_(trace),
        script_(std::move(script)) {
    late_refresh = script_.late_refresh;
    if (script_.origin != Origin::Plain) {
      skeleton_ = std::make_unique<SkillSkeleton>(this->name);
      if (script_.origin == Origin::Equipment) skeleton_->attached_equip = "weapon";
      skeleton = skeleton_.get();
    }
  }

  bool hasRefreshSteps() const override { return static_cast<bool>(script_.can_refresh); }
  bool canRefresh(TriggerEvent& e, PlayerBase* target, PlayerBase& seat, Value&) const override {
    ++refreshAsks;
    return script_.can_refresh(e, target, seat);
  }
  void refresh(TriggerEvent&, PlayerBase*, PlayerBase& seat, Value&) const override {
    note(late_refresh ? " late refresh" : " refresh", seat);
  }
  int triggerableTimes(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const override {
    return script_.times;
  }
  TriggerReach triggerReach() const override { return script_.reach; }
  bool triggerable(TriggerEvent& e, PlayerBase* target, PlayerBase& seat,
                   Value& data) const override {
    askedAt.push_back(seat.id());
    if (script_.owner > 0 && seat.id() != script_.owner) return false;
    if (script_.owner == 0 && !TriggerSkill::triggerable(e, target, seat, data)) return false;
    return !script_.triggerable || script_.triggerable(e, target, seat);
  }
  bool cost(TriggerEvent& e, PlayerBase* target, PlayerBase& seat, Value&) const override {
    if (!script_.cost || script_.cost(e, target, seat)) return true;
    note(" declined", seat);
    return false;
  }
  bool effect(TriggerEvent& e, PlayerBase* target, PlayerBase& seat, Value&) const override {
    note("", seat);
    return script_.effect && script_.effect(e, target, seat);
  }

  mutable int refreshAsks = 0;
  // The seat ids triggerable was asked for, in order.
  mutable std::vector<int64_t> askedAt;

 private:
  void note(std::string_view what, const PlayerBase& seat) const {
    trace_->push_back(name + std::string(what) + "@" + std::to_string(seat.id()));
  }

  std::vector<std::string>* trace_;
  SkillScript script_;
  std::unique_ptr<SkillSkeleton> skeleton_;
};

// One game with `seats` seats (ids 1 …, seat numbers in that order, ringed),
// seat 1 current. Skills made here live as long as the game.
struct TriggerGame {
  explicit TriggerGame(int seats = 4) : logic(room) {
    for (int i = 1; i <= seats; ++i) {
      auto player = std::make_unique<SeatPlayer>();
      player->setId(i);
      room.record.addPlayer(std::move(player));
    }
    room.arrangeSeats(room.record.players());
    room.arranged.clear();
    room.record.setCurrent(seat(1));
  }

  SeatPlayer* seat(int64_t id) const {
    return static_cast<SeatPlayer*>(room.record.getPlayerById(id));
  }

  // A scripted skill, hooked into the logic.
  ScriptSkill& hook(std::string name, SkillScript script = {}) {
    ScriptSkill& skill = make(std::move(name), std::move(script));
    logic.addTriggerSkill(&skill);
    return skill;
  }
  // A scripted skill, not hooked.
  ScriptSkill& make(std::string name, SkillScript script = {}) {
    skills.push_back(std::make_unique<ScriptSkill>(std::move(name), &trace, std::move(script)));
    return *skills.back();
  }

  ScriptEvent& event(std::string name, Script script = {}, const EventClass& klass = classA()) {
    return logic.createEvent<ScriptEvent>(klass, std::move(name), &trace, std::move(script));
  }
  // Runs the game flow in the loop until the main coroutine waits or ends.
  ValueList play(std::function<void(TestLogic&)> flow) {
    logic.flow = std::move(flow);
    return main.resume();
  }

  MemoryHostServices host;
  ScopedHostServices scopedHost{host};
  TriggerTestRoom room;
  std::vector<std::unique_ptr<ScriptSkill>> skills;
  TestLogic logic;
  std::vector<std::string> trace;
  Coroutine main{[this](ValueList) {
    logic.start();
    return ValueList{"loop returned"};
  }};
};

}  // namespace qd::testing
