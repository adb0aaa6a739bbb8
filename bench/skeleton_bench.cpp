// The use check of an active effect built from its declaration, by the
// limit checks its attribute asks for: (0) none, (1) the skill's turn
// limit, (2) four declared branch limits and no scope limit, the branch
// test run in the four scopes. Heap allocations are counted per call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "framework/core/current_room.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/core/skill_type/active_skill.h"
#include "tests/ovra/core/card_world.h"

namespace {

void BM_ActiveCanUseByLimitChecks(benchmark::State& state) {
  qd::testing::CardWorld world;
  auto room = qd::testing::makeRoom(3);
  qd::RoomInstanceGuard guard(room.get());

  qd::SkillSpec spec{.name = "bench_active"};
  qd::SkillEffectAttribute attribute{};
  if (state.range(0) == 1) spec.max_turn_use_time = 2;
  if (state.range(0) == 2) {
    qd::BranchLimitTable table;
    for (const char* branch : {"a", "b", "c", "d"}) table[branch] = {{qd::HistoryScope::Turn, 1}};
    spec.max_branches_use_time = table;
  }
  if (state.range(0) > 0) attribute.check_skill_limit = true;
  auto skel = qd::CreateSkill(std::move(spec));
  skel->addEffect("active", qd::ActiveSpec{}, attribute);
  auto* skill = dynamic_cast<qd::ActiveSkill*>(skel->createSkill());

  qd::Player& user = *room->playerById(1);
  user.addSkillUseHistory("bench_active");
  user.addSkillBranchUseHistory("bench_active", "a");
  const qd::Value extra;
  const uint64_t before = qd::bench::allocations();
  for (auto _ : state) benchmark::DoNotOptimize(skill->canUse(user, nullptr, extra));
  state.counters["allocs/call"] =
      static_cast<double>(qd::bench::allocations() - before) / state.iterations();
}
BENCHMARK(BM_ActiveCanUseByLimitChecks)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
