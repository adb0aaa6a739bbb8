// The benefit simulation against the real thing, 8 seats with the standard
// deck: (a) a simulated use of a slash on one target, (b) of an area trick
// on all others, (c) the real slash use through the server room on the fake
// host, the target a robot (seat 1 stays online and is never asked: a room
// of robots alone ends at its first poll). Uses per second are the items
// processed; heap allocations are counted per use.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "bench/alloc_counter.h"
#include "framework/host/memory_host_services.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/init.h"
#include "ovra/server/ai/ai_game_logic.h"
#include "ovra/server/room.h"
#include "packages/builtin_packages.h"

namespace {

constexpr int kSeats = 8;

// Scores the effect as the slash strategy would: a damage on the target.
// Not advising, it declares that it advises no trigger skill, as the
// computer players' advisor does.
class DamagingAdvisor : public qd::BenefitAdvisor {
 public:
  explicit DamagingAdvisor(bool advising) : advising_(advising) {}
  double keepValue(const qd::Player&, int) const override { return 3; }
  bool givesTriggerAdvice() const override { return advising_; }
  void onEffect(qd::BenefitSimulation& logic, std::string_view,
                qd::CardEffectData& effect) override {
    if (!effect.to) return;
    (void)logic.damage(qd::makeRecord<qd::DamageData>(
        qd::DamageDataSpec{.from = effect.from, .to = effect.to, .damage = 1}));
  }

 private:
  bool advising_;
};

// Runs the scene in a room of 8 seats round the table with the deck in the
// draw pile; seats 2 … 8 are robots.
void inRoom(const std::function<void(qd::Room&, qd::QdTest&)>& scene) {
  qd::MemoryHostServices host("/game");
  std::unique_ptr<qd::Instance> instance =
      qd::startup(qd::withRuleset({.host = &host, .packages = &qd::builtinPackageRegistry()}));
  qd::QdTest t({.seats = kSeats, .makeRoom = [](qd::NativeRoom& native) {
                  return std::make_unique<qd::Room>(native);
                }});
  for (int i = 2; i <= kSeats; ++i) t.connection(i).setState(qd::Player_Robot);
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = dynamic_cast<qd::Room&>(server);
    room._test_disable_delay = true;
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      qd::Player& p = *players[i];
      p.setSeat(static_cast<int>(i) + 1);
      p.setNext(players[(i + 1) % players.size()]);
      // Never dying, however many slashes land.
      p.setHp(1'000'000'000), p.setMaxHp(p.hp());
      p.setRole(i == 0 ? "lord" : "rebel");
    }
    room.recomputeAlivePlayers();
    room.setCurrent(players[0]);
    players[0]->setPhase(qd::Phase::Play);
    room.cards().prepareDrawPile();
    // The target holds a jink, so its robot is asked to dodge.
    for (int id : std::vector<int>(room.cards().draw_pile())) {
      if (qd::rulesetEngine().getCardById(id)->name != "jink") continue;
      const int ids[] = {id};
      room.obtainCard(*players[1], ids);
      break;
    }
    scene(room, t);
  });
}

void simulated(benchmark::State& state, std::string_view cardName, bool onAll,
               bool advising = true) {
  inRoom([&](qd::Room& room, qd::QdTest&) {
    DamagingAdvisor advisor(advising);
    qd::Player& user = *room.cardPlayers()[0];
    const auto card = qd::rulesetEngine().cloneCard(cardName, std::nullopt, std::nullopt);
    const uint64_t before = qd::bench::allocations();
    double total = 0;
    for (auto _ : state) {
      qd::BenefitSimulation sim(room, room.logic.get(), user, advisor);
      qd::CardUseData use{.from = &user, .card = card};
      if (onAll) {
        for (qd::Player* p : room.cardPlayers())
          if (p != &user) use.addTarget(*p);
      } else {
        use.addTarget(*room.cardPlayers()[1]);
      }
      sim.useCard(use);
      total += sim.benefit();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs/use"] =
        static_cast<double>(qd::bench::allocations() - before) / state.iterations();
  });
}

void BM_SimulatedSlashOnOne(benchmark::State& state) { simulated(state, "slash", false); }
void BM_SimulatedAreaTrickOnAll(benchmark::State& state) {
  simulated(state, "savage_assault", true);
}
BENCHMARK(BM_SimulatedSlashOnOne);
BENCHMARK(BM_SimulatedAreaTrickOnAll);
// The same with an advisor that advises no trigger skill: no timing point
// is walked and no skill-effect record made.
void BM_SimulatedSlashOnOneUnadvised(benchmark::State& state) {
  simulated(state, "slash", false, false);
}
void BM_SimulatedAreaTrickOnAllUnadvised(benchmark::State& state) {
  simulated(state, "savage_assault", true, false);
}
BENCHMARK(BM_SimulatedSlashOnOneUnadvised);
BENCHMARK(BM_SimulatedAreaTrickOnAllUnadvised);

void BM_RealSlashOnOne(benchmark::State& state) {
  inRoom([&](qd::Room& room, qd::QdTest& t) {
    qd::Player& user = *room.cardPlayers()[0];
    const auto card = qd::rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt);
    const size_t requests = t.connection(2).requests().size();
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) {
      qd::CardUseData use{.from = &user, .card = card, .extraUse = true};
      use.addTarget(*room.cardPlayers()[1]);
      room.uses().useCard(use);
    }
    state.SetItemsProcessed(state.iterations());
    // The target's robot is asked for a jink each time.
    state.counters["requests/use"] =
        static_cast<double>(t.connection(2).requests().size() - requests) / state.iterations();
    state.counters["allocs/use"] =
        static_cast<double>(qd::bench::allocations() - before) / state.iterations();
  });
}
BENCHMARK(BM_RealSlashOnOne);

}  // namespace
