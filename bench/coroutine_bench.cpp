// Coroutine costs: a bare fiber on Boost's stack allocators and on the pooled
// one, a Coroutine's whole life, a resume/yield round trip, a room's wait
// with lists built anew or passed in place, and what trimming
// a pooled stack costs the next coroutine that runs deep on it.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/context/fiber.hpp>
#include <boost/context/fixedsize_stack.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include "bench/alloc_counter.h"
#include "framework/core/coroutine.h"
#include "framework/core/stack_pool.h"

namespace qd {
namespace {

namespace ctx = boost::context;

ctx::fiber finish(ctx::fiber&& caller) { return std::move(caller); }

// Writes one byte per page over `bytes` of stack below the caller.
[[gnu::noinline]] int touchStack(size_t bytes) {
  volatile char* area = static_cast<volatile char*>(__builtin_alloca(bytes));
  for (size_t i = 0; i < bytes; i += 4096) area[i] = 1;
  return area[0];
}

// A fiber with Boost's default allocator (fixedsize_stack: malloc'ed, no
// guard page), created and run to its end.
void BM_FiberDefaultStack(benchmark::State& state) {
  for (auto _ : state) {
    ctx::fiber f(finish);
    f = std::move(f).resume();
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_FiberDefaultStack);

// The same on a fresh guard-paged mapping of our size each time: what every
// coroutine would pay without the pool.
void BM_FiberFreshGuardedStack(benchmark::State& state) {
  for (auto _ : state) {
    ctx::fiber f(std::allocator_arg, ctx::protected_fixedsize_stack(kCoroutineStackSize), finish);
    f = std::move(f).resume();
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_FiberFreshGuardedStack);

// The same with the pooled allocator (the stack comes back from the pool).
void BM_FiberPooledStack(benchmark::State& state) {
  for (auto _ : state) {
    ctx::fiber f(std::allocator_arg, PooledStackAllocator{}, finish);
    f = std::move(f).resume();
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_FiberPooledStack);

// A Coroutine created, resumed once with an argument, and run to its end.
void BM_CoroutineCreateRun(benchmark::State& state) {
  for (auto _ : state) {
    Coroutine co([](ValueList args) { return args; });
    ValueList out = co.resume({1});
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_CoroutineCreateRun);

// A bare fiber's switch in and back out, for comparison with the round trip
// below.
void BM_FiberRoundTrip(benchmark::State& state) {
  ctx::fiber f(std::allocator_arg, PooledStackAllocator{}, [](ctx::fiber&& caller) {
    for (;;) caller = std::move(caller).resume();
    return std::move(caller);
  });
  for (auto _ : state) {
    f = std::move(f).resume();
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_FiberRoundTrip);

// One resume and one yield on a live coroutine, a value each way. With the
// argument 1 a trivial safe-point hook is set, to show its cost.
void BM_CoroutineRoundTrip(benchmark::State& state) {
  static int64_t safePoints = 0;
  if (state.range(0) == 1) {
    Coroutine::setSafePointHook([](Coroutine&, Coroutine::SafePoint) { ++safePoints; });
  }
  Coroutine co([](ValueList args) {
    for (;;) args = Coroutine::yield(std::move(args));
    return ValueList{};
  });
  co.resume({0});
  ValueList args{0};
  for (auto _ : state) {
    args = co.resume(std::move(args));
    benchmark::DoNotOptimize(args);
  }
  Coroutine::setSafePointHook(nullptr);
  co.close();
}
BENCHMARK(BM_CoroutineRoundTrip)->ArgName("hook")->Arg(0)->Arg(1);

// A room's wait: the coroutine yields a fresh two-value list (the request
// and its data) and is resumed with a one-value list (the wake-up reason).
// in_place 0 builds the lists anew each time, 1 passes kept lists in place.
void BM_CoroutineRoomWait(benchmark::State& state) {
  const bool inPlace = state.range(0) == 1;
  Coroutine co([inPlace](ValueList) {
    ValueList kept;
    for (int64_t i = 0;; ++i) {
      if (inPlace) {
        kept.clear();
        kept.emplace_back("__handleRequest");
        kept.emplace_back(i);
        Coroutine::yieldInPlace(kept);
      } else {
        kept = Coroutine::yield({"__handleRequest", i});
      }
      benchmark::DoNotOptimize(kept);
    }
    return ValueList{};
  });
  ValueList wake;
  co.resume({});
  const uint64_t before = bench::allocations();
  for (auto _ : state) {
    if (inPlace) {
      wake.clear();
      wake.emplace_back("delay_done");
      co.resumeInPlace(wake);
    } else {
      wake = co.resume({"delay_done"});
    }
    benchmark::DoNotOptimize(wake);
  }
  state.counters["allocs/iter"] = benchmark::Counter(
      static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations()));
  co.close();
}
BENCHMARK(BM_CoroutineRoomWait)->ArgName("in_place")->Arg(0)->Arg(1);

// `burst` fibers on pooled stacks, each touching `kib` KiB of its stack, all
// alive at once and then run to their ends (time per fiber). policy 0 keeps
// whole stacks, 1 trims every released stack (so the next deep run faults its
// pages in again), 2 is the default (only stacks below the hot top of the free
// list are trimmed).
void BM_PooledStackTrim(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * 1024;
  const size_t burst = static_cast<size_t>(state.range(1));
  const StackTrimPolicy before = StackPool::trimPolicy();
  StackTrimPolicy policy;
  if (state.range(2) == 0) policy.keepCommitted = kCoroutineStackSize;
  if (state.range(2) == 1) policy.hotStacks = 0;
  StackPool::setTrimPolicy(policy);
  StackPool::drain();
  const uint64_t trimmedBefore = StackPool::stats().trimmed;
  std::vector<ctx::fiber> fibers(burst);
  for (auto _ : state) {
    for (ctx::fiber& f : fibers) {
      f = ctx::fiber(std::allocator_arg, PooledStackAllocator{}, [bytes](ctx::fiber&& caller) {
        benchmark::DoNotOptimize(touchStack(bytes));
        return std::move(caller).resume();
      });
      f = std::move(f).resume();
    }
    for (ctx::fiber& f : fibers) f = std::move(f).resume();
  }
  const double runs = static_cast<double>(state.iterations() * burst);
  state.counters["ns/fiber"] = benchmark::Counter(runs, benchmark::Counter::kIsRate |
                                                            benchmark::Counter::kInvert);
  state.counters["trims/fiber"] =
      static_cast<double>(StackPool::stats().trimmed - trimmedBefore) / runs;
  StackPool::setTrimPolicy(before);
  StackPool::drain();
}
BENCHMARK(BM_PooledStackTrim)
    ->ArgNames({"kib", "burst", "policy"})
    ->ArgsProduct({{4, 64, 256}, {1, 32}, {0, 1, 2}});

}  // namespace
}  // namespace qd
