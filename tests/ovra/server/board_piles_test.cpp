// Tests of the silent placement among the piles and of private pile orders:
// where the cards land, and what each view is told of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/server/server_player_base.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

using BoardUpkeep = RoomSceneTest;

// Builds the list form in which card ids appear in the messages.
Value ids(const Ids& list) {
  Value out = Value::list();
  for (int id : list) out.asList().push_back(Value(id));
  return out;
}

// What a masked view gets in place of n cards: their number but not which they are. Parentheses
// are needed, as braces would mean a list of the two numbers.
Ids minusOnes(size_t n) { return Ids(n, -1); }

TEST_F(BoardUpkeep, ChangeCardAreaShowsOnlyWhatThePublicPileShows) {
  // Draw pile 1 2, discard pile 3 4, void 5 before each case; card 6 moves
  // from where the case puts it.
  struct Case {
    const char* what;
    CardArea from, to;
    Ids shown;
    // The target's list as sent: the list itself, else -1s of its length.
    bool listShown;
    // Whether a SyncDrawPile message goes out too.
    bool synced;
  };
  // Three rules fill the table. The moved card is named when the discard pile is on either side,
  // otherwise it is -1. The target's list is sent whole only when the target is the discard pile.
  // The draw pile is synced when it is on either side. So a card going from discard to draw pile
  // is named, but its place there is not.
  const Case kCases[] = {
      {"discard pile to draw pile", CardArea::DiscardPile, CardArea::DrawPile, {6}, false, true},
      {"draw pile to discard pile", CardArea::DrawPile, CardArea::DiscardPile, {6}, true, true},
      {"void to draw pile", CardArea::Void, CardArea::DrawPile, {-1}, false, true},
      {"draw pile to void", CardArea::DrawPile, CardArea::Void, {-1}, false, true},
      {"void to discard pile", CardArea::Void, CardArea::DiscardPile, {6}, true, false},
      {"discard pile to void", CardArea::DiscardPile, CardArea::Void, {6}, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    Ids after;
    play(t, [&](Room& room) {
      linkSeats(room);
      place(room, CardArea::DrawPile, {1, 2});
      place(room, CardArea::DiscardPile, {3, 4});
      place(room, CardArea::Void, {5});
      place(room, c.from, {6});
      room.moves().changeCardArea(Ids{6}, c.to);
      after = *room.cards().liveCardsByArea(c.to);
      EXPECT_EQ(room.cards().getCardArea(6), c.to);
      EXPECT_EQ(std::count(after.begin(), after.end(), 6), 1);
      // The void starts with card 5 alone and ends with two cards; either pile starts with two and
      // ends with three.
      EXPECT_EQ(after.size(), c.to == CardArea::Void ? 2u : 3u);
      const std::vector<int>* left = room.cards().liveCardsByArea(c.from);
      EXPECT_EQ(std::count(left->begin(), left->end(), 6), 0);
    });
    for (int id : {1, 2, 3}) {
      SCOPED_TRACE(id);
      const Value sent = last(t.connection(id), "ChangeCardArea");
      // For the draw pile the list is three times -1: each view learns the new length and nothing
      // of the order.
      EXPECT_EQ(sent, Value::list({ids(c.shown), static_cast<int64_t>(c.to),
                                   ids(c.listShown ? after : minusOnes(after.size()))}));
      EXPECT_EQ(received(t.connection(id), "SyncDrawPile").size(), c.synced ? 1u : 0u);
    }
  }
}

TEST_F(BoardUpkeep, ChangeCardAreaPlacesAtRandomOrAsTold) {
  QdTest t(options(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    place(room, CardArea::DrawPile, {1, 2, 3});
    place(room, CardArea::DiscardPile, {4, 5, 6});
    // At random positions, the others keeping their order.
    room.moves().changeCardArea(Ids{4, 5}, CardArea::DrawPile);
    // The positions are random and cannot be checked, so the two newcomers are taken out and the
    // rest compared with the order before.
    Ids pile = room.cards().draw_pile();
    EXPECT_EQ(pile.size(), 5u);
    std::erase_if(pile, [](int id) { return id == 4 || id == 5; });
    EXPECT_EQ(pile, (Ids{1, 2, 3}));
    // A card already there is placed anew, not added twice.
    room.moves().changeCardArea(Ids{1}, CardArea::DrawPile);
    EXPECT_EQ(room.cards().draw_pile().size(), 5u);
    // Given whole: the list as told.
    room.moves().changeCardArea(Ids{6}, CardArea::DrawPile, Ids{6, 5, 4, 3, 2, 1});
    // The list given replaces the whole pile, so it names the five cards already there as well as
    // the one moved.
    EXPECT_EQ(room.cards().draw_pile(), (Ids{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(room.cards().discard_pile(), Ids{});
    // A card in a hand, or a hand as the target, is refused untouched.
    place(room, CardArea::PlayerHand, {7}, room.cardPlayers()[0]);
    // A text that is not empty means the call failed.
    EXPECT_NE(errorOf([&] { room.moves().changeCardArea(Ids{7}, CardArea::DrawPile); }), "");
    EXPECT_NE(errorOf([&] { room.moves().changeCardArea(Ids{1}, CardArea::PlayerHand); }), "");
    EXPECT_EQ(room.cards().draw_pile(), (Ids{6, 5, 4, 3, 2, 1}));
  });
}

TEST_F(BoardUpkeep, SetPlayerPileTellsAHiddenPileOnlyToWhoSeesIt) {
  struct Case {
    const char* pile;
    bool hidden;
  };
  // The names differ only in the leading "$", which makes the first pile hidden.
  for (const Case& c : {Case{"$x", true}, Case{"x", false}}) {
    SCOPED_TRACE(c.pile);
    QdTest t(options(3));
    play(t, [&](Room& room) {
      linkSeats(room);
      Player& p = *room.cardPlayers()[1];
      place(room, CardArea::PlayerSpecial, {1, 2, 3}, &p, c.pile);
      room.moves().setPlayerPile(p, c.pile, Ids{3, 1, 2});
      EXPECT_EQ(p.getPile(c.pile), (Ids{3, 1, 2}));
      // {3, 4} leaves out two cards and brings in a foreign one, so it is no re-ordering and is
      // refused. The single message expected of each view below shows that the refusal is not sent
      // out.
      EXPECT_NE(errorOf([&] { room.moves().setPlayerPile(p, c.pile, Ids{3, 4}); }), "");
      EXPECT_EQ(p.getPile(c.pile), (Ids{3, 1, 2}));
    });
    for (int id : {1, 2, 3}) {
      SCOPED_TRACE(id);
      // The pile belongs to seat 2, which sees it even when hidden; the others get three times -1.
      const bool sees = !c.hidden || id == 2;
      EXPECT_EQ(
          received(t.connection(id), "SetPlayerPile"),
          std::vector<Value>{Value::list({2, c.pile, ids(sees ? Ids{3, 1, 2} : minusOnes(3))})});
    }
  }
}

TEST_F(BoardUpkeep, UnmaskedViewsGetTheSilentPlacesWhole) {
  // The host options outlive this test, so the old setting is kept and put back once the play is
  // over.
  const bool before = hostOptions().mask_hidden_cards;
  hostOptions().mask_hidden_cards = false;
  QdTest t(options(2));
  play(t, [&](Room& room) {
    linkSeats(room);
    place(room, CardArea::DrawPile, {1});
    place(room, CardArea::Void, {2});
    place(room, CardArea::PlayerSpecial, {3}, room.cardPlayers()[0], "$x");
    room.moves().changeCardArea(Ids{2}, CardArea::DrawPile, Ids{2, 1});
    room.moves().setPlayerPile(*room.cardPlayers()[0], "$x", Ids{3});
  });
  hostOptions().mask_hidden_cards = before;
  // With masking on, a move from void to draw pile would send -1 for the card and for each place
  // in the pile.
  EXPECT_EQ(last(t.connection(2), "ChangeCardArea"),
            Value::list({ids({2}), static_cast<int64_t>(CardArea::DrawPile), ids({2, 1})}));
  // Seat 2 does not own this hidden pile and still gets the card's id. The message goes out
  // although the order {3} is the one already there.
  EXPECT_EQ(last(t.connection(2), "SetPlayerPile"), Value::list({1, "$x", ids({3})}));
}

}  // namespace
}  // namespace qd::testing
