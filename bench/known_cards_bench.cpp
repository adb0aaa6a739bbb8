// The known-card trackers of eight seats after a face-down draw from the top
// of a 100-card draw pile and a face-down return to its bottom, each viewer
// knowing the place of every fourth card of the pile: the trackers keep
// those places through both batches. Heap allocations are counted per pair.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/alloc_counter.h"
#include "bench/ruleset_seats.h"
#include "ovra/core/known_cards.h"
#include "ovra/core/player.h"

namespace {

constexpr int kPileSize = 100;

void BM_TrackersDrawAndReturn8Seats(benchmark::State& state) {
  qd::bench::RulesetSeats seats;
  auto& room = seats.room;
  const auto players = room->cardPlayers();
  std::vector<int>& pile =
      *room->cards().liveCardsByArea(qd::CardArea::DrawPile, nullptr, std::nullopt);
  for (int id = 1; id <= kPileSize; ++id) {
    pile.push_back(id);
    room->cards().setCardArea(id, qd::CardArea::DrawPile, std::nullopt);
  }
  for (qd::Player* viewer : players) {
    std::vector<int>& order = viewer->knownCards().draw_pile_order;
    order.assign(pile.size(), -1);
    for (size_t i = 0; i < pile.size(); i += 4) order[i] = pile[i];
  }
  qd::Player& drawer = *players[1];
  auto apply = [&](const qd::MoveCardsData& move) {
    for (const qd::MoveInfo& info : move.moveInfo) room->cards().applyMoveInfo(move, info);
    for (qd::Player* viewer : players) viewer->knownCards().applyMoveDatas({&move, 1});
  };
  const uint64_t before = qd::bench::allocations();
  for (auto _ : state) {
    const int top = pile.front();
    apply({.moveInfo = {{.cardId = top, .fromArea = qd::CardArea::DrawPile}},
           .to = &drawer,
           .toArea = qd::CardArea::PlayerHand,
           .moveVisible = false});
    apply({.moveInfo = {{.cardId = top, .fromArea = qd::CardArea::PlayerHand}},
           .from = &drawer,
           .toArea = qd::CardArea::DrawPile,
           .moveVisible = false,
           .drawPilePosition = -1});
  }
  state.counters["allocs/pair"] =
      static_cast<double>(qd::bench::allocations() - before) / state.iterations();
}
BENCHMARK(BM_TrackersDrawAndReturn8Seats);

}  // namespace
