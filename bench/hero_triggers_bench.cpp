// The standard generals' trigger conditions on hot points: 8 seats that all
// hold the trigger skills of the first lot (and kongcheng) see (a) a batch
// of moves from the draw pile to the discard pile, which lianying and
// kongcheng's refresh examine for every seat, and (b) the start of a play
// phase, which biyue, guanxing and luoshen examine; none of them acts.
// Arg 0: no seat holds a skill (the floor); 1: the seats hold the skills
// with empty hands; 2: the same with a hand card each. Heap allocations
// are counted per firing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "framework/host/memory_host_services.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/player.h"
#include "ovra/init.h"
#include "ovra/server/room.h"
#include "packages/builtin_packages.h"
#include "tests/ovra/core/seat_ring.h"

namespace {

using qd::Player;

constexpr const char* kSkills[] = {"biyue",     "fankui", "ganglie",  "guanxing", "guicai",
                                   "jianxiong", "jizhi",  "keji",     "lianying", "liuli",
                                   "luoshen",   "luoyi",  "kongcheng"};

void inRoom(benchmark::State& state, bool withSkills, const std::function<void(qd::Room&)>& loop) {
  qd::MemoryHostServices host("/game");
  std::unique_ptr<qd::Instance> instance =
      qd::startup(qd::withRuleset({.host = &host, .packages = &qd::builtinPackageRegistry()}));
  qd::QdTest t({.seats = 8, .makeRoom = [](qd::NativeRoom& native) {
                  return std::make_unique<qd::Room>(native);
                }});
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = dynamic_cast<qd::Room&>(server);
    qd::testing::seatInRing(room);
    const auto players = room.cardPlayers();
    room.setCurrent(players[0]);
    room.cards().prepareDrawPile();
    if (withSkills) {
      std::vector<std::string> names(std::begin(kSkills), std::end(kSkills));
      for (Player* p : players) room.board().handleAddLoseSkills(*p, names, {.sendlog = false});
    }
    if (state.range(0) == 2)
      for (Player* p : players) room.drawCards(*p, 1);
    loop(room);
  });
  (void)state;
}

void BM_MovesPastEightSeats(benchmark::State& state) {
  inRoom(state, state.range(0) != 0, [&](qd::Room& room) {
    auto batch = qd::makeRecord<qd::CardsMoveBatch>(qd::CardsMoveBatchSpec{});
    qd::MoveCardsData move;
    move.toArea = qd::CardArea::DiscardPile;
    move.moveInfo.push_back(
        {.cardId = room.cards().draw_pile().front(), .fromArea = qd::CardArea::DrawPile});
    batch->moves.push_back(move);
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) room.flow().trigger(qd::AfterCardsMove(), nullptr, qd::recordValue(batch));
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(qd::bench::allocations() - before), benchmark::Counter::kAvgIterations);
  });
}

void BM_PlayPhaseStartPastEightSeats(benchmark::State& state) {
  inRoom(state, state.range(0) != 0, [&](qd::Room& room) {
    Player& first = *room.cardPlayers()[0];
    first.setPhase(qd::Phase::Play);
    auto phase =
        qd::makeRecord<qd::PhaseData>(qd::PhaseDataSpec{.who = &first, .phase = qd::Phase::Play});
    const uint64_t before = qd::bench::allocations();
    for (auto _ : state) room.flow().trigger(qd::EventPhaseStart(), &first, qd::recordValue(phase));
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(qd::bench::allocations() - before), benchmark::Counter::kAvgIterations);
  });
}

BENCHMARK(BM_MovesPastEightSeats)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_PlayPhaseStartPastEightSeats)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
