// The card-move executor on eight seats and two outside observers without
// sight of a seat's cards, on the fake host: a draw of one card (masked and
// unmasked), of ten, a discard, and a draw with twenty skills hooked at both
// move points that never act. Each reports allocations and the encodings of
// its "MoveCards" per move.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/alloc_counter.h"
#include "framework/core/skill.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/movecard.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::CardArea;
using qd::Room;

// Hooked at both move points; never acts, and has no refresh step.
class IdleSkill : public qd::TriggerSkill {
 public:
  // The number keeps the names apart: twenty skills become idle0 to idle19.
  explicit IdleSkill(int n) : TriggerSkill("idle" + std::to_string(n)) {
    events = {{&qd::BeforeCardsMove()}, {&qd::AfterCardsMove()}};
  }
  bool hasRefreshSteps() const override { return false; }
  // Refusing here, whatever the event or player, is what keeps the skill from acting, so a run
  // pays for the asking alone.
  bool triggerable(qd::TriggerEvent&, qd::PlayerBase*, qd::PlayerBase&, qd::Value&) const override {
    return false;
  }
};

enum class Kind { Draw, Discard };

// The defaults describe a masked draw of one card; a benchmark names just the field in which it
// differs.
struct Setup {
  Kind kind = Kind::Draw;
  int cards = 1;
  bool masked = true;
  int idleSkills = 0;
};

// Sets the table up once, then repeats moveCards and restore. The measured time covers the whole
// loop body, while the allocation count covers moveCards alone.
void runMoves(benchmark::State& state, Setup setup) {
  qd::testing::CardWorld world;
  // The mask option outlives this run, so its old value is kept and put back at the end; otherwise
  // an unmasked run would change what later benchmarks start from.
  const bool maskBefore = qd::hostOptions().mask_hidden_cards;
  qd::hostOptions().mask_hidden_cards = setup.masked;
  qd::QdTest t({.seats = 8,
                .makeRoom = [](qd::NativeRoom& native) { return std::make_unique<Room>(native); }});
  t.nativeRoom().createObserver(21);
  t.nativeRoom().createObserver(22);
  // Owns the skills for the whole run in the room; the room's logic is handed raw pointers to
  // them.
  std::vector<std::unique_ptr<IdleSkill>> idle;
  for (int i = 0; i < setup.idleSkills; ++i) idle.push_back(std::make_unique<IdleSkill>(i));
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = static_cast<Room&>(server);
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      // Seats run from 1 to 8 and each player's next is the following one; for the last, (7 + 1) %
      // 8 = 0 closes the ring.
      players[i]->setSeat(static_cast<int>(i) + 1);
      players[i]->setNext(players[(i + 1) % players.size()]);
    }
    room.recomputeAlivePlayers();
    room.setCurrent(players[0]);
    room.game_started = true;
    room.addObserver(21);
    room.addObserver(22);
    room.notify_max = 1 << 30;
    for (const auto& s : idle) room.logic->addTriggerSkill(s.get());
    qd::Player& drawer = *players[1];
    // Where the cards lie before each round. The draw pile belongs to nobody, so for a draw owner
    // is null and the area is set without an owner id.
    const CardArea home = setup.kind == Kind::Draw ? CardArea::DrawPile : CardArea::PlayerHand;
    qd::Player* owner = setup.kind == Kind::Draw ? nullptr : &drawer;
    std::vector<int> ids;
    for (int id = 1; id <= setup.cards; ++id) ids.push_back(id);
    // Puts the cards back without a move, so every round moves the same.
    auto restore = [&] {
      for (int id : ids) {
        // The present list has to be looked up before setCardArea changes the answer: done later,
        // the lookup would give the home list, and the id would also stay where the move put it.
        std::vector<int>* now =
            room.cards().liveCardsByArea(room.cards().getCardArea(id), room.queries().getCardOwner(id));
        std::erase(*now, id);
        room.cards().liveCardsByArea(home, owner)->push_back(id);
        room.cards().setCardArea(id, home,
                                 owner ? std::optional<int64_t>(owner->id()) : std::nullopt);
      }
    };
    // The first laying out of the cards. List and area are set separately and have to agree, since
    // restore finds a card's list through its area and owner.
    for (int id : ids) {
      room.cards().liveCardsByArea(home, owner)->push_back(id);
      room.cards().setCardArea(id, home,
                               owner ? std::optional<int64_t>(owner->id()) : std::nullopt);
    }
    const qd::CardsMoveInfo move = setup.kind == Kind::Draw
                                       ? qd::CardsMoveInfo{.ids = ids,
                                                           .to = &drawer,
                                                           .toArea = CardArea::PlayerHand,
                                                           .moveReason = qd::ReasonDraw,
                                                           .proposer = &drawer}
                                       : qd::CardsMoveInfo{.ids = ids,
                                                           .from = &drawer,
                                                           .toArea = CardArea::DiscardPile,
                                                           .moveReason = qd::ReasonDiscard,
                                                           .proposer = &drawer};
    std::vector<qd::FakeServerPlayer*> connections = t.nativeRoom().players();
    for (qd::FakeServerPlayer* o : t.nativeRoom().observers()) connections.push_back(o);
    int64_t encodings = 0;
    uint64_t allocs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
      // Read right around the move, so that restore and clearRecords below add nothing to the
      // count.
      const uint64_t before = qd::bench::allocations();
      benchmark::DoNotOptimize(room.moves().moveCards({move}));
      allocs += qd::bench::allocations() - before;
      encodings += room.moveNotifier().lastEncodings();
      ++rounds;
      restore();
      // True at rounds 256, 512 and so on: the records kept by the ten fake connections stay
      // bounded, without a clearing in each round.
      if ((rounds & 255) == 0)
        for (qd::FakeServerPlayer* c : connections) c->clearRecords();
    }
    // The total is divided by the iterations: 3000 allocations over 1000 moves are shown as 3.
    state.counters["allocs/move"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.counters["encodings/move"] =
        benchmark::Counter(static_cast<double>(encodings), benchmark::Counter::kAvgIterations);
  });
  qd::hostOptions().mask_hidden_cards = maskBefore;
}

// The baseline for the other four. Set against the run with idle hooks, it shows what twenty
// skills at two move points cost.
void BM_MoveDrawOneMasked(benchmark::State& state) { runMoves(state, {}); }
void BM_MoveDrawOneUnmasked(benchmark::State& state) { runMoves(state, {.masked = false}); }
void BM_MoveDrawTenMasked(benchmark::State& state) { runMoves(state, {.cards = 10}); }
void BM_MoveDiscardOne(benchmark::State& state) { runMoves(state, {.kind = Kind::Discard}); }
void BM_MoveDrawOneIdleHooks(benchmark::State& state) { runMoves(state, {.idleSkills = 20}); }
BENCHMARK(BM_MoveDrawOneMasked);
BENCHMARK(BM_MoveDrawOneUnmasked);
BENCHMARK(BM_MoveDrawTenMasked);
BENCHMARK(BM_MoveDiscardOne);
BENCHMARK(BM_MoveDrawOneIdleHooks);

}  // namespace
