// The event loop: kills and their exit steps, clean-up steps that start
// events or ask for breaks, waits that reach the host, the end of the root
// event, dumps, errors in guarded steps, closing a room suspended deep
// inside events, and rooms that interleave at their waits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/server/game_logic.h"
#include "tests/framework/server/event_fixture.h"

namespace qd {
namespace {

using testing::EventGame;
using testing::Script;
using testing::ScriptEvent;
using testing::TestLogic;

using Trace = std::vector<std::string>;

// Writes "<name>.unwound" to a trace when destroyed: shows when a body's
// frames unwind.
struct Unwound {
  Trace* trace;
  std::string name;
  ~Unwound() { trace->push_back(name + ".unwound"); }
};

std::string flags(const GameEvent& e) {
  return std::string(e.interrupted() ? "interrupted" : "-") + (e.killed() ? " killed" : " -");
}

// A -> B -> C, and C shuts A down: C, B and A end newest first, each
// clean-up sees interrupted and killed, and only A's exit steps run.
TEST(EventLoop, ShutdownKillsDownToTheNamedEvent) {
  EventGame g;
  Trace& t = g.trace;
  ScriptEvent *a = nullptr, *b = nullptr, *c = nullptr;
  auto clearNote = [&](ScriptEvent& e) { t.push_back(e.name + " sees " + flags(e)); };
  a = &g.make("A", {.main =
                        [&](ScriptEvent&) {
                          b = &g.make("B", {.main =
                                                [&](ScriptEvent&) {
                                                  Unwound guard{&t, "B"};
                                                  c = &g.make(
                                                      "C", {.main =
                                                                [&](ScriptEvent&) {
                                                                  Unwound guard{&t, "C"};
                                                                  a->shutdown();
                                                                  t.push_back("C after shutdown");
                                                                  return Value(3);
                                                                },
                                                            .clear = clearNote});
                                                  c->exec();
                                                  t.push_back("B after C");
                                                  return Value(2);
                                                },
                                            .clear = clearNote});
                          b->exec();
                          t.push_back("A after B");
                          return Value(1);
                        },
                    .clear = clearNote});
  a->addExitFunc([&](GameEvent&) { t.push_back("A extra exit"); });
  ExecResult result;
  g.play([&](TestLogic& logic) {
    result = a->exec();
    t.push_back("root after A, depth " + std::to_string(logic.getCurrentEventDepth()));
  });
  EXPECT_EQ(t, (Trace{"A.prepare", "A.main", "B.prepare", "B.main", "C.prepare", "C.main",
                      "C.unwound", "C.clear", "C sees interrupted killed", "B.unwound", "B.clear",
                      "B sees interrupted killed", "A.clear", "A sees interrupted killed", "A.exit",
                      "A extra exit", "root after A, depth 1"}));
  EXPECT_TRUE(result.interrupted);
  EXPECT_TRUE(result.result.isNil());
  for (ScriptEvent* e : {a, b, c}) EXPECT_EQ(statusName(e->status()), "dead") << e->name;
  // Ids 2, 3, 4; C had no inner event, B and A end after it.
  EXPECT_EQ(c->end_id(), 4);
  EXPECT_EQ(b->end_id(), 5);
  EXPECT_EQ(a->end_id(), 6);
  EXPECT_FALSE(g.logic.all_game_events()[0].event->killed());
  EXPECT_TRUE(g.criticals().empty());
}

// An exit step that shuts down the event whose body ran it: the remaining
// exit steps and the rest of that body do not run.
TEST(EventLoop, ShutdownFromAnExitStep) {
  EventGame g;
  Trace& t = g.trace;
  ScriptEvent* a = nullptr;
  a = &g.make("A", {.main = [&](ScriptEvent&) {
                ScriptEvent& b = g.make("B", {.exit = [&](ScriptEvent&) { a->shutdown(); }});
                b.addExitFunc([&](GameEvent&) { t.push_back("B extra exit"); });
                b.exec();
                t.push_back("A after B");
                return Value(1);
              }});
  ExecResult result;
  g.play([&](TestLogic&) { result = a->exec(); });
  EXPECT_EQ(t, (Trace{"A.prepare", "A.main", "B.prepare", "B.main", "B.clear", "B.exit", "A.clear",
                      "A.exit"}));
  EXPECT_TRUE(result.interrupted);
}

// A shutdown from an event that a clean-up step started, naming an event
// below the event being cleaned: the clean-up step survives (the started
// event's exit steps run there and its exec returns), the cleaned event is
// killed after its clean-up without exit steps, and the named one runs its
// exit steps.
TEST(EventLoop, ShutdownAcrossACleanUpStep) {
  EventGame g;
  Trace& t = g.trace;
  ScriptEvent *p = nullptr, *y = nullptr, *d = nullptr;
  p = &g.make("P", {.main = [&](ScriptEvent&) {
                y = &g.make("Y", {.clear = [&](ScriptEvent&) {
                              d = &g.make("D", {.main = [&](ScriptEvent&) {
                                            p->shutdown();
                                            return Value(1);
                                          }});
                              ExecResult r = d->exec();
                              t.push_back("Y clean-up goes on: " +
                                          std::string(r.interrupted ? "true" : "false"));
                            }});
                y->addCleaner([&](GameEvent&) { t.push_back("Y extra clean-up"); });
                y->exec();
                t.push_back("P after Y");
                return Value(1);
              }});
  ExecResult result;
  g.play([&](TestLogic&) { result = p->exec(); });
  EXPECT_EQ(t, (Trace{"P.prepare", "P.main", "Y.prepare", "Y.main", "Y.clear", "D.prepare",
                      "D.main", "D.clear", "D.exit", "Y clean-up goes on: true", "Y extra clean-up",
                      "P.clear", "P.exit"}));
  EXPECT_TRUE(result.interrupted);
  EXPECT_TRUE(p->killed() && y->killed() && d->killed());
  // Y's body had ended normally before the shutdown reached it.
  EXPECT_FALSE(y->interrupted());
  EXPECT_TRUE(d->interrupted());
}

// A clean-up function that starts an event: the event runs before the rest
// of the clean-up, takes an id above the clean-up's, is a child of the
// event being cleaned, and runs its exit steps in the clean-up step.
TEST(EventLoop, CleanUpFunctionStartsAnEvent) {
  EventGame g;
  Trace& t = g.trace;
  GameLogic& logic = g.logic;
  ScriptEvent& a = g.make("A");
  ScriptEvent* d = nullptr;
  int64_t cleanerId = 0;
  a.addCleaner([&](GameEvent&) {
    cleanerId = logic.getCurrentCleaner()->id();
    d = &g.make("D", {.exit = [&](ScriptEvent&) {
                  t.push_back("D exit: current " + logic.getCurrentEvent()->toString() +
                              ", cleaner of " + logic.getCurrentCleaner()->target().toString());
                }});
    d->exec();
  });
  a.addCleaner([&](GameEvent&) { t.push_back("A second clean-up"); });
  g.play([&](TestLogic&) { a.exec(); });
  EXPECT_EQ(t, (Trace{"A.prepare", "A.main", "A.clear", "D.prepare", "D.main", "D.clear", "D.exit",
                      "D exit: current <GameEvent.A #2>, cleaner of <GameEvent.A #2>",
                      "A second clean-up", "A.exit"}));
  EXPECT_EQ(cleanerId, 2);
  EXPECT_EQ(d->id(), 3);
  EXPECT_EQ(d->parent(), &a);
  EXPECT_EQ(d->end_id(), 3);
  EXPECT_EQ(a.end_id(), 4);
  EXPECT_EQ(g.logic.all_game_events()[3].endOf, &a.event());
}

// Breaks, shutdowns and plain suspension values asked for inside a clean-up
// step are ignored: the clean-up finishes and nothing is killed.
TEST(EventLoop, BreaksInsideCleanUpAreIgnored) {
  EventGame g;
  Trace& t = g.trace;
  ScriptEvent* p = nullptr;
  p = &g.make("P", {.main = [&](ScriptEvent&) {
                ScriptEvent& a = g.make("A", {.clear = [&](ScriptEvent& self) {
                                          self.logic().breakEvent();
                                          self.logic().yieldEvent({"__breakEvent"});
                                          p->shutdown();
                                          self.logic().yieldEvent({Value::ref(p), "__breakEvent"});
                                          self.logic().yieldEvent({"plain"});
                                          t.push_back("A clean-up finished");
                                        }});
                ExecResult r = a.exec();
                t.push_back(std::string("P after A: ") + (r.interrupted ? "true" : "false"));
                return Value(1);
              }});
  ExecResult result;
  g.play([&](TestLogic&) { result = p->exec(); });
  EXPECT_EQ(t, (Trace{"P.prepare", "P.main", "A.prepare", "A.main", "A.clear",
                      "A clean-up finished", "A.exit", "P after A: false", "P.clear", "P.exit"}));
  EXPECT_FALSE(result.interrupted);
  EXPECT_FALSE(p->killed());
}

// Waits from a body, a clean-up step and an exit step, nested two events
// deep, suspend the room's main coroutine with "__handleRequest" and get the
// reason the room was resumed with.
TEST(EventLoop, WaitsReachTheHost) {
  EventGame g;
  Trace& t = g.trace;
  ScriptEvent& a = g.make(
      "A", {.main = [&](ScriptEvent&) {
        ScriptEvent& b = g.make(
            "B",
            {
                .main =
                    [&](ScriptEvent& e) {
                      t.push_back("B got " + e.logic().waitForHost("w1").toDebugString());
                      return Value(1);
                    },
                .clear =
                    [&](ScriptEvent& e) {
                      t.push_back("B clear got " + e.logic().waitForHost("w2").toDebugString());
                    },
            });
        b.exec();
        return Value(1);
      }});
  a.addExitFunc([&](GameEvent& e) {
    ValueList reply = e.logic().yieldEvent({"__handleRequest", "w3"});
    t.push_back("A exit got " + Value(reply).toDebugString());
  });
  EXPECT_EQ(g.play([&](TestLogic&) { a.exec(); }), (ValueList{"__handleRequest", "w1"}));
  EXPECT_EQ(g.main.status(), Coroutine::Status::Suspended);
  EXPECT_EQ(GameLogic::running(), nullptr);
  EXPECT_EQ(g.main.resume({"r1"}), (ValueList{"__handleRequest", "w2"}));
  EXPECT_EQ(g.main.resume({}), (ValueList{"__handleRequest", "w3"}));
  EXPECT_EQ(g.main.resume({"r3"}), (ValueList{"loop returned"}));
  EXPECT_EQ(t, (Trace{"A.prepare", "A.main", "B.prepare", "B.main", "B got \"r1\"", "B.clear",
                      "B clear got nil", "B.exit", "A.clear", "A.exit", "A exit got [\"r3\"]"}));
}

// When the root event ends (its game flow returned or raised), its clean-up
// runs and the empty stacks end the game as a draw.
TEST(EventLoop, RootEventEndingDrawsTheGame) {
  for (bool raises : {false, true}) {
    SCOPED_TRACE(raises ? "flow raises" : "flow returns");
    EventGame g;
    GameEvent* root = nullptr;
    int64_t rootCleanerId = -2;
    g.play([&](TestLogic& logic) {
      root = logic.getCurrentEvent();
      EXPECT_TRUE(g.room.gameStarted);
      root->addCleaner([&](GameEvent&) { rootCleanerId = logic.getCurrentCleaner()->id(); });
      if (raises) throw Error("flow failed");
    });
    EXPECT_EQ(g.main.status(), Coroutine::Status::Dead);
    EXPECT_EQ(g.room.notifies, (Trace{"StartGame:"}));
    ASSERT_EQ(g.room.logs.size(), 1u);
    EXPECT_EQ(g.room.logs[0].type, "#NoEventDraw");
    EXPECT_TRUE(g.room.logs[0].toast);
    EXPECT_EQ(g.room.gameOvers, (Trace{""}));
    EXPECT_EQ(rootCleanerId, 1);
    EXPECT_EQ(root->id(), 1);
    EXPECT_EQ(root->end_id(), 1);
    EXPECT_EQ(root->interrupted(), raises);
    EXPECT_EQ(statusName(root->status()), "dead");
    EXPECT_EQ(g.logic.getCurrentEventDepth(), 0);
    EXPECT_EQ(g.logic.getCurrentCleaner(), nullptr);
    const auto criticals = g.criticals();
    ASSERT_EQ(criticals.size(), raises ? 1u : 0u);
    if (raises) {
      EXPECT_NE(criticals[0].find("flow failed\nstack traceback:\n\tin game event <Game test_mode "
                                  "#1>\n===== Start of event stack dump =====\n<Game test_mode "
                                  "#1>\n===== End of event stack dump =====\n"),
                std::string::npos)
          << criticals[0];
    }
  }
}

TEST(EventLoop, TheBaseGameFlowPrintsHello) {
  EventGame g;
  g.logic.flow = nullptr;
  GameLogic plain(g.room);
  Coroutine co([&](ValueList) {
    plain.start();
    return ValueList{};
  });
  co.resume();
  EXPECT_EQ(g.host.printed(), (Trace{"Hello, world."}));
  EXPECT_EQ(g.room.gameOvers, (Trace{""}));
}

TEST(EventLoop, Dumps) {
  EventGame g;
  EXPECT_EQ(g.logic.dumpEventStack(), std::nullopt);
  std::string rootDump, nestedDump;
  g.play([&](TestLogic& logic) {
    rootDump = logic.dumpEventStack().value_or("none");
    ScriptEvent& a = g.make("A", {.main = [&](ScriptEvent&) {
                              ScriptEvent& b = g.make("B", {.main = [&](ScriptEvent&) {
                                                        nestedDump =
                                                            logic.dumpEventStack().value_or("none");
                                                        return Value();
                                                      }});
                              b.exec();
                              ScriptEvent& c = g.make("C", {.main = [&](ScriptEvent&) {
                                                        g.make("D").exec();
                                                        return Value();
                                                      }});
                              c.exec();
                              return Value();
                            }});
    a.exec();
    g.make("E").exec();
    // History: 1 root, 2 A, 3 B, 4 C, 5 D, 6 end of C, 7 end of A, 8 E.
    logic.dumpAllEvents();
    logic.dumpAllEvents(3, 6);
  });
  EXPECT_EQ(rootDump,
            "===== Start of event stack dump =====\n<Game test_mode #1>\n"
            "===== End of event stack dump =====\n");
  EXPECT_EQ(nestedDump,
            "===== Start of event stack dump =====\n<GameEvent.A #3>\n<GameEvent.A #2>\n"
            "<Game test_mode #1>\n===== End of event stack dump =====\n");
  EXPECT_EQ(g.host.printed(), (Trace{
                                  "<Game test_mode #1>",
                                  "  <GameEvent.A #2>",
                                  "    <GameEvent.A #3>",
                                  "    <GameEvent.A #4>",
                                  "      <GameEvent.A #5>",
                                  "  <GameEvent.A #8>",
                                  "<GameEvent.A #3>",
                                  "<GameEvent.A #4>",
                                  "  <GameEvent.A #5>",
                              }));
  EXPECT_THROW(g.logic.dumpAllEvents(5, 4), Error);
}

// Errors in clean-up and exit steps are logged with their trace and the
// next step runs; the event's result stays as its body gave it.
TEST(EventLoop, ErrorsInCleanUpAndExitStepsAreLogged) {
  EventGame g;
  Trace& t = g.trace;
  ScriptEvent& a = g.make("A", {.main = [](ScriptEvent&) { return Value(9); },
                                .clear = [](ScriptEvent&) { throw Error("clear failed"); },
                                .exit = [](ScriptEvent&) { throw Error("exit failed"); }});
  a.addCleaner([&](GameEvent&) { throw Error("extra clear failed"); });
  a.addCleaner([&](GameEvent&) { t.push_back("second clean-up"); });
  a.addExitFunc([&](GameEvent&) { t.push_back("extra exit"); });
  a.addExitFunc(nullptr);
  ExecResult result;
  g.play([&](TestLogic&) { result = a.exec(); });
  EXPECT_EQ(t,
            (Trace{"A.prepare", "A.main", "A.clear", "second clean-up", "A.exit", "extra exit"}));
  EXPECT_FALSE(result.interrupted);
  EXPECT_EQ(result.result, Value(9));
  const auto criticals = g.criticals();
  ASSERT_EQ(criticals.size(), 3u);
  EXPECT_EQ(criticals[0],
            "clear failed\nstack traceback:\n\tin <GameEvent.ClearEvent #2> of <GameEvent.A #2>"
            "\n\tin game event <GameEvent.A #2>\n\tin game event <Game test_mode #1>");
  EXPECT_EQ(criticals[1].rfind("extra clear failed\n", 0), 0u);
  EXPECT_EQ(criticals[2], "exit failed\nstack traceback:\n\tin game event <Game test_mode #1>");
}

TEST(EventLoop, ExecOutsideTheLoopRaises) {
  EventGame g;
  ScriptEvent& a = g.make("A");
  try {
    a.exec();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "cannot exec a game event outside the event loop");
  }
  EXPECT_TRUE(g.trace.empty());
}

// Closing a room whose main coroutine waits deep inside nested events (in a
// body, a clean-up step or an exit step) unwinds every frame and runs no
// further game step; every event is freed with the logic (AddressSanitizer
// runs of this suite check the leaks).
TEST(EventLoop, ClosingASuspendedRoomRunsNoFurtherStep) {
  enum class WaitIn { Body, CleanUp, Exit };
  for (WaitIn where : {WaitIn::Body, WaitIn::CleanUp, WaitIn::Exit}) {
    SCOPED_TRACE(static_cast<int>(where));
    auto g = std::make_unique<EventGame>();
    Trace& t = g->trace;
    auto wait = [&](ScriptEvent& e) {
      e.logic().waitForHost("deep");
      t.push_back(e.name + " after wait");
    };
    Script inner;
    inner.main = [&, where](ScriptEvent& e) {
      Unwound guard{&t, "C"};
      if (where == WaitIn::Body) wait(e);
      return Value();
    };
    if (where == WaitIn::CleanUp) inner.clear = wait;
    if (where == WaitIn::Exit) inner.exit = wait;
    g->play([&](TestLogic&) {
      ScriptEvent& a = g->make("A", {.main = [&](ScriptEvent&) {
                                 Unwound guard{&t, "A"};
                                 ScriptEvent& b = g->make("B", {.main = [&](ScriptEvent&) {
                                                            Unwound guard{&t, "B"};
                                                            g->make("C", inner).exec();
                                                            t.push_back("B after C");
                                                            return Value();
                                                          }});
                                 b.exec();
                                 return Value();
                               }});
      a.exec();
      t.push_back("root after A");
    });
    ASSERT_EQ(g->main.status(), Coroutine::Status::Suspended);
    const size_t stepsBefore = t.size();
    g->main.close();
    EXPECT_EQ(g->main.status(), Coroutine::Status::Dead);
    // Only the unwinding: the guards of the bodies still on the stack.
    Trace after(t.begin() + static_cast<std::ptrdiff_t>(stepsBefore), t.end());
    if (where == WaitIn::Body) {
      EXPECT_EQ(after, (Trace{"C.unwound", "B.unwound", "A.unwound"}));
    } else {
      EXPECT_EQ(after, (Trace{"B.unwound", "A.unwound"}));
    }
    EXPECT_TRUE(g->criticals().empty());
    EXPECT_EQ(GameLogic::running(), nullptr);
    g.reset();
  }
}

// Two rooms waiting inside their events at once: each resume continues the
// right room, and an error's trace names the events of its own room.
TEST(EventLoop, RoomsInterleaveAtTheirWaits) {
  EventGame one, two;
  two.room.record.settings.asMap().set("gameMode", "mode_two");
  auto flow = [](EventGame& g) {
    return [&g](TestLogic&) {
      ScriptEvent& a = g.make(
          "A", {.main = [&g](ScriptEvent& e) {
            e.logic().waitForHost("first");
            g.make("B", {.main = [](ScriptEvent&) -> Value { throw Error("failed"); }}).exec();
            e.logic().waitForHost("second");
            return Value();
          }});
      a.exec();
    };
  };
  EXPECT_EQ(one.play(flow(one)), (ValueList{"__handleRequest", "first"}));
  EXPECT_EQ(two.play(flow(two)), (ValueList{"__handleRequest", "first"}));
  EXPECT_EQ(two.main.resume(), (ValueList{"__handleRequest", "second"}));
  EXPECT_EQ(one.main.resume(), (ValueList{"__handleRequest", "second"}));
  // Both rooms log to the innermost host services, two's; room two failed
  // first.
  const auto criticals = two.criticals();
  ASSERT_EQ(criticals.size(), 2u);
  EXPECT_NE(criticals[0].find("\tin game event <Game mode_two #1>"), std::string::npos);
  EXPECT_EQ(criticals[0].find("test_mode"), std::string::npos) << criticals[0];
  EXPECT_NE(criticals[1].find("\tin game event <Game test_mode #1>"), std::string::npos);
  EXPECT_EQ(criticals[1].find("mode_two"), std::string::npos) << criticals[1];
  EXPECT_EQ(GameLogic::running(), nullptr);
  one.main.resume();
  two.main.resume();
  EXPECT_EQ(one.main.status(), Coroutine::Status::Dead);
  EXPECT_EQ(two.main.status(), Coroutine::Status::Dead);
  EXPECT_EQ(one.room.gameOvers.size(), 1u);
  EXPECT_EQ(two.room.gameOvers.size(), 1u);
}

}  // namespace
}  // namespace qd
