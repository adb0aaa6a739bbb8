// The damage query of a turn (n 1) late in a long game beside the same
// early on: 20,000 history entries with 500 damages spread through them,
// and 200 entries with the damages in the same proportion, then a turn
// with one damage in it. The query starts from the turn's event, so the
// two should take about the same time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/server/event_class.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/events/hp.h"
#include "ovra/server/card_game_logic.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::Player;
using qd::Room;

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

void hurt(Room& room, Player& to) {
  (void)room.hp().damage(
      qd::makeRecord<qd::DamageData>(qd::DamageDataSpec{.to = &to, .damage = 1}));
}

void BM_TurnDamageQuery(benchmark::State& state) {
  const size_t entries = static_cast<size_t>(state.range(0));
  const size_t damages = static_cast<size_t>(state.range(1));
  qd::testing::CardWorld world;
  qd::QdTest t({.seats = 8,
                .makeRoom = [](qd::NativeRoom& native) { return std::make_unique<Room>(native); }});
  static qd::EventClass filler("GameEvent.BenchFiller", &qd::GameEvent::klass());
  static qd::EventClass turn("GameEvent.BenchTurn", &qd::executor::Turn());
  filler.main_func = [](qd::GameEvent&) { return qd::Value(); };
  size_t historyLength = 0;
  t.room().logic_klass = [&](qd::ServerRoomBase& r) -> std::unique_ptr<qd::GameLogic> {
    return std::make_unique<BodyLogic>(dynamic_cast<Room&>(r), [&](BodyLogic& logic) {
      Room& room = dynamic_cast<Room&>(logic.room());
      const auto players = room.cardPlayers();
      for (size_t i = 0; i < players.size(); ++i) {
        players[i]->setSeat(static_cast<int>(i) + 1);
        players[i]->setNext(players[(i + 1) % players.size()]);
        players[i]->setHp(kPlentyHp), players[i]->setMaxHp(players[i]->hp());
      }
      room.recomputeAlivePlayers();
      room.setCurrent(players[0]);
      room.game_started = true;
      for (size_t d = 0; d < damages; ++d) {
        while (logic.all_game_events().size() < (d + 1) * entries / damages)
          filler.create(logic).exec();
        hurt(room, *players[1 + d % 7]);
      }
      historyLength = logic.all_game_events().size();
      turn.main_func = [&](qd::GameEvent&) {
        hurt(room, *players[1]);
        for (auto _ : state) benchmark::DoNotOptimize(logic.getActualDamageEvents(1));
        return qd::Value();
      };
      turn.create(logic, qd::ValueList{qd::recordValue(
                             std::make_shared<qd::TurnData>(players[0], "game_rule"))})
          .exec();
      turn.main_func = nullptr;
    });
  };
  t.runInRoom([](qd::ServerRoomBase&) {});
  state.counters["history"] = static_cast<double>(historyLength);
}
BENCHMARK(BM_TurnDamageQuery)->Args({200, 5})->Args({20000, 500});

}  // namespace
