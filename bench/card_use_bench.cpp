// Card use on eight seats without hooks: a basic card whose skill deals 1
// damage, used on one target and on three (no offset step); BM_Damage of
// the hp benchmarks is that damage alone. Heap allocations and file tests
// (the media lookup) are counted per use.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/eight_seat_room.h"
#include "framework/host/memory_host_services.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/skill_type/card_skill.h"

namespace {

using qd::Player;
using qd::Room;

// A card skill whose effect deals 1 damage to the target, without offset.
class DamageSkill final : public qd::CardSkill {
 public:
  using CardSkill::CardSkill;
  void preEffect(qd::RoomActions&, qd::CardEffectData&) const override {}
  void onEffect(qd::RoomActions& room, qd::CardEffectData& effect) const override {
    (void)room.hp().damage(qd::makeRecord<qd::DamageData>(qd::DamageDataSpec{
        .from = effect.from, .to = effect.to, .damage = 1, .card = effect.card}));
  }
};

// A host whose file tests are counted.
class CountingHost final : public qd::MemoryHostServices {
 public:
  bool exists(std::string_view path) override {
    ++tests;
    return MemoryHostServices::exists(path);
  }
  uint64_t tests = 0;
};

void useOn(benchmark::State& state, size_t targets) {
  qd::bench::inEightSeatRoom<Room>([&](Room& room, qd::QdTest& t) {
    CountingHost files;
    qd::ScopedHostServices scope(files);
    DamageSkill skill("bench_damage_skill");
    auto card = qd::rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt);
    card->skill = &skill;
    const auto players = room.cardPlayers();
    auto use = [&](Room& r, std::span<Player* const> p) {
      qd::CardUseData data{.from = p[0], .card = card};
      for (size_t i = 1; i <= targets; ++i) data.tos.push_back(p[i]);
      r.uses().useCard(data);
    };
    // The first use of the name looks its media up.
    use(room, players);
    files.tests = 0;
    qd::bench::runEvents(state, room, t, use);
    state.counters["exists/use"] =
        benchmark::Counter(static_cast<double>(files.tests), benchmark::Counter::kAvgIterations);
  });
}

void BM_UseOnOneTarget(benchmark::State& state) { useOn(state, 1); }
BENCHMARK(BM_UseOnOneTarget);

void BM_UseOnThreeTargets(benchmark::State& state) { useOn(state, 3); }
BENCHMARK(BM_UseOnThreeTargets);

}  // namespace
