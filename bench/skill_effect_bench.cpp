// The skill-effect executor on its hot paths, in a card-game room of 8
// seats: (a) a card effect (only the two timing points), (b) a muted skill
// effect that is counted in the histories but announces nothing, (c) an
// announced one (voice, invoke log and animation to every seat). Heap
// allocations are counted per use.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "framework/core/skill.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/skill_use_data.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/card_world.h"
#include "tests/ovra/core/seat_ring.h"

namespace {

constexpr int kSeats = 8;

void useInRoom(benchmark::State& state, qd::Skill& skill) {
  qd::testing::CardWorld world;
  qd::QdTest t({.seats = kSeats, .makeRoom = [](qd::NativeRoom& native) {
                  return std::make_unique<qd::Room>(native);
                }});
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = dynamic_cast<qd::Room&>(server);
    qd::testing::seatInRing(room);
    room.setCurrent(room.cardPlayers()[0]);
    qd::Player& user = *room.cardPlayers()[0];
    qd::SkillUseData use{.from = &user};
    const std::function<bool()> effect = [] { return false; };
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) benchmark::DoNotOptimize(room.uses().useSkill(user, skill, effect, use));
    state.counters["allocs/use"] =
        static_cast<double>(qd::bench::allocations() - before) / state.iterations();
  });
}

void BM_CardEffect(benchmark::State& state) {
  qd::Skill skill("slash_skill");
  skill.cardSkill = true;
  useInRoom(state, skill);
}
BENCHMARK(BM_CardEffect);

void BM_MutedSkillEffect(benchmark::State& state) {
  qd::SkillSkeleton skeleton("bench_muted");
  skeleton.effect_names = {"#bench_muted_main_skill"};
  qd::Skill skill("bench_muted");
  skill.skeleton = &skeleton;
  skill.mute = true;
  skill.no_indicate = true;
  useInRoom(state, skill);
}
BENCHMARK(BM_MutedSkillEffect);

// Every seat's fake connection keeps what it was sent: a bounded run.
void BM_AnnouncedSkillEffect(benchmark::State& state) {
  qd::SkillSkeleton skeleton("bench_loud");
  skeleton.effect_names = {"#bench_loud_main_skill"};
  qd::Skill skill("bench_loud");
  skill.skeleton = &skeleton;
  useInRoom(state, skill);
}
BENCHMARK(BM_AnnouncedSkillEffect)->Iterations(20000);

}  // namespace
