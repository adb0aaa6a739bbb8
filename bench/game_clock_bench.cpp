// The game clock on eight seats: one rated turn of the six phases (two cards
// drawn, "PlayCard" timed out, the drawn cards put back outside the timing)
// and the initial deal of four cards to three of the seats without luck cards
// (the hands put back outside the timing). Heap allocations and packets are
// counted per turn and per deal.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/alloc_counter.h"
#include "framework/server/game_logic.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/server/events/gameflow.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::Player;
using qd::Room;

template <typename Body>
void inRoom(Body body) {
  qd::testing::CardWorld world;
  qd::QdTest t({.seats = 8,
                .makeRoom = [](qd::NativeRoom& native) { return std::make_unique<Room>(native); }});
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      players[i]->setSeat(static_cast<int>(i) + 1);
      players[i]->setNext(players[(i + 1) % players.size()]);
      players[i]->setMaxHp(4);
      players[i]->setHp(4);
    }
    room.recomputeAlivePlayers();
    room.setCurrent(players[0]);
    room.game_started = true;
    std::vector<int>* pile = room.cards().liveCardsByArea(qd::CardArea::DrawPile);
    for (int id = 1; id <= 13; ++id) {
      if (id == 11) continue;
      pile->push_back(id);
      room.cards().setCardArea(id, qd::CardArea::DrawPile);
    }
    body(room, t);
  });
}

// Runs the step once per iteration; `reset` puts the cards back outside the
// timing, and the connections' records are dropped now and then.
template <typename Step, typename Reset>
void run(benchmark::State& state, Step step, Reset reset) {
  inRoom([&](Room& room, qd::QdTest& t) {
    uint64_t allocations = 0;
    uint64_t packets = 0;
    int64_t n = 0;
    for (auto _ : state) {
      const uint64_t before = qd::bench::allocations();
      step(room);
      allocations += qd::bench::allocations() - before;
      state.PauseTiming();
      reset(room);
      if (++n % 32 == 0) {
        for (qd::FakeServerPlayer* c : t.nativeRoom().players()) {
          packets += c->notifications().size();
          c->clearRecords();
        }
      }
      state.ResumeTiming();
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (n >= 32)
      state.counters["packets/iter"] =
          static_cast<double>(packets) / static_cast<double>(n - n % 32);
  });
}

void putHandsBack(Room& room) {
  for (Player* p : room.cardPlayers()) qd::returnInitialHand(qd::rulesetPartsOf(room), *p);
}

void BM_RatedTurn(benchmark::State& state) {
  run(
      state,
      [](Room& room) {
        room.flow().playTurn(*room.cardPlayers()[0], "game_rule", {}, qd::Value());
      },
      putHandsBack);
}
BENCHMARK(BM_RatedTurn);

void BM_InitialDeal(benchmark::State& state) {
  run(
      state,
      [](Room& room) {
        auto data = qd::makeRecord<qd::DrawInitialData>(qd::DrawInitialDataSpec{});
        // Three seats of the eight: the small card world holds twelve cards.
        const auto players = room.cardPlayers();
        data->who.assign(players.begin(), players.begin() + 3);
        qd::executor::DrawInitial().create(*room.logic, {qd::recordValue(data)}).exec();
      },
      putHandsBack);
}
BENCHMARK(BM_InitialDeal);

}  // namespace
