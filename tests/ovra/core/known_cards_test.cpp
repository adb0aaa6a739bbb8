// Tests of the known-card tracker: face-down moves between two players, a
// hand losing hidden cards, shown cards, the draw pile's order and the cards
// drawn from known places in it, and record lookups that create or do not
// create records.
#include "ovra/core/known_cards.h"

#include <gtest/gtest.h>

#include "tests/ovra/core/checks_fixture.h"

namespace qd::testing {
namespace {

class KnownCards : public ChecksTest {
 protected:
  // Applies the move to the room, then feeds every tracker.
  void move(MoveCardsData data) {
    for (const MoveInfo& info : data.moveInfo) ASSERT_TRUE(room->cards().applyMoveInfo(data, info));
    for (PlayerBase* p : room->players())
      room->asPlayer(p)->knownCards().applyMoveDatas({&data, 1});
  }
  std::vector<int> known(int viewer, int owner, CardArea area = CardArea::PlayerHand) {
    return player(viewer).knownCards().getPlayerKnownCards(player(owner), area).known_cards;
  }
  std::vector<int> uncertain(int viewer, int owner) {
    return player(viewer)
        .knownCards()
        .getPlayerKnownCards(player(owner), CardArea::PlayerHand)
        .uncertain_cards;
  }
};

TEST_F(KnownCards, FaceDownGiftIsKnownToTheTwoAndNotToAThird) {
  place(CardArea::PlayerHand, {1, 2}, &player(1));
  move({.moveInfo = {{.cardId = 1, .fromArea = CardArea::PlayerHand}},
        .from = &player(1),
        .to = &player(2),
        .toArea = CardArea::PlayerHand,
        .moveVisible = false});
  EXPECT_EQ(known(1, 2), Ids{1});
  EXPECT_EQ(known(2, 2), Ids{1});
  EXPECT_EQ(known(3, 2), Ids{});
  // One hidden card leaves 2's hand: 1 no longer knows that card 1 is there.
  place(CardArea::PlayerHand, {3}, &player(2));
  move({.moveInfo = {{.cardId = 3, .fromArea = CardArea::PlayerHand}},
        .from = &player(2),
        .to = &player(3),
        .toArea = CardArea::PlayerHand,
        .moveVisible = false});
  EXPECT_EQ(known(1, 2), Ids{});
  EXPECT_EQ(uncertain(1, 2), Ids{1});
  EXPECT_EQ(known(2, 2), Ids{1});  // the owner sees its hand
  // The hand empties: nothing stays uncertain.
  move({.moveInfo = {{.cardId = 1, .fromArea = CardArea::PlayerHand}},
        .from = &player(2),
        .to = &player(3),
        .toArea = CardArea::PlayerHand,
        .moveVisible = false});
  EXPECT_EQ(uncertain(1, 2), Ids{});
}

TEST_F(KnownCards, ShownCardsBecomeKnownToAll) {
  place(CardArea::PlayerHand, {1, 2}, &player(1));
  showCardsToAll(*room, player(1), Ids{2, 9});
  for (int viewer : {1, 2, 3}) EXPECT_EQ(known(viewer, 1), Ids{2}) << viewer;
  // The last unknown card of an area empties its uncertain list.
  KnownCardTracker& t = player(2).knownCards();
  t.getKnownCardsByArea(CardArea::PlayerHand, &player(1))->uncertain_cards = {5};
  t.setCardKnown(1, &player(1), CardArea::PlayerHand);
  EXPECT_EQ(uncertain(2, 1), Ids{});
}

TEST_F(KnownCards, DrawPileOrder) {
  place(CardArea::DrawPile, {1, 2, 3});
  KnownCardTracker& t = player(1).knownCards();
  // Out of step (the order is empty): a seen card put on the bottom resets
  // the order to unknowns.
  place(CardArea::PlayerHand, {4}, &player(1));
  move({.moveInfo = {{.cardId = 4, .fromArea = CardArea::PlayerHand}},
        .from = &player(1),
        .toArea = CardArea::DrawPile,
        .drawPilePosition = -1});
  EXPECT_EQ(t.draw_pile_order, (Ids{-1, -1, -1, 4}));
  // In step: another seen card on the bottom keeps the order and is known
  // at the last position.
  place(CardArea::PlayerHand, {5}, &player(1));
  move({.moveInfo = {{.cardId = 5, .fromArea = CardArea::PlayerHand}},
        .from = &player(1),
        .toArea = CardArea::DrawPile,
        .drawPilePosition = -1});
  EXPECT_EQ(t.draw_pile_order, (Ids{-1, -1, -1, 4, 5}));
  // Another player draws from the top unseen: known ids keep their places.
  move({.moveInfo = {{.cardId = 1, .fromArea = CardArea::DrawPile}},
        .to = &player(2),
        .toArea = CardArea::PlayerHand});
  EXPECT_EQ(t.draw_pile_order, (Ids{-1, -1, 4, 5}));
  EXPECT_EQ(known(1, 2), Ids{});
}

TEST_F(KnownCards, AKnownPlaceInThePileFollowsItsCardForThatViewerAlone) {
  place(CardArea::DrawPile, {1, 2, 3});
  player(1).knownCards().draw_pile_order = {-1, 2, -1};
  player(3).knownCards().draw_pile_order = {1, -1, -1};
  // 2 draws the top two cards unseen; each viewer is updated in turn, and
  // what one knew must not carry over to the next.
  move({.moveInfo = {{.cardId = 1, .fromArea = CardArea::DrawPile},
                     {.cardId = 2, .fromArea = CardArea::DrawPile}},
        .to = &player(2),
        .toArea = CardArea::PlayerHand});
  EXPECT_EQ(known(1, 2), Ids{2});
  EXPECT_EQ(known(3, 2), Ids{1});
  EXPECT_EQ(known(2, 2), (Ids{1, 2}));
  for (int viewer : {1, 2, 3}) EXPECT_EQ(player(viewer).knownCards().draw_pile_order, Ids{-1});
}

TEST_F(KnownCards, RecordLookups) {
  KnownCardTracker& t = player(1).knownCards();
  EXPECT_TRUE(t.getPlayerKnownCards(player(3), CardArea::PlayerHand).known_cards.empty());
  EXPECT_TRUE(t.player_cards.empty());
  EXPECT_NE(t.getKnownCardsByArea(CardArea::PlayerSpecial, &player(3), "pile"), nullptr);
  EXPECT_EQ(t.player_cards.size(), 1u);
  EXPECT_EQ(t.getKnownCardsByArea(CardArea::DiscardPile), &t.discard_pile);
  EXPECT_EQ(t.getKnownCardsByArea(CardArea::Unknown), nullptr);
  EXPECT_NE(errorOf([&] { t.getKnownCardsByArea(CardArea::PlayerHand); }), "");
}

}  // namespace
}  // namespace qd::testing
