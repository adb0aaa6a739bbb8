// Computer-player strategies, 8 seats with the standard deck: (a) the
// lookup of a skill's strategy once its markers are resolved, (b) sorting
// 20 hand cards by keep value, (c) choosing players among the 7 others by
// a simulated damage each, (d) the card-skill search over 5 slashes, each
// target selection simulated. Heap allocations
// are counted per operation.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "framework/host/memory_host_services.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/init.h"
#include "ovra/server/ai/strategies/registry.h"
#include "ovra/server/ai/strategy_book.h"
#include "ovra/server/room.h"
#include "packages/builtin_packages.h"
#include "tests/ovra/server/ai/fake_dashboard.h"

namespace {

// Measures four decisions of a computer player at the first seat of an eight-seat room. inRoom
// starts the built-in content, seats the room and hands a scene three things: the room, a fake
// dashboard tied to it, and a Book of strategies. Each scene builds a DashboardAI from the
// dashboard and the book, prepares its input, reads the allocation counter, runs the timed loop
// and passes the earlier reading to perOp. Setup therefore stays out of both the timing and the
// allocation count, as long as the reading remains the last step before the loop.
constexpr int kSeats = 8;

// Card strategies on skeletons of the bench; the slash hurts its target.
struct Book {
  Book() {
    // The constructor body runs after skels and book are initialised, so it can fill the map that
    // the lookup in book reads later.
    skill("slash_skill")
        .addAI(qd::ai::newCardSkillStrategy(
            {.on_effect =
                 [](qd::CardSkillStrategy&, qd::AIGameLogic& logic, qd::CardEffectData& effect) {
                   // An effect may come without a target; only one that has a target costs a point
                   // of damage.
                   if (effect.to)
                     (void)logic.hp().damage(qd::makeRecord<qd::DamageData>(
                         qd::DamageDataSpec{.from = effect.from, .to = effect.to, .damage = 1}));
                 },
             .keep_value = 4}));
    skill("jink_skill").addAI(qd::ai::newCardSkillStrategy({.keep_value = 5}));
    skill("peach_skill").addAI(qd::ai::newCardSkillStrategy({.keep_value = 8}));
    skill("biyue").addAI(qd::ai::newInvokeStrategy({}))->addAI(qd::ai::newInvokeStrategy({}));
    // Three entries of different sorts under one skill: an invoke strategy, a discard strategy and
    // a marker that refers to the invoke strategy of "biyue". This gives BM_LookupResolved a
    // marker to resolve.
    skill("jizhi")
        .addAI(qd::ai::newInvokeStrategy({}))
        ->addAI(qd::ai::newDiscardStrategy({}))
        ->addAI(qd::ai::reuse("biyue", &qd::InvokeStrategy::klass()));
  }
  // Finds or creates the skeleton of that name. The map holds pointers, so a returned reference
  // stays good when later names are added.
  qd::EffectSkeleton& skill(const std::string& name) {
    auto& s = skels[name];
    if (!s) s = qd::CreateSkill(qd::SkillSpec{.name = name});
    return *s;
  }
  std::map<std::string, std::unique_ptr<qd::EffectSkeleton>, std::less<>> skels;
  // Looks up with find, so an unknown name yields null instead of a new entry. The lambda holds
  // this, so a Book must stay where it was built: a moved one would still search the old object's
  // map.
  qd::StrategyBook book{[this](std::string_view name) -> const qd::EffectSkeleton* {
    auto it = skels.find(name);
    return it == skels.end() ? nullptr : it->second.get();
  }};
};

void inRoom(const std::function<void(qd::Room&, qd::testing::FakeDashboard&, Book&)>& scene) {
  qd::MemoryHostServices host("/game");
  // The instance is given the address of host, so host is declared first and outlives it.
  std::unique_ptr<qd::Instance> instance =
      qd::startup(qd::withRuleset({.host = &host, .packages = &qd::builtinPackageRegistry()}));
  qd::QdTest t({.seats = kSeats, .makeRoom = [](qd::NativeRoom& native) {
                  return std::make_unique<qd::Room>(native);
                }});
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = dynamic_cast<qd::Room&>(server);
    room._test_disable_delay = true;
    const auto players = room.cardPlayers();
    // The modulo closes the ring: the player at index 7 gets index 0 as next. Roles follow the
    // index: 0 is the lord, 1, 3, 5 and 7 are rebels, 2, 4 and 6 loyalists.
    for (size_t i = 0; i < players.size(); ++i) {
      qd::Player& p = *players[i];
      p.setSeat(static_cast<int>(i) + 1);
      p.setNext(players[(i + 1) % players.size()]);
      p.setHp(4), p.setMaxHp(p.hp());
      p.setRole(i == 0 ? "lord" : (i % 2 ? "rebel" : "loyalist"));
    }
    room.recomputeAlivePlayers();
    room.setCurrent(players[0]);
    players[0]->setPhase(qd::Phase::Play);
    room.cards().prepareDrawPile();
    // The dashboard and the book are locals of this callback, so a scene must not keep references
    // to them after it returns.
    qd::testing::FakeDashboard ui;
    ui.self = players[0];
    ui.live = &room;
    ui.liveLogic = room.logic.get();
    Book book;
    scene(room, ui, book);
  });
}

// Collects ids in ascending order and stops at n; the result is shorter if ids 1 to 108 hold fewer
// matches. It asks the ruleset engine, so it is called inside inRoom.
std::vector<int> cardsNamed(std::string_view name, size_t n) {
  std::vector<int> out;
  for (int id = 1; id <= 108 && out.size() < n; ++id)
    if (qd::rulesetEngine().getCardById(id)->name == name) out.push_back(id);
  return out;
}

// Call it after the loop, when iterations() is the full count: 300 allocations over 100 iterations
// show as 3.
void perOp(benchmark::State& state, uint64_t before) {
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs/op"] =
      benchmark::Counter(static_cast<double>(qd::bench::allocations() - before) /
                         static_cast<double>(state.iterations()));
}

void BM_LookupResolved(benchmark::State& state) {
  inRoom([&](qd::Room&, qd::testing::FakeDashboard& ui, Book& book) {
    qd::DashboardAI ai(ui, book.book);
    (void)ai.findStrategyOfSkill<qd::InvokeStrategy>("jizhi");
    // The lookup above resolves the markers before this reading, so that one-time work is not
    // counted.
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state)
      benchmark::DoNotOptimize(ai.findStrategyOfSkill<qd::InvokeStrategy>("jizhi"));
    perOp(state, before);
  });
}
BENCHMARK(BM_LookupResolved);

void BM_SortTwentyCards(benchmark::State& state) {
  inRoom([&](qd::Room&, qd::testing::FakeDashboard& ui, Book& book) {
    qd::DashboardAI ai(ui, book.book);
    std::vector<int> hand;
    for (int id = 1; id <= 20; ++id) hand.push_back(id);
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) {
      // Sorting a fresh copy makes each round start from the same id order. The copy's own heap
      // block is part of the reported figure.
      std::vector<int> ids = hand;
      ai.sortCards(ids);
      benchmark::DoNotOptimize(ids.data());
    }
    perOp(state, before);
  });
}
BENCHMARK(BM_SortTwentyCards);

void BM_ChoosePlayersBySimulatedDamage(benchmark::State& state) {
  inRoom([&](qd::Room& room, qd::testing::FakeDashboard& ui, Book& book) {
    qd::DashboardAI ai(ui, book.book);
    std::vector<qd::Player*> others(room.cardPlayers().begin() + 1, room.cardPlayers().end());
    qd::Player* self = room.cardPlayers()[0];
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) {
      // The parameters, with their callback, are built anew in each round, so their cost belongs
      // to the measured operation.
      qd::AIAskToChoosePlayersParams params{
          .targets = others,
          .benefit_func =
              [self](qd::AIGameLogic& logic, qd::Player& p) {
                (void)logic.hp().damage(qd::makeRecord<qd::DamageData>(
                    qd::DamageDataSpec{.from = self, .to = &p, .damage = 1}));
              },
          .max_num = 0};
      benchmark::DoNotOptimize(ai.askToChoosePlayers(params).benefit);
    }
    perOp(state, before);
  });
}
BENCHMARK(BM_ChoosePlayersBySimulatedDamage);

// With only friends to target, every slash is worth less than nothing:
// the search runs through all five cards (the worst case); else it stops
// at the first card drawn, after trying its 7 targets (the common case).
void cardSkillSearch(benchmark::State& state, bool friendsOnly) {
  inRoom([&](qd::Room& room, qd::testing::FakeDashboard& ui, Book& book) {
    qd::DashboardAI ai(ui, book.book);
    ui.cards = cardsNamed("slash", 5);
    // The three conditions force one path: a card while none is selected, then a target while
    // exactly one card and no target is selected, then OK once a target is chosen.
    ui.cardEnabled = [](const qd::testing::FakeDashboard& d, int) {
      return d.selectedCards.empty();
    };
    // Adds all 7 others, or with friendsOnly just the 3 loyalists at seats 3, 5 and 7.
    for (qd::Player* p : room.cardPlayers())
      if (p != &ui.player() && (!friendsOnly || p->role() == "loyalist")) ui.targets.push_back(p);
    ui.targetEnabled = [](const qd::testing::FakeDashboard& d, const qd::Player*) {
      return d.selectedCards.size() == 1 && d.selectedTargets.empty();
    };
    ui.ok = [](const qd::testing::FakeDashboard& d) { return !d.selectedTargets.empty(); };
    ui.selectedCard = [](const qd::testing::FakeDashboard&) {
      return qd::rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt);
    };
    auto strategy =
        std::dynamic_pointer_cast<qd::CardSkillStrategy>(qd::ai::newCardSkillStrategy({}));
    // This strategy is made directly and not through Book::skill, so its skill name is set by
    // hand.
    strategy->skill_name = "slash_skill";
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) {
      benchmark::DoNotOptimize(strategy->thinkCard(ai).value);
      // A selection left from one round would make cardEnabled refuse every card in the next. Both
      // resets run inside the loop and so count towards the result.
      ui.unSelectAll();
      ui.clicks.clear();
    }
    perOp(state, before);
  });
}
void BM_CardSkillSearchStopsAtFirst(benchmark::State& state) { cardSkillSearch(state, false); }
BENCHMARK(BM_CardSkillSearchStopsAtFirst);
void BM_CardSkillSearchAllFiveNegative(benchmark::State& state) { cardSkillSearch(state, true); }
BENCHMARK(BM_CardSkillSearchAllFiveNegative);

}  // namespace
