// Making and dropping one event record, as every action does: from the heap
// and from a game's record pool. Heap allocations are counted per record.
#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>
#include <vector>

#include "bench/alloc_counter.h"
#include "framework/core/record_pool.h"
#include "framework/core/trigger_data.h"

namespace qd {
namespace {

// About the size of a damage record.
struct BenchSpec {
  static constexpr std::string_view kRecordName = "BenchData";
  void* from = nullptr;
  void* to = nullptr;
  int damage = 1;
  int nature = 1;
  bool prevented = false;
  Value card{};
};
using BenchData = PlainRecord<BenchSpec>;

template <typename Make>
void run(benchmark::State& state, Make make) {
  const uint64_t before = bench::allocations();
  for (auto _ : state) {
    RecordRef<BenchData> record = make();
    benchmark::DoNotOptimize(record.get());
  }
  state.counters["allocs/record"] = benchmark::Counter(
      static_cast<double>(bench::allocations() - before), benchmark::Counter::kAvgIterations);
}

void BM_RecordFromHeap(benchmark::State& state) {
  run(state, [] { return makeRecord<BenchData>(BenchSpec{.damage = 2}); });
}
BENCHMARK(BM_RecordFromHeap);

void BM_RecordFromPool(benchmark::State& state) {
  RecordPool::Owner pool;
  run(state, [&] { return makeRecord<BenchData>(*pool.get(), BenchSpec{.damage = 2}); });
}
BENCHMARK(BM_RecordFromPool);

}  // namespace
}  // namespace qd
