// Values and marks on the paths every rule takes: mark reads by a long name,
// setting and removing a mark on a player with many, reading an absent
// table mark, reading map members and list elements, looking keys up in a
// screen item's small map, copying a list handle, assigning and building
// small records. Heap allocations are counted per iteration.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/alloc_counter.h"
#include "framework/core/player_base.h"
#include "framework/core/value.h"

namespace qd {
namespace {

void countAllocations(benchmark::State& state, uint64_t before) {
  state.counters["allocs/iter"] = benchmark::Counter(
      static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations()));
}

// Longer than the 15 bytes a std::string holds without the heap.
constexpr std::string_view kLongName = "@@AddMaxCards-turn-extra";

// A player with `count` number marks, the long-named one among them.
void addMarks(PlayerBase& p, int count) {
  p.setMark(kLongName, 3);
  for (int i = 1; i < count; ++i) p.setMark("mark" + std::to_string(i), i);
}

void BM_MarkGetLongName(benchmark::State& state) {
  PlayerBase p;
  addMarks(p, static_cast<int>(state.range(0)));
  const uint64_t before = bench::allocations();
  for (auto _ : state) benchmark::DoNotOptimize(p.getMark(kLongName));
  countAllocations(state, before);
}
BENCHMARK(BM_MarkGetLongName)->ArgName("marks")->Arg(4)->Arg(21);

// Set then remove one mark: on 21 marks the map keeps a hash index.
void BM_MarkSetRemove(benchmark::State& state) {
  PlayerBase p;
  addMarks(p, static_cast<int>(state.range(0)));
  const uint64_t before = bench::allocations();
  for (auto _ : state) {
    p.setMark("@temporary", 1);
    p.setMark("@temporary", 0);
  }
  countAllocations(state, before);
}
BENCHMARK(BM_MarkSetRemove)->ArgName("marks")->Arg(4)->Arg(21);

void BM_GetTableMarkAbsent(benchmark::State& state) {
  PlayerBase p;
  addMarks(p, 4);
  const uint64_t before = bench::allocations();
  for (auto _ : state) benchmark::DoNotOptimize(p.getTableMark("contracted_skills"));
  countAllocations(state, before);
}
BENCHMARK(BM_GetTableMarkAbsent);

// Reads of a record's members and elements, as event data is read.
void BM_ValueGetAt(benchmark::State& state) {
  const Value record = Value::map({{"from", 1}, {"to", 2}, {"cards", Value::list({11, 12, 13})}});
  const uint64_t before = bench::allocations();
  for (auto _ : state) {
    int64_t sum = 0;
    const Value& cards = record.get("cards");
    for (size_t i = 0; i < cards.size(); ++i) sum += cards.at(i).asInt();
    sum += record.get("from").asInt();
    benchmark::DoNotOptimize(sum);
  }
  countAllocations(state, before);
}
BENCHMARK(BM_ValueGetAt);

// A screen item's fields: a few short keys, looked up present and absent,
// as each refresh of a screen asks them.
void BM_ValueMapFind(benchmark::State& state) {
  ValueMap fields;
  fields.append("enabled", false);
  fields.append("id", 7);
  fields.append("selected", false);
  fields.append("state", "normal");
  fields.append("card", Value::list());
  constexpr std::string_view kKeys[] = {"selected", "state", "enabled", "skills", "id"};
  const uint64_t before = bench::allocations();
  for (auto _ : state)
    for (std::string_view key : kKeys) benchmark::DoNotOptimize(fields.find(key));
  countAllocations(state, before);
}
BENCHMARK(BM_ValueMapFind);

// Overwriting a record's members with scalars and texts, as event data and
// replies are filled in: copies that replace one kind with another.
void BM_ValueAssign(benchmark::State& state) {
  const Value sources[] = {Value(3), Value(true), Value("slash"), Value(2.5), Value()};
  Value target;
  const uint64_t before = bench::allocations();
  for (auto _ : state)
    for (const Value& v : sources) {
      target = v;
      benchmark::DoNotOptimize(target);
    }
  countAllocations(state, before);
}
BENCHMARK(BM_ValueAssign);

// A log line's record and an id list made and dropped, as every packet
// payload is: the lists and maps come back from their pool with room kept.
void BM_ValueLiterals(benchmark::State& state) {
  const uint64_t before = bench::allocations();
  for (auto _ : state) {
    Value ids = Value::list();
    for (int id = 1; id <= 4; ++id) ids.asList().push_back(id);
    Value log = Value::map({{"type", "#UseCard"}, {"from", 2}, {"to", ids}});
    log.asMap().set("card", Value::list({11, 12}));
    benchmark::DoNotOptimize(log);
  }
  countAllocations(state, before);
}
BENCHMARK(BM_ValueLiterals);

// Copying and dropping a list handle: one reference count up and down.
void BM_ValueCopyList(benchmark::State& state) {
  const Value list = Value::list({1, 2, 3});
  for (auto _ : state) {
    Value copy = list;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_ValueCopyList);

}  // namespace
}  // namespace qd
