// Lobby tasks on the in-process host: how a task starts, waits and ends, its
// release, its type's handler, its data and player, delays, and the task's
// and its player's stores answering at once or by a later resume.
#include "framework/server/lobby_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "tests/framework/server/server_room_fixture.h"

namespace qd {
namespace {

using Texts = std::vector<std::string>;
using Reason = std::optional<std::string>;

// Tasks of registered types, started through the pseudo-room.
struct TaskFixture : testing::ServerFixture {
  // With this factory the scheduler builds a Task for each newtask request, which running() relies
  // on when it casts.
  TaskFixture() { scheduler.setTaskFactory(lobbyTaskFactory()); }

  // Call this before the task is started: a type unknown at that time only leaves a warning.
  void define(std::string type, std::function<void(Task&)> handler) {
    engine->addTaskDef({.type = std::move(type), .handler = std::move(handler)});
  }
  // Makes the host's side only; no handler runs until start() or a test's own Task resumes it. The
  // default data is an encoded empty map, so it decodes without a warning.
  FakeLobbyTask& makeTask(int id, std::string type, FakeServerPlayer* player = nullptr,
                          std::string data = encodeCbor(Value::map())) {
    return server.createTask(id, std::move(type), std::move(data), player);
  }
  // Creates the native task and sends -1,<id>,newtask, which runs the task
  // to its first wait.
  FakeLobbyTask& start(int id, std::string type, FakeServerPlayer* player = nullptr) {
    FakeLobbyTask& native = makeTask(id, std::move(type), player);
    scheduler.handleRequest(fmt::format("-1,{},newtask", id));
    // The native task can still be read after the lobby task has ended, which is how the tests see
    // its reference count fall to 0.
    return native;
  }
  // The cast holds because the factory set in the constructor makes nothing but Tasks. The result
  // is null once the task has ended.
  Task* running(int id) { return static_cast<Task*>(scheduler.runningTask(id)); }
};

TEST(LobbyTask, EndsOnceAndIsReleasedOnce) {
  struct Case {
    std::string name;
    std::function<void(Task&, TaskFixture&)> handler;
    // Resumes after the first (which "newtask" gives); the last ends it.
    std::vector<Reason> resumes;
    Texts trace;
    bool logsCritical = false;
  };
  // "newtask" gives the first resume, so a handler that never waits has no entry in `resumes`. In
  // the other cases each entry answers one wait.
  const std::vector<Case> cases = {
      {"handler returns at once", [](Task&, TaskFixture& f) { f.note("ran"); }, {}, {"ran"}},
      {"handler returns after a wait",
       [](Task& t, TaskFixture& f) {
         t.delay(10);
         f.note("after delay");
       },
       {"delay_done"},
       {"after delay"}},
      {"handler yields over",
       [](Task& t, TaskFixture& f) {
         f.note("before");
         // This yield does not return: the task ends here and "after over" is never noted.
         t.yield("over");
         f.note("after over");
       },
       {},
       {"before"}},
      {"handler raises",
       [](Task& t, TaskFixture& f) {
         // The resume for this wait carries no reason at all, and the delay ends all the same; the
         // handler then raises in a resumed run, not in its first one.
         t.delay(10);
         f.note("raising");
         throw std::runtime_error("task failed");
       },
       {std::nullopt},
       {"raising"},
       true},
      {"aborted while waiting",
       [](Task& t, TaskFixture& f) {
         t.delay(10);
         f.note("after delay");
       },
       {"abort"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskFixture f;
    // The wrapper hands each case the fixture of its own run, as the table is built before any
    // fixture exists.
    f.define("job", [&](Task& t) { c.handler(t, f); });
    FakeLobbyTask& native = f.start(-4, "job");
    for (size_t i = 0; i < c.resumes.size(); ++i) {
      // One reference is held for as long as the task waits. It has to be given back exactly once,
      // whichever way the task ends.
      EXPECT_EQ(native.refCount(), 1);
      EXPECT_NE(f.running(-4), nullptr);
      // resumeRoom returns true only when that resume ended the task, so true is expected for the
      // last reason alone.
      EXPECT_EQ(f.scheduler.resumeRoom(-4, c.resumes[i]), i + 1 == c.resumes.size());
    }
    EXPECT_EQ(f.trace, c.trace);
    EXPECT_EQ(f.running(-4), nullptr);
    EXPECT_EQ(native.refCount(), 0);
    // Forgotten: later resumes find nothing and release nothing.
    EXPECT_FALSE(f.scheduler.resumeRoom(-4));
    EXPECT_FALSE(f.scheduler.resumeRoom(-4, "abort"));
    EXPECT_EQ(native.refCount(), 0);

    const Texts criticals = f.logs(LogLevel::Critical);
    if (c.logsCritical) {
      ASSERT_EQ(criticals.size(), 1u);
      // rfind with position 0 is a test for a prefix: the message and the heading are fixed, while
      // the trace after them may vary.
      EXPECT_EQ(criticals[0].rfind("task failed\nstack traceback:", 0), 0u) << criticals[0];
    } else {
      EXPECT_TRUE(criticals.empty());
    }
  }
}

TEST(LobbyTask, AbortBeforeTheFirstResumeNeverRunsTheHandler) {
  TaskFixture f;
  f.define("job", [&](Task&) { f.note("ran"); });
  FakeLobbyTask& native = f.makeTask(-2, "job");
  // The Task is built by hand, without the scheduler, so that its very first resume can be the
  // abort.
  Task task(f.server, native);
  EXPECT_TRUE(task.resumeTask("abort").over);
  EXPECT_TRUE(task.over());
  // Over is final: a plain resume afterwards does not start the handler.
  EXPECT_TRUE(task.resumeTask(std::nullopt).over);
  EXPECT_TRUE(f.trace.empty());
}

TEST(LobbyTask, OverLeavesTheHandlerUnfinishedUntilTheTaskGoes) {
  TaskFixture f;
  // Its destructor leaves a note, which shows when the handler's stack frame is taken down.
  struct Unwound {
    TaskFixture& f;
    ~Unwound() { f.note("unwound"); }
  };
  f.define("job", [&](Task& t) {
    Unwound guard{f};
    t.yield("over");
    f.note("after over");
  });
  FakeLobbyTask& native = f.makeTask(-2, "job");
  {
    // The inner block destroys the task while the fixture is still alive, as the guard writes to
    // the fixture's trace on its way out.
    Task task(f.server, native);
    EXPECT_TRUE(task.resumeTask(std::nullopt).over);
    ASSERT_NE(task.co, nullptr);
    // Over does not mean finished: the coroutine still stands at its yield and keeps its locals.
    EXPECT_EQ(task.co->status(), Coroutine::Status::Suspended);
    // A resume after the end reports over again and does not move the coroutine, so neither note
    // has been made.
    EXPECT_TRUE(task.resumeTask("delay_done").over);
    EXPECT_TRUE(f.trace.empty());
  }
  // The handler's frames unwound with the task, without running further.
  EXPECT_EQ(f.trace, Texts{"unwound"});
}

TEST(LobbyTask, RunsTheFirstRegisteredHandlerAndWarnsOfUnknownTypes) {
  TaskFixture f;
  f.define("job", [&](Task&) { f.note("first"); });
  f.define("job", [&](Task&) { f.note("second"); });
  // The second definition is dropped with a log line and does not raise. The first one stays in
  // force, as the trace below shows.
  EXPECT_EQ(f.logs(LogLevel::Critical), Texts{"Duplicated task type job detected. Skipping."});
  FakeLobbyTask& job = f.start(-2, "job");
  EXPECT_EQ(f.trace, Texts{"first"});
  EXPECT_EQ(job.refCount(), 0);

  // An unknown type still makes a task, which ends during newtask and gives its reference back
  // like any other.
  FakeLobbyTask& unknown = f.start(-3, "nope");
  EXPECT_EQ(f.logs(LogLevel::Warning), Texts{"Task of type 'nope' not found, won't do anything!"});
  EXPECT_EQ(f.running(-3), nullptr);
  EXPECT_EQ(unknown.refCount(), 0);
  EXPECT_EQ(f.trace, Texts{"first"});
}

TEST(LobbyTask, TakesIdTypeDataAndPlayerFromTheNativeTask) {
  TaskFixture f;
  FakeServerPlayer someone(12, "someone");
  FakeLobbyTask& withPlayer =
      f.makeTask(-2, "job", &someone, encodeCbor(Value::map({{"n", 3}, {"who", "x"}})));
  FakeLobbyTask& bare = f.makeTask(-3, "job", nullptr, "\xff\x01");

  // Everything checked here is read from the native task on construction; no resume is needed.
  Task a(f.server, withPlayer);
  EXPECT_EQ(a.id, -2);
  EXPECT_EQ(a.type, "job");
  ASSERT_TRUE(a.data.has_value());
  EXPECT_EQ(*a.data, Value::map({{"n", 3}, {"who", "x"}}));
  ASSERT_TRUE(a.player.has_value());
  EXPECT_EQ(a.player->id, 12);
  EXPECT_EQ(a.player->_splayer, &someone);
  // The player is wrapped for this task and points back to it, while _splayer stays the host's own
  // object.
  EXPECT_EQ(a.player->task, &a);
  EXPECT_EQ(a.cServer, &f.server);
  EXPECT_EQ(a.cTask, &withPlayer);
  // Checked before the second task is built, so the warning expected below can only come from that
  // one.
  EXPECT_TRUE(f.logs(LogLevel::Warning).empty());

  // Undecodable data is logged and left absent; the task still runs.
  Task b(f.server, bare);
  EXPECT_FALSE(b.data.has_value());
  EXPECT_FALSE(b.player.has_value());
  EXPECT_EQ(f.logs(LogLevel::Warning),
            Texts{std::string("cbor decode error on task initialization: ") + "\xff\x01"});
}

TEST(LobbyTask, DelayIsRoundedUpAndWaitsForAnyResume) {
  struct Case {
    double ms;
    int whole;
  };
  // Fractions round up, so a wait is never shorter than asked: 0.2 becomes 1 and 1500.5 becomes
  // 1501. A negative delay becomes 0.
  constexpr Case kCases[] = {{0.2, 1}, {10, 10}, {1500.5, 1501}, {0, 0}, {-5, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ms);
    TaskFixture f;
    f.define("job", [&](Task& t) {
      t.delay(c.ms);
      f.note("after delay");
    });
    FakeLobbyTask& native = f.makeTask(-2, "job");
    Task task(f.server, native);
    const Task::Resumed first = task.resumeTask(std::nullopt);
    // Even a delay of 0 gives up control: the task waits for a resume instead of running on.
    EXPECT_FALSE(first.over);
    // The whole number is both yielded to the caller of resumeTask and asked of the host, so the
    // two must agree.
    EXPECT_EQ(first.value, Value(c.whole));
    EXPECT_EQ(native.delays(), std::vector<int>{c.whole});
    // A task does not filter the reason that ends a delay.
    EXPECT_TRUE(task.resumeTask("query_done").over);
    EXPECT_EQ(f.trace, Texts{"after delay"});
  }
}

TEST(LobbyTask, WaitsOnlyInsideItsCoroutine) {
  TaskFixture f;
  FakeLobbyTask& native = f.makeTask(-2, "job");
  Task task(f.server, native);
  // There is no coroutine to suspend before the first resume, so waiting raises. delay() has to
  // raise before it calls the host, or a timer would be set for a task that is not waiting.
  EXPECT_THROW(task.delay(5), Error);
  EXPECT_THROW(task.yield(), Error);
  // Nothing was asked of the host for a wait that could not happen.
  EXPECT_TRUE(native.delays().empty());
}

// Which store a test goes through.
enum class Store { Task, Player, PlayerOverLink };

struct StoreSetup {
  FakeServerPlayer player{12, "someone"};
  FakeStore linkStore;
  FakeLobbyTask* native = nullptr;

  // Call this before the task runs. Only the link route changes the native task; the other two use
  // the stores it and the player already have.
  void attach(FakeLobbyTask& task, Store store) {
    native = &task;
    if (store == Store::PlayerOverLink) {
      task.setServedOverLink(true);
      task.setPlayerStore(linkStore);
    }
  }
  // The host store that the route reaches.
  FakeStore& reached(Store store) {
    // Needs attach() first: for Store::Task it goes through `native`, which is null until then.
    switch (store) {
      case Store::Task:
        return native->globalStore();
      case Store::Player:
        return player.globalStore();
      case Store::PlayerOverLink:
        return linkStore;
    }
    return linkStore;
  }
  static void save(Task& t, Store store, std::string_view key, const Value& v) {
    if (store == Store::Task) return t.saveGlobalState(key, v);
    // Both player routes make the same call, so the handler cannot tell them apart; where the
    // value goes depends on attach() alone. The task must have a player.
    t.player->saveGlobalState(key, v);
  }
  static Value load(Task& t, Store store, std::string_view key) {
    if (store == Store::Task) return t.getGlobalSaveState(key);
    return t.player->getGlobalSaveState(key);
  }
};

constexpr Store kStores[] = {Store::Task, Store::Player, Store::PlayerOverLink};

TEST(LobbyTask, StoresAnsweringAtOnce) {
  for (Store store : kStores) {
    SCOPED_TRACE(static_cast<int>(store));
    TaskFixture f;
    StoreSetup s;
    std::vector<Value> loaded;
    // All calls run within one resume. The task is over after it, which shows that none of them
    // waited.
    f.define("job", [&](Task& t) {
      StoreSetup::save(t, store, "k", Value::map({{"a", 1}, {"b", Value::list({"x"})}}));
      loaded.push_back(StoreSetup::load(t, store, "k"));
      loaded.push_back(StoreSetup::load(t, store, "missing"));
      loaded.push_back(StoreSetup::load(t, store, "bad"));
      loaded.push_back(StoreSetup::load(t, store, "empty"));
    });
    FakeLobbyTask& native = f.makeTask(-2, "job", &s.player);
    s.attach(native, store);
    // The broken and the empty text are put straight into the host's store, as a save through the
    // task would write JSON.
    s.reached(store).put("bad", "{oops");
    s.reached(store).put("empty", "");
    Task task(f.server, native);
    EXPECT_TRUE(task.resumeTask(std::nullopt).over);

    // The value is kept as compact JSON text, not as the CBOR used for task data and notices.
    EXPECT_EQ(s.reached(store).value("k"), R"({"a":1,"b":["x"]})");
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(loaded[0], Value::map({{"a", 1}, {"b", Value::list({"x"})}}));
    // Whatever cannot be read comes back as an empty map, so a handler need not tell a missing key
    // from an empty or broken one.
    EXPECT_EQ(loaded[1], Value::map());
    EXPECT_EQ(loaded[2], Value::map());
    EXPECT_EQ(loaded[3], Value::map());
    // There is one warning for three unreadable keys: only the broken text counts as a failure to
    // decode, not the missing or the empty one.
    EXPECT_EQ(f.logs(LogLevel::Warning),
              Texts{"Failed to decode global save data: not a JSON text"});
    // The link route never touches the player's own store.
    if (store == Store::PlayerOverLink) {
      EXPECT_FALSE(s.player.globalStore().value("k"));
    }
  }
}

TEST(LobbyTask, AsynchronousLoadWaitsForAJsonAnswer) {
  for (Store store : kStores) {
    SCOPED_TRACE(static_cast<int>(store));
    TaskFixture f;
    StoreSetup s;
    std::vector<Value> loaded;
    f.define("job", [&](Task& t) {
      loaded.push_back(StoreSetup::load(t, store, "k"));
      // The second load is asked for only when the first has returned, so a single answer is
      // pending at each check below.
      loaded.push_back(StoreSetup::load(t, store, "missing"));
    });
    FakeLobbyTask& native = f.makeTask(-2, "job", &s.player);
    s.attach(native, store);
    FakeStore& host = s.reached(store);
    host.put("k", R"({"wins":3})");
    // From here on the store keeps its answers back, and the test passes each one on as the reason
    // of a resume.
    host.setAnswerLater(true);
    f.scheduler.handleRequest("-1,-2,newtask");
    ASSERT_EQ(host.pendingAnswers(), 1);

    // Wake-ups that carry no stored value leave the load waiting.
    for (const Reason& other : {Reason(), Reason("delay_done"), Reason("query_done"),
                                Reason("request_timer"), Reason("")}) {
      EXPECT_FALSE(f.scheduler.resumeRoom(-2, other));
    }
    EXPECT_TRUE(loaded.empty());
    // The stored text itself is the resume reason. It completes the first load but not the task,
    // which goes on to wait for the second, hence false.
    EXPECT_FALSE(f.scheduler.resumeRoom(-2, host.takeAnswer()));
    ASSERT_EQ(host.pendingAnswers(), 1);
    EXPECT_TRUE(f.scheduler.resumeRoom(-2, host.takeAnswer()));
    EXPECT_EQ(loaded, (std::vector<Value>{Value::map({{"wins", 3}}), Value::map()}));
    EXPECT_EQ(native.refCount(), 0);
    // The answer for a missing key passes through the filter and gives an empty map, with nothing
    // logged as broken.
    EXPECT_TRUE(f.logs(LogLevel::Warning).empty());
  }
}

TEST(LobbyTask, AbortEndsAWaitingLoad) {
  TaskFixture f;
  f.define("job", [&](Task& t) {
    t.getGlobalSaveState("k");
    f.note("loaded");
  });
  FakeLobbyTask& native = f.makeTask(-2, "job");
  native.globalStore().setAnswerLater(true);
  f.scheduler.handleRequest("-1,-2,newtask");
  // This reason is passed over like the wake-ups in the test before, so the load is still waiting
  // when the abort comes.
  EXPECT_FALSE(f.scheduler.resumeRoom(-2, "delay_done"));
  // Abort is let through where other reasons are held off. The load does not return to the
  // handler, so "loaded" is not noted.
  EXPECT_TRUE(f.scheduler.resumeRoom(-2, "abort"));
  EXPECT_TRUE(f.trace.empty());
  EXPECT_EQ(native.refCount(), 0);
}

TEST(LobbyTask, AsynchronousSaveWaitsForTheNextResume) {
  TaskFixture f;
  f.define("job", [&](Task& t) {
    t.saveGlobalState("k", Value::map({{"a", 1}}));
    f.note("saved");
  });
  FakeLobbyTask& native = f.makeTask(-2, "job");
  native.globalStore().setAnswerLater(true);
  f.scheduler.handleRequest("-1,-2,newtask");
  EXPECT_TRUE(f.trace.empty());
  // The store has the value before the handler goes on: the wait is for the host's answer, not for
  // the writing.
  EXPECT_EQ(native.globalStore().value("k"), R"({"a":1})");
  EXPECT_EQ(native.globalStore().takeAnswer(), "query_done");
  // A save has no value to take from the answer, so the plain "query_done", which a load ignores,
  // is enough to end its wait.
  EXPECT_TRUE(f.scheduler.resumeRoom(-2, "query_done"));
  EXPECT_EQ(f.trace, Texts{"saved"});
}

TEST(LobbyTask, AValueThatDoesNotEncodeIsNotStored) {
  TaskFixture f;
  FakeServerPlayer someone(12);
  f.define("job", [&](Task& t) {
    Value deep = Value::list();
    Value inner = deep;
    // `inner` always stands for the innermost list. Copies of a list value share their contents,
    // so pushing through it also deepens `deep`, which ends up as kMaxValueDepth + 3 lists inside
    // each other, over the limit.
    for (int i = 0; i < kMaxValueDepth + 2; ++i) {
      Value next = Value::list();
      inner.asList().push_back(next);
      inner = next;
    }
    // A failed encode is logged and does not raise, so the handler reaches its note after both
    // saves.
    t.saveGlobalState("k", deep);
    t.player->saveGlobalState("k", deep);
    f.note("went on");
  });
  FakeLobbyTask& native = f.start(-2, "job", &someone);
  EXPECT_EQ(f.trace, Texts{"went on"});
  EXPECT_FALSE(native.globalStore().value("k"));
  EXPECT_FALSE(someone.globalStore().value("k"));
  const Texts warnings = f.logs(LogLevel::Warning);
  // One warning for each of the two saves: the task's store and the player's take the same path on
  // failure.
  ASSERT_EQ(warnings.size(), 2u);
  for (const std::string& w : warnings) {
    EXPECT_EQ(w, "Failed to encode global save data: value nested too deeply");
  }
}

TEST(LobbyTask, NotifiesItsPlayerInCbor) {
  TaskFixture f;
  FakeServerPlayer someone(12);
  f.define("job", [&](Task& t) { t.player->doNotify("TaskDone", Value::map({{"score", 7}})); });
  f.start(-2, "job", &someone);
  ASSERT_EQ(someone.notifications().size(), 1u);
  EXPECT_EQ(someone.notifications()[0].command, "TaskDone");
  // The payload is decoded before comparing, so the test depends on the value and not on its exact
  // bytes.
  EXPECT_EQ(testing::payload(someone.notifications()[0]), Value::map({{"score", 7}}));
}

TEST(LobbyTask, ResumeFromInsideItsOwnRunIsHeldBack) {
  TaskFixture f;
  f.define("job", [&](Task& t) {
    // As a host call that resumes the task before it answers.
    EXPECT_FALSE(f.scheduler.resumeRoom(t.id, "delay_done"));
    EXPECT_FALSE(f.scheduler.resumeRoom(t.id, "abort"));
    f.note("went on");
    // The kept abort takes effect here, so the delay does not return and no resume from outside is
    // needed to end the task.
    t.delay(10);
    f.note("after delay");
  });
  FakeLobbyTask& native = f.start(-2, "job");
  // The abort ended the task at its next wait, released once.
  EXPECT_EQ(f.trace, Texts{"went on"});
  EXPECT_EQ(f.running(-2), nullptr);
  EXPECT_EQ(native.refCount(), 0);
  // Two nested resumes, but one warning: the abort was not ignored.
  EXPECT_EQ(f.logs(LogLevel::Warning), Texts{"Task -2 is running; a nested resume is ignored"});
}

TEST(LobbyTask, SchedulerLoadingRunsTasksAsTask) {
  // The plain fixture is used on purpose: TaskFixture would set the task factory itself and hide
  // whether load() does.
  testing::ServerFixture f;
  f.engine->addTaskDef({.type = "job", .handler = [&](Task& t) { f.note(t.type); }});
  f.server.createTask(-2, "job", encodeCbor(Value::map()));
  // load() has to come before newtask, since it is what makes the scheduler build a Task whose
  // handler can run.
  f.scheduler.load();
  f.scheduler.handleRequest("-1,-2,newtask");
  EXPECT_EQ(f.trace, Texts{"job"});
}

}  // namespace
}  // namespace qd
