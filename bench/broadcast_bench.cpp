// Packets from their making to their delivery, in a room of eight robot
// seats on the local host (the host of robot games): a property broadcast,
// a game log line, a focus move, and a "MoveCards" of a two-card draw
// (masked: the drawer sees the cards, the others do not) and of a discard
// seen by everyone. Each reports its heap allocations.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "framework/core/current_room.h"
#include "framework/host/local/local_room.h"
#include "framework/host/local/local_server_player.h"
#include "framework/host/local/local_store.h"
#include "framework/host/local/virtual_clock.h"
#include "framework/server/game_logic.h"
#include "framework/server/log_message.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/server/move_notifier.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::Room;

// Runs the body as the room's game, inside its main coroutine.
class BodyLogic final : public qd::GameLogic {
 public:
  BodyLogic(qd::ServerRoomBase& room, std::function<void(Room&)> body)
      : GameLogic(room), body_(std::move(body)) {}
  void run() override { body_(static_cast<Room&>(room())); }

 private:
  std::function<void(Room&)> body_;
};

// Eight robot seats on a local room; every packet is seen by a tap that
// adds up its size, as the robot games' signature sees each one.
void inLocalRoom(const std::function<void(Room&)>& body) {
  qd::testing::CardWorld world;
  qd::VirtualClock clock;
  qd::LocalStore store;
  qd::LocalRoom native(1, clock, store, qd::encodeCbor(qd::Value::map()), 15);
  std::vector<std::unique_ptr<qd::LocalServerPlayer>> seats;
  size_t bytes = 0;
  for (int id = 1; id <= 8; ++id) {
    seats.push_back(std::make_unique<qd::LocalServerPlayer>(
        id, "seat", qd::LocalServerPlayer::Kind::Robot, store, store));
    seats.back()->setTap([&bytes](const qd::LocalServerPlayer&, bool, std::string_view,
                                  std::string_view data) { bytes += data.size(); });
    native.addPlayer(*seats.back());
  }
  auto room = std::make_unique<Room>(native);
  room->logic_klass = [&body](qd::ServerRoomBase& r) {
    return std::make_unique<BodyLogic>(r, [&body](Room& played) {
      const auto players = played.cardPlayers();
      for (size_t i = 0; i < players.size(); ++i) {
        players[i]->setSeat(static_cast<int>(i) + 1);
        players[i]->setNext(players[(i + 1) % players.size()]);
      }
      played.recomputeAlivePlayers();
      played.game_started = true;
      played.notify_max = 1 << 30;
      body(played);
    });
  };
  room->logic_klass_first = true;
  qd::RoomInstanceGuard current(room.get());
  benchmark::DoNotOptimize(room->resume(std::nullopt));
  benchmark::DoNotOptimize(bytes);
}

template <typename Send>
void runSends(benchmark::State& state, Send send) {
  inLocalRoom([&](Room& room) {
    uint64_t allocs = 0;
    for (auto _ : state) {
      const uint64_t before = qd::bench::allocations();
      send(room);
      allocs += qd::bench::allocations() - before;
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  });
}

void BM_BroadcastPropertyToEight(benchmark::State& state) {
  runSends(state, [](Room& room) { room.broadcastProperty(*room.cardPlayers()[2], "hp"); });
}
BENCHMARK(BM_BroadcastPropertyToEight);

void BM_BroadcastLogToEight(benchmark::State& state) {
  runSends(state, [](Room& room) {
    room.sendLog(qd::LogMessage{.type = "#TurnStart", .from = room.cardPlayers()[3]->id()});
  });
}
BENCHMARK(BM_BroadcastLogToEight);

void BM_BroadcastFocusToEight(benchmark::State& state) {
  runSends(state, [](Room& room) {
    qd::PlayerBase* one[] = {room.cardPlayers()[1]};
    room.notifyMoveFocus(one, "play");
  });
}
BENCHMARK(BM_BroadcastFocusToEight);

// Two cards from the draw pile into seat 2's hand, or from its hand to the
// discard pile; the cards lie where the move put them.
void runMoveNotify(benchmark::State& state, bool toHand) {
  runSends(state, [toHand](Room& room) {
    qd::Player* drawer = room.cardPlayers()[1];
    qd::MoveCardsData move;
    move.moveInfo = {
        {.cardId = 1, .fromArea = toHand ? qd::CardArea::DrawPile : qd::CardArea::PlayerHand},
        {.cardId = 2, .fromArea = toHand ? qd::CardArea::DrawPile : qd::CardArea::PlayerHand}};
    // A card leaving a hand keeps its face as it was, as the batch builder
    // gives it.
    if (!toHand)
      for (qd::MoveInfo& info : move.moveInfo)
        info.beforeCard = qd::rulesetEngine().printedFaceCopy(info.cardId);
    move.from = toHand ? nullptr : drawer;
    move.to = toHand ? drawer : nullptr;
    move.toArea = toHand ? qd::CardArea::PlayerHand : qd::CardArea::DiscardPile;
    move.moveReason = toHand ? qd::ReasonDraw : qd::ReasonDiscard;
    move.proposer = drawer;
    qd::Player* owner = toHand ? drawer : nullptr;
    for (int id : {1, 2}) {
      room.cards().liveCardsByArea(move.toArea, owner)->push_back(id);
      room.cards().setCardArea(id, move.toArea,
                               owner ? std::optional<int64_t>(owner->id()) : std::nullopt);
    }
    const std::vector<qd::MoveCardsData> moves{move};
    room.moveNotifier().notify({}, moves, 7);
    for (int id : {1, 2}) std::erase(*room.cards().liveCardsByArea(move.toArea, owner), id);
  });
}

void BM_MoveCardsDrawToEight(benchmark::State& state) { runMoveNotify(state, true); }
BENCHMARK(BM_MoveCardsDrawToEight);
void BM_MoveCardsDiscardToEight(benchmark::State& state) { runMoveNotify(state, false); }
BENCHMARK(BM_MoveCardsDiscardToEight);

}  // namespace
