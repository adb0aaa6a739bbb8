// Trigger dispatch cost per firing on 8 seats: 0, 5 or 50 skills hooked to
// the timing point, of which 0, 1 or 3 can act (each at its own seat, or all
// three at one seat, whose player is then asked twice), with and without
// refresh steps. Heap allocations are counted per firing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/alloc_counter.h"
#include "framework/core/player_base.h"
#include "framework/core/room_base.h"
#include "framework/core/skill.h"
#include "framework/host/memory_host_services.h"
#include "framework/server/event_room.h"
#include "framework/server/game_logic.h"
#include "framework/server/trigger_event.h"

namespace qd {
namespace {

constexpr int kSeats = 8;

class BenchRoom : public EventRoom {
 public:
  BenchRoom() {
    for (int i = 1; i <= kSeats; ++i) {
      auto player = std::make_unique<PlayerBase>();
      player->setId(i);
      record.addPlayer(std::move(player));
    }
    arrangeSeats(record.players());
    record.setCurrent(record.players()[0]);
  }
  RoomBase& roomRecord() override { return record; }
  void setGameStarted(bool) override {}
  void doBroadcastNotify(std::string_view, const Value&) override {}
  void sendLog(const LogMessage&) override {}
  void gameOver(std::string_view) override {}
  void arrangeSeats(std::span<PlayerBase* const> order) override {
    for (size_t i = 0; i < order.size(); ++i) {
      order[i]->setSeat(static_cast<int>(i) + 1);
      order[i]->setNext(order[(i + 1) % order.size()]);
    }
  }
  RoomBase record;
};

const TriggerEventClass& benchTiming() {
  static const TriggerEventClass k("qd.Bench", TriggerEvent::klass());
  return k;
}

// A character skill of the seat `owner`. When it acts it can act there
// once; with refresh steps it refreshes at its owner's seat.
class BenchSkill : public TriggerSkill {
 public:
  BenchSkill(std::string name, const PlayerBase* owner, bool acts, bool refreshes)
      : TriggerSkill(std::move(name), benchTiming()),
        owner_(owner),
        acts_(acts),
        refreshes_(refreshes),
        skeleton_(this->name) {
    skeleton = &skeleton_;
  }
  bool hasRefreshSteps() const override { return refreshes_; }
  bool canRefresh(TriggerEvent&, PlayerBase*, PlayerBase& seat, Value&) const override {
    return &seat == owner_;
  }
  void refresh(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const override { ++refreshed; }
  bool triggerable(TriggerEvent&, PlayerBase*, PlayerBase& seat, Value&) const override {
    return acts_ && &seat == owner_;
  }
  bool effect(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const override {
    ++acted;
    return false;
  }

  mutable int64_t acted = 0;
  mutable int64_t refreshed = 0;

 private:
  const PlayerBase* owner_;
  bool acts_;
  bool refreshes_;
  SkillSkeleton skeleton_;
};

// Args: hooked skills, acting skills, refresh steps (0/1), acting skills all
// at seat 1 (0/1).
void BM_Trigger(benchmark::State& state) {
  const int hooked = static_cast<int>(state.range(0));
  const int acting = static_cast<int>(state.range(1));
  const bool refreshes = state.range(2) != 0;
  const bool oneSeat = state.range(3) != 0;
  MemoryHostServices host;
  ScopedHostServices scopedHost(host);
  BenchRoom room;
  GameLogic logic(room);
  const std::span<PlayerBase* const> seats = room.record.players();
  std::vector<std::unique_ptr<BenchSkill>> skills;
  for (int i = 0; i < hooked; ++i) {
    // The acting ones first, at seats 1, 3, 5 (or all at seat 1); the
    // others spread round the table.
    const bool acts = i < acting;
    const PlayerBase* owner = acts ? seats[oneSeat ? 0 : (2 * i) % kSeats] : seats[i % kSeats];
    skills.push_back(
        std::make_unique<BenchSkill>("bench_skill_" + std::to_string(i), owner, acts, refreshes));
    logic.addTriggerSkill(skills.back().get());
  }
  PlayerBase* target = seats[0];
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = bench::allocations();
    TriggerResult fired = logic.trigger(benchTiming(), target);
    benchmark::DoNotOptimize(fired.broken);
    allocations += bench::allocations() - before;
  }
  int64_t acted = 0;
  for (const auto& skill : skills) acted += skill->acted;
  const double firings = static_cast<double>(state.iterations());
  state.counters["acts"] = static_cast<double>(acted) / firings;
  state.counters["allocs"] = static_cast<double>(allocations) / firings;
}

void triggerArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"hooked", "acting", "refresh", "oneSeat"});
  for (int64_t refresh : {0, 1}) {
    b->Args({0, 0, refresh, 0});
    for (int64_t hooked : {5, 50}) {
      for (int64_t acting : {0, 1, 3}) b->Args({hooked, acting, refresh, 0});
      b->Args({hooked, 3, refresh, 1});
    }
  }
}
BENCHMARK(BM_Trigger)->Apply(triggerArgs);

}  // namespace
}  // namespace qd
