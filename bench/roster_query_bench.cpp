// The general filter of the UI query module with an empty filter and with a
// skill-description text that no description holds (every skill of every
// general is read), beside the bare listing of the usable generals over the
// same registry: the built-in roster, and a larger one of 600 skills.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/config.h"
#include "framework/host/memory_host_services.h"
#include "ovra/client/ui_util.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/core/package.h"
#include "ovra/init.h"
#include "packages/builtin_packages.h"

namespace {

// The built-in content, started as the program starts it.
class BuiltinRoster {
 public:
  BuiltinRoster()
      : instance_(qd::startup(
            qd::withRuleset({.host = &host_, .packages = &qd::builtinPackageRegistry()}))) {}

 private:
  qd::MemoryHostServices host_{"/game"};
  std::unique_ptr<qd::Instance> instance_;
};

// A larger roster of one's own making: 200 generals of three skills each,
// every skill with a 300-byte description, so the description filter reads
// 600 texts where the listing checks 200 names.
class SyntheticRoster {
 public:
  SyntheticRoster() {
    skills_ = std::make_unique<qd::Package>("bench_skills");
    std::vector<std::unique_ptr<qd::SkillSkeleton>> skels;
    roster_ = std::make_unique<qd::Package>("bench_roster");
    std::vector<std::pair<std::string, std::string>> texts;
    for (int g = 0; g < 200; ++g) {
      qd::General& general =
          qd::General::create(*roster_, "bench_general_" + std::to_string(g), "wei", 4);
      for (int s = 0; s < 3; ++s) {
        std::string name = "bench_skill_" + std::to_string(g) + "_" + std::to_string(s);
        skels.push_back(std::make_unique<qd::SkillSkeleton>(name));
        general.addSkill(name);
        texts.emplace_back(":" + name, std::string(300, 'x'));
      }
    }
    skills_->loadSkillSkels(std::move(skels));
    skills_->install(engine_);
    roster_->install(engine_);
    engine_.postLoad();
    qd::ValueMap table;
    for (auto& [k, v] : texts) table.set(k, v);
    engine_.loadTranslationTable(qd::Value(std::move(table)), qd::configLanguage());
  }

 private:
  qd::MemoryHostServices host_;
  qd::ScopedHostServices hostScope_{host_};
  qd::Engine engine_;
  std::unique_ptr<qd::Package> skills_;
  std::unique_ptr<qd::Package> roster_;
};

// Runs the query over the roster; counts the generals answered.
template <typename Roster, typename Query>
void measure(benchmark::State& state, Query query) {
  Roster roster;
  size_t answered = 0;
  for (auto _ : state) {
    auto names = query();
    answered = names.size();
    benchmark::DoNotOptimize(names);
  }
  state.counters["generals"] = static_cast<double>(qd::rulesetEngine().generalsInOrder().size());
  state.counters["answered"] = static_cast<double>(answered);
}

template <typename Roster>
void BM_RosterAllGenerals(benchmark::State& state) {
  measure<Roster>(state, [] { return qd::rulesetEngine().getAllGenerals(); });
}
BENCHMARK_TEMPLATE(BM_RosterAllGenerals, BuiltinRoster);
BENCHMARK_TEMPLATE(BM_RosterAllGenerals, SyntheticRoster);

template <typename Roster>
void BM_RosterFilterEmpty(benchmark::State& state) {
  const qd::ui_query::GeneralFilter filter;
  measure<Roster>(state, [&] { return qd::ui_query::filterAllGenerals(filter); });
}
BENCHMARK_TEMPLATE(BM_RosterFilterEmpty, BuiltinRoster);
BENCHMARK_TEMPLATE(BM_RosterFilterEmpty, SyntheticRoster);

template <typename Roster>
void BM_RosterFilterSkillDesc(benchmark::State& state) {
  qd::ui_query::GeneralFilter filter;
  filter.skillDesc = "no description holds this (text).";
  measure<Roster>(state, [&] { return qd::ui_query::filterAllGenerals(filter); });
}
BENCHMARK_TEMPLATE(BM_RosterFilterSkillDesc, BuiltinRoster);
BENCHMARK_TEMPLATE(BM_RosterFilterSkillDesc, SyntheticRoster);

}  // namespace
