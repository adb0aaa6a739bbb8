// The nullification race of a room of 8 seats whose 7 computer players each
// build a use handler for the request: (a) the bare race, (b) the race with
// every reply replayed before it counts, (c) the room's whole
// askToNullification (timing points and the winner's reply made a use);
// and the play request's pattern for a hand of 5 cards.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/reply_text.h"
#include "framework/server/ai_base.h"
#include "framework/server/request.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/card.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/request_type/req_use_card.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/card_world.h"
#include "tests/ovra/core/seat_ring.h"

namespace {

constexpr int kSeats = 8;
constexpr int kNullification = 4;

// Any card on one other player.
class AnyCardSkill : public qd::CardSkill {
 public:
  using CardSkill::CardSkill;
  bool targetFilter(const qd::Player& p, const qd::Player& to, std::span<const int64_t> selected,
                    std::span<const int>, const qd::Card&, const qd::Value&) const override {
    return selected.empty() && to.id() != p.id();
  }
  int getMinTargetNum(const qd::Player&) const override { return 1; }
};

// Answers another card: no targets.
class PassiveSkill : public qd::CardSkill {
 public:
  using CardSkill::CardSkill;
  int getMinTargetNum(const qd::Player&) const override { return 0; }
  int getMaxTargetNum(const qd::Player&, const qd::Card&) const override { return 0; }
};

// Answers "AskForUseCard" through the use handler: the first card it
// lights, then OK; declines when none is lit.
class UseRobot : public qd::AI {
 public:
  explicit UseRobot(qd::ServerPlayerBase& seat) : AI(seat) {
    setHandler("AskForUseCard", [](AI& ai, const qd::Value& data) -> qd::Value {
      auto* room = dynamic_cast<qd::AbstractRoom*>(ai.room);
      auto* me = dynamic_cast<qd::Player*>(ai.player);
      if (!room || !me) return qd::Value();
      qd::ReqUseCard h(*room, *me, data);
      h.setup();
      for (int id : me->getCardIds(qd::PlayerCardArea::Hand)) {
        const qd::Item* item = h.scene().item("CardItem", qd::Value(int64_t{id}));
        if (!item || !item->enabled()) continue;
        h.update("CardItem", id, "click", qd::ReqActiveSkill::selectedData(true));
        if (h.feasible()) return h.doOKButton();
      }
      return qd::Value(qd::kCancelReply);
    });
  }
};

struct Table {
  qd::testing::CardWorld world;
  AnyCardSkill skill{"bench_any_card"};
  PassiveSkill passive{"bench_passive"};
  Table() {
    for (qd::Card* c : world.engine.cards) c->skill = &skill;
    for (auto& [name, kind] : world.engine.all_card_types) kind->skill = &skill;
    for (qd::Card* c : {world.engine.getCardById(kNullification),
                        world.engine.all_card_types.at("nullification").get()}) {
      c->is_passive = true;
      c->skill = &passive;
    }
  }
};

// Runs `body` in a room of 8 seats whose seats 2 to 8 are robots, seat 2
// holding the nullification.
template <typename Body>
void inRoom(Body body) {
  Table table;
  qd::QdTest t({.seats = kSeats, .makeRoom = [](qd::NativeRoom& native) {
                  return std::make_unique<qd::Room>(native);
                }});
  for (int id = 2; id <= kSeats; ++id) t.connection(id).setState(qd::Player_Robot);
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = dynamic_cast<qd::Room&>(server);
    qd::testing::seatInRing(room);
    room.setCurrent(room.cardPlayers()[0]);
    // Seats are polled last first: the holder is read after every other.
    qd::Player& last = *room.cardPlayers()[1];
    room.cards()
        .liveCardsByArea(qd::CardArea::PlayerHand, &last, std::nullopt)
        ->push_back(kNullification);
    room.cards().setCardArea(kNullification, qd::CardArea::PlayerHand, last.id());
    std::vector<qd::ServerPlayerBase*> robots;
    std::vector<qd::Player*> players;
    for (size_t i = 1; i < kSeats; ++i) {
      qd::ServerPlayerBase* seat = room.serverPlayers()[i];
      seat->ai = std::make_unique<UseRobot>(*seat);
      robots.push_back(seat);
      players.push_back(room.cardPlayers()[i]);
    }
    body(room, robots, players);
  });
}

const qd::Value& payload() {
  static const qd::Value p = qd::Value::list(
      {"nullification", "nullification", "", true, qd::Value::map(), qd::Value::list()});
  return p;
}

void race(benchmark::State& state, bool replay) {
  inRoom([&](qd::Room& room, std::vector<qd::ServerPlayerBase*>& robots,
             std::vector<qd::Player*>& players) {
    for (auto _ : state) {
      qd::Request request(robots, "AskForUseCard", 1);
      for (size_t i = 0; i < robots.size(); ++i) {
        request.setData(*robots[i], payload());
        if (replay)
          request.setValidator(*robots[i], [&room, p = players[i]](const qd::Value& reply) {
            return qd::replayRefusal(room, *p, "AskForUseCard", payload(), reply);
          });
      }
      request.ask();
      if (request.winners.size() != 1) state.SkipWithError("the race found no winner");
      benchmark::DoNotOptimize(request.winners.size());
    }
  });
}

void BM_NullifyRaceBare(benchmark::State& state) { race(state, false); }
BENCHMARK(BM_NullifyRaceBare);

void BM_NullifyRaceReplayed(benchmark::State& state) { race(state, true); }
BENCHMARK(BM_NullifyRaceReplayed);

void BM_AskToNullification(benchmark::State& state) {
  inRoom([&](qd::Room& room, std::vector<qd::ServerPlayerBase*>&,
             std::vector<qd::Player*>& players) {
    const qd::AskToUseCardParams params{.skill_name = "nullification", .pattern = "nullification"};
    for (auto _ : state) benchmark::DoNotOptimize(room.asks().askToNullification(players, params));
  });
}
BENCHMARK(BM_AskToNullification);

// The play request's pattern over a hand of 5 cards; the request itself is
// answered at once by the robot on seat 2 (no card lit for it: declined).
void BM_PlayCardPattern(benchmark::State& state) {
  inRoom(
      [&](qd::Room& room, std::vector<qd::ServerPlayerBase*>&, std::vector<qd::Player*>& players) {
        qd::Player& me = *players.back();
        for (int id : {1, 2, 3, 9, 10}) {
          room.cards().liveCardsByArea(qd::CardArea::PlayerHand, &me, std::nullopt)->push_back(id);
          room.cards().setCardArea(id, qd::CardArea::PlayerHand, me.id());
        }
        for (auto _ : state) {
          qd::AskToPlayCardParams params{.skip = true};
          benchmark::DoNotOptimize(room.asks().askToPlayCard(me, params));
        }
      });
}
BENCHMARK(BM_PlayCardPattern);

}  // namespace
