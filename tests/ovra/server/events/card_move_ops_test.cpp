// Tests of the room's card-move operations: draws and the hooks that change
// them, grouping by owner, throwing, recasting, distributing, equipping with
// replacement, returning to the draw pile, swaps and cancelling.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "ovra/core/events/movecard.h"
#include "tests/ovra/core/room_actions_double.h"
#include "tests/ovra/server/events/card_move_fixture.h"

namespace qd::testing {
namespace {

using CardMoveOps = CardMoveTest;

// The batches the executor saw at qd.BeforeCardsMove, in order.
struct BatchLog {
  // The moves are copied when the hook fires, so a test reads them as they stood before the batch
  // was carried out.
  std::vector<std::vector<MoveCardsData>> batches;
  MoveHook hookBefore{"log", BeforeCardsMove(),
                      [this](CardsMoveBatch& b) { batches.push_back(b.moves); }};
};

// Each row draws for player 1 from the pile 1, 2, 3, 4 in a fresh room, then checks the returned
// ids, the hand, the hook's calls and the logged move.
TEST_F(CardMoveOps, DrawCardsTable) {
  struct Case {
    std::string_view name;
    int num;
    std::string place;
    // What the hook does to the record; none: nothing is hooked.
    std::function<void(DrawData&, Room&)> change;
    // Empty also means that no move batch is expected, even when the draw hook ran.
    Ids drawn;
    // Counted from 1: it is compared with the proposer's id and, less one, serves as the index
    // into cardPlayers().
    int drawer;  // who holds the drawn cards, and proposes
    int firings;
  };
  // A count of 0 returns before the draw hook, while a count that the hook lowers to 0 has fired
  // it once; both move nothing. Two from the bottom of 1, 2, 3, 4 are 3, 4: the pile's order, not
  // 4 first.
  const Case kCases[] = {
      {"count 0", 0, "top", nullptr, {}, 1, 0},
      {"hook sets num 0", 2, "top", [](DrawData& d, Room&) { d.num = 0; }, {}, 1, 1},
      {"hook changes who",
       1,
       "top",
       [](DrawData& d, Room& r) { d.who = r.cardPlayers()[1]; },
       {1},
       2,
       1},
      {"bottom 2", 2, "bottom", nullptr, {3, 4}, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QdTest t(options(2));
    BatchLog log;
    int firings = 0;
    // The draw hook receives only the record, so the row's change gets the room through this
    // pointer. It is set at the start of play, before the draw that fires the hook.
    ScriptedSkillRoom* current = nullptr;
    DrawHook changer("changer", BeforeDrawCard(), [&](DrawData& d) {
      ++firings;
      if (c.change) c.change(d, *current);
    });
    play(t, [&](ScriptedSkillRoom& room) {
      current = &room;
      hook(room, log.hookBefore);
      hook(room, changer);
      place(room, CardArea::DrawPile, {1, 2, 3, 4});
      const Ids drawn = room.drawCards(*room.cardPlayers()[0], c.num,
                                       {.skillName = "test", .fromPlace = c.place});
      EXPECT_EQ(drawn, c.drawn);
      EXPECT_EQ(
          room.cardPlayers()[static_cast<size_t>(c.drawer - 1)]->getCardIds(PlayerCardArea::Hand),
          c.drawn);
    });
    EXPECT_EQ(firings, c.firings);
    // Stops the row when the count is off, which also guards the index into the log below.
    ASSERT_EQ(log.batches.size(), c.drawn.empty() ? 0u : 1u);
    if (!c.drawn.empty()) {
      const MoveCardsData& move = log.batches[0][0];
      EXPECT_EQ(move.moveReason, ReasonDraw);
      // The proposer follows the record's who after the hook: in the third row the draw is asked
      // for player 1, yet player 2 draws and proposes.
      EXPECT_EQ(move.proposer->id(), c.drawer);
      EXPECT_EQ(move.skillName, "test");
    }
  }
}

// Cards 4 and 5 are B's, 3 is A's, and 1 lies in the processing area without an owner. Asked for
// as 4, 1, 3, 5, they become the moves {4, 5}, {1}, {3}: card 5 joins the group that card 4
// opened.
TEST_F(CardMoveOps, MoveCardToGroupsByOwnerInFirstCardOrder) {
  QdTest t(options(2));
  BatchLog log;
  play(t, [&](ScriptedSkillRoom& room) {
    hook(room, log.hookBefore);
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    place(room, CardArea::PlayerHand, {3}, &a);
    place(room, CardArea::PlayerHand, {4, 5}, &b);
    place(room, CardArea::Processing, {1});
    room.moveCardTo(Ids{4, 1, 3, 5}, CardArea::DiscardPile, &a, {.skillName = "s"});
    // The pile receives the cards group by group, so 5 lands before 1 and 3 although it was asked
    // for last.
    EXPECT_EQ(room.cards().discard_pile(), (Ids{4, 5, 1, 3}));
  });
  ASSERT_EQ(log.batches.size(), 1u);
  const auto& moves = log.batches[0];
  ASSERT_EQ(moves.size(), 3u);
  std::vector<Ids> ids;
  std::vector<int64_t> froms;
  for (const MoveCardsData& m : moves) {
    Ids group;
    for (const MoveInfo& info : m.moveInfo) group.push_back(info.cardId);
    ids.push_back(group);
    // 0 stands for a move without a former owner, here that of card 1.
    froms.push_back(m.from ? m.from->id() : 0);
    // The discard pile has no owner: the target is ignored.
    EXPECT_EQ(m.to, nullptr);
  }
  EXPECT_EQ(ids, (std::vector<Ids>{{4, 5}, {1}, {3}}));
  EXPECT_EQ(froms, (std::vector<int64_t>{2, 0, 1}));
}

TEST_F(CardMoveOps, ObtainCardProposesForTheObtainerAndAPlayerAreaNeedsATarget) {
  QdTest t(options(2));
  BatchLog log;
  play(t, [&](ScriptedSkillRoom& room) {
    hook(room, log.hookBefore);
    Player& b = *room.cardPlayers()[1];
    place(room, CardArea::DiscardPile, {1, 2});
    room.obtainCard(b, Ids{1}, {.reason = ReasonPrey, .skillName = "s"});
    EXPECT_EQ(b.getCardIds(PlayerCardArea::Hand), Ids{1});
    // Only the fact of an error is checked, not its text. A hand belongs to a player, so without a
    // target card 2 has nowhere to go and must stay in the discard pile.
    EXPECT_NE(errorOf([&] { room.moveCardTo(Ids{2}, CardArea::PlayerHand); }), "");
    EXPECT_EQ(room.cards().getCardArea(2), CardArea::DiscardPile);
  });
  // One batch, that of card 1: the refused move failed before it reached qd.BeforeCardsMove.
  ASSERT_EQ(log.batches.size(), 1u);
  EXPECT_EQ(log.batches[0][0].proposer->id(), 2);
  EXPECT_EQ(log.batches[0][0].moveReason, ReasonPrey);
}

// One card of another player refuses the whole call: card 1, which A does hold, stays in hand too
// until it is thrown alone.
TEST_F(CardMoveOps, ThrowCardOfAFalseOwnerRaisesAndDiscardsNothing) {
  QdTest t(options(2));
  play(t, [&](ScriptedSkillRoom& room) {
    Player& a = *room.cardPlayers()[0];
    place(room, CardArea::PlayerHand, {1}, &a);
    place(room, CardArea::PlayerHand, {2}, room.cardPlayers()[1]);
    EXPECT_EQ(errorOf([&] {
                room.throwCard(Ids{1, 2}, &a);
              }),
              "Attempt to throw card from false owner!");
    EXPECT_EQ(room.cards().discard_pile(), Ids{});
    room.throwCard(Ids{1}, &a, {.skillName = "s"});
    EXPECT_EQ(room.cards().discard_pile(), Ids{1});
  });
}

// Two ids are recast but only card 1 is still in hand; the draw counts the ids given, not the
// cards moved.
TEST_F(CardMoveOps, RecastDrawsOnePerIdUnlessTheRecasterDied) {
  for (bool dies : {false, true}) {
    SCOPED_TRACE(dies);
    QdTest t(options(2));
    Ids drawn;
    play(t, [&](ScriptedSkillRoom& room) {
      Player& a = *room.cardPlayers()[0];
      place(room, CardArea::PlayerHand, {1}, &a);
      // Card 2 went to the discard pile meanwhile: it does not move, yet
      // counts.
      place(room, CardArea::DiscardPile, {2});
      place(room, CardArea::DrawPile, {3, 4, 5});
      // Death is set before the call: the discard still happens and only the draw is skipped.
      a.setDead(dies);
      drawn = room.moves().recastCard(Ids{1, 2}, a);
      // Card 1 is appended behind card 2, which was there first and is not moved again.
      EXPECT_EQ(room.cards().discard_pile(), (Ids{2, 1}));
    });
    EXPECT_EQ(drawn, dies ? Ids{} : (Ids{3, 4}));
    // Read from the connection of player 2, who is not the recaster. Other log entries may
    // surround the wanted one, so the loop looks through them all.
    bool logged = false;
    for (const Value& log : packetsOf(t.connection(2), "GameLog"))
      logged = logged || log.get("type") == Value("#Recast");
    EXPECT_TRUE(logged);
    EXPECT_EQ(packetsOf(t.connection(2), "SetCardFootnote").size(), 1u);
  }
}

// Player 2 is to get 1, 3 and 4, player 3 is to get 2. Card 3 is already in player 2's hand, so it
// appears neither in the result nor in the batch.
TEST_F(CardMoveOps, DoYijiLeavesOutWhatTheReceiverHolds) {
  QdTest t(options(3));
  BatchLog log;
  Ids result;
  play(t, [&](ScriptedSkillRoom& room) {
    hook(room, log.hookBefore);
    Player& a = *room.cardPlayers()[0];
    place(room, CardArea::PlayerHand, {1, 2}, &a);
    place(room, CardArea::PlayerHand, {3}, room.cardPlayers()[1]);
    place(room, CardArea::DiscardPile, {4});
    result = room.moves().doYiji({{2, {1, 3, 4}}, {3, {2}}}, &a);
    EXPECT_EQ(room.cardPlayers()[1]->getCardIds(PlayerCardArea::Hand), (Ids{3, 1, 4}));
  });
  EXPECT_EQ(result, (Ids{1, 4, 2}));
  // Both receivers are served in one batch, split by receiver and then by former owner: player 2
  // gets card 1 from A and card 4 from nobody.
  ASSERT_EQ(log.batches.size(), 1u);
  std::vector<std::pair<int64_t, int64_t>> fromTo;
  for (const MoveCardsData& m : log.batches[0]) {
    fromTo.emplace_back(m.from ? m.from->id() : 0, m.to->id());
    EXPECT_EQ(m.skillName, "distribution_skill");
    EXPECT_EQ(m.moveReason, ReasonGive);
  }
  EXPECT_EQ(fromTo, (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {0, 2}, {1, 3}}));
}

// With convert, the worn card 6 makes room for 7. Without it, 6 stays and 7 itself goes to the
// discard pile.
TEST_F(CardMoveOps, MoveCardIntoEquipReplacesFirstOrRefuses) {
  for (bool convert : {true, false}) {
    SCOPED_TRACE(convert);
    QdTest t(options(2));
    BatchLog log;
    Ids placed;
    play(t, [&](ScriptedSkillRoom& room) {
      hook(room, log.hookBefore);
      Player& a = *room.cardPlayers()[0];
      place(room, CardArea::PlayerEquip, {6}, &a);
      place(room, CardArea::PlayerHand, {7}, &a);
      placed = room.moves().moveCardIntoEquip(a, {Value(7)}, "s", convert);
      EXPECT_EQ(a.getCardIds(PlayerCardArea::Equip), convert ? Ids{7} : Ids{6});
    });
    // The result lists only what was put on, so it is empty on refusal although card 7 did move.
    EXPECT_EQ(placed, convert ? Ids{7} : Ids{});
    // Replaced and new card travel in one batch, so the order inside it matters: 6 has to leave
    // the slot before 7 takes it.
    ASSERT_EQ(log.batches.size(), 1u);
    std::vector<std::pair<int, CardArea>> moves;
    for (const MoveCardsData& m : log.batches[0])
      moves.emplace_back(m.moveInfo[0].cardId, m.toArea);
    using P = std::pair<int, CardArea>;
    EXPECT_EQ(moves, convert
                         ? (std::vector<P>{{6, CardArea::DiscardPile}, {7, CardArea::PlayerEquip}})
                         : (std::vector<P>{{7, CardArea::DiscardPile}}));
  }
}

// Both of A's weapon slots are filled, so a further weapon needs a choice of which one goes; the
// scripted answer is 7.
TEST_F(CardMoveOps, MoveCardIntoEquipAsksWhichOfTwoWeaponsGoes) {
  QdTest t(options(2));
  ScriptedSkillRoom* seen = nullptr;
  play(t, [&](ScriptedSkillRoom& room) {
    seen = &room;
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    // The second slot of the same name is added before 6 and 7 are placed, so that both can be
    // worn.
    std::vector<std::string> slots = a.equipSlots();
    slots.push_back(std::string(Player::WeaponSlot));
    a.setEquipSlots(std::move(slots));
    place(room, CardArea::PlayerEquip, {6, 7}, &a);
    place(room, CardArea::PlayerHand, {1}, &a);
    room.chosenCards = {7};
    // A blade standing for the real card 1: the result and the equip area name card 1, while this
    // very object is kept as its virtual equip.
    auto blade =
        engine.cloneCard("blade", std::nullopt, std::nullopt, std::nullopt, Value::list({1}));
    EXPECT_EQ(room.moves().moveCardIntoEquip(a, {Value(std::static_pointer_cast<Object>(blade))},
                                             "s", true, &b),
              Ids{1});
    EXPECT_EQ(a.getCardIds(PlayerCardArea::Equip), (Ids{6, 1}));
    EXPECT_EQ(a.getVirtualEquip(1), blade.get());
    EXPECT_EQ(room.cards().getCardArea(7), CardArea::DiscardPile);
  });
  ASSERT_EQ(seen->cardQuestions.size(), 1u);
  const AskToChooseCardParams& asked = seen->cardQuestions[0];
  EXPECT_EQ(asked.target->id(), 1);
  EXPECT_EQ(asked.skill_name, "replaceEquip");
  EXPECT_EQ(asked.prompt, "#replaceEquip");
  // Only the cards of the full slot are offered, grouped under the slot's name.
  EXPECT_EQ(
      asked.flag,
      Value::map({{"card_data", Value::list({Value::list({"WeaponSlot", Value::list({6, 7})})})}}));
}

// For "top", card 1 is given first and is the next to be drawn; putting the cards on top one at a
// time would reverse them. Card 4 is in hand, not in the processing area, so it is left there.
TEST_F(CardMoveOps, ReturnCardsToDrawPileKeepsTheGivenOrder) {
  for (std::string place : {"top", "bottom"}) {
    SCOPED_TRACE(place);
    QdTest t(options(2));
    play(t, [&](ScriptedSkillRoom& room) {
      Player& a = *room.cardPlayers()[0];
      // The loop variable place hides the fixture's method of that name, hence this->.
      this->place(room, CardArea::DrawPile, {8, 9});
      this->place(room, CardArea::Processing, {1, 2, 3});
      this->place(room, CardArea::PlayerHand, {4}, &a);
      room.moves().returnCardsToDrawPile(a, Ids{1, 2, 3, 4}, "s", place);
      EXPECT_EQ(room.cards().draw_pile(),
                place == "top" ? (Ids{1, 2, 3, 8, 9}) : (Ids{8, 9, 1, 2, 3}));
      EXPECT_EQ(room.cards().getCardArea(4), CardArea::PlayerHand);
    });
  }
}

TEST_F(CardMoveOps, TurnOverFaceDownShowsTheActorOrTheGivenPlayers) {
  struct Case {
    std::string_view name;
    // No value means the actor alone; an empty list means nobody, not even the actor. A given list
    // replaces the default, so {2} hides the card from the actor.
    std::optional<std::vector<int64_t>> visible;
    // The ids that players 1 and 2 are told, with -1 for a card hidden from them.
    Ids a, b;
  };
  const Case kCases[] = {{"the actor alone", std::nullopt, {1}, {-1}},
                         {"nobody", std::vector<int64_t>{}, {-1}, {-1}},
                         {"B", std::vector<int64_t>{2}, {-1}, {1}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QdTest t(options(2));
    play(t, [&](ScriptedSkillRoom& room) {
      place(room, CardArea::DrawPile, {1});
      // Drops the packets recorded so far, so that movedIds reports the turning over alone.
      for (int id : {1, 2}) t.connection(id).clearRecords();
      room.moves().turnOverCardsFromDrawPile(*room.cardPlayers()[0], Ids{1}, "s", false, c.visible);
      EXPECT_EQ(room.cards().getCardArea(1), CardArea::Processing);
    });
    EXPECT_EQ(movedIds(t.connection(1)), c.a);
    EXPECT_EQ(movedIds(t.connection(2)), c.b);
  }
}

TEST_F(CardMoveOps, SwapsLeaveWhatCannotBePlacedToTheCleanUp) {
  QdTest t(options(3));
  play(t, [&](ScriptedSkillRoom& room) {
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    place(room, CardArea::PlayerEquip, {8}, &a);
    place(room, CardArea::PlayerEquip, {6}, &b);
    // Only A's side is blocked: card 8 still reaches B, so the swap is carried out by half instead
    // of being refused.
    a.setSealedSlots({std::string(Player::WeaponSlot)});
    // B's weapon cannot go to A: it waits in the processing area for the
    // clean-up, which discards it.
    room.moves().swapAllCards(a, a, b, "s", "e");
    EXPECT_EQ(a.getCardIds(PlayerCardArea::Equip), Ids{});
    EXPECT_EQ(b.getCardIds(PlayerCardArea::Equip), Ids{8});
    // The clean-up has already run when swapAllCards returns.
    EXPECT_EQ(room.cards().discard_pile(), Ids{6});
  });
  // Hands swap face down: each receiver sees what it gets, C sees nothing.
  QdTest hands(options(3));
  play(hands, [&](ScriptedSkillRoom& room) {
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    place(room, CardArea::PlayerHand, {1}, &a);
    place(room, CardArea::PlayerHand, {2}, &b);
    for (int id : {1, 2, 3}) hands.connection(id).clearRecords();
    room.moves().swapAllCards(a, a, b, "s");
    EXPECT_EQ(a.getCardIds(PlayerCardArea::Hand), Ids{2});
    EXPECT_EQ(b.getCardIds(PlayerCardArea::Hand), Ids{1});
  });
  // The four entries are A's card leaving, B's card leaving, card 1 reaching B and card 2 reaching
  // A. A knows its own card on the way out and card 2 on arrival; B's list mirrors this.
  EXPECT_EQ(movedIds(hands.connection(1)), (Ids{1, -1, -1, 2}));
  EXPECT_EQ(movedIds(hands.connection(2)), (Ids{-1, 2, 1, -1}));
  EXPECT_EQ(movedIds(hands.connection(3)), (Ids{-1, -1, -1, -1}));
}

// Cards 1 and 2 take the places of 3 and 4 on top, in the given order, with 5 beneath. A dead
// player still gives its cards, but 3 and 4 then go to the discard pile.
TEST_F(CardMoveOps, SwapCardsWithTheTopOfThePile) {
  for (bool dead : {false, true}) {
    SCOPED_TRACE(dead);
    QdTest t(options(2));
    play(t, [&](ScriptedSkillRoom& room) {
      Player& a = *room.cardPlayers()[0];
      place(room, CardArea::PlayerHand, {1, 2}, &a);
      place(room, CardArea::DrawPile, {3, 4, 5});
      a.setDead(dead);
      room.moves().swapCardsWithPile(a, {1, 2}, {3, 4}, "s", "Top");
      EXPECT_EQ(room.cards().draw_pile(), (Ids{1, 2, 5}));
      EXPECT_EQ(a.getCardIds(PlayerCardArea::Hand), dead ? Ids{} : (Ids{3, 4}));
      EXPECT_EQ(room.cards().discard_pile(), dead ? (Ids{3, 4}) : Ids{});
    });
  }
}

TEST_F(CardMoveOps, SwapCardsWithTheDiscardPileOrAPrivatePile) {
  for (bool dead : {false, true}) {
    SCOPED_TRACE(dead);
    QdTest t(options(2));
    play(t, [&](ScriptedSkillRoom& room) {
      Player& a = *room.cardPlayers()[0];
      place(room, CardArea::PlayerHand, {1}, &a);
      place(room, CardArea::DiscardPile, {3, 4});
      a.setDead(dead);
      // Card 2 is not the player's to give: it stays where it is.
      place(room, CardArea::DrawPile, {2});
      room.moves().swapCardsWithPile(a, {1, 2}, {4}, "s", "discardPile", true);
      EXPECT_EQ(a.getCardIds(PlayerCardArea::Hand), dead ? Ids{} : Ids{4});
      // Card 1 is added behind 3. For a dead player, card 4 is taken out first and comes back
      // last, hence 3, 1, 4 and not 3, 4, 1.
      EXPECT_EQ(room.cards().discard_pile(), dead ? (Ids{3, 1, 4}) : (Ids{3, 1}));
      EXPECT_EQ(room.cards().draw_pile(), Ids{2});
    });
  }
  QdTest t(options(2));
  play(t, [&](ScriptedSkillRoom& room) {
    Player& a = *room.cardPlayers()[0];
    place(room, CardArea::PlayerHand, {1}, &a);
    place(room, CardArea::PlayerSpecial, {5, 6, 7}, &a, "stash");
    room.moves().swapCardsWithPile(a, {1}, {7, 5}, "s", "stash", true);
    EXPECT_EQ(a.getPile("stash"), (Ids{6, 1}));
    // The pile's order, not the asked one.
    EXPECT_EQ(a.getCardIds(PlayerCardArea::Hand), (Ids{5, 7}));
  });
}

TEST_F(CardMoveOps, CancelMoveTakesWhatBothTestsAccept) {
  CardsMoveBatch batch(CardsMoveBatchSpec{});
  // cancelMove takes entries out of the batch, so it is rebuilt before a call that needs all three
  // cards.
  auto reset = [&] {
    batch.moves = {MoveCardsData{.moveInfo = {{.cardId = 5}, {.cardId = 6}}},
                   MoveCardsData{.moveInfo = {{.cardId = 7}}}};
  };
  RoomActionsDouble actions;
  reset();
  // Card 5 is among the ids but the predicate refuses it; card 6 passes the predicate but is not
  // among the ids. Nothing is taken.
  EXPECT_EQ(
      actions.moves().cancelMove(
          batch, Ids{5}, [](const MoveCardsData&, const MoveInfo& i) { return i.cardId != 5; }),
      Ids{});
  EXPECT_EQ(batch.moves[0].moveInfo.size(), 2u);
  // The batch is still whole, as the call above took nothing. The result follows the batch, 5 then
  // 7, not the order asked for.
  EXPECT_EQ(actions.moves().cancelMove(batch, Ids{7, 5}), (Ids{5, 7}));
  // The move that held card 7 stays in the batch without cards; it is not erased.
  EXPECT_EQ(batch.moves[1].moveInfo.size(), 0u);
  reset();
  EXPECT_EQ(actions.moves().cancelMove(batch), (Ids{5, 6, 7}));
}

}  // namespace
}  // namespace qd::testing
