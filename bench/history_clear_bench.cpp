// The clearing at a turn's end on eight seats: each player with 40 marks,
// 160 cards with two marks each and 20 banners. "Full": 10 marks of each
// player, one mark of each card and every banner name the turn; "Empty":
// the same counts with nothing naming it. The marks are put back silently
// between rounds, outside the timing. "Phase mid-game": a phase's end with
// four cards in each hand, every mark and banner of the turn, and nothing
// used: the common case of a game, where nothing is cleared. "Phase quiet":
// a phase's end with counts only in other scopes and no mark of any scope.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/eight_seat_room.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::Room;

constexpr int kSeats = 8;
constexpr int kMarksPerPlayer = 40;
constexpr int kSuffixedPerPlayer = 10;
constexpr int kMarkedCards = 160;
constexpr int kBanners = 20;

struct Shape {
  // Whether the marks name the cleared scope.
  bool full = false;
  int handCards = 0;
  qd::HistoryScope scope = qd::HistoryScope::Turn;
};

void runClear(benchmark::State& state, Shape shape) {
  qd::testing::CardWorld world;
  qd::QdTest t({.seats = kSeats,
                .makeRoom = [](qd::NativeRoom& native) { return std::make_unique<Room>(native); }});
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      players[i]->setSeat(static_cast<int>(i) + 1);
      players[i]->setNext(players[(i + 1) % players.size()]);
    }
    room.recomputeAlivePlayers();
    room.setCurrent(players[0]);
    room.game_started = true;
    room.notify_max = 1 << 30;
    std::vector<qd::Card*> cards;
    for (int i = 0; i < kMarkedCards; ++i)
      cards.push_back(&room.printCard("slash", qd::Suit::Spade, 1 + i % 13));
    // Names built once: the timing holds the clearing alone.
    const char* suffix = shape.full ? "-turn" : "-game";
    std::vector<std::string> playerMarks, cardMarks, bannerNames;
    for (int m = 0; m < kMarksPerPlayer; ++m)
      playerMarks.push_back(m < kSuffixedPerPlayer ? fmt::format("@m{}{}", m, suffix)
                                                   : fmt::format("@plain{}", m));
    cardMarks = {fmt::format("@c{}", suffix), "@keep"};
    for (int b = 0; b < kBanners; ++b) bannerNames.push_back(fmt::format("@b{}{}", b, suffix));
    auto seed = [&] {
      for (qd::Player* p : players)
        for (const std::string& m : playerMarks) p->setMark(m, qd::Value(1));
      for (qd::Card* c : cards)
        for (const std::string& m : cardMarks) c->setMark(m, qd::Value(1));
      for (const std::string& b : bannerNames) room.RoomBase::setBanner(b, qd::Value(1));
    };
    seed();
    for (qd::Player* p : players) {
      std::vector<int>& hand =
          *room.cards().liveCardsByArea(qd::CardArea::PlayerHand, p, std::nullopt);
      for (int i = 0; i < shape.handCards; ++i) {
        const int id = room.printCard("jink", qd::Suit::Heart, 1 + i).id;
        hand.push_back(id);
        room.cards().setCardArea(id, qd::CardArea::PlayerHand, p->id());
      }
    }
    std::vector<qd::FakeServerPlayer*> connections = t.nativeRoom().players();
    uint64_t allocs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
      const uint64_t before = qd::bench::allocations();
      room.flow().clearHistory(shape.scope);
      allocs += qd::bench::allocations() - before;
      state.PauseTiming();
      seed();
      if ((++rounds & 63) == 0)
        for (qd::FakeServerPlayer* c : connections) c->clearRecords();
      state.ResumeTiming();
    }
    state.counters["allocs/clear"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  });
}

void BM_ClearTurnFull(benchmark::State& state) { runClear(state, {.full = true}); }
void BM_ClearTurnNothingToClear(benchmark::State& state) { runClear(state, {}); }
void BM_ClearPhaseMidGame(benchmark::State& state) {
  runClear(state, {.full = true, .handCards = 4, .scope = qd::HistoryScope::Phase});
}
// A phase's end as most are in a robot game: each player has used eight
// cards and four skills earlier in the game (nothing in this phase), holds
// two marks of no scope, and every card of the deck has been asked for its
// marks (so each has an empty entry). Nothing is cleared and nothing is sent.
void BM_ClearPhaseQuiet(benchmark::State& state) {
  qd::bench::inEightSeatRoom<Room>([&](Room& room, qd::QdTest&) {
    for (int i = 0; i < 108; ++i)
      (void)room.printCard("slash", qd::Suit::Spade, 1 + i % 13).getMark("@none");
    for (qd::Player* p : room.cardPlayers()) {
      for (int c = 0; c < 8; ++c) p->addCardUseHistory(fmt::format("card{}", c));
      for (int k = 0; k < 4; ++k) p->addSkillUseHistory(fmt::format("skill{}", k));
      p->setMark("@plain", qd::Value(1));
      p->setMark("@@kept", qd::Value(2));
    }
    room.flow().clearHistory(qd::HistoryScope::Phase);
    uint64_t allocs = 0;
    for (auto _ : state) {
      const uint64_t before = qd::bench::allocations();
      room.flow().clearHistory(qd::HistoryScope::Phase);
      allocs += qd::bench::allocations() - before;
    }
    state.counters["allocs/clear"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  });
}

BENCHMARK(BM_ClearTurnFull);
BENCHMARK(BM_ClearPhaseQuiet);
BENCHMARK(BM_ClearTurnNothingToClear);
BENCHMARK(BM_ClearPhaseMidGame);

}  // namespace
