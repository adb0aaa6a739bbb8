// The game logic's trigger-skill tables (hook order, priorities, names once,
// related skills, several timing points per skill), trigger ids, the history
// queries inside and outside turns and phases, the current skill, the seat
// adjustment and the per-kind running numbers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "framework/server/game_logic.h"
#include "tests/framework/core/status_fixture.h"
#include "tests/framework/server/trigger_fixture.h"

namespace qd {
namespace {

using testing::classA;
using testing::classDamage;
using testing::classPhase;
using testing::classTurn;
using testing::Script;
using testing::ScriptEvent;
using testing::ScriptSkill;
using testing::TestLogic;
using testing::timingA;
using testing::timingB;
using testing::TriggerGame;

using Trace = std::vector<std::string>;
using Events = std::vector<GameEvent*>;

// Copies the span into a vector because std::span has no equality operator, and the tests compare
// whole lists at once.
std::vector<double> priorities(const GameLogic& logic, const TriggerEventClass& event) {
  const std::span<const double> list = logic.skill_priority_table(event);
  return {list.begin(), list.end()};
}

Trace hooked(const GameLogic& logic, const TriggerEventClass& event) {
  Trace names;
  for (const TriggerSkill* skill : logic.skill_table(event)) names.push_back(skill->name);
  return names;
}

// The priority table holds each value once, from high to low, however many skills share it. Adding
// "two again" leaves {3, 2, 1} as it was, and 0 added after -1 is put in front of it.
TEST(GameLogicTables, PrioritiesStayStrictlyDescending) {
  TriggerGame g;
  g.hook("one", {.priority = 1});
  g.hook("three", {.priority = 3});
  g.hook("two", {.priority = 2});
  EXPECT_EQ(priorities(g.logic, timingA()), (std::vector<double>{3, 2, 1}));
  g.hook("two again", {.priority = 2});
  g.hook("below zero", {.priority = -1});
  g.hook("zero", {.priority = 0});
  EXPECT_EQ(priorities(g.logic, timingA()), (std::vector<double>{3, 2, 1, 0, -1}));
  // Hook order is the order of adding, whatever the priorities.
  EXPECT_EQ(hooked(g.logic, timingA()),
            (Trace{"one", "three", "two", "two again", "below zero", "zero"}));
  // Skills made without a timing point hook timingA, so the tables of timingB stay empty. Asking
  // for a timing point that nothing hooks gives an empty list and no error.
  EXPECT_TRUE(hooked(g.logic, timingB()).empty());
  EXPECT_TRUE(priorities(g.logic, timingB()).empty());
}

TEST(GameLogicTables, ANameIsAddedOnce) {
  TriggerGame g;
  ScriptSkill& first = g.hook("twin", {.priority = 1});
  g.logic.addTriggerSkill(&first);
  // Another object of that name, at another priority and timing point.
  ScriptSkill& second = g.make("twin", {.event = &timingB(), .priority = 5});
  // The name decides, not the object: the second "twin" is ignored as a whole, so its timing point
  // and its priority 5 leave no trace in either table. A null skill is ignored as well.
  g.logic.addTriggerSkill(&second);
  g.logic.addTriggerSkill(nullptr);
  EXPECT_EQ(g.logic.skills(), (Trace{"twin"}));
  ASSERT_EQ(g.logic.skill_table(timingA()).size(), 1u);
  EXPECT_EQ(g.logic.skill_table(timingA())[0], &first);
  EXPECT_EQ(priorities(g.logic, timingA()), (std::vector<double>{1}));
  EXPECT_TRUE(hooked(g.logic, timingB()).empty());
}

TEST(GameLogicTables, RelatedTriggerSkillsOfVisibleSkills) {
  TriggerGame g;
  ScriptSkill& visible = g.make("visible");
  ScriptSkill& effect = g.make("#visible_2_trigger", {.event = &timingB()});
  testing::KindSkill<StatusSkillKind::MaxCards> status("#visible_3_maxcards");
  // The status skill stands first on purpose of the order check: it is no trigger skill, so it has
  // to be passed over without ending the walk to the effect behind it.
  visible.related_skills = {&status, &effect};
  ScriptSkill& hidden = g.make("#hidden");
  ScriptSkill& hiddenEffect = g.make("#hidden_2_trigger");
  hidden.related_skills = {&hiddenEffect};
  // Related to each other both ways: each is added once.
  ScriptSkill& ping = g.make("ping");
  ScriptSkill& pong = g.make("pong");
  ping.related_skills = {&pong};
  pong.related_skills = {&ping};
  // Effects and pong are not handed over here; they can get in through related_skills alone. A
  // skill whose name starts with # does not bring its related skills along, so "#hidden_2_trigger"
  // stays out. For ping and pong, the rule that a name is added once also ends the circle.
  for (ScriptSkill* s : {&visible, &hidden, &ping}) g.logic.addTriggerSkill(s);
  EXPECT_EQ(g.logic.skills(), (Trace{"visible", "#visible_2_trigger", "#hidden", "ping", "pong"}));
  EXPECT_EQ(hooked(g.logic, timingA()), (Trace{"visible", "#hidden", "ping", "pong"}));
  EXPECT_EQ(hooked(g.logic, timingB()), (Trace{"#visible_2_trigger"}));
}

// One skill hooks two timing points at a priority each, and acts at each by
// that priority.
TEST(GameLogicTables, SkillOnSeveralTimingPoints) {
  TriggerGame g;
  ScriptSkill& both = g.make("both", {.owner = 1});
  // timingA is listed twice, and the first entry wins: the priority stays 2, the 7 is dropped, and
  // the skill is hooked there once. The list must be filled before the skill is added, since
  // adding is what reads it.
  both.events = {{.event = &timingA(), .priority = 2},
                 {.event = &timingB(), .priority = 0},
                 {.event = &timingA(), .priority = 7}};
  g.logic.addTriggerSkill(&both);
  g.hook("rival", {.event = &timingB(), .priority = 1, .owner = 1});
  EXPECT_EQ(priorities(g.logic, timingA()), (std::vector<double>{2}));
  EXPECT_EQ(priorities(g.logic, timingB()), (std::vector<double>{1, 0}));
  EXPECT_EQ(hooked(g.logic, timingA()), (Trace{"both"}));
  // At timingB rival has priority 1 and both has 0, so rival acts first although it was hooked
  // later. Had the 2 from timingA been used here, the order would be the other way round.
  g.logic.trigger(timingB(), nullptr);
  EXPECT_EQ(g.trace, (Trace{"rival@1", "both@1"}));
}

TEST(GameLogicTables, TriggerIdsCountFromOne) {
  TriggerGame g;
  EXPECT_EQ(g.logic.current_trigger_event_id(), 0);
  g.hook("a", {.owner = 1});
  TriggerResult first = g.logic.trigger(timingA(), g.seat(2), Value(7));
  // No skill hooks timingB, but the call still takes id 2 and returns an event that is not broken.
  // Callers can read the returned event without first asking whether anything was hooked.
  TriggerResult unhooked = g.logic.trigger(timingB(), g.seat(3));
  EXPECT_EQ(first.event->id(), 1);
  EXPECT_EQ(first.event->target(), g.seat(2));
  EXPECT_EQ(first.event->data().asInt(), 7);
  EXPECT_FALSE(unhooked.broken);
  EXPECT_EQ(unhooked.event->id(), 2);
  EXPECT_EQ(g.logic.current_trigger_event_id(), 2);
}

// The history of a game: turn T1 with phase P1 and damage D1; then turn T2,
// inside which an extra turn T3 runs with phase P2 and damage D2.
TEST(GameLogicTables, HistoryQueriesInsideAndOutsideATurn) {
  TriggerGame g;
  // Names the class that stands for a turn and, below, for a phase. Round gets none, which the
  // round queries further down depend on.
  g.logic.setScopeEventClass(HistoryScope::Turn, classTurn());
  g.logic.setScopeEventClass(HistoryScope::Phase, classPhase());
  GameLogic& logic = g.logic;
  GameEvent *root = nullptr, *t1 = nullptr, *t2 = nullptr, *t3 = nullptr;
  GameEvent *p1 = nullptr, *p2 = nullptr, *d1 = nullptr, *d2 = nullptr;
  // By-rule queries reject a null filter with an Error, so a filter that accepts everything is
  // needed where no choice is wanted.
  const GameEvent::Filter all = [](GameEvent&) { return true; };
  const auto turnWithPhase = [&](std::string name, GameEvent*& phase, GameEvent*& damage,
                                 std::function<void()> inDamage) -> ScriptEvent& {
    // Returns the turn without running it, so that the caller can store its address before the
    // body asks for it. inDamage is captured by value because the parameter is gone when the body
    // runs; phase and damage refer to variables of the test, which are still alive then.
    return g.event(name,
                   {.main =
                        [&, inDamage](ScriptEvent&) {
                          ScriptEvent& p = g.event("phase",
                                                   {.main =
                                                        [&, inDamage](ScriptEvent&) {
                                                          ScriptEvent& d = g.event(
                                                              "damage",
                                                              {.main =
                                                                   [inDamage](ScriptEvent&) {
                                                                     // T1 passes nullptr, which makes an empty function.
                                                                     // Calling that would throw, so it is tested first.
                                                                     if (inDamage) inDamage();
                                                                     return Value();
                                                                   }},
                                                              classDamage());
                                                          damage = &d;
                                                          d.exec();
                                                          return Value();
                                                        }},
                                                   classPhase());
                          phase = &p;
                          p.exec();
                          return Value();
                        }},
                   classTurn());
  };
  g.play([&](TestLogic&) {
    root = logic.getCurrentEvent();
    ScriptEvent& first = turnWithPhase("T1", p1, d1, nullptr);
    t1 = &first;
    first.exec();
    ScriptEvent& second = g.event(
        "T2",
        {.main =
             [&](ScriptEvent& self) {
               t2 = &self;
               EXPECT_EQ(logic.getEventsOfScope(classTurn(), 5), (Events{t2}));
               ScriptEvent& extra = turnWithPhase("T3", p2, d2, [&] {
                 // Inside D2, phase P2, turn T3.
                 EXPECT_EQ(logic.getEventsOfScope(classDamage(), 5, nullptr, HistoryScope::Phase),
                           (Events{d2}));
                 // The turn scope is that of the innermost turn: T2 is still running around T3 but
                 // is not listed. t3 is already set, because it is assigned before the extra turn
                 // is executed.
                 EXPECT_EQ(logic.getEventsOfScope(classTurn(), 5), (Events{t3}));
                 EXPECT_EQ(logic.getMostRecentEvent(classTurn()), t3);
                 EXPECT_EQ(logic.getScopeEvent(HistoryScope::Phase), p2);
               });
               t3 = &extra;
               extra.exec();
               // The turn itself counts in its scope, but not by rule.
               EXPECT_EQ(logic.getEventsOfScope(classTurn(), 5), (Events{t2, t3}));
               // Without an end id the search stops at the scope's own event and leaves it out, so
               // T2 is missing here while getEventsOfScope includes it.
               EXPECT_EQ(
                   logic.getEventsByRule(classTurn(), 5, all, std::nullopt, HistoryScope::Turn),
                   (Events{t3}));
               // Outside any phase: no scope event, and by rule the events
               // after the current one.
               EXPECT_TRUE(
                   logic.getEventsOfScope(classPhase(), 5, nullptr, HistoryScope::Phase).empty());
               // P1 is missing because it is older than T2, the current event; P2 ran inside T2
               // and is found.
               EXPECT_EQ(
                   logic.getEventsByRule(classPhase(), 5, all, std::nullopt, HistoryScope::Phase),
                   (Events{p2}));
               // No round class is named: nothing is found, and the end id
               // stays as given.
               EXPECT_TRUE(
                   logic.getEventsOfScope(classTurn(), 5, nullptr, HistoryScope::Round).empty());
               // The end id itself is excluded: the search goes back to just before D1 and returns
               // D2 alone.
               EXPECT_EQ(
                   logic.getEventsByRule(classDamage(), 5, all, d1->id(), HistoryScope::Round),
                   (Events{d2}));
               // The game scope.
               EXPECT_EQ(logic.getEventsOfScope(classDamage(), 5, nullptr, HistoryScope::Game),
                         (Events{d1, d2}));
               // With the game scope the given 99 is replaced. It lies beyond each id in this
               // game, so as a lower bound it would give nothing. By-rule results run from newest
               // to oldest, the reverse of getEventsOfScope.
               EXPECT_EQ(logic.getEventsByRule(classDamage(), 5, all, 99, HistoryScope::Game),
                         (Events{d2, d1}));
               EXPECT_EQ(logic.getEventsByRule(classDamage(), 1, all, 0), (Events{d2}));
               EXPECT_EQ(logic.getEventsByRule(
                             classDamage(), 5, [&](GameEvent& e) { return &e == d1; }, 0),
                         (Events{d1}));
               // This looks along the running events and not through the history: T3 is newer but
               // has ended, so T2 is the answer. Without the event itself nothing is left, since
               // T1 has ended and is no parent of T2.
               EXPECT_EQ(logic.getMostRecentEvent(classTurn()), t2);
               EXPECT_EQ(logic.getMostRecentEvent(classTurn(), {.includeSelf = false}), nullptr);
               return Value();
             }},
        classTurn());
    second.exec();
    // Outside every turn.
    EXPECT_TRUE(logic.getEventsOfScope(classTurn(), 5).empty());
    // Outside a turn the two queries part: the scope query finds nothing, while the by-rule query
    // covers what came after the root, newest first.
    EXPECT_EQ(logic.getEventsByRule(classTurn(), 5, all, std::nullopt, HistoryScope::Turn),
              (Events{t3, t2, t1}));
    EXPECT_EQ(logic.getScopeEvent(HistoryScope::Game), root);
    // With a limit of 1 the scope query gives the oldest match, P1. A by-rule query with the same
    // limit gives the newest, as the D2 result above shows.
    EXPECT_EQ(logic.getEventsOfScope(classPhase(), 1, nullptr, HistoryScope::Game), (Events{p1}));
    // Both bad arguments, a null filter and a limit of 0, must be refused with an Error.
    // EXPECT_THROW catches it here, so it does not end the root's body or reach the log.
    EXPECT_THROW(logic.getEventsByRule(classTurn(), 5, nullptr), Error);
    EXPECT_THROW(logic.getEventsByRule(classTurn(), 0, all), Error);
  });
  // An error in one of the nested bodies would be logged and swallowed by exec, skipping the
  // checks behind it. A set d2 shows that the innermost body was reached, and an empty critical
  // log shows that nothing was cut short.
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(g.host.logsAt(LogLevel::Critical), Trace{});
}

// A skill-effect event: its skill is the data the logic reports.
class SkillEffectEvent : public ScriptEvent {
 public:
  SkillEffectEvent(GameLogic& logic, const EventClass& klass, std::vector<std::string>* trace,
                   const Skill* skill, Script script)
      : ScriptEvent(logic, klass, "effect", trace, std::move(script)), skill_(skill) {}
  const Skill* effectSkill() const override { return skill_; }

 private:
  // Not owned: the skill has to stay alive for as long as its name may be asked for.
  const Skill* skill_;
};

const EventClass& classSkillEffect() {
  static const EventClass k("GameEvent.SkillEffect", &GameEvent::klass());
  return k;
}

TEST(GameLogicTables, CurrentSkillName) {
  TriggerGame g;
  TriggerSkill plain("plain");
  TriggerSkill part("#steady_2_trigger");
  SkillSkeleton steady("steady");
  // With a skeleton set, the skeleton's name is reported, so "#steady_2_trigger" shows up as
  // "steady". The plain skill has none set here and is reported under its own name.
  part.skeleton = &steady;
  std::vector<std::optional<std::string>> seen;
  const auto note = [&](ScriptEvent&) {
    seen.push_back(g.logic.getCurrentSkillName());
    return Value();
  };
  g.play([&](TestLogic& logic) {
    // Taken in the root event, where no skill effect is running, so the first entry is nullopt and
    // not an empty string.
    seen.push_back(logic.getCurrentSkillName());
    for (const Skill* skill :
         {static_cast<const Skill*>(&plain), static_cast<const Skill*>(&part)}) {
      logic.createEvent<SkillEffectEvent>(classSkillEffect(), &g.trace, skill, Script{.main = note})
          .exec();
    }
    // This event is of another kind and starts after both effects have ended. Its nullopt shows
    // that the name does not linger from the last effect.
    g.event("other", {.main = note}).exec();
  });
  EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{std::nullopt, "plain", "steady",
                                                           std::nullopt}));
  EXPECT_EQ(g.logic.getCurrentSkillName(), std::nullopt);
}

TEST(GameLogicTables, AdjustSeatsPutsTheLordFirst) {
  struct Case {
    const char* what;
    std::vector<std::string> roles;
    std::vector<int64_t> order;
  };
  const Case cases[] = {
      {"no lord keeps the order",
       {"rebel", "loyalist", "rebel", "renegade", "rebel"},
       {1, 2, 3, 4, 5}},
      {"the lord in the third seat",
       {"rebel", "loyalist", "lord", "renegade", "rebel"},
       {3, 4, 5, 1, 2}},
      {"the first of two lords", {"rebel", "lord", "rebel", "lord", "rebel"}, {2, 3, 4, 5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TriggerGame g(5);
    for (int64_t id = 1; id <= 5; ++id) {
      // Player ids start at 1 and the roles at index 0, hence the shift by one.
      g.seat(id)->setRole(c.roles[id - 1]);
      // Stale numbers and links, to be replaced.
      g.seat(id)->setSeat(9);
      g.seat(id)->setNext(nullptr);
    }
    g.logic.adjustSeats();
    // The order is reported to the room exactly once, also when there is no lord. With the lord in
    // seat 3, the seats rotate to 3, 4, 5, 1, 2: neighbours stay neighbours, and nobody is
    // swapped.
    ASSERT_EQ(g.room.arranged, (std::vector<std::vector<int64_t>>{c.order}));
    for (size_t i = 0; i < c.order.size(); ++i) {
      PlayerBase* p = g.seat(c.order[i]);
      EXPECT_EQ(g.room.record.players()[i], p);
      EXPECT_EQ(p->seat(), static_cast<int>(i) + 1);
      // The links form a ring. For the last player i is 4, and (4 + 1) % 5 = 0 leads back to the
      // first, so the null links set above are all replaced.
      EXPECT_EQ(p->next(), g.seat(c.order[(i + 1) % c.order.size()]));
    }
  }
}

// The numbers are counted per event class and start at 1. Taking one for classA between two for
// classDamage does not disturb the row 1, 2, 3, and no event has to be created to take a number.
TEST(GameLogicTables, SpecificEventIdsRunPerKind) {
  TriggerGame g;
  EXPECT_EQ(g.logic.takeSpecificEventId(classDamage()), 1);
  EXPECT_EQ(g.logic.takeSpecificEventId(classDamage()), 2);
  EXPECT_EQ(g.logic.takeSpecificEventId(classA()), 1);
  EXPECT_EQ(g.logic.takeSpecificEventId(classDamage()), 3);
}

}  // namespace
}  // namespace qd
