// Tests of the hand order the room takes over from a client: only a true
// re-ordering of the hand counts, and only the views that see the hand are
// told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

using BoardUpkeep = RoomSceneTest;

// Counts the times the room asked this seat's client for its hand order.
size_t asked(QdTest& t, int seatId) {
  size_t n = 0;
  for (const auto& r : t.connection(seatId).requests())
    if (r.command == "GetPlayerHandcards") ++n;
  return n;
}

TEST_F(BoardUpkeep, HandOrderIsTakenOnlyFromAReorderingOfTheHand) {
  struct Case {
    const char* what;
    Value reply;
    Ids hand;
  };
  // The reply must hold exactly the cards 1, 2 and 3, each once. {3, 1, 10} has the right length
  // but a card of the neighbour; {1, 1, 2} has the right length and only held cards, yet loses
  // card 3. So neither counting nor checking membership is enough alone.
  const Case kCases[] = {
      {"a new order", Value::list({3, 1, 2}), {3, 1, 2}},
      {"a card the player does not hold", Value::list({3, 1, 10}), {1, 2, 3}},
      {"a card twice", Value::list({1, 1, 2}), {1, 2, 3}},
      {"a card left out", Value::list({2, 1}), {1, 2, 3}},
      {"one card too many", Value::list({3, 2, 1, 10}), {1, 2, 3}},
      {"no list", Value("3,2,1"), {1, 2, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    // Two replies, because the plain query and the sync below each ask the client anew.
    QdTest::setNextReplies(t.connection(1), {c.reply, c.reply});
    play(t, [&](Room& room) {
      linkSeats(room);
      Player& p = *room.cardPlayers()[0];
      place(room, CardArea::PlayerHand, {1, 2, 3}, &p);
      place(room, CardArea::PlayerHand, {10}, room.cardPlayers()[1]);
      // Asking alone changes nothing.
      EXPECT_EQ(room.getPlayerClientCards(p), c.hand);
      EXPECT_EQ(p.getCardIds(PlayerCardArea::Hand), (Ids{1, 2, 3}));
      EXPECT_EQ(room.syncPlayerClientCards(p), c.hand);
      EXPECT_EQ(p.getCardIds(PlayerCardArea::Hand), c.hand);
    });
    EXPECT_EQ(asked(t, 1), 2u);
    Value hand = Value::list();
    for (int id : c.hand) hand.asList().push_back(Value(id));
    // The sync alone sends this, once, and to the owner even when the reply was refused: the
    // message then carries the room's order, {1, 2, 3}.
    EXPECT_EQ(received(t.connection(1), "SetPlayerHandCards"),
              std::vector<Value>{Value::list({1, hand})});
    for (int other : {2, 3})
      EXPECT_EQ(received(t.connection(other), "SetPlayerHandCards"), std::vector<Value>{}) << other;
  }
}

TEST_F(BoardUpkeep, BanningSortingTakesTheClientsOrderFirst) {
  QdTest t(options(2));
  // A single reply is queued: only the ban asks, and lifting it does not.
  QdTest::setNextReplies(t.connection(2), {Value::list({2, 1})});
  play(t, [&](Room& room) {
    linkSeats(room);
    Player& p = *room.cardPlayers()[1];
    place(room, CardArea::PlayerHand, {1, 2}, &p);
    room.seats().banSortingHandcards(p, "-turn");
    // The suffix passed in becomes part of the mark's name, so lifting the ban needs the same
    // suffix to bring this mark back to 0.
    EXPECT_EQ(p.getMark("SortProhibited-turn"), Value(1));
    EXPECT_EQ(p.getCardIds(PlayerCardArea::Hand), (Ids{2, 1}));
    room.seats().unbanSortingHandcards(p, "-turn");
    EXPECT_EQ(p.getMark("SortProhibited-turn"), Value(0));
  });
  EXPECT_EQ(asked(t, 2), 1u);
  EXPECT_EQ(asked(t, 1), 0u);
}

TEST_F(BoardUpkeep, AnOutsideObserverHearsTheHandOrderOnlyWithSightOfCards) {
  for (bool observersSee : {false, true}) {
    SCOPED_TRACE(observersSee);
    QdTest t(options(2, Value::map({{"enableObserverViewCard", observersSee}})));
    FakeServerPlayer& observer = t.nativeRoom().createObserver(21);
    // The client's order differs from the one dealt, so there is a real re-ordering to report.
    QdTest::setNextReplies(t.connection(1), {Value::list({2, 1})});
    play(t, [&](Room& room) {
      linkSeats(room);
      room.addObserver(21);
      place(room, CardArea::PlayerHand, {1, 2}, room.cardPlayers()[0]);
      room.syncPlayerClientCards(*room.cardPlayers()[0]);
    });
    // The option decides for the observer only; the other player at the table hears nothing either
    // way.
    EXPECT_EQ(received(observer, "SetPlayerHandCards").size(), observersSee ? 1u : 0u);
    EXPECT_EQ(received(t.connection(2), "SetPlayerHandCards").size(), 0u);
  }
}

}  // namespace
}  // namespace qd::testing
