// Hp events on eight seats without hooks, side by side: a damage of 1 to an
// unchained player without shield, an hp loss of 1, and a fire damage of 1
// to a chained player with two more chained (each un-chained by a scripted
// chain change and chained again for the next iteration). Heap allocations
// are counted per event, beside the packets the fake host kept for it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/eight_seat_room.h"
#include "ovra/core/events/hp.h"

namespace {

using qd::Player;
using qd::Room;

// The chain change without its timing points.
class ChainRoom final : public Room {
 public:
  explicit ChainRoom(qd::NativeRoom& native) : Room(native, {.hp = &hp_}) {}

 private:
  class ChainHp final : public qd::RoomHp {
   public:
    explicit ChainHp(ChainRoom& room) : RoomHp(room), room_(room) {}
    bool setChainState(Player& player, bool chained) override {
      room_.setPlayerProperty(player, "chained", qd::Value(chained));
      return true;
    }

   private:
    ChainRoom& room_;
  };
  ChainHp hp_{*this};
};

// Runs one event per iteration in the eight-seat room.
template <typename Event>
void run(benchmark::State& state, Event event) {
  qd::bench::inEightSeatRoom<ChainRoom>(
      [&](Room& room, qd::QdTest& t) { qd::bench::runEvents(state, room, t, event); },
      [](qd::Engine& engine) {
        engine.addDamageNature(qd::Value(int64_t{qd::kFireDamage}), qd::Value("fire_damage"));
      });
}

qd::RecordRef<qd::DamageData> damageOf(Room& room, Player& from, Player& to, int nature) {
  return qd::makeRecord<qd::DamageData>(
      room.logic->recordPool(),
      qd::DamageDataSpec{.from = &from, .to = &to, .damage = 1, .damageType = nature});
}

void BM_Damage(benchmark::State& state) {
  run(state, [](Room& room, std::span<Player* const> p) {
    benchmark::DoNotOptimize(room.hp().damage(damageOf(room, *p[0], *p[1], 1)));
  });
}
BENCHMARK(BM_Damage);

void BM_LoseHp(benchmark::State& state) {
  run(state, [](Room& room, std::span<Player* const> p) {
    benchmark::DoNotOptimize(room.hp().loseHp(*p[1], 1));
  });
}
BENCHMARK(BM_LoseHp);

void BM_ChainedFireDamage(benchmark::State& state) {
  run(state, [](Room& room, std::span<Player* const> p) {
    for (size_t i : {1, 3, 5}) p[i]->setChained(true);
    benchmark::DoNotOptimize(room.hp().damage(damageOf(room, *p[0], *p[1], qd::kFireDamage)));
  });
}
BENCHMARK(BM_ChainedFireDamage);

}  // namespace
