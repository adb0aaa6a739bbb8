// Hp events on eight seats without hooks, side by side: a damage of 1 to an
// unchained player without shield, an hp loss of 1, and a fire damage of 1
// to a chained player with two more chained (each un-chained by a scripted
// chain change and chained again for the next iteration). Heap allocations
// are counted per event, beside the packets the fake host kept for it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/alloc_counter.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/hp.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::Player;
using qd::Room;

// The chain change without its timing points.
class ChainRoom final : public Room {
 public:
  using Room::Room;
  bool setChainState(Player& player, bool chained) override {
    setPlayerProperty(player, "chained", qd::Value(chained));
    return true;
  }
};

template <typename Body>
void inRoom(Body body) {
  qd::testing::CardWorld world;
  world.engine.addDamageNature(qd::Value(int64_t{qd::kFireDamage}), qd::Value("fire_damage"));
  qd::QdTest t({.seats = 8, .makeRoom = [](qd::NativeRoom& native) {
                  return std::make_unique<ChainRoom>(native);
                }});
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      players[i]->seat = static_cast<int>(i) + 1;
      players[i]->next = players[(i + 1) % players.size()];
      players[i]->maxHp = 1 << 30;
      players[i]->hp = 1 << 30;
    }
    room.recomputeAlivePlayers();
    room.setCurrent(players[0]);
    room.game_started = true;
    body(room, t);
  });
}

// Runs one event per iteration; the connections' records are dropped now
// and then outside the timing, so memory stays flat.
template <typename Event>
void run(benchmark::State& state, Event event) {
  inRoom([&](Room& room, qd::QdTest& t) {
    const auto players = room.cardPlayers();
    uint64_t allocations = 0;
    uint64_t packets = 0;
    int64_t n = 0;
    for (auto _ : state) {
      const uint64_t before = qd::bench::allocations();
      event(room, players);
      allocations += qd::bench::allocations() - before;
      if (++n % 32 == 0) {
        state.PauseTiming();
        for (qd::FakeServerPlayer* c : t.nativeRoom().players()) {
          packets += c->notifications().size();
          c->clearRecords();
        }
        for (Player* p : players) p->hp = 1 << 30;
        state.ResumeTiming();
      }
    }
    state.counters["allocs/event"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    // The fake host keeps a copy of every packet, at its own allocations.
    if (n >= 32)
      state.counters["packets/event"] =
          static_cast<double>(packets) / static_cast<double>(n - n % 32);
  });
}

qd::RecordRef<qd::DamageData> damageOf(Room& room, Player& from, Player& to, int nature) {
  return qd::makeRecord<qd::DamageData>(
      room.logic->recordPool(),
      qd::DamageDataSpec{.from = &from, .to = &to, .damage = 1, .damageType = nature});
}

void BM_Damage(benchmark::State& state) {
  run(state, [](Room& room, std::span<Player* const> p) {
    benchmark::DoNotOptimize(room.damage(damageOf(room, *p[0], *p[1], 1)));
  });
}
BENCHMARK(BM_Damage);

void BM_LoseHp(benchmark::State& state) {
  run(state, [](Room& room, std::span<Player* const> p) {
    benchmark::DoNotOptimize(room.loseHp(*p[1], 1));
  });
}
BENCHMARK(BM_LoseHp);

void BM_ChainedFireDamage(benchmark::State& state) {
  run(state, [](Room& room, std::span<Player* const> p) {
    for (size_t i : {1, 3, 5}) p[i]->chained = true;
    benchmark::DoNotOptimize(room.damage(damageOf(room, *p[0], *p[1], qd::kFireDamage)));
  });
}
BENCHMARK(BM_ChainedFireDamage);

}  // namespace
