// Event loop costs side by side: a bare fiber created and run to its end
// (what one event would cost at least if it had a coroutine of its own), one
// empty game event executed through the loop (also under the watchdog of the
// child process), and 100,000 events nested
// three deep with clean-up steps. Heap allocations are counted per event.
#include <benchmark/benchmark.h>

#include <boost/context/fiber.hpp>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#include "bench/alloc_counter.h"
#include "framework/core/coroutine.h"
#include "framework/core/room_base.h"
#include "framework/core/stack_pool.h"
#include "framework/host/memory_host_services.h"
#include "framework/server/event_room.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "framework/server/rpc/watchdog.h"

namespace {
uint64_t allocationCount() { return qd::bench::allocations(); }
}  // namespace

namespace qd {
namespace {

namespace ctx = boost::context;

class BenchRoom : public EventRoom {
 public:
  RoomBase& roomRecord() override { return record; }
  void setGameStarted(bool) override {}
  void doBroadcastNotify(std::string_view, const Value&) override {}
  void sendLog(const LogMessage&) override {}
  void gameOver(std::string_view) override {}
  void arrangeSeats(std::span<PlayerBase* const>) override {}
  RoomBase record;
};

// A logic whose game flow is a function pointer with a context.
class BenchLogic : public GameLogic {
 public:
  using Flow = void (*)(BenchLogic& logic, int64_t count);
  BenchLogic(EventRoom& room, Flow flow, int64_t count)
      : GameLogic(room), flow_(flow), count_(count) {}
  void run() override { flow_(*this, count_); }

 private:
  Flow flow_;
  int64_t count_;
};

// Runs one game whose flow is `flow`, in a room main coroutine of its own.
void playGame(BenchLogic::Flow flow, int64_t count) {
  BenchRoom room;
  BenchLogic logic(room, flow, count);
  Coroutine main([&logic](ValueList) {
    logic.start();
    return ValueList{};
  });
  main.resume();
}

const EventClass& emptyClass() {
  static const EventClass k("GameEvent.Empty", &GameEvent::klass());
  return k;
}

// (a) A bare Boost.Context fiber on a pooled stack, created and run to its end.
void BM_BareFiber(benchmark::State& state) {
  for (auto _ : state) {
    ctx::fiber f(std::allocator_arg, PooledStackAllocator{},
                 [](ctx::fiber&& caller) { return std::move(caller); });
    f = std::move(f).resume();
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_BareFiber);

// Events per game in (b): long enough that the game's own set-up does not
// count, short enough that the history stays in cache as in a real game.
constexpr int64_t kEventsPerGame = 4096;

// (b) One game event with an empty body executed through the loop: made,
// pushed (id, history, recorder), body, clean-up event, popped, exit steps,
// and freed with its game.
void BM_EmptyEvent(benchmark::State& state) {
  MemoryHostServices host;
  ScopedHostServices scoped(host);
  uint64_t allocations = 0;
  int64_t events = 0;
  while (state.KeepRunningBatch(kEventsPerGame)) {
    const uint64_t before = allocationCount();
    playGame(
        [](BenchLogic& logic, int64_t count) {
          for (int64_t i = 0; i < count; ++i) {
            ExecResult r = emptyClass().create(logic).exec();
            benchmark::DoNotOptimize(r);
          }
        },
        kEventsPerGame);
    allocations += allocationCount() - before;
    events += kEventsPerGame;
  }
  state.counters["allocs/event"] = static_cast<double>(allocations) / static_cast<double>(events);
}
BENCHMARK(BM_EmptyEvent);

// (b) under the child process's watchdog: every safe point (resume, yield,
// event push) is checked against the running coroutine's deadline.
void BM_EmptyEventWatched(benchmark::State& state) {
  rpc::Watchdog watchdog;
  BM_EmptyEvent(state);
}
BENCHMARK(BM_EmptyEventWatched);

// An event whose body starts one child until the third level, and whose
// clean-up step counts.
class NestedEvent : public GameEvent {
 public:
  NestedEvent(GameLogic& logic, int level) : GameEvent(logic, klass()), level_(level) {}
  static const EventClass& klass() {
    static const EventClass k("GameEvent.Nested", &GameEvent::klass());
    return k;
  }
  Value main() override {
    if (level_ < 3) logic().createEvent<NestedEvent>(level_ + 1).exec();
    return Value(level_);
  }
  void clear() override { ++cleaned; }
  static inline int64_t cleaned = 0;

 private:
  int level_;
};

// (c) 100,000 events nested three deep (33,334 chains), each with a
// clean-up step; time per 100,000 events.
void BM_NestedEvents(benchmark::State& state) {
  MemoryHostServices host;
  ScopedHostServices scoped(host);
  constexpr int64_t kChains = 33334;
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = allocationCount();
    playGame(
        [](BenchLogic& logic, int64_t chains) {
          for (int64_t i = 0; i < chains; ++i) logic.createEvent<NestedEvent>(1).exec();
        },
        kChains);
    allocations += allocationCount() - before;
  }
  state.counters["allocs/event"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * kChains * 3);
  state.counters["events"] = static_cast<double>(kChains * 3);
  state.SetItemsProcessed(state.iterations() * kChains * 3);
}
BENCHMARK(BM_NestedEvents)->Unit(benchmark::kMillisecond);

// (d) One event with two extra clean-up steps and two extra exit steps, each
// a closure too large for std::function's inline buffer, as content's are.
void BM_EventWithSteps(benchmark::State& state) {
  MemoryHostServices host;
  ScopedHostServices scoped(host);
  uint64_t allocations = 0;
  int64_t events = 0;
  while (state.KeepRunningBatch(kEventsPerGame)) {
    const uint64_t before = allocationCount();
    playGame(
        [](BenchLogic& logic, int64_t count) {
          int64_t a = 0, b = 0, c = 0;
          for (int64_t i = 0; i < count; ++i) {
            GameEvent& e = emptyClass().create(logic);
            for (int k = 0; k < 2; ++k) {
              e.addCleaner([&a, &b, &c](GameEvent&) { a += b + c; });
              e.addExitFunc([&a, &b, &c](GameEvent&) { b += a + c; });
            }
            ExecResult r = e.exec();
            benchmark::DoNotOptimize(r);
          }
          benchmark::DoNotOptimize(a + b);
        },
        kEventsPerGame);
    allocations += allocationCount() - before;
    events += kEventsPerGame;
  }
  state.counters["allocs/event"] = static_cast<double>(allocations) / static_cast<double>(events);
}
BENCHMARK(BM_EventWithSteps);

}  // namespace
}  // namespace qd
