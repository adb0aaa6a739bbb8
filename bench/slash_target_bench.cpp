// The slash's target filter over the 8 seats of a room with the standard
// deck, beside 8 bare attack-range tests of the same user: the filter adds
// the times limit, the prohibitions and the extra-data target lists to the
// range. The thunder slash runs the same rules bound to its own skill.
// Heap allocations are counted per sweep. A sweep may run as one batch of
// target checks, as a screen's pass over the photos does.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/alloc_counter.h"
#include "bench/ruleset_seats.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/target_questions.h"

namespace {

using qd::Player;

enum class Batch { None, PerSweep };

template <typename Sweep>
void overEightSeats(benchmark::State& state, Sweep sweep, int cardId = 1,
                    Batch batching = Batch::None) {
  qd::bench::RulesetSeats seats;
  auto& room = seats.room;
  const auto players = room->cardPlayers();
  Player& user = *players[0];
  user.setPhase(qd::Phase::Play);
  const qd::Card& slash = *qd::rulesetEngine().getCardById(cardId);
  const uint64_t before = qd::bench::allocations();
  for (auto _ : state) {
    std::optional<qd::TargetQuestions> batch;
    if (batching == Batch::PerSweep) batch.emplace();
    int reached = 0;
    for (const Player* to : players) reached += sweep(user, *to, slash);
    benchmark::DoNotOptimize(reached);
  }
  state.counters["allocs/sweep"] =
      static_cast<double>(qd::bench::allocations() - before) / state.iterations();
}

void BM_SlashTargetFilter8Seats(benchmark::State& state) {
  const qd::Value extra;
  overEightSeats(state, [&](const Player& user, const Player& to, const qd::Card& slash) {
    return slash.getSkill(&user)->targetFilter(user, to, {}, {}, slash, extra);
  });
}
BENCHMARK(BM_SlashTargetFilter8Seats);

// Each seat asked once per sweep whether it sits out.
void BM_SlashTargetFilter8SeatsInOneBatch(benchmark::State& state) {
  const qd::Value extra;
  overEightSeats(state, [&](const Player& user, const Player& to, const qd::Card& slash) {
    return slash.getSkill(&user)->targetFilter(user, to, {}, {}, slash, extra);
  }, 1, Batch::PerSweep);
}
BENCHMARK(BM_SlashTargetFilter8SeatsInOneBatch);

// Card 109, the club 5 thunder slash.
void BM_ThunderSlashTargetFilter8Seats(benchmark::State& state) {
  const qd::Value extra;
  overEightSeats(
      state,
      [&](const Player& user, const Player& to, const qd::Card& slash) {
        return slash.getSkill(&user)->targetFilter(user, to, {}, {}, slash, extra);
      },
      109);
}
BENCHMARK(BM_ThunderSlashTargetFilter8Seats);

void BM_InMyAttackRange8Seats(benchmark::State& state) {
  overEightSeats(state, [](const Player& user, const Player& to, const qd::Card&) {
    return user.inMyAttackRange(to);
  });
}
BENCHMARK(BM_InMyAttackRange8Seats);

}  // namespace
