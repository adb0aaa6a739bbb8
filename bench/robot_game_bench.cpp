// Whole robot games played by the seats' computer players to their end.
// On the fake host: 20 seeded 8-seat games of the role mode with every
// built-in package, CPU time and heap allocations per game. On the local
// host, as `quendrel bench` plays them: one seeded 8-seat game, the same
// game with every card id sent to every connection (the host's masking
// off), and a 2-seat game.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/alloc_counter.h"
#include "framework/host/local/robot_games.h"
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

// Arguments: seats, and 1 for the host's masking on.
void BM_LocalRobotGame(benchmark::State& state) {
  qd::VirtualClock clock;
  qd::MemoryHostServices memory("/game");
  qd::ClockedHostServices host(memory, clock);
  std::unique_ptr<qd::Instance> instance =
      qd::startup(qd::withRuleset({.host = &host, .packages = &qd::builtinPackageRegistry()}));
  const int seats = static_cast<int>(state.range(0));
  const qd::RobotGamesOptions options{
      .games = {{.mode = "aaa_role_mode", .seats = seats, .seed = 42}},
      .fullView = state.range(1) == 0};
  int64_t packets = 0;
  int64_t events = 0;
  for (auto _ : state) {
    memory.clearCaptured();
    const qd::RobotGamesResult result = qd::playRobotGames(host, options);
    if (!result.failures.empty()) state.SkipWithError(result.failures.front().c_str());
    packets += result.packets;
    events += result.events;
  }
  state.counters["packets/game"] = benchmark::Counter(
      static_cast<double>(packets), benchmark::Counter::kAvgIterations);
  state.counters["events/game"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LocalRobotGame)
    ->ArgNames({"seats", "masked"})
    ->Args({8, 1})
    ->Args({8, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
