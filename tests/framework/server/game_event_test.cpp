// Game events as seen from one event: class equality, the step order of an
// event that starts another, exec's results, parent and history searches
// (against a brute-force oracle), descriptions and content-declared kinds.
#include "framework/server/game_event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/framework/server/event_fixture.h"

namespace qd {
namespace {

using testing::classA;
using testing::classDamage;
using testing::classPhase;
using testing::classTurn;
using testing::classTurnVariant;
using testing::DescPlayer;
using testing::EventGame;
using testing::Script;
using testing::ScriptEvent;
using testing::TestLogic;

using Trace = std::vector<std::string>;

// Equality here holds between a class and its ancestors below GameEvent, in both directions, and
// is not transitive: classTurnVariant equals classTurn and classTurn equals otherTurn, yet
// classTurnVariant does not equal otherTurn. Code that groups events must therefore not chain
// pairwise matches.
TEST(GameEvent, ClassEqualityAndBaseClass) {
  static const EventClass otherTurn("GameEvent.OtherTurn", &classTurn());
  static const EventClass deepTurn("GameEvent.DeepTurn", &classTurnVariant());
  const EventClass& base = GameEvent::klass();
  struct Case {
    const EventClass* a;
    const EventClass* b;
    bool equal;
  };
  const Case cases[] = {
      {&classTurn(), &classTurn(), true},
      {&classTurn(), &classTurnVariant(), true},
      {&classTurnVariant(), &classTurn(), true},
      {&deepTurn, &classTurn(), true},
      // Siblings are not equal, though each equals their parent.
      {&classTurnVariant(), &otherTurn, false},
      {&classTurn(), &classPhase(), false},
      // GameEvent equals only itself.
      {&base, &base, true},
      {&classTurn(), &base, false},
      {&base, &classTurn(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a->name() + " vs " + c.b->name());
    EXPECT_EQ(sameEventClass(*c.a, *c.b), c.equal);
  }
  // getBaseClass climbs to the class directly under GameEvent and returns that. deepTurn passes
  // classTurnVariant and stops at classTurn, while classTurn and GameEvent itself come back
  // unchanged. Addresses are compared, so a descriptor is identified by its object and not by its
  // name.
  EXPECT_EQ(&base.getBaseClass(), &base);
  EXPECT_EQ(&classTurn().getBaseClass(), &classTurn());
  EXPECT_EQ(&deepTurn.getBaseClass(), &classTurn());
  EXPECT_EQ(&GameRootEvent::klass().getBaseClass(), &GameRootEvent::klass());
}

// A starts B: the order of steps, statuses, ids, end ids and history, and
// which event and clean-up are current at each step.
TEST(GameEvent, StartingAnInnerEvent) {
  EventGame g;
  Trace seen;
  auto note = [&](const std::string& what) { seen.push_back(what); };
  GameLogic& logic = g.logic;
  // B is made inside A's main, so this pointer stays null until then. It is declared out here
  // because the id and history checks after the game still need B.
  ScriptEvent* b = nullptr;
  ScriptEvent& a = g.make(
      "A", {.prepare =
                [&](ScriptEvent& e) {
                  // The id is still -1 here: an event gets its number after prepare has let it
                  // through, and main already sees id 2. Returning false means go on; true would
                  // cancel the event.
                  note("A prepare: " + std::string(statusName(e.status())) + " id " +
                       std::to_string(e.id()));
                  return false;
                },
            .main = [&](ScriptEvent& e) -> Value {
              note("A main: " + std::string(statusName(e.status())) + " id " +
                   std::to_string(e.id()) + " parent " + e.parent()->toString());
              b = &g.make("B",
                          {.main = [&](ScriptEvent& e) -> Value {
                             note("B main: parent " + e.parent()->toString() + " current " +
                                  logic.getCurrentEvent()->toString());
                             return Value("b result");
                           },
                           .clear =
                               [&](ScriptEvent& e) {
                                 // By the time clear runs the status is already dead, but the
                                 // event is still the current one and its cleaner can be reached.
                                 // Both cleaners in this game show number 3, so the number does
                                 // not tell two cleaners apart.
                                 note("B clear: " + std::string(statusName(e.status())) +
                                      " cleaner #" +
                                      std::to_string(logic.getCurrentCleaner()->id()) + " of " +
                                      logic.getCurrentCleaner()->data().asObject()->toString() +
                                      " current " + logic.getCurrentEvent()->toString());
                               },
                           .exit =
                               [&](ScriptEvent& e) {
                                 // Exit comes after B has left the stack: the current event is A
                                 // again, no cleaner is left and the end id is set. Work that
                                 // needs B to be current belongs in clear, not here.
                                 note("B exit: current " + logic.getCurrentEvent()->toString() +
                                      " end " + std::to_string(e.end_id()) + " cleaner " +
                                      (logic.getCurrentCleaner() ? "yes" : "none"));
                               }});
              // exec returns after B has gone through all four steps, so B.exit precedes the rest
              // of A's main in the trace, and A can use B's result straight away.
              ExecResult r = b->exec();
              note("B gave " + std::string(r.interrupted ? "true " : "false ") +
                   r.result.toDebugString());
              return Value(1);
            },
            .clear =
                [&](ScriptEvent&) {
                  note("A clear: cleaner #" + std::to_string(logic.getCurrentCleaner()->id()));
                }});
  ExecResult result;
  // play runs this body inside the root event, which holds id 1. That is why A is number 2 and has
  // the root as its parent.
  g.play([&](TestLogic&) { result = a.exec(); });

  EXPECT_EQ(g.trace, (Trace{"A.prepare", "A.main", "B.prepare", "B.main", "B.clear", "B.exit",
                            "A.clear", "A.exit"}));
  EXPECT_EQ(seen, (Trace{
                      "A prepare: ready id -1",
                      "A main: running id 2 parent <Game test_mode #1>",
                      "B main: parent <GameEvent.A #2> current <GameEvent.A #3>",
                      "B clear: dead cleaner #3 of <GameEvent.A #3> current <GameEvent.A #3>",
                      "B exit: current <GameEvent.A #2> end 3 cleaner none",
                      "B gave false \"b result\"",
                      "A clear: cleaner #3",
                  }));
  EXPECT_FALSE(result.interrupted);
  EXPECT_EQ(result.result, Value(1));
  EXPECT_EQ(a.id(), 2);
  // The root, A and B take ids 1, 2 and 3. B started nothing, so it ends at its own id 3 and needs
  // no marker. A contains B, so its end takes a fresh id, 4, and the root's end takes 5. An
  // event's range of ids thus covers what ran inside it.
  EXPECT_EQ(a.end_id(), 4);
  EXPECT_EQ(b->end_id(), 3);
  EXPECT_EQ(statusName(a.status()), "dead");

  // History: root, A, B, A's end marker, the root's end marker; no gaps.
  const auto& history = logic.all_game_events();
  // The size is asserted rather than expected because the lines below index into the history.
  // Entry i belongs to id i + 1, for end markers as well.
  ASSERT_EQ(history.size(), 5u);
  EXPECT_EQ(history[0].event->toString(), "<Game test_mode #1>");
  EXPECT_EQ(history[1].event, &a);
  EXPECT_EQ(history[2].event, b);
  EXPECT_TRUE(history[3].isEndMarker());
  // An end marker names the class of the event that ended and not the event, so the marker alone
  // does not say which event of that class it closes.
  EXPECT_EQ(history[3].endOf, &classA());
  EXPECT_EQ(history[4].endOf, &GameRootEvent::klass());
  EXPECT_EQ(history[0].event->end_id(), 5);
  EXPECT_EQ(logic.current_event_id(), 5);
  // The depth is back to 0 because the root has left the stack too. The recorder of classA counts
  // A and B, both made with the default class, and leaves out the end marker of A.
  EXPECT_EQ(logic.getCurrentEventDepth(), 0);
  EXPECT_EQ(logic.event_recorder(classA()).size(), 2u);
}

// exec's results and what each way of ending leaves behind.
TEST(GameEvent, ExecResults) {
  struct Case {
    std::string name;
    Script script;
    bool interrupted;
    Value result;
    // Tells whether the event got past prepare, and so took an id and entered the history. The
    // checks below branch on it.
    bool pushed;
    // Tells whether a critical message is expected. Of these rows, the raised error without a
    // marker is the one that logs; breaks, yields and a cancelling prepare stay silent.
    bool logged;
  };
  const Case cases[] = {
      {"main returns false",
       {.main = [](ScriptEvent&) { return Value(false); }},
       false,
       Value(false),
       true,
       false},
      {"main returns nothing", {}, false, Value(), true, false},
      {"main raises",
       {.main = [](ScriptEvent&) -> Value { throw Error("boom in main"); }},
       true,
       Value(),
       true,
       true},
      {"breakEvent(false)",
       {.main =
            [](ScriptEvent& e) {
              // breakEvent leaves main at once: the note and the return after it are not reached,
              // so the result is nil and not 1. The false argument is not taken as a result
              // either.
              e.logic().breakEvent(false);
              e.note("after break");
              return Value(1);
            }},
       true,
       Value(),
       true,
       false},
      {"manual break",
       {.main = [](ScriptEvent&) -> Value { throw ManuallyBreak("data record used"); }},
       true,
       Value(),
       true,
       false},
      {"error text with the manual-break marker",
       {.main = [](ScriptEvent&) -> Value { throw Error("stop: __manuallyBreak"); }},
       true,
       Value(),
       true,
       false},
      {"plain suspension value",
       {.main =
            [](ScriptEvent& e) {
              // Yielding ends main as a normal finish: the first value, "plain", becomes the
              // result, the 2 is dropped, and interrupted stays false, unlike after a break.
              e.logic().yieldEvent({"plain", 2});
              e.note("after yield");
              return Value(1);
            }},
       false,
       Value("plain"),
       true,
       false},
      {"prepare returns true",
       {.prepare = [](ScriptEvent&) { return true; }},
       true,
       Value(),
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a game of its own, so E has id 2 whenever it is pushed and the log holds
    // messages of this case alone.
    EventGame g;
    bool interruptedInClear = false;
    // The table is const, and clear has to write to a variable of this round of the loop, so the
    // script is copied before its clear step is replaced.
    Script script = c.script;
    // Reads the flag while clean-up is running. It must be set before clear, since a clean-up step
    // may need to know whether main was cut short.
    script.clear = [&](ScriptEvent& e) { interruptedInClear = e.interrupted(); };
    ScriptEvent& e = g.make("E", script);
    ExecResult r;
    g.play([&](TestLogic&) { r = e.exec(); });
    EXPECT_EQ(r.interrupted, c.interrupted);
    EXPECT_EQ(r.result, c.result);
    // The event's own flag and exec's answer differ when prepare cancels: exec reports true, but
    // the event keeps false because it did not begin. Ask the returned result, not the event,
    // whether the body ran to its end.
    EXPECT_EQ(e.interrupted(), c.pushed && c.interrupted);
    EXPECT_EQ(interruptedInClear, c.pushed && c.interrupted);
    if (c.pushed) {
      // Clear and exit run for each pushed case, including the raised error and the breaks, so
      // clean-up placed there does not depend on how main ended.
      EXPECT_EQ(g.trace, (Trace{"E.prepare", "E.main", "E.clear", "E.exit"}));
      EXPECT_EQ(e.id(), 2);
      EXPECT_EQ(statusName(e.status()), "dead");
    } else {
      EXPECT_EQ(g.trace, (Trace{"E.prepare"}));
      EXPECT_EQ(e.id(), -1);
      EXPECT_EQ(statusName(e.status()), "ready");
      EXPECT_TRUE(g.logic.event_recorder(classA()).empty());
      // Only the root, which then ends at its own id: no id was taken.
      EXPECT_EQ(g.logic.all_game_events().size(), 1u);
    }
    const auto criticals = g.criticals();
    ASSERT_EQ(criticals.size(), c.logged ? 1u : 0u);
    if (c.logged) {
      // rfind with position 0 can match at the very start alone, so a result of 0 means that the
      // message begins with this text. The rest is left open. The traceback lists the inner event
      // before the root.
      EXPECT_EQ(
          criticals[0].rfind("boom in main\nstack traceback:\n\tin game event <GameEvent.A #2>"
                             "\n\tin game event <Game test_mode #1>\n",
                             0),
          0u)
          << criticals[0];
      EXPECT_NE(criticals[0].find("\n===== Start of event stack dump =====\n<GameEvent.A #2>\n"
                                  "<Game test_mode #1>\n===== End of event stack dump =====\n"),
                std::string::npos)
          << criticals[0];
    }
  }
}

TEST(GameEvent, EachEventKeepsWhatItsBodyGaveForTheRestOfTheGame) {
  const Value list = Value::list({1, "two"});
  struct Case {
    std::string name;
    std::function<Value(ScriptEvent&)> main;
    Value result;
  };
  const std::vector<Case> cases = {
      {"nil", [](ScriptEvent&) { return Value(); }, Value()},
      {"true", [](ScriptEvent&) { return Value(true); }, Value(true)},
      {"false", [](ScriptEvent&) { return Value(false); }, Value(false)},
      {"a number", [](ScriptEvent&) { return Value(7); }, Value(7)},
      {"a list", [&](ScriptEvent&) { return list; }, list},
      {"a finishing yield",
       [](ScriptEvent& e) {
         e.logic().yieldEvent({"done"});
         return Value(1);
       },
       Value("done")},
  };
  EventGame g;
  std::vector<ScriptEvent*> events;
  // The events are made before the game starts and then run one after another in it. Their results
  // are read after the last has ended, which shows that later events do not overwrite earlier
  // ones.
  for (const Case& c : cases) events.push_back(&g.make("E", {.main = c.main}));
  std::vector<ExecResult> results;
  g.play([&](TestLogic&) {
    for (ScriptEvent* e : events) results.push_back(e->exec());
  });
  ASSERT_EQ(results.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(results[i].result, cases[i].result);
    EXPECT_EQ(events[i]->exec_ret(), cases[i].result);
  }
  // A list is kept as the same list, not a copy.
  list.asList().push_back(3);
  // Index 4 is the case named "a list". It began with two elements, 1 and "two"; the push through
  // the outer handle makes three, and the event sees that because both share the list. Whoever
  // changes a returned list changes what the event keeps.
  EXPECT_EQ(events[4]->exec_ret().asList().size(), 3u);
}

// The second exec refuses before prepare: it reports an interruption with a nil result, adds no
// step to the trace and takes no id. An event object is good for one run, and a repeat needs a new
// one.
TEST(GameEvent, ExecTwiceRunsNothingTheSecondTime) {
  EventGame g;
  ScriptEvent& e = g.make("E", {.main = [](ScriptEvent&) { return Value(7); }});
  ExecResult first, second;
  g.play([&](TestLogic&) {
    first = e.exec();
    second = e.exec();
  });
  EXPECT_EQ(first.result, Value(7));
  EXPECT_TRUE(second.interrupted);
  EXPECT_TRUE(second.result.isNil());
  EXPECT_EQ(g.trace, (Trace{"E.prepare", "E.main", "E.clear", "E.exit"}));
  EXPECT_EQ(g.logic.current_event_id(), 3);  // root, E, the root's end
}

TEST(GameEvent, FindParent) {
  EventGame g;
  // These are filled in while the game runs, but the table below is built earlier. The table
  // therefore holds the addresses of these variables, and they are read when the checks run inside
  // D.
  GameEvent *turn = nullptr, *phase = nullptr, *damage = nullptr;
  struct Case {
    std::string name;
    const EventClass* type;
    ParentSearch how;
    GameEvent** expected;  // null: none expected
  };
  GameEvent* root = nullptr;
  // Depth counts steps upwards from D: P is 1, T is 2 and the root is 3. Depth 0 leaves just D
  // itself, which counts when includeSelf is set, and an empty search has no limit that would keep
  // it from the root.
  const Case cases[] = {
      {"nearest turn", &classTurn(), {}, &turn},
      {"depth 1 looks at the parent only", &classPhase(), {.depth = 1}, &phase},
      {"turn beyond depth 1", &classTurn(), {.depth = 1}, nullptr},
      {"turn at depth 2", &classTurn(), {.depth = 2}, &turn},
      {"own class without includeSelf", &classDamage(), {}, nullptr},
      {"own class with includeSelf and depth 0",
       &classDamage(),
       {.includeSelf = true, .depth = 0},
       &damage},
      {"depth 0 without includeSelf", &classTurn(), {.depth = 0}, nullptr},
      {"derived class finds its base's event", &classTurnVariant(), {}, &turn},
      {"GameEvent matches no executor", &GameEvent::klass(), {}, nullptr},
      {"the root event", &GameRootEvent::klass(), {}, &root},
  };
  g.play([&](TestLogic& logic) {
    root = logic.getCurrentEvent();
    ScriptEvent& t =
        g.make("T",
               {.main =
                    [&](ScriptEvent&) {
                      ScriptEvent& p =
                          g.make("P",
                                 {.main =
                                      [&](ScriptEvent& self) {
                                        ScriptEvent& d = g.make(
                                            "D",
                                            {.main =
                                                 [&](ScriptEvent& self) {
                                                   damage = &self;
                                                   // The searches have to run inside D's main, while T,
                                                   // P and D are nested and running, with D as the
                                                   // starting point.
                                                   for (const Case& c : cases) {
                                                     SCOPED_TRACE(c.name);
                                                     EXPECT_EQ(self.findParent(*c.type, c.how),
                                                               c.expected ? *c.expected : nullptr);
                                                   }
                                                   return Value();
                                                 }},
                                            classDamage());
                                        // Set before D runs, because the checks in D's main read
                                        // it. The same holds for turn, which is assigned before T
                                        // is executed.
                                        phase = &self;
                                        d.exec();
                                        return Value();
                                      }},
                                 classPhase());
                      p.exec();
                      return Value();
                    }},
               classTurn());
    turn = &t;
    t.exec();
  });
  // An error thrown in a main is caught by exec and logged, so the test would carry on without its
  // checks. A set damage pointer and an empty critical log together show that the innermost body
  // was entered and that no error cut it short.
  EXPECT_NE(damage, nullptr);
  EXPECT_TRUE(g.criticals().empty());
}

// The events of one base class in the history, with ids from `self` to the
// end, taken in id order: what searchEvents must give.
std::vector<GameEvent*> searchOracle(const GameLogic& logic, const GameEvent& self,
                                     const EventClass& type, int n, const GameEvent::Filter& func,
                                     const GameEvent* end) {
  // Without a given end, the range runs to the end id of the starting event, and so covers what
  // happened inside it.
  int64_t to = end ? end->id() : self.end_id();
  // An end id of -1 belongs to an event that has not ended, and 1 is the root's id. In both cases
  // the range is stretched to the newest id. Without this, passing the root as the end would give
  // an empty range for any later event.
  if (to == -1 || to == 1) to = logic.current_event_id();
  std::vector<GameEvent*> out;
  for (const HistoryEntry& entry : logic.all_game_events()) {
    if (entry.isEndMarker()) continue;
    GameEvent* e = entry.event;
    // Base classes are compared, which is wider than sameEventClass: a search for classTurnVariant
    // also yields plain turns, and siblings under one base would match one another.
    if (&e->event().getBaseClass() != &type.getBaseClass()) continue;
    if (e->id() < self.id() || e->id() > to) continue;
    if (func && !func(*e)) continue;
    out.push_back(e);
    // The limit is tested after adding, so n must be at least 1; with 0 the loop would still
    // return one event.
    if (static_cast<int>(out.size()) >= n) break;
  }
  return out;
}

// Plays `turns` turns (every third of the variant class), each with two
// phases holding 0, 1 or 2 damages, and checks searches against the oracle
// from inside each running turn and, after the game, from every turn, phase
// and damage.
void checkSearches(int turns) {
  EventGame g;
  std::vector<GameEvent*> turnEvents, others;
  GameEvent* root = nullptr;
  const GameEvent::Filter oddId = [](GameEvent& e) { return e.id() % 2 == 1; };
  const GameEvent::Filter none = nullptr;
  const EventClass* types[] = {&classTurn(), &classTurnVariant(), &classPhase(), &classDamage()};
  int checked = 0;
  auto compare = [&](GameEvent& self) {
    // A null end means the starting event's own range, and the root stands for everything up to
    // the newest id. The first turn as an end lies before most later starting events, which gives
    // ranges that are empty.
    std::vector<const GameEvent*> ends = {nullptr, root};
    if (!turnEvents.empty()) ends.push_back(turnEvents.front());
    if (turnEvents.size() > 2) ends.push_back(turnEvents[turnEvents.size() / 2]);
    if (!others.empty()) ends.push_back(others.back());
    for (const EventClass* type : types) {
      // 1000 acts as no limit: fifty turns hold 100 phases and 98 damages, so no search can reach
      // it. The small numbers check that the cut falls after the earliest matches.
      for (int n : {1, 2, 3, 1000}) {
        for (const GameEvent::Filter* func : {&none, &oddId}) {
          for (const GameEvent* end : ends) {
            SCOPED_TRACE(self.toString() + " " + type->name() + " n " + std::to_string(n) +
                         (end ? " to " + end->toString() : ""));
            // Vectors of pointers are compared, so the order and the identity of the events count,
            // not just how many were found. One call of compare makes up to 4 * 4 * 2 * 5 = 160
            // such searches.
            EXPECT_EQ(self.searchEvents(*type, n, *func, end),
                      searchOracle(g.logic, self, *type, n, *func, end));
            ++checked;
          }
        }
      }
    }
  };
  g.play([&](TestLogic& logic) {
    root = logic.getCurrentEvent();
    for (int i = 0; i < turns; ++i) {
      // Turn numbers start at 0, so turns 2, 5, 8 and so on are of the variant class. They are
      // also the ones with two damages in each phase, because the inner loop uses the same i % 3.
      const EventClass& turnClass = i % 3 == 2 ? classTurnVariant() : classTurn();
      ScriptEvent& turn =
          g.make("turn",
                 {.main =
                      [&, i](ScriptEvent& self) {
                        for (int p = 0; p < 2; ++p) {
                          ScriptEvent& phase = g.make("phase",
                                                      {.main =
                                                           [&, i](ScriptEvent&) {
                                                             for (int d = 0; d < i % 3; ++d) {
                                                               ScriptEvent& damage = g.make(
                                                                   "damage", {}, classDamage());
                                                               damage.exec();
                                                               others.push_back(&damage);
                                                             }
                                                             return Value();
                                                           }},
                                                      classPhase());
                          phase.exec();
                          // A phase is added after it has ended, so it stands behind its own
                          // damages in this list. The last entry is the phase finished most
                          // recently whenever a turn makes its comparison.
                          others.push_back(&phase);
                        }
                        // Running: the range ends at the newest id, and the turn's own id
                        // (a recorded turn) starts it.
                        EXPECT_EQ(self.searchEvents(classTurn()), (std::vector<GameEvent*>{&self}));
                        compare(self);
                        return Value();
                      }},
                 turnClass);
      // Added before exec so that the comparison made inside the turn can already pick this turn
      // as an end of the range.
      turnEvents.push_back(&turn);
      turn.exec();
    }
  });
  // The recorder of classTurn counts variant turns too, since events are recorded under their base
  // class. For five turns that is four plain ones and one variant.
  ASSERT_EQ(static_cast<int>(g.logic.event_recorder(classTurn()).size()), turns);
  for (GameEvent* turn : turnEvents) compare(*turn);
  // Takes one in seven to keep the number of searches down: of the 198 phases and damages in fifty
  // turns, 29 are compared. All turns are compared.
  for (size_t i = 0; i < others.size(); i += 7) compare(*others[i]);
  compare(*root);
  EXPECT_GT(checked, 0);
}

// In the first turn the turn has id 2, its empty phases have 3 and 4 and end at those ids, and the
// turn's end marker is 5. The second turn starts at 6, and its first phase, 7, holds damage 8 and
// ends at 9.
TEST(GameEvent, SearchEventsOverFiveTurns) { checkSearches(5); }
TEST(GameEvent, SearchEventsOverFiftyTurns) { checkSearches(50); }

class DescEvent : public GameEvent {
 public:
  using GameEvent::GameEvent;
  // Hands out a message that the test sets after creation, so one class serves all rows of the
  // table. getDesc then turns that message into text.
  LogMessage desc() const override { return message; }
  LogMessage message;
};

TEST(GameEvent, Descriptions) {
  EventGame g;
  // Text without an entry is shown as it is, which is why "anjiang" comes out untranslated below.
  // In "#Args" the longer names come first on purpose of the check: replacing %arg before %arg9
  // would leave a stray 9.
  g.room.translations = {{"#Test", "%from hits %to with %card: %arg2/%arg3/%arg"},
                         {"#Cards", "[%card]"},
                         {"#Args", "%arg9|%arg4|%arg"},
                         {"#From", "[%from]"},
                         {"seat#", "Seat "},
                         {"unknown_card", "unknown card"},
                         {"caocao", "Cao Cao"},
                         {"liubei", "Liu Bei"},
                         {"guanyu", "Guan Yu"},
                         {"simayi", "Sima Yi"},
                         {"slash", "Slash"}};
  struct Seat {
    std::string general, deputy;
  };
  // Seats 2 and 3 are fully hidden and show as a seat number. Seats 4 and 5 share both generals,
  // so the seat is added to tell them apart: [4] and [5]. Seats 1 and 6 share the main general but
  // not the deputy, so no number is needed.
  const Seat seats[] = {{"caocao", ""},       {"anjiang", "anjiang"}, {"anjiang", ""},
                        {"liubei", "guanyu"}, {"liubei", "guanyu"},   {"caocao", "simayi"},
                        {"anjiang", "simayi"}};
  for (int i = 0; i < 7; ++i) {
    auto p = std::make_unique<DescPlayer>();
    // Ids are 101 to 107 for seats 1 to 7, so a seat number in the text cannot be mistaken for a
    // player id.
    p->setId(100 + i + 1);
    p->setSeat(i + 1);
    p->general = seats[i].general;
    p->deputyGeneral = seats[i].deputy;
    g.room.record.addPlayer(std::move(p));
  }
  const std::string blue = "<font color=\"#0598BC\"><b>";
  const std::string red = "<font color=\"#CC3131\"><b>";
  const std::string end = "</b></font>";
  struct Case {
    std::string name;
    LogMessage message;
    std::string text;
  };
  // Known cards come first and unknown ones are gathered behind them: {-1, 7, -1} gives card7 and
  // then unknown cardx2, while a single unknown card has no count. If no card is known, the text
  // is empty. An unset argument such as arg3 still leaves its pair of colour tags.
  const Case cases[] = {
      {"everything",
       {.type = "#Test",
        .from = 101,
        .to = {102, 104, 105},
        .card = {-1, 7, -1},
        .arg = "slash",
        .arg2 = 3},
       "<font color=\"#0C8F0C\"><b>Cao Cao" + end + " hits " + red + "Seat 2" + end + ", " + red +
           "Liu Bei/Guan Yu[4]" + end + ", " + red + "Liu Bei/Guan Yu[5]" + end +
           " with card7, unknown cardx2: " + blue + "3" + end + "/" + blue + end + "/" + blue +
           "Slash" + end},
      {"hidden main general alone",
       {.type = "#From", .from = 103},
       "[<font color=\"#0C8F0C\"><b>Seat 3" + end + "]"},
      {"hidden main general with a deputy",
       {.type = "#From", .from = 107},
       "[<font color=\"#0C8F0C\"><b>anjiang/Sima Yi" + end + "]"},
      {"same general, other deputy",
       {.type = "#From", .from = 106},
       "[<font color=\"#0C8F0C\"><b>Cao Cao/Sima Yi" + end + "]"},
      {"no player", {.type = "#From"}, "[]"},
      {"one unknown card among known",
       {.type = "#Cards", .card = {3, -1, 4}},
       "[card3, card4, unknown card]"},
      {"every card unknown", {.type = "#Cards", .card = {-1, -1}}, "[]"},
      {"no card", {.type = "#Cards"}, "[]"},
      {"untranslated type", {.type = "#GameEvent"}, "#GameEvent"},
      {"later arguments",
       {.type = "#Args", .arg = "slash", .arg4 = 4, .arg9 = "liubei"},
       blue + "Liu Bei" + end + "|" + blue + "4" + end + "|" + blue + "Slash" + end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The event is created but not executed: building a description needs the translations and the
    // players, not a running game.
    auto& e = g.logic.createEvent<DescEvent>(GameEvent::klass());
    e.message = c.message;
    EXPECT_EQ(e.getDesc(), c.text);
  }
  // The base description.
  EXPECT_EQ(GameEvent::klass().create(g.logic).desc().type, "#GameEvent");
}

// A kind declared by content: its steps are the functions of its descriptor
// and its data comes from the creation arguments.
TEST(GameEvent, ContentDeclaredKind) {
  static EventClass custom("GameEvent.Custom", &GameEvent::klass());
  Trace steps;
  // isText is asked first because the data may be a number or a list, and asText is meant for
  // text. Returning true cancels, as it does for a prepare step in a derived class.
  custom.prepare_func = [&](GameEvent& e) {
    steps.push_back("prepare");
    return e.data().isText() && e.data().asText() == "cancel";
  };
  custom.main_func = [&](GameEvent& e) {
    steps.push_back("main");
    return e.data();
  };
  custom.clear_func = [&](GameEvent&) { steps.push_back("clear"); };
  custom.exit_func = [&](GameEvent&) { steps.push_back("exit"); };

  EventGame g;
  // The number of arguments decides the shape of the data: none gives an empty list, one gives the
  // value itself, and two or more give a list of them. A step function must therefore be ready for
  // data that is not a list.
  GameEvent& none = custom.create(g.logic);
  GameEvent& one = custom.create(g.logic, {Value(5)});
  GameEvent& two = custom.create(g.logic, {Value(5), Value("x")});
  GameEvent& cancelled = custom.create(g.logic, {Value("cancel")});
  EXPECT_TRUE(none.data().isList());
  EXPECT_EQ(none.data().size(), 0u);
  EXPECT_EQ(one.data(), Value(5));
  EXPECT_EQ(two.data(), Value::list({5, "x"}));
  ExecResult r, c;
  g.play([&](TestLogic&) {
    r = one.exec();
    c = cancelled.exec();
  });
  EXPECT_EQ(r.result, Value(5));
  EXPECT_TRUE(c.interrupted);
  // The first four steps belong to the event holding 5. The cancelled event adds its prepare and
  // nothing else, so neither clear nor exit is called for it.
  EXPECT_EQ(steps, (Trace{"prepare", "main", "clear", "exit", "prepare"}));
  EXPECT_EQ(one.toString(), "<GameEvent.Custom #2>");
  EXPECT_EQ(&one.event(), &custom);
  // The descriptor is static and outlives this test, while its functions hold a reference to the
  // local steps. Emptying them keeps a later use of the descriptor from writing to a vector that
  // is gone.
  custom.prepare_func = nullptr;
  custom.main_func = nullptr;
  custom.clear_func = nullptr;
  custom.exit_func = nullptr;
}

TEST(GameEvent, ShutdownOfAnEventThatIsNotRunningDoesNothing) {
  EventGame g;
  ScriptEvent& ended = g.make("ended");
  ScriptEvent& unstarted = g.make("unstarted");
  g.play([&](TestLogic& logic) {
    ended.exec();
    ended.shutdown();
    unstarted.shutdown();
    // The root is running at this point, yet its shutdown returns normally. The next line is
    // reached, and its entry in the trace is the proof.
    logic.getCurrentEvent()->shutdown();  // the root event
    g.trace.push_back("root goes on");
  });
  EXPECT_EQ(g.trace,
            (Trace{"ended.prepare", "ended.main", "ended.clear", "ended.exit", "root goes on"}));
  EXPECT_FALSE(ended.killed());
  // The first history entry is the root. Its flag must still be false, so the ignored shutdown
  // left no mark on it.
  EXPECT_FALSE(g.logic.all_game_events()[0].event->interrupted());
}

}  // namespace
}  // namespace qd
