// The general filter of the UI query module over the built-in roster: with
// an empty filter and with a skill-description text that no description
// holds (every skill of every general is read), beside the bare listing of
// the usable generals over the same registry.
#include <benchmark/benchmark.h>

#include <memory>

#include "framework/host/memory_host_services.h"
#include "ovra/client/ui_util.h"
#include "ovra/core/engine.h"
#include "ovra/init.h"
#include "packages/builtin_packages.h"

namespace {

template <typename Query>
void overBuiltinRoster(benchmark::State& state, Query query) {
  qd::MemoryHostServices host("/game");
  std::unique_ptr<qd::Instance> instance =
      qd::startup(qd::withRuleset({.host = &host, .packages = &qd::builtinPackageRegistry()}));
  size_t answered = 0;
  for (auto _ : state) {
    auto names = query();
    answered = names.size();
    benchmark::DoNotOptimize(names);
  }
  state.counters["generals"] = static_cast<double>(qd::rulesetEngine().generalsInOrder().size());
  state.counters["answered"] = static_cast<double>(answered);
}

void BM_RosterAllGenerals(benchmark::State& state) {
  overBuiltinRoster(state, [] { return qd::rulesetEngine().getAllGenerals(); });
}
BENCHMARK(BM_RosterAllGenerals);

void BM_RosterFilterEmpty(benchmark::State& state) {
  const qd::ui_query::GeneralFilter filter;
  overBuiltinRoster(state, [&] { return qd::ui_query::filterAllGenerals(filter); });
}
BENCHMARK(BM_RosterFilterEmpty);

void BM_RosterFilterSkillDesc(benchmark::State& state) {
  qd::ui_query::GeneralFilter filter;
  filter.skillDesc = "no description holds this (text).";
  overBuiltinRoster(state, [&] { return qd::ui_query::filterAllGenerals(filter); });
}
BENCHMARK(BM_RosterFilterSkillDesc);

}  // namespace
