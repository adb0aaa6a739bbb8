// The game-over summary over histories of 100, 1,000 and 10,000 damages,
// each followed by a recovery, at eight seats: one walk of the history per
// kind, so the time should grow in step with the history's length.
#include <benchmark/benchmark.h>

#include <memory>

#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/hp.h"
#include "ovra/server/card_game_logic.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::Player;
using qd::Room;

// 2^30 is about half the int range, so one point of damage at a time cannot bring a player near
// zero.
constexpr int kPlentyHp = 1 << 30;

// Runs the body as the whole game.
class BodyLogic final : public qd::CardGameLogic {
 public:
  BodyLogic(Room& room, std::function<void(BodyLogic&)> body)
      : CardGameLogic(room), body_(std::move(body)) {}
  void run() override { body_(*this); }

 private:
  std::function<void(BodyLogic&)> body_;
};

void BM_GameSummary(benchmark::State& state) {
  const int64_t damages = state.range(0);
  qd::testing::CardWorld world;
  qd::QdTest t({.seats = 8,
                .makeRoom = [](qd::NativeRoom& native) { return std::make_unique<Room>(native); }});
  // Declared outside the game body, which fills it by reference, because the counter is set only
  // after the room has run.
  size_t historyLength = 0;
  t.room().logic_klass = [&](qd::ServerRoomBase& r) -> std::unique_ptr<qd::GameLogic> {
    return std::make_unique<BodyLogic>(dynamic_cast<Room&>(r), [&](BodyLogic& logic) {
      Room& room = dynamic_cast<Room&>(logic.room());
      const auto players = room.cardPlayers();
      for (size_t i = 0; i < players.size(); ++i) {
        players[i]->setSeat(static_cast<int>(i) + 1);
        players[i]->setNext(players[(i + 1) % players.size()]);
        players[i]->setMaxHp(kPlentyHp);
        // One below the maximum leaves room for the recovery: each hit takes the target to
        // kPlentyHp - 2 and the recovery brings it back, so hp does not drift however long the
        // history.
        players[i]->setHp(kPlentyHp - 1);
      }
      room.recomputeAlivePlayers();
      room.setCurrent(players[0]);
      room.game_started = true;
      for (int64_t d = 0; d < damages; ++d) {
        // Source and target are neighbours and never the same player: d = 7 gives players[7]
        // hitting players[0]. The 8 must match the seat count above.
        Player& from = *players[static_cast<size_t>(d) % 8];
        Player& to = *players[static_cast<size_t>(d + 1) % 8];
        (void)room.hp().damage(qd::makeRecord<qd::DamageData>(
            qd::DamageDataSpec{.from = &from, .to = &to, .damage = 1}));
        (void)room.hp().recover(qd::makeRecord<qd::RecoverData>(
            qd::RecoverDataSpec{.who = &to, .num = 1, .recoverBy = &from}));
      }
      historyLength = logic.all_game_events().size();
      // Only the summary is timed; the history was built before the loop and stays the same
      // between iterations.
      for (auto _ : state) benchmark::DoNotOptimize(room.getGameSummary("1+2"));
    });
  };
  t.runInRoom([](qd::ServerRoomBase&) {});
  state.counters["history"] = static_cast<double>(historyLength);
  state.SetComplexityN(damages);
}
// Without an argument, Complexity() fits the best matching growth curve over the three sizes,
// using the damage count as N.
BENCHMARK(BM_GameSummary)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

}  // namespace
