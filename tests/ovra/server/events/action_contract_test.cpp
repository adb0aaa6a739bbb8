// Tests of the action contract through a probe executor and its action
// method: results for every way an executor ends, the caller's record shared
// with hooks and history, and the deferred general reveal.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/trigger_data.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "ovra/core/events/misc.h"
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/misc.h"
#include "ovra/server/events/registry.h"
#include "tests/framework/server/trigger_fixture.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

// How main() ends once both timing points have fired: with the record's result, by breaking off
// with false, or by an exception.
enum class ProbeEnd { Return, BreakWithFalse, Raise };

// One record both steers the probe and takes its outcome: refuse, end and result are read, n is
// written. The defaults describe a probe that runs through and returns true.
struct ProbeDataSpec {
  static constexpr std::string_view kRecordName = "ProbeData";
  int n = 0;
  bool refuse = false;
  ProbeEnd end = ProbeEnd::Return;
  Value result = true;
};
using ProbeData = PlainRecord<ProbeDataSpec>;

// Refuses in prepare when asked; fires qd.TestA, adds 10 to n, fires
// qd.TestB, then ends as the record says.
class ProbeEvent final : public GameEvent {
 public:
  using GameEvent::GameEvent;
  // The static local gives a single class object, which the actions and the history lookups below
  // both name.
  static const EventClass& klass() {
    static const EventClass k("GameEvent.Probe", &GameEvent::klass(), &makeEventOf<ProbeEvent>);
    return k;
  }
  // Gives a reference into the shared record, not a copy, so what main() writes is seen through
  // the caller's handle and by later hooks.
  ProbeData& record() { return triggerData<ProbeData>(data()); }
  // Returning true refuses: main() does not run, so no hook fires and n stays as it was.
  bool prepare() override { return record().refuse; }
  Value main() override {
    PlayerBase* target = logic().room().roomRecord().current();
    logic().trigger(timingA(), target, data());
    // Placed between the two points, so a hook at the first changes n before the sum and one at
    // the second sees the sum. With a first hook that adds 1, n goes 0, 1, 11.
    record().n += 10;
    logic().trigger(timingB(), target, data());
    // breakEvent() does not come back here, or the default result true would be returned. The
    // false it takes does not reach the caller either, who gets nothing.
    if (record().end == ProbeEnd::BreakWithFalse) logic().breakEvent(false);
    if (record().end == ProbeEnd::Raise) throw std::runtime_error("probe failed");
    return record().result;
  }
};

// The probe's action method, as the room's actions are written.
std::optional<bool> probe(GameLogic& logic, const RecordRef<ProbeData>& record) {
  // Reduces what the action gave to true, false or nothing. A nil value and an executor that gave
  // nothing both become nullopt, so a caller who must tell them apart needs runAction() itself.
  return actionTruth(runAction(logic, ProbeEvent::klass(), record));
}

TEST(ActionContract, ResultsForEveryWayTheExecutorEnds) {
  struct Case {
    std::string_view name;
    ProbeDataSpec spec;
    // What the executor gave (nullopt: nothing), and as true, false or
    // nothing.
    std::optional<Value> ran;
    std::optional<bool> truth;
    int n;  // the record's n afterwards
    Texts trace;
    size_t criticals;
  };
  const Texts kFired = {"a@1", "b@1"};
  // The break and the exception come after both points, so their trace and n equal those of a full
  // run; a refusal leaves n at 0 and the trace empty.
  const Case kCases[] = {
      {"true", {}, Value(true), true, 11, kFired, 0},
      {"false", {.result = false}, Value(false), false, 11, kFired, 0},
      {"no value", {.result = Value()}, Value(), std::nullopt, 11, kFired, 0},
      {"refused", {.refuse = true}, std::nullopt, std::nullopt, 0, {}, 0},
      {"break with false",
       {.end = ProbeEnd::BreakWithFalse},
       std::nullopt,
       std::nullopt,
       11,
       kFired,
       0},
      {"raises", {.end = ProbeEnd::Raise}, std::nullopt, std::nullopt, 11, kFired, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriggerGame g;
    g.hook("a", {.event = &timingA(), .owner = 1, .effect = [](TriggerEvent& e, auto*, auto&) {
                   triggerData<ProbeData>(e.data()).n += 1;
                   return false;
                 }});
    g.hook("b", {.event = &timingB(), .owner = 1});
    // The spec is turned into two records, this one and a fresh one for probe(). Only this one's n
    // is checked, so it is 11 and not 22.
    auto record = makeRecord<ProbeData>(c.spec);
    // A start value that no case expects, so a result that was never assigned cannot pass for
    // nullopt.
    std::optional<Value> ran = Value("not run");
    std::optional<bool> truth;
    g.play([&](TestLogic& logic) {
      const int64_t idsBefore = logic.current_event_id();
      ran = runAction(logic, ProbeEvent::klass(), record);
      // A refused executor takes no id.
      if (c.spec.refuse) {
        EXPECT_EQ(logic.current_event_id(), idsBefore);
      }
      truth = probe(logic, makeRecord<ProbeData>(c.spec));
    });
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(truth, c.truth);
    EXPECT_EQ(record->n, c.n);
    // The executor runs once through runAction() and once through probe(), so the hooks leave
    // their entries twice.
    Texts twice = c.trace;
    twice.insert(twice.end(), c.trace.begin(), c.trace.end());
    EXPECT_EQ(g.trace, twice);
    // The exception stops at the action: it is logged as critical, once per run, and the play goes
    // on to the next statement.
    EXPECT_EQ(g.host.logsAt(LogLevel::Critical).size(), 2 * c.criticals);
  }
}

TEST(ActionContract, AnEnclosingShutdownNeverReturnsToTheStatementAfterTheAction) {
  TriggerGame g;
  // Still null when the hook is made. The hook captures it by reference, and it is set inside the
  // play before the turn runs.
  ScriptEvent* outer = nullptr;
  g.hook("end turn", {.event = &timingA(), .owner = 1, .effect = [&](TriggerEvent&, auto*, auto&) {
                        outer->shutdown();
                        return false;
                      }});
  auto record = makeRecord<ProbeData>(ProbeDataSpec{});
  ExecResult outerRan;
  g.play([&](TestLogic& logic) {
    outer = &g.event("turn", {.main = [&](ScriptEvent& self) {
                       (void)probe(logic, record);
                       // Must not appear in the trace: the shutdown unwinds the turn's main
                       // function from inside the probe's first trigger.
                       self.note("after the action");
                       return Value(true);
                     }});
    outerRan = outer->exec();
    // Code outside the killed event does go on, after the turn's clear and exit steps have run.
    g.trace.push_back("after the turn");
  });
  EXPECT_EQ(g.trace, (Texts{"turn.prepare", "turn.main", "end turn@1", "turn.clear", "turn.exit",
                            "after the turn"}));
  EXPECT_TRUE(outerRan.interrupted);
  // The turn's main function never reached its return, so there is no true to report.
  EXPECT_TRUE(outerRan.result.isNil());
  const auto probes = g.logic.event_recorder(ProbeEvent::klass());
  ASSERT_EQ(probes.size(), 1u);
  // The nested probe is killed along with the turn, yet stays in the history. It stopped in its
  // first trigger, before 10 was added, which is why n is 0 below.
  EXPECT_TRUE(probes[0]->killed());
  EXPECT_TRUE(probes[0]->interrupted());
  // The record keeps what happened before the kill.
  EXPECT_EQ(record->n, 0);
}

TEST(ActionContract, HooksTheCallerAndTheHistoryShareOneRecord) {
  TriggerGame g;
  // Declared after g, so this handle is gone before g and the record pool in it.
  Value kept;
  Texts seenAtB;
  // Writes through the event's data and keeps the handle past the hook's end. main() then adds 10,
  // so the second hook reads 5 + 10 = 15.
  g.hook("a", {.event = &timingA(), .owner = 1, .effect = [&](TriggerEvent& e, auto*, auto&) {
                 triggerData<ProbeData>(e.data()).n = 5;
                 kept = e.data();
                 return false;
               }});
  g.hook("b", {.event = &timingB(), .owner = 1, .effect = [&](TriggerEvent& e, auto*, auto&) {
                 seenAtB.push_back(std::to_string(triggerData<ProbeData>(e.data()).n));
                 return false;
               }});
  // Made in the game's pool, as the room's actions make them.
  auto record = makeRecord<ProbeData>(g.logic.recordPool(), ProbeDataSpec{});
  // Addresses are compared below because equal numbers could also come from a copy.
  const ProbeData* address = record.get();
  std::optional<bool> result;
  g.play([&](TestLogic& logic) { result = probe(logic, record); });
  EXPECT_EQ(result, true);
  EXPECT_EQ(seenAtB, Texts{"15"});
  EXPECT_EQ(record->n, 15);
  EXPECT_EQ(&triggerData<ProbeData>(kept), address);

  // The skill's handle keeps the record alive once the caller lets go, and
  // the history reads the same record.
  std::weak_ptr<ProbeData> watch = record;
  record.reset();
  EXPECT_FALSE(watch.expired());
  const auto probes = g.logic.event_recorder(ProbeEvent::klass());
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(&triggerData<ProbeData>(probes[0]->data()), address);
  EXPECT_EQ(triggerData<ProbeData>(probes[0]->data()).n, 15);
  // The probe's spec does not declare this field; left unset, it reads as an empty value.
  EXPECT_EQ(triggerData<ProbeData>(kept).extra_data, Value());
}

TEST(ActionContract, ExecutorsAreGameEventsNamedForHistoryAndScopes) {
  Texts names;
  // The names are collected in registry order and compared as a list, so a new, missing or
  // reordered executor fails the check below.
  for (const EventClass* klass : executor::all()) {
    EXPECT_EQ(klass->parent(), &GameEvent::klass()) << klass->name();
    names.push_back(klass->name());
  }
  EXPECT_EQ(names,
            (Texts{"GameEvent.ChangeProperty", "GameEvent.ChangeHp",    "GameEvent.Damage",
                   "GameEvent.LoseHp",         "GameEvent.Recover",     "GameEvent.ChangeMaxHp",
                   "GameEvent.ChangeShield",   "GameEvent.Dying",       "GameEvent.Death",
                   "GameEvent.Revive",         "GameEvent.MoveCards",   "GameEvent.UseCard",
                   "GameEvent.RespondCard",    "GameEvent.CardEffect",  "GameEvent.SkillEffect",
                   "GameEvent.Judge",          "GameEvent.DrawInitial", "GameEvent.Round",
                   "GameEvent.Turn",           "GameEvent.Phase",       "GameEvent.Pindian"}));
  // A ruleset logic's scopes are its round, turn and phase executors.
  TriggerGame g;
  setRulesetScopes(g.logic);
  std::vector<const GameEvent*> scopes;
  g.play([&](TestLogic& logic) {
    auto& turn = g.event("turn",
                         {.main =
                              [&](ScriptEvent&) {
                                auto& phase = g.event(
                                    "phase",
                                    {.main =
                                         [&](ScriptEvent&) {
                                           // Asked in the innermost main function, while phase and
                                           // turn are both running. This fills entries 0 and 1;
                                           // the events themselves follow as 2 and 3 once their
                                           // exec() calls return.
                                           scopes = {logic.getScopeEvent(HistoryScope::Phase),
                                                     logic.getScopeEvent(HistoryScope::Turn)};
                                           return Value();
                                         }},
                                    executor::Phase());
                                (void)phase.exec();
                                scopes.push_back(&phase);
                                return Value();
                              }},
                         executor::Turn());
    (void)turn.exec();
    scopes.push_back(&turn);
  });
  ASSERT_EQ(scopes.size(), 4u);
  // A scope has to be the running event itself, so pointers are compared: 0 with 2 for the phase,
  // 1 with 3 for the turn.
  EXPECT_EQ(scopes[0], scopes[2]);
  EXPECT_EQ(scopes[1], scopes[3]);
}

// Where qd.GeneralRevealed fires: at once inside a phase, after the
// enclosing damage inside a phase, after the outermost action without one.
TEST(ActionContract, AGeneralRevealWaitsForTheActionBelowThePhase) {
  TriggerGame g;
  g.hook("revealed",
         {.event = &GeneralRevealed(), .owner = 1, .effect = [&](TriggerEvent& e, auto*, auto&) {
            // Tells which reveal fired, since the hook's own entry reads the same for all of them.
            g.trace.push_back("m=" + triggerData<ShowGeneralData>(e.data()).m.value());
            return false;
          }});
  auto reveal = [&](TestLogic& logic, std::string name) {
    fireGeneralRevealed(logic, *g.seat(1),
                        makeRecord<ShowGeneralData>(ShowGeneralDataSpec{.m = std::move(name)}));
  };
  g.play([&](TestLogic& logic) {
    // Reveals two levels deep, so the trace can tell waiting for the inner event from waiting for
    // the outer one.
    auto nested = [&](std::string outerName, const EventClass& outerClass, std::string name) {
      auto& outer = g.event(outerName,
                            {.main =
                                 [&, name](ScriptEvent&) {
                                   auto& inner = g.event("inner", {.main = [&, name](ScriptEvent&) {
                                                           reveal(logic, name);
                                                           return Value();
                                                         }});
                                   (void)inner.exec();
                                   return Value();
                                 }},
                            outerClass);
      (void)outer.exec();
    };
    auto& phase = g.event("phase",
                          {.main =
                               [&](ScriptEvent&) {
                                 // No action lies between this reveal and the phase, so it shows
                                 // up before the damage starts.
                                 reveal(logic, "at once");
                                 nested("damage", executor::Damage(), "after damage");
                                 return Value();
                               }},
                          executor::Phase());
    (void)phase.exec();
    // The phase has ended by now, so the reveal is held until the outer event has finished.
    nested("outermost", classA(), "after outermost");
    // No event is running here, so there is nothing to wait for and the hook fires at once.
    reveal(logic, "at the game");
  });
  // The place of "m=after damage" is what counts: behind damage.exit rather than inner.exit, and
  // still ahead of phase.clear.
  EXPECT_EQ(g.trace,
            (Texts{"phase.prepare",     "phase.main",        "revealed@1",      "m=at once",
                   "damage.prepare",    "damage.main",       "inner.prepare",   "inner.main",
                   "inner.clear",       "inner.exit",        "damage.clear",    "damage.exit",
                   "revealed@1",        "m=after damage",    "phase.clear",     "phase.exit",
                   "outermost.prepare", "outermost.main",    "inner.prepare",   "inner.main",
                   "inner.clear",       "inner.exit",        "outermost.clear", "outermost.exit",
                   "revealed@1",        "m=after outermost", "revealed@1",      "m=at the game"}));
}

}  // namespace
}  // namespace qd::testing
