// Tests of the room's seat changes: where a player lands, what is
// announced, and how the current round's remaining turns follow the new
// order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/server/event_class.h"
#include "framework/server/game_event.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/room_scene.h"
#include "tests/ovra/server/scene_flow.h"

namespace qd::testing {
namespace {

using BoardUpkeep = RoomSceneTest;
using IdOrder = std::vector<int64_t>;

// Relies on cardPlayers() standing in seat order, so the result reads as who sits in seat 1, 2, 3
// and so on: {4, 1, 2, 3} puts player 4 first.
IdOrder seatIds(const Room& room) {
  IdOrder out;
  for (const Player* p : room.cardPlayers()) out.push_back(p->id());
  return out;
}

IdOrder idsOf(const std::vector<Player*>& players) {
  IdOrder out;
  for (const Player* p : players) out.push_back(p->id());
  return out;
}

// Builds the ids in the form an "ArrangeSeats" message carries, so a sent value can be compared
// whole, order included.
Value idValue(const IdOrder& ids) {
  Value out = Value::list();
  for (int64_t id : ids) out.asList().push_back(Value(id));
  return out;
}

// Runs `body` inside a round whose coming turn is `to`'s, with that turn
// table; gives the table as the round left it.
IdOrder inRound(Room& room, Player* to, std::vector<Player*> table,
                const std::function<void()>& body) {
  // One static class serves all calls; its parent is executor::Round(), and its main function is
  // set anew per call.
  static EventClass roundKlass("GameEvent.TestRound", &executor::Round());
  // The record is held here as well as handed to the event, so the turn table can still be read
  // after the round has ended.
  const RecordRef<RoundData> data =
      makeRecord<RoundData>(RoundDataSpec{.to = to, .turn_table = std::move(table)});
  roundKlass.main_func = [&](GameEvent&) {
    body();
    return Value();
  };
  roundKlass.create(*room.logic, ValueList{recordValue(data)}).exec();
  // The stored lambda refers to `body` and must not outlive this call, while the static class
  // does.
  roundKlass.main_func = nullptr;
  return idsOf(data->turn_table);
}

TEST_F(BoardUpkeep, SeatMovesLandWhereAskedAndAreAnnounced) {
  struct Case {
    const char* what;
    std::function<void(Room&, std::span<Player* const>)> move;
    IdOrder order;
  };
  // Player ids equal the starting seats, so p[1] is player 2. A move takes the player out and puts
  // them back: player 1 before player 3 turns {2, 3, 4} into {2, 1, 3, 4}.
  const Case kCases[] = {
      {"before the holder of seat 1 is the last seat",
       [](Room& r, std::span<Player* const> p) {
         r.seats().moveSeatToNext(*p[1], *p[0], {.is_last = true});
       },
       {1, 3, 4, 2}},
      {"after the last seat: the target just before",
       [](Room& r, std::span<Player* const> p) { r.seats().moveSeatToNext(*p[1], *p[3]); },
       {1, 3, 4, 2}},
      {"before a middle seat",
       [](Room& r, std::span<Player* const> p) {
         r.seats().moveSeatToNext(*p[0], *p[2], {.is_last = true});
       },
       {2, 1, 3, 4}},
      {"already next: the same order, announced again",
       [](Room& r, std::span<Player* const> p) { r.seats().moveSeatToNext(*p[2], *p[1]); },
       {1, 2, 3, 4}},
      {"to seat 1",
       [](Room& r, std::span<Player* const> p) { r.seats().moveSeatTo(*p[3], 1); },
       {4, 1, 2, 3}},
      {"to the last seat",
       [](Room& r, std::span<Player* const> p) { r.seats().moveSeatTo(*p[0], 4); },
       {2, 3, 4, 1}},
      {"a swap",
       [](Room& r, std::span<Player* const> p) { r.seats().swapSeat(*p[0], *p[2]); },
       {3, 2, 1, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(4));
    play(t, [&](Room& room) {
      linkSeats(room);
      // A copy, since the move reorders cardPlayers() itself and the cases name players by their
      // starting seats.
      const std::vector<Player*> before(room.cardPlayers().begin(), room.cardPlayers().end());
      // Counted just before the move, so the check below sees the move's own announcement: one
      // more, even when the order stays the same.
      const size_t sent = received(t.connection(2), "ArrangeSeats").size();
      c.move(room, before);
      EXPECT_EQ(seatIds(room), c.order);
      const auto seats = room.cardPlayers();
      for (size_t i = 0; i < seats.size(); ++i) {
        EXPECT_EQ(seats[i]->seat(), static_cast<int>(i) + 1);
        // The ring must be relinked too: for the last of four seats (3 + 1) % 4 is 0, so its next
        // is the player in seat 1.
        EXPECT_EQ(seats[i]->next(), seats[(i + 1) % seats.size()]);
      }
      EXPECT_EQ(received(t.connection(2), "ArrangeSeats").size(), sent + 1);
      EXPECT_EQ(last(t.connection(2), "ArrangeSeats"), idValue(c.order));
    });
  }
}

TEST_F(BoardUpkeep, SeatChangesReplanTheRoundsRemainingTurns) {
  QdTest t(options(4));
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    Player& c = *room.cardPlayers()[2];
    Player& d = *room.cardPlayers()[3];
    // B's turn comes; A and D trade places: from B to the last seat.
    EXPECT_EQ(inRound(room, &b, {&b, &c, &d}, [&] { room.seats().swapSeat(a, d); }),
              (IdOrder{2, 3, 1}));
    // The checks below build on this order. D left the table by moving ahead of B, and A joined it
    // at the end.
    EXPECT_EQ(seatIds(room), (IdOrder{4, 2, 3, 1}));

    // The held seat: nothing sent, the table stays as it was.
    const size_t sent = received(t.connection(1), "ArrangeSeats").size();
    // A re-plan from B would have given {2, 3, 1}; the table {3} shows that none took place.
    EXPECT_EQ(inRound(room, &b, {&c}, [&] { room.seats().moveSeatTo(b, 2); }), (IdOrder{3}));
    EXPECT_EQ(received(t.connection(1), "ArrangeSeats").size(), sent);

    // Told not to re-plan; given players; a round without an owner.
    EXPECT_EQ(
        inRound(room, &b, {&c}, [&] { room.seats().moveSeatTo(b, 1, {.arrange_turn = false}); }),
        (IdOrder{3}));
    // B now sits in seat 1, so the order is {2, 4, 3, 1}. The given players replace the table as
    // they stand, whatever the seats say.
    Player* given[] = {&d, &a};
    EXPECT_EQ(inRound(room, &b, {&c}, [&] { room.arrangeTurn(given); }), (IdOrder{4, 1}));
    // Here the order becomes {2, 4, 1, 3}, but with no player to start from the table is left
    // alone.
    EXPECT_EQ(inRound(room, nullptr, {&c}, [&] { room.seats().swapSeat(a, c); }), (IdOrder{3}));

    // Outside a round, and without a current player, the seats move alone.
    room.seats().swapSeat(a, b);
    // The round below still names B, and a re-plan would give {2, 4, 1, 3}; the missing current
    // player alone keeps the table at {3}.
    room.setCurrent(nullptr);
    EXPECT_EQ(inRound(room, &b, {&c}, [&] { room.seats().swapSeat(a, b); }), (IdOrder{3}));
  });
}

// Notes each turn it is asked to play; the turn "b" queues the turn "c"
// for the third seat.
class TurnLogRoom : public Room {
 public:
  explicit TurnLogRoom(NativeRoom& native)
      : Room(native, {.flow = SceneFlow::make}) {
    // Replaces the playing of a turn with a log entry of player id and reason, so only the order
    // of the turns is at work.
    SceneFlow::of(*this).turn = [this](Player& who, std::string_view reason, std::span<const Phase>,
                                       const Value&) {
      turns.push_back(std::to_string(who.id()) + " " + std::string(reason));
      // Runs while actExtraTurn() is working through the list, which is how a turn gets queued in
      // mid-loop.
      if (reason == "b") dynamic_cast<ServerPlayer&>(*cardPlayers()[2]).gainAnExtraTurn(true, "c");
    };
  }
  std::vector<std::string> turns;
};

TEST_F(BoardUpkeep, QueuedExtraTurnsRunLastQueuedFirstAndNewOnesInTheSameLoop) {
  QdTest t(options<TurnLogRoom>(3));
  play(t, [&](Room& room) {
    linkSeats(room);
    auto& log = dynamic_cast<TurnLogRoom&>(room);
    dynamic_cast<ServerPlayer&>(*room.cardPlayers()[0]).gainAnExtraTurn(true, "a");
    dynamic_cast<ServerPlayer&>(*room.cardPlayers()[1]).gainAnExtraTurn(true, "b");
    EXPECT_TRUE(log.turns.empty()) << "queued, not run";
    room.flow().actExtraTurn();
    // Turn b was queued after a and runs first; it queues c, which is then the newest and so goes
    // ahead of a.
    EXPECT_EQ(log.turns, (std::vector<std::string>{"2 b", "3 c", "1 a"}));
    EXPECT_TRUE(room.extra_turn_list.empty());
    EXPECT_EQ(room.current(), room.cardPlayers()[0]) << "the current player comes back";
  });
}

}  // namespace
}  // namespace qd::testing
