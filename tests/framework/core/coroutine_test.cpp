// Coroutine: values both ways, statuses with nesting, refusals, errors from
// the body, close and destruction unwinding the stack, and stack reuse.
#include "framework/core/coroutine.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/stack_pool.h"

namespace qd {
namespace {

using Status = Coroutine::Status;

std::string errorOf(auto&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// Records its name in `log` when destroyed: shows which frames unwound.
struct Guard {
  std::vector<std::string>* log;
  std::string name;
  ~Guard() { log->push_back(name); }
};

// Recurses `depth` frames, each holding a Guard, then yields at the bottom.
void nestAndYield(std::vector<std::string>* log, int depth) {
  Guard guard{log, "frame " + std::to_string(depth)};
  if (depth == 0) {
    Coroutine::yield({"deep"});
    log->push_back("after yield");  // must not run when closed
    return;
  }
  nestAndYield(log, depth - 1);
}

// The address of a fresh frame near the top of the caller's stack.
[[gnu::noinline]] int64_t frameAddress() {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
}

// Writes one byte per page over `bytes` of stack below the caller.
[[gnu::noinline]] int touchStack(size_t bytes) {
  volatile char* big = static_cast<volatile char*>(__builtin_alloca(bytes));
  for (size_t i = 0; i < bytes; i += 4096) big[i] = 1;
  return big[0];
}

TEST(Coroutine, PassesValuesBothWays) {
  Coroutine* inside = nullptr;
  Coroutine co([&](ValueList args) {
    inside = Coroutine::running();
    EXPECT_EQ(inside->status(), Status::Running);
    ValueList second = Coroutine::yield({args.at(0).asInt() + 1, "first yield"});
    ValueList third = Coroutine::yield({});
    return ValueList{second.at(0), third.size(), "returned"};
  });
  EXPECT_EQ(co.status(), Status::Suspended);
  EXPECT_EQ(Coroutine::running(), nullptr);

  EXPECT_EQ(co.resume({41, "ignored"}), (ValueList{42, "first yield"}));
  EXPECT_EQ(inside, &co);
  EXPECT_EQ(co.status(), Status::Suspended);
  EXPECT_EQ(Coroutine::running(), nullptr);
  EXPECT_EQ(co.resume({Value::list({1, 2})}), ValueList{});
  EXPECT_EQ(co.resume({"a", "b", "c"}), (ValueList{Value::list({1, 2}), 3, "returned"}));
  EXPECT_EQ(co.status(), Status::Dead);
  EXPECT_EQ(statusName(co.status()), "dead");
}

TEST(Coroutine, InPlaceListsCarryExactlyTheValuesAndKeepTheirStorage) {
  // The body yields in place and by value in turn; the resumer resumes in
  // place. Each side must see exactly what the other handed over, never a
  // leftover of an earlier switch.
  Coroutine co([](ValueList args) {
    ValueList mine = {args.at(0)};
    for (int i = 0; i < 6; ++i) {
      if (i % 2 == 0) {
        mine.push_back(i);
        Coroutine::yieldInPlace(mine);
      } else {
        mine = Coroutine::yield({i, "by value"});
      }
      mine.insert(mine.begin(), Value("got"));
    }
    return mine;
  });
  ValueList values = {"start"};
  const std::vector<ValueList> kExpected = {
      {"start", 0}, {1, "by value"}, {"got", 10, 2}, {3, "by value"}, {"got", 30, 4}, {5, "by value"}};
  for (size_t i = 0; i < kExpected.size(); ++i) {
    co.resumeInPlace(values);
    SCOPED_TRACE(i);
    EXPECT_EQ(values, kExpected[i]);
    values.clear();
    values.push_back(static_cast<int64_t>(i * 10));
  }
  co.resumeInPlace(values);
  EXPECT_EQ(values, (ValueList{"got", 50}));
  EXPECT_EQ(co.status(), Status::Dead);

  // In place on both sides, one list's storage goes in and comes back: after
  // the first round no switch allocates a list.
  Coroutine echo([](ValueList) {
    ValueList mine;
    for (;;) {
      mine.push_back("echo");
      Coroutine::yieldInPlace(mine);
    }
    return ValueList{};
  });
  values = {1, 2, 3, 4};
  echo.resumeInPlace(values);
  const Value* storage = nullptr;
  for (int i = 0; i < 5; ++i) {
    values.clear();
    values.push_back(i);
    echo.resumeInPlace(values);
    EXPECT_EQ(values, (ValueList{i, "echo"}));
    if (i == 0) storage = values.data();  // grown to its size by now
    EXPECT_EQ(values.data(), storage);
  }
  echo.close();
}

TEST(Coroutine, NestedStatusesAndRefusals) {
  std::unique_ptr<Coroutine> a;
  std::unique_ptr<Coroutine> b;
  std::vector<std::string> seen;
  b = std::make_unique<Coroutine>([&](ValueList) {
    seen.push_back(std::string(statusName(a->status())) + "/" +
                   std::string(statusName(b->status())));
    EXPECT_EQ(Coroutine::running(), b.get());
    seen.push_back(errorOf([&] { a->resume(); }));  // normal
    seen.push_back(errorOf([&] { b->resume(); }));  // running
    seen.push_back(errorOf([&] { a->close(); }));
    seen.push_back(errorOf([&] { b->close(); }));
    Coroutine::yield({"from b"});
    return ValueList{"b done"};
  });
  a = std::make_unique<Coroutine>([&](ValueList) {
    ValueList got = b->resume();
    seen.push_back(std::string(statusName(a->status())) + "/" +
                   std::string(statusName(b->status())));
    EXPECT_EQ(Coroutine::running(), a.get());
    got.push_back(b->resume().at(0));
    return got;
  });

  EXPECT_EQ(a->resume(), (ValueList{"from b", "b done"}));
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "normal/running",
                      "cannot resume non-suspended coroutine",
                      "cannot resume non-suspended coroutine",
                      "cannot close a normal coroutine",
                      "cannot close a running coroutine",
                      "running/suspended",
                  }));
  EXPECT_EQ(a->status(), Status::Dead);
  EXPECT_EQ(b->status(), Status::Dead);
  EXPECT_EQ(errorOf([&] { a->resume(); }), "cannot resume dead coroutine");
  EXPECT_EQ(errorOf([] { Coroutine::yield({1}); }), "attempt to yield from outside a coroutine");

  Coroutine inHandler([](ValueList) {
    try {
      throw std::runtime_error("handled");
    } catch (const std::exception&) {
      Coroutine::yield({});
    }
    return ValueList{};
  });
  EXPECT_EQ(errorOf([&] { inHandler.resume(); }), "attempt to yield inside an exception handler");
  EXPECT_EQ(inHandler.status(), Status::Dead);
}

TEST(Coroutine, ExceptionFromBodyKillsAndPropagatesThroughResumers) {
  struct NotStd {};  // any type travels, not just std::exception
  Coroutine inner([](ValueList) -> ValueList {
    Coroutine::yield({});
    throw Error("boom");
  });
  Coroutine outer([&](ValueList) {
    inner.resume();
    Coroutine::yield({"between"});
    inner.resume();  // throws; outer does not catch
    return ValueList{"unreachable"};
  });
  EXPECT_EQ(outer.resume(), ValueList{"between"});
  EXPECT_EQ(errorOf([&] { outer.resume(); }), "boom");
  EXPECT_EQ(inner.status(), Status::Dead);
  EXPECT_EQ(outer.status(), Status::Dead);
  EXPECT_EQ(Coroutine::running(), nullptr);
  EXPECT_EQ(errorOf([&] { inner.resume(); }), "cannot resume dead coroutine");

  Coroutine odd([](ValueList) -> ValueList { throw NotStd{}; });
  EXPECT_THROW(odd.resume(), NotStd);
  EXPECT_EQ(odd.status(), Status::Dead);

  // An exception caught inside the coroutine, kept past a yield and rethrown
  // later, while the resumer handles exceptions of its own in between.
  Coroutine keeper([](ValueList) {
    std::exception_ptr kept;
    try {
      throw std::runtime_error("kept");
    } catch (...) {
      kept = std::current_exception();
    }
    Coroutine::yield({});
    std::rethrow_exception(kept);
    return ValueList{};
  });
  keeper.resume();
  try {
    throw std::logic_error("resumer's own");
  } catch (const std::logic_error&) {
  }
  EXPECT_THROW(
      {
        try {
          keeper.resume();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "kept");
          throw;
        }
      },
      std::runtime_error);
}

TEST(Coroutine, CloseUnwindsFromDeepInNestedCalls) {
  std::vector<std::string> log;
  Coroutine co([&](ValueList) {
    Guard top{&log, "body"};
    nestAndYield(&log, 3);
    return ValueList{};
  });
  EXPECT_EQ(co.resume(), ValueList{"deep"});
  EXPECT_TRUE(log.empty());
  co.close();
  EXPECT_EQ(log, (std::vector<std::string>{"frame 0", "frame 1", "frame 2", "frame 3", "body"}));
  EXPECT_EQ(co.status(), Status::Dead);
  co.close();  // dead: nothing happens
  EXPECT_EQ(log.size(), 5u);
  EXPECT_EQ(errorOf([&] { co.resume(); }), "cannot resume dead coroutine");

  Coroutine unstarted([&](ValueList) {
    log.push_back("unstarted ran");
    return ValueList{};
  });
  unstarted.close();
  EXPECT_EQ(unstarted.status(), Status::Dead);
  EXPECT_EQ(log.size(), 5u);
}

TEST(Coroutine, UnwindPassesHandlers) {
  std::vector<std::string> log;
  Coroutine co([&](ValueList) {
    Guard guard{&log, "guard"};
    try {
      try {
        Coroutine::yield({});
      } catch (const std::exception&) {
        log.push_back("std::exception handler");
      }
    } catch (...) {
      log.push_back("catch-all rethrows");
      throw;
    }
    log.push_back("after handlers");
    return ValueList{};
  });
  co.resume();
  co.close();
  EXPECT_EQ(log, (std::vector<std::string>{"catch-all rethrows", "guard"}));

  // A handler that swallows the unwind cannot keep the coroutine alive: its
  // next yield unwinds again.
  log.clear();
  Coroutine stubborn([&](ValueList) {
    Guard guard{&log, "guard"};
    try {
      Coroutine::yield({});
    } catch (...) {
      log.push_back("swallowed");
    }
    Coroutine::yield({});
    log.push_back("after second yield");
    return ValueList{};
  });
  stubborn.resume();
  stubborn.close();
  EXPECT_EQ(log, (std::vector<std::string>{"swallowed", "guard"}));
  EXPECT_EQ(stubborn.status(), Status::Dead);

  // An error raised while unwinding leaves close().
  Coroutine failing([](ValueList) {
    try {
      Coroutine::yield({});
    } catch (...) {
    }
    throw Error("while closing");
    return ValueList{};
  });
  failing.resume();
  EXPECT_EQ(errorOf([&] { failing.close(); }), "while closing");
  EXPECT_EQ(failing.status(), Status::Dead);
}

TEST(Coroutine, DestroyingSuspendedRunsDestructors) {
  std::vector<std::string> log;
  auto co = std::make_unique<Coroutine>([&](ValueList) {
    nestAndYield(&log, 1);
    return ValueList{};
  });
  co->resume();
  co.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"frame 0", "frame 1"}));

  // A coroutine that owns another: closing the outer one destroys the inner
  // one on its stack, which unwinds in turn.
  log.clear();
  Coroutine outer([&](ValueList) {
    Guard guard{&log, "outer"};
    Coroutine inner([&](ValueList) {
      Guard guard{&log, "inner"};
      Coroutine::yield({});
      return ValueList{};
    });
    inner.resume();
    Coroutine::yield({});
    return ValueList{};
  });
  outer.resume();
  outer.close();
  EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
}

TEST(Coroutine, BodyMayOwnItsCoroutine) {
  // A task keeps its coroutine, and the body keeps the task alive while it
  // runs: the body's end releases the last owner of the coroutine.
  struct Task {
    std::unique_ptr<Coroutine> co;
  };
  for (bool fails : {false, true}) {
    auto task = std::make_shared<Task>();
    task->co = std::make_unique<Coroutine>([task, fails](ValueList) -> ValueList {
      if (fails) throw Error("failed");
      return {"done"};
    });
    std::weak_ptr<Task> watch = task;
    Coroutine& co = *task->co;
    task.reset();
    if (fails) {
      EXPECT_EQ(errorOf([&] { co.resume(); }), "failed");
    } else {
      EXPECT_EQ(co.resume(), ValueList{"done"});
    }
    EXPECT_TRUE(watch.expired());
  }
}

TEST(Coroutine, StacksComeFromThePool) {
  StackPool::drain();
  const StackPoolStats start = StackPool::stats();
  Coroutine first([](ValueList) { return ValueList{frameAddress()}; });
  const int64_t firstTop = first.resume().at(0).asInt();
  EXPECT_EQ(StackPool::stats().created, start.created + 1);
  EXPECT_EQ(StackPool::stats().pooled, 1u);  // back in the pool once the body ended

  Coroutine second([](ValueList) {
    // Nearly the whole reserved size is usable (pages committed on touch).
    Coroutine::yield({touchStack(900 * 1024)});
    return ValueList{frameAddress()};
  });
  second.resume();
  EXPECT_EQ(StackPool::stats().created, start.created + 1);
  EXPECT_EQ(StackPool::stats().reused, start.reused + 1);
  EXPECT_EQ(StackPool::stats().pooled, 0u);
  // The same stack: near its top, the two bodies' frames lie within a page
  // (distinct stacks are a whole mapping apart).
  EXPECT_LT(std::abs(second.resume().at(0).asInt() - firstTop), 4096);

  // Closed and failed coroutines give their stacks back too; the free list
  // keeps at most kMaxPooledStacks and unmaps the rest, and trims every stack
  // that sinks below the hot top of the list.
  const auto deepCoroutines = [](size_t count) {
    std::vector<std::unique_ptr<Coroutine>> many;
    for (size_t i = 0; i < count; ++i) {
      many.push_back(std::make_unique<Coroutine>([](ValueList) -> ValueList {
        Coroutine::yield({touchStack(64 * 1024)});
        throw Error("fail");
      }));
      EXPECT_EQ(many.back()->resume(), ValueList{1});
    }
    return many;
  };
  std::vector<std::unique_ptr<Coroutine>> many = deepCoroutines(kMaxPooledStacks + 3);
  EXPECT_EQ(StackPool::stats().pooled, 0u);
  EXPECT_THROW(many[0]->resume(), Error);
  many.clear();
  StackPoolStats end = StackPool::stats();
  EXPECT_EQ(end.pooled, kMaxPooledStacks);
  EXPECT_EQ(end.unmapped, start.unmapped + 3);
  EXPECT_EQ(end.created, start.created + kMaxPooledStacks + 3);
  EXPECT_EQ(end.trimmed, start.trimmed + kMaxPooledStacks - kHotPooledStacks);

  // Trimmed stacks serve deep coroutines again.
  many = deepCoroutines(kMaxPooledStacks);
  many.clear();
  end = StackPool::stats();
  EXPECT_EQ(end.created, start.created + kMaxPooledStacks + 3);
  EXPECT_EQ(end.reused, start.reused + 1 + kMaxPooledStacks + 1);
}

TEST(CoroutineDeathTest, OverflowHitsTheGuardPage) {
  // Past the reserved size the guard page faults instead of writing into
  // whatever mapping lies below.
  EXPECT_DEATH(
      {
        Coroutine co([](ValueList) { return ValueList{touchStack(kCoroutineStackSize + 8192)}; });
        co.resume();
      },
      "");
}

TEST(Coroutine, SafePointHookSeesEveryResumeAndYield) {
  static std::vector<std::string>* log = nullptr;
  std::vector<std::string> seen;
  log = &seen;
  Coroutine co([](ValueList) {
    Coroutine::yield({});
    Coroutine::yield({});
    return ValueList{};
  });
  Coroutine::setSafePointHook([](Coroutine& c, Coroutine::SafePoint point) {
    log->push_back(std::string(point == Coroutine::SafePoint::Resume ? "resume " : "yield ") +
                   std::string(statusName(c.status())));
  });
  co.resume();
  co.resume();
  Coroutine::setSafePointHook(nullptr);
  co.resume();
  EXPECT_EQ(seen, (std::vector<std::string>{"resume suspended", "yield running",
                                            "resume suspended", "yield running"}));

  // A hook that throws at a resume leaves the coroutine suspended.
  Coroutine::setSafePointHook([](Coroutine&, Coroutine::SafePoint point) {
    if (point == Coroutine::SafePoint::Resume) throw Error("watchdog");
  });
  Coroutine idle([](ValueList) { return ValueList{}; });
  EXPECT_EQ(errorOf([&] { idle.resume(); }), "watchdog");
  Coroutine::setSafePointHook(nullptr);
  EXPECT_EQ(idle.status(), Status::Suspended);
}

}  // namespace
}  // namespace qd
