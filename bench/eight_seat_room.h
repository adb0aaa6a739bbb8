// The room of the event benchmarks: eight seats of the card world in a
// ring, seat 1 current, every player with hp to spare; and the loop that
// times one event per iteration and counts its heap allocations.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "bench/alloc_counter.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/card_world.h"

namespace qd::bench {

constexpr int kPlentyHp = 1 << 30;

// Plays `body(room, test)` in an eight-seat room of the class Made; `setup`
// may add to the engine first.
template <typename Made, typename Body>
void inEightSeatRoom(Body body, const std::function<void(Engine&)>& setup = {}) {
  testing::CardWorld world;
  if (setup) setup(world.engine);
  QdTest t(
      {.seats = 8, .makeRoom = [](NativeRoom& native) { return std::make_unique<Made>(native); }});
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      players[i]->setSeat(static_cast<int>(i) + 1);
      players[i]->setNext(players[(i + 1) % players.size()]);
      players[i]->setMaxHp(kPlentyHp);
      players[i]->setHp(kPlentyHp);
    }
    room.recomputeAlivePlayers();
    room.setCurrent(players[0]);
    room.game_started = true;
    body(room, t);
  });
}

// Runs one event per iteration; the connections' records are dropped and
// the hp restored now and then outside the timing, so memory stays flat.
template <typename Event>
void runEvents(benchmark::State& state, Room& room, QdTest& t, Event event) {
  const auto players = room.cardPlayers();
  uint64_t allocs = 0;
  uint64_t packets = 0;
  int64_t n = 0;
  for (auto _ : state) {
    const uint64_t before = allocations();
    event(room, players);
    allocs += allocations() - before;
    if (++n % 32 == 0) {
      state.PauseTiming();
      for (FakeServerPlayer* c : t.nativeRoom().players()) {
        packets += c->notifications().size();
        c->clearRecords();
      }
      for (Player* p : players) p->setHp(kPlentyHp);
      state.ResumeTiming();
    }
  }
  state.counters["allocs/event"] =
      benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  // The fake host keeps a copy of every packet, at its own allocations.
  if (n >= 32)
    state.counters["packets/event"] =
        static_cast<double>(packets) / static_cast<double>(n - n % 32);
}

}  // namespace qd::bench
