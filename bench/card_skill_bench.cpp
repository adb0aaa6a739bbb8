// The card game's skill defaults on hot paths: (a) a firing on 8 seats with
// 30 hooked effects of the default triggerable, none acting, beside (a') the
// same effects answering false at once; (b) one compulsory effect through
// the cost-and-use sequence with a stub skill use; (c) a card skill's
// canUse with a card under 0 and under 5 target-mod skills. Heap
// allocations are counted per iteration.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "framework/core/current_room.h"
#include "framework/server/trigger_event.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/skill_type/typed_trigger_skill.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/card_world.h"
#include "tests/ovra/core/seat_ring.h"

namespace {

using qd::Player;
using qd::TriggerCall;

constexpr int kSeats = 8;
constexpr int kHooked = 30;

// Skills are registered for this event class and firings name it, so both sides must get the same
// object. The function-local static builds it once, at the first call.
const qd::TriggerEventClass& benchTiming() {
  static const qd::TriggerEventClass k("qd.BenchCardGame", qd::TriggerEvent::klass());
  return k;
}

// The skill use runs the effect at once.
class StubRoom : public qd::Room {
 public:
  // The base Room is constructed before the member uses_, so the address handed over here points
  // at an object that does not exist yet. It can be stored during that construction, but not
  // called through.
  explicit StubRoom(qd::NativeRoom& native) : Room(native, {.uses = &uses_}) {}

 private:
  class Uses final : public qd::RoomUses {
   public:
    // The callback passes a player's card-use reply back to the room. Capturing the room by
    // reference holds because this object is a member of that room and ends with it.
    explicit Uses(StubRoom& room)
        : RoomUses(room, room, [&room](Player& player, const qd::Value& reply) {
            return room.handleUseCardReply(player, reply);
          }) {}
    // Calls the effect synchronously and hands its bool back as trigger_break in a fresh record.
    // The compulsory benchmark therefore pays for this one record and the effect itself in place
    // of a real skill use.
    qd::RecordRef<qd::SkillEffectData> useSkill(Player& player, const qd::Skill& skill,
                                                const std::function<bool()>& effect,
                                                qd::SkillUseData& data) override {
      auto record = qd::makeRecord<qd::SkillEffectData>(
          qd::SkillEffectDataSpec{.who = &player, .skill = &skill, .skill_data = &data});
      record->trigger_break = effect();
      return record;
    }
  };
  Uses uses_{*this};
};

// Adds nothing, so a firing runs the inherited triggerable for each hooked skill.
class DefaultHooked : public qd::TypedTriggerSkill {
 public:
  using TypedTriggerSkill::TypedTriggerSkill;
};

// The baseline: with the same hooks and the same event, the time it saves against DefaultHooked is
// the price of the default triggerable.
class RefusingHooked : public qd::TypedTriggerSkill {
 public:
  using TypedTriggerSkill::TypedTriggerSkill;
  bool triggerable(TriggerCall&) const override { return false; }
};

class CountingEffect : public qd::TypedTriggerSkill {
 public:
  using TypedTriggerSkill::TypedTriggerSkill;
  bool effect(TriggerCall&) const override {
    ++acted;
    return false;
  }
  // Mutable because effect is const.
  mutable int acted = 0;
};

// Runs the scene in a card-game room of 8 seats in a ring, the first
// seat's turn.
void inRoom(const std::function<void(StubRoom&)>& scene) {
  // Declared before the test kit so that it is destroyed after it, and the room never outlives the
  // engine it plays on.
  qd::testing::CardWorld world;
  qd::QdTest t({.seats = kSeats, .makeRoom = [](qd::NativeRoom& native) {
                  return std::make_unique<StubRoom>(native);
                }});
  t.runInRoom([&](qd::ServerRoomBase& server) {
    // A cast to a reference throws std::bad_cast on a mismatch; it succeeds because the makeRoom
    // factory above builds a StubRoom.
    auto& room = dynamic_cast<StubRoom&>(server);
    qd::testing::seatInRing(room);
    room.setCurrent(room.cardPlayers()[0]);
    scene(room);
  });
}

template <typename Hooked>
void firing(benchmark::State& state) {
  // The room's logic gets raw pointers to these skills, so they are owned outside the scene and
  // outlive the room, which ends inside inRoom.
  std::vector<std::unique_ptr<Hooked>> skills;
  for (int i = 0; i < kHooked; ++i)
    skills.push_back(std::make_unique<Hooked>("hooked" + std::to_string(i), benchTiming()));
  inRoom([&](StubRoom& room) {
    for (const auto& s : skills) room.logic->addTriggerSkill(s.get());
    Player* target = room.cardPlayers()[0];
    // Read after the hooks are registered, so that setup allocations stay out of the per-firing
    // figure.
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) benchmark::DoNotOptimize(room.flow().trigger(benchTiming(), target));
    state.counters["allocs/firing"] =
        static_cast<double>(qd::bench::allocations() - before) / state.iterations();
  });
}

void BM_FiringDefaultTriggerable(benchmark::State& state) { firing<DefaultHooked>(state); }
void BM_FiringRefusingTriggerable(benchmark::State& state) { firing<RefusingHooked>(state); }
BENCHMARK(BM_FiringDefaultTriggerable);
BENCHMARK(BM_FiringRefusingTriggerable);

void BM_CompulsoryDoCost(benchmark::State& state) {
  qd::SkillSkeleton skeleton("forced");
  skeleton.setTags({"Compulsory"});
  CountingEffect forced("forced", benchTiming());
  // The skill only points at the skeleton, which carries the Compulsory tag; being declared first,
  // the skeleton is destroyed last.
  forced.skeleton = &skeleton;
  inRoom([&](StubRoom& room) {
    Player& seat = *room.cardPlayers()[0];
    qd::Value data;
    // The event and its data are built once and reused by each iteration, so neither their cost
    // nor their allocations show in the result.
    qd::TriggerEvent event(*room.logic, benchTiming(), &seat, data);
    const qd::TriggerSkill& hooked = forced;
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) benchmark::DoNotOptimize(hooked.trigger(event, &seat, seat, data));
    state.counters["allocs/use"] =
        static_cast<double>(qd::bench::allocations() - before) / state.iterations();
  });
}
BENCHMARK(BM_CompulsoryDoCost);

// Corrects nothing, so every use is still counted against the limit.
class NeutralMod : public qd::TargetModSkill {
 public:
  using TargetModSkill::TargetModSkill;
};

void BM_SlashCanUse(benchmark::State& state) {
  qd::testing::CardWorld world;
  auto room = qd::testing::makeRoom(3);
  qd::RoomInstanceGuard guard(room.get());
  qd::CardSkill slashSkill("slash_skill");
  // Sets a limit of one use per phase, so that canUse has a limit to check and the target-mod
  // skills have one to correct.
  slashSkill.maxUseTime(qd::HistoryScope::Phase) = 1;
  std::vector<std::unique_ptr<NeutralMod>> mods;
  // The argument is the number of mods: 0 registers none, 5 registers mod0 to mod4.
  for (int i = 0; i < state.range(0); ++i) {
    mods.push_back(std::make_unique<NeutralMod>("mod" + std::to_string(i)));
    room->addStatusSkill(mods.back().get());
  }
  const auto slash = world.engine.cloneCard("slash", std::nullopt, std::nullopt);
  const Player& user = *room->playerById(1);
  const qd::Value extra;
  const uint64_t before = qd::bench::allocations();
  for (auto _ : state) benchmark::DoNotOptimize(slashSkill.canUse(user, *slash, extra));
  state.counters["allocs/call"] =
      static_cast<double>(qd::bench::allocations() - before) / state.iterations();
}
// The run without mods is the base cost; a fifth of the difference between the two runs is roughly
// what one neutral mod adds.
BENCHMARK(BM_SlashCanUse)->Arg(0)->Arg(5);

}  // namespace
