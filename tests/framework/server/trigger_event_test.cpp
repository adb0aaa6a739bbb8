// Trigger dispatch: refresh passes, killed events, the order in which skills
// act round the table and who is asked, use limits and their labels,
// declined costs, break rules, skills hooked while a firing runs, the pick
// resolved among the offered skills, equality and per-skill values.
#include "framework/server/trigger_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/engine_base.h"
#include "framework/server/game_logic.h"
#include "tests/framework/server/trigger_fixture.h"

namespace qd {
namespace {

using testing::kAnySeat;
using testing::Origin;
using testing::ScriptEvent;
using testing::ScriptSkill;
using testing::SkillScript;
using testing::TestLogic;
using testing::timingA;
using testing::timingB;
using testing::TriggerGame;

using Trace = std::vector<std::string>;

bool always(TriggerEvent&, PlayerBase*, PlayerBase&) { return true; }

TEST(TriggerDispatch, EmptyHookListRunsNothing) {
  TriggerGame g;
  ScriptSkill& other = g.hook("other", {.event = &timingB(), .owner = 1, .can_refresh = always});
  TriggerResult fired = g.logic.trigger(timingA(), g.seat(1));
  EXPECT_FALSE(fired.broken);
  ASSERT_TRUE(fired.event.has_value());
  EXPECT_EQ(fired.event->id(), 1);
  EXPECT_FALSE(fired.event->broken());
  EXPECT_EQ(other.refreshAsks, 0);
  EXPECT_TRUE(g.trace.empty());

  // TriggerEvent itself is no timing point: true alone, and no id is taken.
  TriggerResult none = g.logic.trigger(TriggerEvent::klass(), g.seat(1));
  EXPECT_TRUE(none.broken);
  EXPECT_FALSE(none.event.has_value());
  EXPECT_EQ(g.logic.trigger(timingB(), g.seat(1)).event->id(), 2);
}

// Early refresh steps for every seat from the current player, the effects,
// then the late ones, also after an effect ended the point; canRefresh is
// asked in both passes of every skill that has refresh steps.
TEST(TriggerDispatch, RefreshPassesVisitEverySeatFromTheCurrentPlayer) {
  TriggerGame g;
  g.room.record.setCurrent(g.seat(3));
  ScriptSkill& early = g.hook(
      "early",
      {.can_refresh = [](TriggerEvent&, PlayerBase*, PlayerBase& seat) { return seat.id() != 4; }});
  ScriptSkill& late = g.hook("late", {.can_refresh = always, .late_refresh = true});
  ScriptSkill& stop = g.hook("stop", {.owner = 4, .effect = always});
  g.hook("after", {.owner = 1});
  TriggerResult fired = g.logic.trigger(timingA(), nullptr);
  EXPECT_TRUE(fired.broken);
  EXPECT_EQ(fired.event->break_reason(), "stop");
  EXPECT_EQ(g.trace, (Trace{"early refresh@3", "early refresh@1", "early refresh@2", "stop@4",
                            "late late refresh@3", "late late refresh@4", "late late refresh@1",
                            "late late refresh@2"}));
  EXPECT_EQ(early.refreshAsks, 8);
  EXPECT_EQ(late.refreshAsks, 8);
  EXPECT_EQ(stop.refreshAsks, 0);
}

// A firing inside the clean-up of a killed event, and one whose creator asks
// for refreshes only: both passes run, no effect, false.
TEST(TriggerDispatch, KilledCurrentEventMakesTheFiringRefreshOnly) {
  TriggerGame g;
  g.hook("early", {.can_refresh = always});
  g.hook("late", {.can_refresh = always, .late_refresh = true});
  g.hook("acts", {.owner = 2, .effect = always});
  const Trace refreshes = {"early refresh@1",     "early refresh@2",     "early refresh@3",
                           "early refresh@4",     "late late refresh@1", "late late refresh@2",
                           "late late refresh@3", "late late refresh@4"};

  std::optional<TriggerResult> inKilled;
  ScriptEvent& killed = g.event(
      "killed", {.main =
                     [](ScriptEvent& self) {
                       self.shutdown();
                       return Value();
                     },
                 .clear = [&](ScriptEvent&) { inKilled = g.logic.trigger(timingA(), nullptr); }});
  g.play([&](TestLogic&) { killed.exec(); });
  ASSERT_TRUE(inKilled.has_value());
  EXPECT_FALSE(inKilled->broken);
  EXPECT_TRUE(inKilled->event->refresh_only());
  EXPECT_FALSE(inKilled->event->broken());
  Trace expected = {"killed.prepare", "killed.main", "killed.clear"};
  expected.insert(expected.end(), refreshes.begin(), refreshes.end());
  expected.push_back("killed.exit");
  EXPECT_EQ(g.trace, expected);

  g.trace.clear();
  TriggerResult asked = g.logic.trigger(timingA(), nullptr, {}, {.refresh_only = true});
  EXPECT_FALSE(asked.broken);
  EXPECT_EQ(g.trace, refreshes);
}

struct SkillSpec {
  const char* name;
  Origin origin;
  double priority;
  int64_t owner;
};

// Who acts in which order and who is asked what, round the table.
TEST(TriggerDispatch, OrderRoundTheTable) {
  constexpr Origin kChar = Origin::Character;
  constexpr Origin kEquip = Origin::Equipment;
  constexpr Origin kPlain = Origin::Plain;
  const std::string ask = " | trigger | #choose-trigger";
  struct Case {
    const char* what;
    int64_t current;
    std::vector<SkillSpec> skills;
    std::vector<std::string> replies;
    Trace acts;
    Trace asks;
  };
  const Case cases[] = {
      {"at priority 0 the first available skill acts unasked, even an equipment skill",
       1,
       {{"E", kEquip, 0, 1}, {"C", kChar, 0, 1}},
       {},
       {"E@1", "C@1"},
       {}},
      {"at priority -1 too, and seat by seat",
       1,
       {{"P2", kPlain, -1, 2}, {"C1", kChar, -1, 1}, {"P1", kPlain, -1, 1}},
       {},
       {"C1@1", "P1@1", "P2@2"},
       {}},
      {"one candidate above 0 is not asked", 1, {{"C", kChar, 1, 1}}, {}, {"C@1"}, {}},
      {"two own skills are offered with their names",
       1,
       {{"C1", kChar, 1, 1}, {"C2", kChar, 1, 1}},
       {"C2"},
       {"C2@1", "C1@1"},
       {"1: C1,C2" + ask}},
      {"equipment after character skills, unasked",
       1,
       {{"E", kEquip, 1, 1}, {"C", kChar, 1, 1}},
       {},
       {"C@1", "E@1"},
       {}},
      {"the other skills are offered together once no own skill can act",
       1,
       {{"E", kEquip, 1, 1}, {"C", kChar, 1, 1}, {"P", kPlain, 1, 1}},
       {"P"},
       {"C@1", "P@1", "E@1"},
       {"1: E,P" + ask}},
      {"priorities first, then seats from the current player",
       3,
       {{"X", kChar, 1, 1}, {"Y", kChar, 1, 3}, {"Z", kChar, 2, 2}, {"W", kChar, 1, 4}},
       {},
       {"Z@2", "Y@3", "W@4", "X@1"},
       {}},
      {"a reply that is none of the labels takes the first",
       2,
       {{"C1", kChar, 2, 2}, {"C2", kChar, 2, 2}},
       {"C3"},
       {"C1@2", "C2@2"},
       {"2: C1,C2" + ask}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TriggerGame g;
    g.room.record.setCurrent(g.seat(c.current));
    for (const SkillSpec& s : c.skills) {
      g.hook(s.name, {.priority = s.priority, .origin = s.origin, .owner = s.owner});
    }
    g.room.chooser.replies.assign(c.replies.begin(), c.replies.end());
    EXPECT_FALSE(g.logic.trigger(timingA(), g.seat(c.current)).broken);
    EXPECT_EQ(g.trace, c.acts);
    EXPECT_EQ(g.room.chooser.asks, c.asks);
  }
}

// A character skill that an effect makes available again after the seat
// left its own-skills stage is not offered there again.
// A skill that may act only for the timing's seat is asked there alone, one
// of refresh steps only nowhere; the others at every seat. What acts, and
// in what order, is what asking everyone gives.
TEST(TriggerDispatch, SkillsAreAskedOnlyAtTheSeatsTheyMayActFor) {
  using Reach = TriggerSkill::TriggerReach;
  TriggerGame g;
  g.room.record.setCurrent(g.seat(2));
  g.seat(3)->held = {"any", "target", "never"};
  ScriptSkill& any = g.hook("any");
  ScriptSkill& target = g.hook("target", {.reach = Reach::TargetSeat});
  ScriptSkill& never = g.hook("never", {.reach = Reach::NoSeat, .can_refresh = always});
  g.logic.trigger(timingA(), g.seat(3));
  EXPECT_EQ(g.trace, (Trace{"never refresh@2", "never refresh@3", "never refresh@4",
                            "never refresh@1", "any@3", "target@3"}));
  EXPECT_EQ(g.room.chooser.asks.size(), 1u);
  EXPECT_EQ(any.askedAt, (std::vector<int64_t>{2, 3, 4, 1}));
  EXPECT_EQ(target.askedAt, (std::vector<int64_t>{3, 3}));
  EXPECT_TRUE(never.askedAt.empty());
  EXPECT_EQ(never.refreshAsks, 8);

  // Without a seat to concern, the target's skill is asked nowhere.
  g.trace.clear();
  any.askedAt.clear();
  target.askedAt.clear();
  g.logic.trigger(timingA(), nullptr);
  EXPECT_EQ(g.trace.size(), 4u);  // the refresh steps alone
  EXPECT_EQ(any.askedAt.size(), 4u);
  EXPECT_TRUE(target.askedAt.empty());
}

TEST(TriggerDispatch, OwnSkillBackAfterTheOwnStageWaits) {
  TriggerGame g;
  bool again = false;
  g.hook("C",
         {.owner = 1, .times = 2, .triggerable = [&](TriggerEvent& e, PlayerBase*, PlayerBase&) {
            return e.invokedTimes("C") == 0 || again;
          }});
  g.hook(
      "P",
      {.origin = Origin::Plain, .owner = 1, .effect = [&](TriggerEvent&, PlayerBase*, PlayerBase&) {
         again = true;
         return false;
       }});
  g.logic.trigger(timingA(), nullptr);
  EXPECT_EQ(g.trace, (Trace{"C@1", "P@1"}));
}

// A limit of 3 is offered as ":3", then ":2", then under the plain name, and
// the skill acts at most three times for the seat.
TEST(TriggerDispatch, TriggerableTimesLabelsCountDown) {
  TriggerGame g;
  std::vector<int> seen;
  g.hook("A", {.owner = 1, .times = 3, .effect = [&](TriggerEvent& e, PlayerBase*, PlayerBase&) {
                 seen.push_back(e.invokedTimes("A"));
                 return false;
               }});
  g.hook("B", {.owner = 1});
  g.room.chooser.replies = {"#skill_muti_trigger:::A:3", "#skill_muti_trigger:::A:2", "A"};
  g.logic.trigger(timingA(), nullptr);
  EXPECT_EQ(g.trace, (Trace{"A@1", "A@1", "A@1", "B@1"}));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  const std::string ask = " | trigger | #choose-trigger";
  EXPECT_EQ(g.room.chooser.asks, (Trace{"1: #skill_muti_trigger:::A:3,B" + ask,
                                        "1: #skill_muti_trigger:::A:2,B" + ask, "1: A,B" + ask}));
}

TEST(TriggerDispatch, LimitsOfZeroOrLessNeverAct) {
  TriggerGame g;
  g.hook("zero", {.owner = 1, .times = 0});
  g.hook("negative", {.owner = 1, .times = -2});
  g.logic.trigger(timingA(), nullptr);
  EXPECT_TRUE(g.trace.empty());
}

// A declined cost bars the skill at that seat and priority even below its
// limit; the next seat starts with fresh counts; the barred count reads -1.
TEST(TriggerDispatch, DeclinedCostBarsTheSeatAtThatPriority) {
  TriggerGame g(3);
  std::vector<int> seen;
  ScriptSkill* a = nullptr;
  a = &g.hook(
      "A",
      {.origin = Origin::Plain,
       .owner = kAnySeat,
       .times = 2,
       .triggerable = [](TriggerEvent&, PlayerBase*, PlayerBase& seat) { return seat.id() != 3; },
       .cost = [](TriggerEvent&, PlayerBase*, PlayerBase& seat) { return seat.id() != 1; }});
  g.hook("B", {.priority = 0,
               .origin = Origin::Plain,
               .owner = 1,
               .effect = [&](TriggerEvent& e, PlayerBase*, PlayerBase&) {
                 seen.push_back(e.invokedTimes("A"));
                 return false;
               }});
  g.hook("C", {.origin = Origin::Plain,
               .owner = 1,
               .effect = [&](TriggerEvent& e, PlayerBase*, PlayerBase&) {
                 // Barred at this seat and priority, and marked.
                 seen.push_back(e.invokedTimes("A"));
                 seen.push_back(e.isCancelCost(*a) ? 1 : 0);
                 return false;
               }});
  g.room.chooser.replies = {"#skill_muti_trigger:::A:2"};
  TriggerResult fired = g.logic.trigger(timingA(), g.seat(1));
  EXPECT_EQ(g.trace, (Trace{"A declined@1", "C@1", "A@2", "A@2", "B@1"}));
  EXPECT_EQ(g.room.chooser.asks,
            (Trace{"1: #skill_muti_trigger:::A:2,C | trigger | #choose-trigger"}));
  // At priority 1 seat 1 saw A barred; at priority 0 its count is fresh.
  EXPECT_EQ(seen, (std::vector<int>{-1, 1, 0}));
  // The last trigger step of A (at seat 2) set its value back to false.
  EXPECT_FALSE(fired.event->isCancelCost(*a));
  EXPECT_FALSE(fired.event->getSkillData(*a, "cancel_cost").isNil());
}

int gBreakChecks = 0;

const TriggerEventClass& timingStoppable() {
  static const TriggerEventClass k(
      "qd.TestStoppable", TriggerEvent::klass(), [](const TriggerEvent& e) {
        ++gBreakChecks;
        return e.data().isMap() && e.data().get("stop").isBool() && e.data().get("stop").asBool();
      });
  return k;
}

// A true effect ends the point at once; the class's break test is asked
// after each effect only, and ends the point when it holds; either way the
// late refresh runs and the event names the skill.
TEST(TriggerDispatch, BreakRules) {
  struct Case {
    const char* what;
    bool effectEnds;
    int stopAfter;  // effects before the break test holds; 0: never
    Trace acts;
    int checks;
  };
  const Case cases[] = {
      {"nothing ends the point", false, 0, {"S1@1", "S2@2", "S3@3", "L late refresh@1"}, 3},
      {"a true effect ends it", true, 0, {"S1@1", "L late refresh@1"}, 0},
      {"the break test ends it", false, 2, {"S1@1", "S2@2", "L late refresh@1"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TriggerGame g(3);
    gBreakChecks = 0;
    int effects = 0;
    for (int seat = 1; seat <= 3; ++seat) {
      g.hook("S" + std::to_string(seat), {.event = &timingStoppable(),
                                          .owner = seat,
                                          .effect = [&](TriggerEvent& e, PlayerBase*, PlayerBase&) {
                                            if (++effects == c.stopAfter)
                                              e.data().asMap().set("stop", true);
                                            return c.effectEnds;
                                          }});
    }
    g.hook("L", {.event = &timingStoppable(),
                 .can_refresh = [](TriggerEvent&, PlayerBase*,
                                   PlayerBase& seat) { return seat.id() == 1; },
                 .late_refresh = true});
    TriggerResult fired = g.logic.trigger(timingStoppable(), nullptr, Value::map());
    EXPECT_EQ(g.trace, c.acts);
    EXPECT_EQ(gBreakChecks, c.checks);
    const bool ended = c.effectEnds || c.stopAfter > 0;
    EXPECT_EQ(fired.broken, ended);
    EXPECT_EQ(fired.event->broken(), ended);
    EXPECT_EQ(fired.event->break_reason(), ended ? (c.effectEnds ? "S1" : "S2") : "");
  }
}

// An effect hooks further skills into the very lists being walked: a new
// priority above the one handled is not handled, a new skill of the same or
// a lower priority acts; no list element is held across the hook call.
TEST(TriggerDispatch, SkillsHookedWhileTheFiringRuns) {
  TriggerGame g(2);
  bool added = false;
  g.hook("first",
         {.priority = 2, .owner = 1, .effect = [&](TriggerEvent&, PlayerBase*, PlayerBase&) {
            if (added) return false;
            added = true;
            g.hook("higher", {.priority = 3, .owner = 1});
            g.hook("same", {.priority = 2, .owner = 2});
            g.hook("lower", {.priority = 1, .owner = 1});
            // Enough to move every list.
            for (int i = 0; i < 40; ++i) {
              g.hook("filler" + std::to_string(i), {.priority = 0.5, .owner = 99});
            }
            return false;
          }});
  g.logic.trigger(timingA(), nullptr);
  EXPECT_EQ(g.trace, (Trace{"first@1", "same@2", "lower@1"}));
  g.trace.clear();
  g.logic.trigger(timingA(), nullptr);
  EXPECT_EQ(g.trace, (Trace{"higher@1", "first@1", "same@2", "lower@1"}));
}

// The chosen label names a skill among those offered at that point: the
// hooked object acts, even when the engine now holds another object of that
// name (a duplicate name replaced the registered one).
TEST(TriggerDispatch, ChosenLabelResolvesAmongTheOfferedSkills) {
  TriggerGame g;
  EngineBase engine;
  Trace acted;
  const auto mark = [&](std::string what) {
    return [&acted, what](TriggerEvent&, PlayerBase*, PlayerBase&) {
      acted.push_back(what);
      return false;
    };
  };
  ScriptSkill& hooked = g.hook("dup", {.owner = 1, .effect = mark("hooked")});
  g.hook("other", {.owner = 1, .effect = mark("other")});
  engine.addSkill(&hooked);
  ScriptSkill& replacement = g.make("dup", {.owner = 1, .effect = mark("replacement")});
  engine.addSkill(&replacement);
  ASSERT_EQ(engine.skills.at("dup"), &replacement);
  g.room.chooser.replies = {"dup"};
  g.logic.trigger(timingA(), nullptr);
  EXPECT_EQ(acted, (Trace{"hooked", "other"}));
  EXPECT_EQ(g.room.chooser.asks, (Trace{"1: dup,other | trigger | #choose-trigger"}));
}

TEST(TriggerDispatch, EqualityByName) {
  static const TriggerEventClass same("qd.TestA", TriggerEvent::klass());
  static const TriggerEventClass derived("qd.TestDerived", timingA());
  TriggerGame g;
  TriggerEvent a(g.logic, timingA(), nullptr, {});
  TriggerEvent b(g.logic, same, nullptr, {});
  TriggerEvent c(g.logic, derived, nullptr, {});
  EXPECT_TRUE(a == timingA());
  EXPECT_TRUE(a == same);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == timingB());
  // Derivation does not make names equal.
  EXPECT_FALSE(c == timingA());
  EXPECT_FALSE(a == c);
  EXPECT_TRUE(c.eventClass().derivesFrom(timingA()));
  EXPECT_EQ(c.name(), "qd.TestDerived");
  c.setName("qd.TestA");
  EXPECT_TRUE(c == a);
  EXPECT_EQ(c.name(), "qd.TestA");
  EXPECT_EQ(std::vector<int64_t>({a.id(), b.id(), c.id()}), (std::vector<int64_t>{1, 2, 3}));
}

TEST(TriggerDispatch, BreakTestIsInherited) {
  static const TriggerEventClass parent("qd.TestParent", TriggerEvent::klass(),
                                        [](const TriggerEvent&) { return true; });
  static const TriggerEventClass child("qd.TestChild", parent);
  static const TriggerEventClass own("qd.TestOwn", parent,
                                     [](const TriggerEvent&) { return false; });
  TriggerGame g;
  EXPECT_TRUE(TriggerEvent(g.logic, child, nullptr, {}).breakCheck());
  EXPECT_FALSE(TriggerEvent(g.logic, own, nullptr, {}).breakCheck());
  EXPECT_FALSE(TriggerEvent(g.logic, timingA(), nullptr, {}).breakCheck());
}

TEST(TriggerDispatch, SkillValuesByName) {
  TriggerGame g;
  ScriptSkill& s = g.make("s");
  ScriptSkill& sameName = g.make("s");
  ScriptSkill& t = g.make("t");
  TriggerEvent e(g.logic, timingA(), nullptr, {});
  EXPECT_TRUE(e.getSkillData(s, "x").isNil());
  EXPECT_FALSE(e.isCancelCost(s));
  e.setSkillData(s, "x", 5);
  e.setCostData(s, "chosen");
  EXPECT_EQ(e.getSkillData(sameName, "x").asInt(), 5);
  EXPECT_EQ(e.getCostData(sameName).asText(), "chosen");
  EXPECT_EQ(e.getSkillData(s, "cost_data").asText(), "chosen");
  EXPECT_TRUE(e.getSkillData(t, "x").isNil());
  struct Case {
    Value value;
    bool cancelled;
  };
  const Case cases[] = {{Value(), false}, {false, false}, {true, true}, {0, true}, {"no", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toDebugString());
    e.setSkillData(t, "cancel_cost", c.value);
    EXPECT_EQ(e.isCancelCost(t), c.cancelled);
  }
}

}  // namespace
}  // namespace qd
