// The card-game room's player orderings on eight seats (no allocation), and
// a card mark announced to eight seats and two outside observers: a hand
// card (two payloads: the owner's and nobody's) and a discarded card (one).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/alloc_counter.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::Player;
using qd::Room;

// Runs the body inside a scene of an eight-seat room whose seats form a
// ring with seat 3 current and seat 6 dead, with two outside observers.
std::vector<qd::FakeServerPlayer*> connections;

template <typename Body>
void inRoom(Body body) {
  qd::testing::CardWorld world;
  qd::QdTest t({.seats = 8,
                .makeRoom = [](qd::NativeRoom& native) { return std::make_unique<Room>(native); }});
  t.nativeRoom().createObserver(21);
  t.nativeRoom().createObserver(22);
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      players[i]->setSeat(static_cast<int>(i) + 1);
      players[i]->setNext(players[(i + 1) % players.size()]);
    }
    players[5]->setDead(true);
    room.recomputeAlivePlayers();
    room.setCurrent(players[2]);
    room.game_started = true;
    room.addObserver(21);
    room.addObserver(22);
    connections = t.nativeRoom().players();
    for (qd::FakeServerPlayer* o : t.nativeRoom().observers()) connections.push_back(o);
    for (qd::FakeServerPlayer* c : connections) c->clearRecords();
    body(room);
  });
}

void countAllocations(benchmark::State& state, uint64_t before) {
  state.counters["allocs/call"] = benchmark::Counter(
      static_cast<double>(qd::bench::allocations() - before), benchmark::Counter::kAvgIterations);
}

void BM_GetAlivePlayers(benchmark::State& state) {
  inRoom([&](Room& room) {
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) benchmark::DoNotOptimize(room.queries().getAlivePlayers());
    countAllocations(state, before);
  });
}
BENCHMARK(BM_GetAlivePlayers);

void BM_GetOtherPlayers(benchmark::State& state) {
  inRoom([&](Room& room) {
    const Player& who = *room.cardPlayers()[4];
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) benchmark::DoNotOptimize(room.queries().getOtherPlayers(who));
    countAllocations(state, before);
  });
}
BENCHMARK(BM_GetOtherPlayers);

void BM_SortByAction(benchmark::State& state) {
  inRoom([&](Room& room) {
    const auto players = room.cardPlayers();
    std::vector<Player*> list(players.rbegin(), players.rend());
    const Player* start = players[4];
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) {
      // Reversed again each time, so every call sorts.
      std::reverse(list.begin(), list.end());
      room.queries().sortByAction(list, start);
      benchmark::DoNotOptimize(list.data());
    }
    countAllocations(state, before);
  });
}
BENCHMARK(BM_SortByAction);

// A mark on one card, announced; arg 0 a card in seat 2's hand, 1 a
// discarded card.
void BM_SetCardMark(benchmark::State& state) {
  inRoom([&](Room& room) {
    qd::Card& card = *qd::rulesetEngineForWrite().getCardById(1);
    room.notify_max = 1 << 30;
    std::vector<int>* list =
        state.range(0) == 0
            ? room.cards().liveCardsByArea(qd::CardArea::PlayerHand, room.cardPlayers()[1])
            : room.cards().liveCardsByArea(qd::CardArea::DiscardPile);
    list->push_back(1);
    room.cards().setCardArea(
        1, state.range(0) == 0 ? qd::CardArea::PlayerHand : qd::CardArea::DiscardPile,
        state.range(0) == 0 ? std::optional<int64_t>(2) : std::nullopt);
    int64_t n = 0;
    for (auto _ : state) room.board().setCardMark(card, "@m", qd::Value(++n));
    // The connections each announcement reached.
    size_t packets = 0;
    for (qd::FakeServerPlayer* c : connections) packets += c->notifications().size();
    state.counters["receivers"] =
        static_cast<double>(packets) / static_cast<double>(state.iterations());
  });
}
BENCHMARK(BM_SetCardMark)->Arg(0)->Arg(1);

}  // namespace
