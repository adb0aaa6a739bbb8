// Whole robot games: 20 seeded 8-seat games of the role mode with every
// built-in package, played by the seats' computer players to their end.
// CPU time and heap allocations per game.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/alloc_counter.h"
#include "framework/host/memory_host_services.h"
#include "ovra/init.h"
#include "packages/builtin_packages.h"
#include "tests/packages/robot_game.h"

namespace {

constexpr int kGames = 20;

void BM_RoleRobotGames(benchmark::State& state) {
  qd::MemoryHostServices host("/game");
  std::unique_ptr<qd::Instance> instance =
      qd::startup(qd::withRuleset({.host = &host, .packages = &qd::builtinPackageRegistry()}));
  uint64_t allocs = 0;
  int64_t games = 0;
  for (auto _ : state) {
    const uint64_t before = qd::bench::allocations();
    for (int g = 0; g < kGames; ++g)
      benchmark::DoNotOptimize(qd::testing::playRobotGame(instance->engine(), 8, 1000 + g,
                                                          static_cast<size_t>(g) * 8,
                                                          /*keepLog=*/false));
    allocs += qd::bench::allocations() - before;
    games += kGames;
  }
  state.counters["allocs/game"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(games));
  state.SetItemsProcessed(games);
}
BENCHMARK(BM_RoleRobotGames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
