// The card manager: single-card moves (draw-pile positions, recorded source,
// hidden cards), area lists, printed and virtual ids, the draw pile, silent
// changes, derived and universal cards, and the placement check.
#include "ovra/core/card_manager.h"

#include <functional>

#include "tests/ovra/core/room_fixture.h"

namespace qd::testing {
namespace {

using CardManager = RoomTest;

// Fills in only the destination half of a move; the card and its source go in the entry passed
// beside it. The optional parameters stay unset unless a test gives them, so a test can leave out
// a player or pile name on purpose and see the move refused.
MoveCardsData moveTo(CardArea area, Player* to = nullptr,
                     std::optional<std::string> pile = std::nullopt,
                     std::optional<int> position = std::nullopt) {
  MoveCardsData data;
  data.toArea = area;
  data.to = to;
  data.specialName = std::move(pile);
  data.drawPilePosition = position;
  return data;
}

// Positions are 1-based. With three cards left in the pile, 2 puts card 4 before card 2, 4 is one
// past the end and so the bottom, and 5 is out of range and falls back to the top, the same as 0
// or no position.
TEST_F(CardManager, DrawPilePositionsCountAfterTheCardLeft) {
  struct Case {
    const char* name;
    std::optional<int> position;
    Ids pile;
  };
  // The pile holds 1 2 3 and card 4 comes from the hand.
  const Case kCases[] = {
      {"absent: top", std::nullopt, {4, 1, 2, 3}},
      {"-1: bottom", -1, {1, 2, 3, 4}},
      {"0: top", 0, {4, 1, 2, 3}},
      {"2: second", 2, {1, 4, 2, 3}},
      {"length + 1: bottom", 4, {1, 2, 3, 4}},
      {"length + 2: top", 5, {4, 1, 2, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case changes the pile, so each gets a new room. The guard makes that room the current
    // one only until the end of the iteration.
    auto r = makeRoom(2);
    RoomInstanceGuard guard(r.get());
    place(*r, CardArea::DrawPile, {1, 2, 3});
    place(*r, CardArea::PlayerHand, {4}, &player(*r, 1));
    EXPECT_TRUE(
        r->cards().applyMoveInfo(moveTo(CardArea::DrawPile, nullptr, std::nullopt, c.position),
                                 {.cardId = 4, .fromArea = CardArea::PlayerHand}));
    EXPECT_EQ(r->cards().draw_pile(), c.pile);
    EXPECT_EQ(r->cards().getCardArea(4), CardArea::DrawPile);
    // Leaving the hand must also drop the owner from the record. A stale player id here would
    // survive a check of the lists alone.
    EXPECT_EQ(r->cards().getCardOwnerId(4), std::nullopt);
    EXPECT_NO_THROW(r->cards().checkCardPlaces());
  }

  // Within the draw pile itself, length + 1 is counted without the card.
  place(CardArea::DrawPile, {1, 2, 3});
  // Card 1 is taken out first, leaving 2 and 3. Two cards make 3 the length + 1 position, so card
  // 1 goes to the bottom and the pile reads 2, 3, 1.
  EXPECT_TRUE(room->cards().applyMoveInfo(moveTo(CardArea::DrawPile, nullptr, std::nullopt, 3),
                                          {.cardId = 1, .fromArea = CardArea::DrawPile}));
  EXPECT_EQ(room->cards().draw_pile(), (Ids{2, 3, 1}));
}

// The manager keeps a record of each card's area and owner next to the lists that hold the cards.
// The source stated in a move entry is only a hint: for a known card the record decides which list
// it is taken from.
TEST_F(CardManager, MovesTakeTheCardFromWhereItIsRecorded) {
  Player& a = player(1);
  Player& b = player(2);
  place(CardArea::PlayerHand, {1, 2}, &a);
  place(CardArea::DiscardPile, {3});

  // The record says the discard pile; card 1 is in a's hand and comes from there.
  EXPECT_TRUE(room->cards().applyMoveInfo(moveTo(CardArea::PlayerSpecial, &b, "star"),
                                          {.cardId = 1, .fromArea = CardArea::DiscardPile}));
  EXPECT_EQ(a.getCardIds(PlayerCardArea::Hand), Ids{2});
  EXPECT_EQ(b.getPile("star"), Ids{1});
  EXPECT_EQ(room->cards().getCardArea(1), CardArea::PlayerSpecial);
  EXPECT_EQ(room->cards().getCardOwner(1), &b);
  // The discard pile was the stated source, so an unchanged list shows that nothing was removed
  // from it by mistake.
  EXPECT_EQ(room->cards().discard_pile(), Ids{3});
  room->cards().checkCardPlaces();

  // Out of the pile: its name comes from the card entry.
  EXPECT_THROW(room->cards().applyMoveInfo(moveTo(CardArea::Processing), {.cardId = 1}), Error);
  // The refused call before this one left card 1 in the pile, so the same move succeeds once the
  // entry names "star". The record knows the area and the owner, but not which of the owner's
  // piles holds the card.
  EXPECT_TRUE(room->cards().applyMoveInfo(moveTo(CardArea::Processing),
                                          {.cardId = 1, .fromSpecialName = "star"}));
  EXPECT_EQ(room->cards().processing_area(), Ids{1});
  EXPECT_TRUE(b.getPile("star").empty());

  // A card that is not where it is recorded is not moved at all.
  a.areaCards(PlayerCardArea::Hand).clear();
  // Clearing the hand list directly leaves card 2 recorded in a hand that no longer holds it. The
  // move returns false and changes neither the target list nor the record. Record and list still
  // disagree from here on, so this test makes no further placement check.
  EXPECT_FALSE(room->cards().applyMoveInfo(moveTo(CardArea::DiscardPile),
                                           {.cardId = 2, .fromArea = CardArea::PlayerHand}));
  EXPECT_EQ(room->cards().discard_pile(), Ids{3});
  EXPECT_EQ(room->cards().getCardArea(2), CardArea::PlayerHand);
  // Nor is a card that was never placed (no -1 at its stated source).
  EXPECT_FALSE(room->cards().applyMoveInfo(moveTo(CardArea::DiscardPile),
                                           {.cardId = 7, .fromArea = CardArea::DrawPile}));
  EXPECT_EQ(room->cards().getCardArea(7), CardArea::Unknown);

  // Records naming no player for a player area, or no pile, are refused
  // before anything changes.
  EXPECT_THROW(room->cards().applyMoveInfo(moveTo(CardArea::PlayerHand), {.cardId = 3}), Error);
  EXPECT_THROW(room->cards().applyMoveInfo(moveTo(CardArea::PlayerSpecial, &a), {.cardId = 3}),
               Error);
  // Unknown marks a card that is not placed, so it is no valid destination. Card 3 staying in the
  // discard pile afterwards shows that the three refused moves did not take it out first.
  EXPECT_THROW(room->cards().applyMoveInfo(moveTo(CardArea::Unknown), {.cardId = 3}), Error);
  EXPECT_EQ(room->cards().discard_pile(), Ids{3});
}

TEST_F(CardManager, HiddenCardsArePlacedThroughPlaceholders) {
  // A view that saw the draw pile as -1s: the drawn card, now visible,
  // takes a -1's place; a card moving out of sight leaves as -1.
  Player& a = player(1);
  room->cards().shuffleDrawPile({-1, -1, -1});
  // Id 9 is not in the pile by number, so one of the three -1 entries is used up for it and two
  // remain. Without that step the pile would keep a card too many after each visible draw.
  EXPECT_TRUE(room->cards().applyMoveInfo(moveTo(CardArea::PlayerHand, &a),
                                          {.cardId = 9, .fromArea = CardArea::DrawPile}));
  EXPECT_EQ(room->cards().draw_pile(), (Ids{-1, -1}));
  EXPECT_EQ(a.getCardIds(PlayerCardArea::Hand), Ids{9});
  EXPECT_EQ(room->cards().getCardArea(9), CardArea::PlayerHand);
  Player& b = player(2);
  EXPECT_TRUE(room->cards().applyMoveInfo(moveTo(CardArea::PlayerHand, &b),
                                          {.cardId = -1, .fromArea = CardArea::DrawPile}));
  EXPECT_EQ(b.getCardIds(PlayerCardArea::Hand), Ids{-1});
  EXPECT_EQ(room->cards().draw_pile(), Ids{-1});
  // The entry names a hand but no player, and -1 stands for more than one card. The result is
  // false rather than an exception.
  EXPECT_FALSE(room->cards().applyMoveInfo(
      moveTo(CardArea::DiscardPile),
      {.cardId = -1, .fromArea = CardArea::PlayerHand, .fromSpecialName = {}}));
  // By now -1 stands both in the draw pile and in b's hand. The check accepts this, although a
  // real id in two lists is an error.
  room->cards().checkCardPlaces();
}

TEST_F(CardManager, AreaListsAreCopiesUnlessLive) {
  Player& a = player(1);
  place(CardArea::PlayerHand, {1}, &a);
  std::optional<Ids> hand = room->cards().getCardsByArea(CardArea::PlayerHand, &a);
  ASSERT_TRUE(hand);
  hand->push_back(5);
  EXPECT_EQ(a.getCardIds(PlayerCardArea::Hand), Ids{1});
  // The live list is the player's own storage, so this write changes the hand at once. It does not
  // go through a move, which is what keeps the records in step with the lists.
  room->cards().liveCardsByArea(CardArea::PlayerHand, &a)->push_back(5);
  EXPECT_EQ(a.getCardIds(PlayerCardArea::Hand), (Ids{1, 5}));

  // A pile the player lacks: read empty without being created; the live
  // list is created.
  EXPECT_EQ(room->cards().getCardsByArea(CardArea::PlayerSpecial, &a, "star"), Ids{});
  EXPECT_EQ(a.findPile("star"), nullptr);
  EXPECT_NE(room->cards().liveCardsByArea(CardArea::PlayerSpecial, &a, "star"), nullptr);
  EXPECT_NE(a.findPile("star"), nullptr);

  // An area without a list gives nullopt or a null pointer, which differs from the empty list read
  // for a missing pile. A player area without a player, or a private area without a pile name, is
  // a caller error and throws.
  EXPECT_EQ(room->cards().getCardsByArea(CardArea::Unknown), std::nullopt);
  EXPECT_EQ(room->cards().liveCardsByArea(CardArea::Unknown), nullptr);
  EXPECT_THROW(room->cards().getCardsByArea(CardArea::PlayerJudge), Error);
  EXPECT_THROW(room->cards().getCardsByArea(CardArea::PlayerSpecial, &a), Error);
}

TEST_F(CardManager, AreasOfCardsAndTheirSubcards) {
  place(CardArea::PlayerHand, {1}, &player(1));
  place(CardArea::DiscardPile, {2});
  place(CardArea::Processing, {3, 4});
  std::shared_ptr<Card> spread = engine.cloneCard("slash", std::nullopt, std::nullopt);
  spread->addSubcards(Ids{1, 2});
  std::shared_ptr<Card> together = engine.cloneCard("slash", std::nullopt, std::nullopt);
  together->addSubcards(Ids{3, 4});
  std::shared_ptr<Card> bare = engine.cloneCard("slash", std::nullopt, std::nullopt);

  // A card with subcards is placed only where they agree. Cards 1 and 2 lie in a hand and in the
  // discard pile, so the answer is Unknown, while 3 and 4 share the processing area. With no
  // subcards there is nothing to go by, and the answer is Unknown again.
  EXPECT_EQ(room->cards().getCardArea(*spread), CardArea::Unknown);
  EXPECT_EQ(room->cards().getCardArea(*together), CardArea::Processing);
  EXPECT_EQ(room->cards().getCardArea(*bare), CardArea::Unknown);
  EXPECT_EQ(room->cards().getCardArea(*engine.getCardById(2)), CardArea::DiscardPile);
  EXPECT_EQ(room->cards().getCardArea(Ids{3, 4}), CardArea::Processing);
  EXPECT_EQ(room->cards().getCardArea(Ids{}), CardArea::Unknown);
  constexpr CardArea kTable[] = {CardArea::DiscardPile, CardArea::Processing};
  EXPECT_TRUE(room->cards().checkCardInArea(*together, kTable));
  EXPECT_FALSE(room->cards().checkCardInArea(1, kTable));
  EXPECT_EQ(room->cards().filterCardsByArea(*spread, kTable), Ids{2});
  EXPECT_EQ(room->cards().getSubcardsByRule(*spread), (Ids{1, 2}));
  // With areas given, only subcards lying in one of them are kept: card 2 is in the discard pile,
  // card 1 is in a hand and drops out. Without areas both are returned.
  EXPECT_EQ(room->cards().getSubcardsByRule(*spread, kTable), Ids{2});
  EXPECT_EQ(room->cards().getSubcardsByRule(*bare), Ids{});
  // One subcard with an owner is enough here: card 1 is in player 1's hand, while card 2 in the
  // discard pile has no owner.
  EXPECT_EQ(room->cards().getCardOwner(*spread), &player(1));
  EXPECT_EQ(room->cards().getCardOwner(*bare), nullptr);
}

TEST_F(CardManager, PrintedAndVirtualIdsRunFromTheirOwnStarts) {
  Card& first = room->cards().printCard("slash", Suit::Heart, 5);
  Card& second = room->cards().printCard("peach", Suit::NoSuit, 0);
  // Printed ids count down from -2, because -1 is the placeholder for a hidden card.
  EXPECT_EQ(first.id, -2);
  EXPECT_EQ(second.id, -3);
  EXPECT_EQ(first.suit, Suit::Heart);
  EXPECT_EQ(engine.getCardById(-3), &second);
  EXPECT_EQ(room->cards().void_pile(), (Ids{-2, -3}));
  EXPECT_EQ(room->cards().getCardArea(-2), CardArea::Void);
  EXPECT_EQ(errorOf([&] { room->cards().printCard("nothing", Suit::Spade, 1); }),
            "Attempt to clone a card that not added to engine: name=nothing");
  // The failed print used up no id. Two cards were printed as -2 and -3, so the next is still -4.
  EXPECT_EQ(room->cards().next_print_card_id(), -4);

  std::shared_ptr<Card> v1 = engine.cloneCard("slash", std::nullopt, std::nullopt);
  std::shared_ptr<Card> v2 = engine.cloneCard("jink", std::nullopt, std::nullopt);
  // A virtual card gets its number when first asked for, counting up from 65536, and keeps it on
  // later calls. A card that already has an id, real or printed, returns that id and takes no
  // number from the counter.
  EXPECT_EQ(room->cards().getVirtCardId(*v1), 65536);
  EXPECT_EQ(room->cards().getVirtCardId(*v2), 65537);
  EXPECT_EQ(room->cards().getVirtCardId(*v1), 65536);
  EXPECT_EQ(room->cards().getVirtCardId(*engine.getCardById(3)), 3);
  EXPECT_EQ(room->cards().getVirtCardId(first), -2);

  // Ids are per room.
  auto other = makeRoom(2);
  std::shared_ptr<Card> v3 = engine.cloneCard("slash", std::nullopt, std::nullopt);
  EXPECT_EQ(other->cards().getVirtCardId(*v3), 65536);
  EXPECT_EQ(other->cards().printCard("slash", Suit::Club, 2).id, -2);
}

TEST_F(CardManager, DrawPileReshuffleAndSilentChanges) {
  room->cards().prepareDrawPile();
  // Derived cards go to the void; the rest form the pile in id order.
  EXPECT_EQ(room->cards().draw_pile(), (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}));
  EXPECT_EQ(room->cards().void_pile(), Ids{11});
  room->cards().checkCardPlaces({.everyCardPlaced = true});

  // A given order replaces the built pile.
  auto client = makeRoom(3);
  // The order leaves out card 11, yet the full check below passes, so derived cards are still sent
  // to the void when the order is given from outside.
  client->cards().prepareDrawPile(Ids{13, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
  EXPECT_EQ(client->cards().draw_pile().front(), 13);
  client->cards().checkCardPlaces({.everyCardPlaced = true});
  EXPECT_THROW(client->cards().prepareDrawPile(Ids{99}), Error);

  // Disabled packages are left out.
  auto off = makeRoom(2);
  // Must be set before the pile is built, since that is when packages are filtered. The engine's
  // cards belong to this one package, so the pile comes out empty.
  off->disabled_packs = {"cards"};
  off->cards().prepareDrawPile();
  EXPECT_TRUE(off->cards().draw_pile().empty());

  // The entries give no source area; the record supplies it. These moves give the reshuffle a
  // discard pile of three cards to take back.
  for (int id : {1, 2, 3})
    ASSERT_TRUE(room->cards().applyMoveInfo(moveTo(CardArea::DiscardPile), {.cardId = id}));
  // The argument is the whole new pile, not just the returning cards: the nine still in the draw
  // pile plus 1, 2 and 3. The call also empties the discard pile and updates the records of the
  // cards that came back.
  room->cards().shuffleDrawPile({3, 1, 4, 5, 6, 7, 8, 9, 10, 12, 13, 2});
  EXPECT_TRUE(room->cards().discard_pile().empty());
  EXPECT_EQ(room->cards().getCardArea(3), CardArea::DrawPile);
  room->cards().checkCardPlaces({.everyCardPlaced = true});

  // Silent changes among the draw pile, the discard pile and the void.
  const Ids& voidList = room->cards().changeCardArea(Ids{3, 1}, CardArea::Void, {11, 3, 1});
  EXPECT_EQ(voidList, (Ids{11, 3, 1}));
  EXPECT_EQ(room->cards().draw_pile(), (Ids{4, 5, 6, 7, 8, 9, 10, 12, 13, 2}));
  EXPECT_EQ(room->cards().getCardArea(1), CardArea::Void);
  room->cards().checkCardPlaces({.everyCardPlaced = true});

  ASSERT_TRUE(room->cards().applyMoveInfo(moveTo(CardArea::PlayerHand, &player(1)), {.cardId = 4}));
  // Card 5 could be moved, but card 4 is in a hand, which silent changes may not touch. The ids
  // are checked before any of them moves, so card 5 is still in the draw pile below.
  EXPECT_THROW(room->cards().changeCardArea(Ids{5, 4}, CardArea::DiscardPile, {5, 4}), Error);
  EXPECT_THROW(room->cards().changeCardArea(Ids{5}, CardArea::PlayerHand, {}), Error);
  EXPECT_EQ(room->cards().getCardArea(5), CardArea::DrawPile);
  room->cards().checkCardPlaces({.everyCardPlaced = true});
}

TEST_F(CardManager, DerivedAndUniversalCardsArePrintedOncePerRoom) {
  const CardFace faces[] = {{"slash", Suit::Spade, 1}, {"jink", Suit::Heart, 2}};
  EXPECT_EQ(room->cards().prepareDeriveCards(faces, "my_cards"), (Ids{-2, -3}));
  EXPECT_EQ(room->getBanner("my_cards"), Value::list({-2, -3}));
  // The second call finds the ids under the banner name and returns them instead of printing
  // again, so the counter stays at -4.
  EXPECT_EQ(room->cards().prepareDeriveCards(faces, "my_cards"), (Ids{-2, -3}));
  EXPECT_EQ(room->cards().next_print_card_id(), -4);
  const CardFace bad[] = {{"jink", Suit::Heart, 2}, {"nothing", Suit::Spade, 1}};
  // The first face is valid and the second is not. The counter does not move, so the names are
  // checked before the first card is printed; otherwise a stray printed card would be left behind.
  EXPECT_THROW(room->cards().prepareDeriveCards(bad, "bad"), Error);
  EXPECT_EQ(room->cards().next_print_card_id(), -4);

  // One per distinct basic or trick name: slash, jink, peach,
  // nullification, indulgence, fire__slash, ex__lightning, snatch.
  Ids universal = room->cards().prepareUniversalCards();
  ASSERT_EQ(universal.size(), 8u);
  EXPECT_EQ(engine.getCardById(universal[0])->name, "slash");
  EXPECT_EQ(engine.getCardById(universal[0])->suit, Suit::NoSuit);
  EXPECT_EQ(room->cards().prepareUniversalCards(), universal);
  // Eight cards were printed from -4 down to -11, and the repeated call added none, which leaves
  // -12 as the next id.
  EXPECT_EQ(room->cards().next_print_card_id(), -12);

  auto names = [&](const Ids& ids) {
    std::vector<std::string> out;
    for (int id : ids) out.push_back(engine.getCardById(id)->name);
    return out;
  };
  // With true_name set, names carrying a prefix before the double underscore are left out, as
  // fire__slash is below. The letters pick a group: indulgence has no prefix but is missing here
  // because it is listed under "d", not "t".
  EXPECT_EQ(names(room->cards().getUniversalCards("t", /*true_name=*/true)),
            (std::vector<std::string>{"nullification", "snatch"}));
  EXPECT_EQ(names(room->cards().getUniversalCards("b")),
            (std::vector<std::string>{"slash", "jink", "peach", "fire__slash"}));
  EXPECT_EQ(names(room->cards().getUniversalCards("b", /*true_name=*/true)),
            (std::vector<std::string>{"slash", "jink", "peach"}));
  EXPECT_EQ(names(room->cards().getUniversalCards("d")),
            (std::vector<std::string>{"indulgence", "ex__lightning"}));
}

TEST_F(CardManager, PlacementCheckNamesTheFirstDisagreement) {
  Player& a = player(1);
  place(CardArea::PlayerHand, {1, 2}, &a);
  place(CardArea::DiscardPile, {3});
  room->cards().checkCardPlaces();

  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* error;
  };
  // Each case breaks one thing without a proper move. Writing to a live list leaves the records
  // alone, and setCardArea changes the record but not the lists, so either side can be made wrong
  // by itself.
  const Case kCases[] = {
      {"in two lists", [&] { room->cards().liveCardsByArea(CardArea::Processing)->push_back(1); },
       "card 1 stands in the processing area and in the hand of player 1"},
      {"recorded elsewhere", [&] { room->cards().setCardArea(3, CardArea::Void); },
       "card 3 stands in the discard pile but is recorded in the void"},
      {"another owner", [&] { room->cards().setCardArea(2, CardArea::PlayerHand, 2); },
       "card 2 stands in the hand of player 1 but is recorded in the hand of player 2"},
      {"in no list", [&] { a.areaCards(PlayerCardArea::Hand) = {1}; },
       "card 2 is recorded in the hand of player 1 but stands in no list"},
      {"unknown id", [&] { a.pileFor("star").push_back(99); },
       "the private pile \"star\" of player 1 holds card 99, which is no card of this room"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    EXPECT_EQ(errorOf([&] { room->cards().checkCardPlaces(); }), c.error);
    // Put things back.
    room->cards().liveCardsByArea(CardArea::Processing)->clear();
    // The repairs are the same after each case, whichever one ran, and cover lists, records and
    // the private pile. The check that follows proves the room consistent, so the next case
    // reports its own error and not a leftover.
    room->cards().liveCardsByArea(CardArea::DiscardPile)->assign({3});
    room->cards().setCardArea(3, CardArea::DiscardPile);
    a.areaCards(PlayerCardArea::Hand) = {1, 2};
    room->cards().setCardArea(2, CardArea::PlayerHand, 1);
    a.pileFor("star").clear();
    room->cards().checkCardPlaces();
  }
  // The plain check accepts cards that were never placed. With everyCardPlaced they count as
  // errors too, and since 1, 2 and 3 are placed, card 4 is the first one named.
  EXPECT_EQ(errorOf([&] { room->cards().checkCardPlaces({.everyCardPlaced = true}); }),
            "card 4 is not placed");
}

}  // namespace
}  // namespace qd::testing
