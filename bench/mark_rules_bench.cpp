// The hand-limit query under the standard package's global hand-limit rule,
// with 0, 10 and 50 marks that name no hand-limit rule: the mark walk must
// stay cheap beside the rest of the query.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/core/current_room.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/core/skill_type/status_skills.h"
#include "packages/standard/aux_skills_dir/init.h"
#include "tests/ovra/core/card_world.h"

namespace {

void BM_HandLimitWithUnrelatedMarks(benchmark::State& state) {
  qd::testing::CardWorld world;
  auto room = qd::testing::makeRoom(5);
  qd::RoomInstanceGuard scope(room.get());
  auto rule = qd::standard::max_cards_skill::declare();
  rule->createSkill();
  room->addStatusSkill(dynamic_cast<qd::StatusSkill*>(rule->effects.front()));
  qd::Player& p = *room->playerById(1);
  p.setRole("lord");
  p.setHp(4);
  for (int i = 0; i < state.range(0); ++i)
    p.setMark("unrelated_" + std::to_string(i), qd::Value(1));
  for (auto _ : state) benchmark::DoNotOptimize(p.getMaxCards());
}
BENCHMARK(BM_HandLimitWithUnrelatedMarks)->Arg(0)->Arg(10)->Arg(50);

}  // namespace
