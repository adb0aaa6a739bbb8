// Tests of the card-move executor: the edges of a batch, staleness and
// cancelling at qd.BeforeCardsMove, destruction, equipment upkeep (skills,
// dead receivers, sealed slots, virtual equipment) and card marks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ovra/core/events/movecard.h"
#include "ovra/core/mark_enum.h"
#include "ovra/server/events/registry.h"
#include "tests/ovra/server/events/card_move_fixture.h"

namespace qd::testing {
namespace {

using CardMoveExecutor = CardMoveTest;

// Counts the firings of both move points.
struct PointCounter {
  // The hooks below capture `this`, and the room keeps pointers to them, so a counter must stay
  // where it was built until the scene has ended. Each hook acts for seat 1 alone, which makes one
  // firing count as one.
  int before = 0, after = 0;
  MoveHook beforeHook{"count_before", BeforeCardsMove(), [this](CardsMoveBatch&) { ++before; }};
  MoveHook afterHook{"count_after", AfterCardsMove(), [this](CardsMoveBatch&) { ++after; }};
  void attach(Room& room) {
    hook(room, beforeHook);
    hook(room, afterHook);
  }
};

// The parts share one room, and hooks stay attached once added, so their order matters: the plain
// edges come first, then the thief, and last the canceller, which empties whatever batch is moved
// after it.
TEST_F(CardMoveExecutor, BatchEdges) {
  QdTest t(options(2));
  PointCounter points;
  Room* current = nullptr;
  bool stolen = false;
  MoveHook thief("thief", BeforeCardsMove(), [&](CardsMoveBatch& batch) {
    // Moves the batch's first card away itself, once.
    if (stolen || batch.moves.empty() || batch.moves[0].moveInfo.size() < 2) return;
    // Set before the nested move, because that move fires the same point and enters this hook
    // again. The size check above would stop a one-card batch too, and it keeps the thief away
    // from the single card moved at the end.
    stolen = true;
    (void)current->moves().moveCards({CardsMoveInfo{.ids = {batch.moves[0].moveInfo[0].cardId},
                                            .toArea = CardArea::DiscardPile}});
  });
  play(t, [&](ScriptedSkillRoom& room) {
    current = &room;
    points.attach(room);
    Player& a = *room.cardPlayers()[0];
    place(room, CardArea::PlayerHand, {1}, &a);
    place(room, CardArea::DrawPile, {2, 3, 4});
    // No moves, or moves without card ids, give false and fire neither point. That differs from
    // nullopt below, where a card was named but in the end nothing moved.
    EXPECT_EQ(room.moves().moveCards({}), false);
    EXPECT_EQ(room.moves().moveCards({CardsMoveInfo{.toArea = CardArea::DiscardPile},
                                      CardsMoveInfo{.toArea = CardArea::Processing}}),
              false);
    EXPECT_EQ(points.before, 0);
    // A move without `from` moves only cards without an owner.
    EXPECT_EQ(room.moves().moveCards({CardsMoveInfo{.ids = {1}, .toArea = CardArea::DiscardPile}}),
              std::nullopt);
    // Card 1 belongs to `a` and the move names no `from`, so it stays in the hand. The
    // before-point has still fired once, while the after-point has not.
    EXPECT_EQ(room.cards().getCardArea(1), CardArea::PlayerHand);
    EXPECT_EQ(points.before, 1);
    EXPECT_EQ(points.after, 0);

    room.logic->addTriggerSkill(&thief);
    // The thief discards card 2 while this draw waits at its before-point. The draw then finds
    // card 2 stale, skips it and still moves card 3, so the result is true and the hand holds 1
    // from the set-up plus 3.
    EXPECT_EQ(
        room.moves().moveCards({CardsMoveInfo{
            .ids = {2, 3}, .to = &a, .toArea = CardArea::PlayerHand, .moveReason = ReasonDraw}}),
        true);
    EXPECT_EQ(room.cards().getCardArea(2), CardArea::DiscardPile);
    EXPECT_EQ(a.getCardIds(PlayerCardArea::Hand), (Ids{1, 3}));

    // Cancelling everything: no notification, no after-point.
    MoveHook canceller("canceller", BeforeCardsMove(), [](CardsMoveBatch& batch) {
      // A hook cancels by clearing the cards of a move; the emptied moves themselves remain in the
      // batch for the executor to deal with.
      for (MoveCardsData& move : batch.moves) move.moveInfo.clear();
    });
    room.logic->addTriggerSkill(&canceller);
    // The steps above have already fired the after-point and sent packets, so the checks compare
    // with the numbers taken here instead of with zero.
    const int afterBefore = points.after;
    const size_t sent = packetsOf(t.connection(1), "MoveCards").size();
    EXPECT_EQ(room.moves().moveCards({CardsMoveInfo{.ids = {4}, .toArea = CardArea::Processing}}),
              std::nullopt);
    EXPECT_EQ(room.cards().getCardArea(4), CardArea::DrawPile);
    EXPECT_EQ(points.after, afterBefore);
    EXPECT_EQ(packetsOf(t.connection(1), "MoveCards").size(), sent);
  });
}

// Each row plays in a room of its own with card 8, and checks four things together: where the card
// ends, whether its mark is gone, how many destruction logs were sent, and what the after-point
// was shown.
TEST_F(CardMoveExecutor, DestructionTable) {
  struct Case {
    std::string_view name;
    std::string_view mark;
    CardArea from, to;
    bool destroyed;
  };
  // Rows two and three belong together: with the same mark, going from equipment to processing
  // spares the card, and going on from processing to discard destroys it. In the last row the void
  // is the move's own target, so nothing counts as destroyed: the mark stays at 1 and no log is
  // sent.
  const Case kCases[] = {
      {"into discard from hand", MarkEnum::DestructIntoDiscard, CardArea::PlayerHand,
       CardArea::DiscardPile, true},
      {"out of equip to processing", MarkEnum::DestructOutEquip, CardArea::PlayerEquip,
       CardArea::Processing, false},
      {"processing to discard", MarkEnum::DestructOutEquip, CardArea::Processing,
       CardArea::DiscardPile, true},
      {"out of my equip to a hand", MarkEnum::DestructOutMyEquip, CardArea::PlayerEquip,
       CardArea::PlayerHand, true},
      {"straight to the void", MarkEnum::DestructIntoDiscard, CardArea::PlayerHand, CardArea::Void,
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QdTest t(options(2));
    // The hook gets the batch by reference, so its moves are copied out for the checks made after
    // the scene.
    std::vector<MoveCardsData> atAfter;
    MoveHook after("after", AfterCardsMove(), [&](CardsMoveBatch& b) { atAfter = b.moves; });
    play(t, [&](ScriptedSkillRoom& room) {
      hook(room, after);
      Player& a = *room.cardPlayers()[0];
      // Hand and equipment cards need their owner both when placed and as the move's `from`, since
      // a move without `from` leaves owned cards where they are. Cards in processing have none.
      const bool owned = c.from == CardArea::PlayerHand || c.from == CardArea::PlayerEquip;
      place(room, c.from, {8}, owned ? &a : nullptr);
      place(room, CardArea::DiscardPile, {2});
      room.board().setCardMark(*engine.getCardById(8), c.mark, Value(1));
      // The void move of a destroyed card is face up: its log names it.
      audit->disclose(2, 8);
      // The receiver is the other seat, so in the row that ends in a hand the card leaves its
      // owner's equipment for somebody else.
      Player* to = c.to == CardArea::PlayerHand ? room.cardPlayers()[1] : nullptr;
      EXPECT_EQ(room.moves().moveCards({CardsMoveInfo{
                    .ids = {8}, .from = owned ? &a : nullptr, .to = to, .toArea = c.to}}),
                true);
      // Destruction also wipes the mark, which then reads as 0. A spared card keeps the 1 it was
      // given above.
      EXPECT_EQ(room.cards().getCardArea(8), c.destroyed ? CardArea::Void : c.to);
      EXPECT_EQ(engine.getCardById(8)->getMark(c.mark), Value(c.destroyed ? 0 : 1));
    });
    size_t logs = 0;
    for (const Value& log : packetsOf(t.connection(1), "GameLog"))
      if (log.get("type") == Value("#DestructCards")) {
        // Seat 1's packets are read back after the scene. A destroyed card must give exactly one
        // log naming card 8, a spared one none.
        ++logs;
        EXPECT_EQ(log.get("card"), Value::list({8}));
      }
    EXPECT_EQ(logs, c.destroyed ? 1u : 0u);
    // The destroyed card leaves its move for a void move at the batch's end.
    ASSERT_EQ(atAfter.size(), 1u);
    // A single move is left in either case. For a destroyed card it is the void move, so the
    // original move, emptied of its card, is no longer in the batch at the after-point.
    EXPECT_EQ(atAfter.back().toArea, c.destroyed ? CardArea::Void : c.to);
  }
}

// The hook and the scripted skill changes write to the same trace, so one list shows the order of
// losing a skill, gaining a skill and firing the after-point.
TEST_F(CardMoveExecutor, OneBatchUnequipsThenEquipsAfterTheNotification) {
  QdTest t(options(2));
  // The hook is built before there is a room, so it reaches the trace through this pointer, which
  // the scene fills in before anything moves.
  ScriptedSkillRoom* current = nullptr;
  MoveHook after("after", AfterCardsMove(),
                 [&](CardsMoveBatch&) { current->trace.push_back("after"); });
  play(t, [&](ScriptedSkillRoom& room) {
    current = &room;
    hook(room, after);
    Player& a = *room.cardPlayers()[0];
    // Placing the crossbow directly installs nothing, so the trace holds no gain for it, only the
    // loss caused by the move.
    place(room, CardArea::PlayerEquip, {6}, &a);
    place(room, CardArea::PlayerHand, {7}, &a);
    EXPECT_EQ(room.moves().moveCards({CardsMoveInfo{.ids = {6},
                                                    .from = &a,
                                                    .toArea = CardArea::DiscardPile,
                                                    .moveReason = ReasonPutIntoDiscardPile},
                                      CardsMoveInfo{.ids = {7},
                                                    .from = &a,
                                                    .to = &a,
                                                    .toArea = CardArea::PlayerEquip,
                                                    .moveReason = ReasonPut}}),
              true);
    // Both lines say "after 1": seat 1 already had the one packet that tells both moves when the
    // first skill changed. Upkeep between two packets would show differing numbers. The old
    // weapon's skill goes before the new one's comes, and the after-point runs last.
    EXPECT_EQ(room.trace, (std::vector<std::string>{"-crossbow_skill@1 after 1",
                                                    "+blade_skill@1 after 1", "after"}));
    EXPECT_EQ(a.getCardIds(PlayerCardArea::Equip), Ids{7});
  });
}

// Area and upkeep are judged apart: the card enters the dead player's equipment area and the move
// succeeds, yet the empty trace shows that no skill was given.
TEST_F(CardMoveExecutor, ADeadReceiversEquipmentIsPlacedButNotInstalled) {
  QdTest t(options(2));
  play(t, [&](ScriptedSkillRoom& room) {
    Player& b = *room.cardPlayers()[1];
    b.setDead(true);
    place(room, CardArea::DrawPile, {6});
    EXPECT_EQ(room.moves().moveCards(
                  {CardsMoveInfo{.ids = {6}, .to = &b, .toArea = CardArea::PlayerEquip}}),
              true);
    EXPECT_EQ(b.getCardIds(PlayerCardArea::Equip), Ids{6});
    EXPECT_TRUE(room.trace.empty());
  });
}

// The caller's record becomes the kept move, every field as given and its
// cards in moveInfo, no longer in ids; the split carries none of them.
TEST_F(CardMoveExecutor, ASealedSlotSplitsTheMoveIntoADiscardRightAfterIt) {
  QdTest t(options(2));
  // Copied at the before-point, so the split must already be done when hooks first see the batch,
  // and a hook can act on the discard as on another move.
  std::vector<MoveCardsData> atBefore;
  MoveHook before("before", BeforeCardsMove(), [&](CardsMoveBatch& b) { atBefore = b.moves; });
  // The id is kept apart so that the checks after the scene need not read it from the player.
  int64_t bId = 0;
  play(t, [&](ScriptedSkillRoom& room) {
    hook(room, before);
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    bId = b.id();
    // Card 6 needs the sealed weapon slot and card 8 does not, so one move of both has to be
    // divided.
    b.setSealedSlots({std::string(Player::WeaponSlot)});
    place(room, CardArea::PlayerHand, {6, 8}, &a);
    // The optional fields are filled in on purpose: a field lost from the kept move, or leaked
    // into the split, then shows up below.
    EXPECT_EQ(room.moves().moveCards({CardsMoveInfo{.ids = {6, 8},
                                                    .from = &a,
                                                    .to = &b,
                                                    .toArea = CardArea::PlayerEquip,
                                                    .moveReason = ReasonGive,
                                                    .proposer = &a,
                                                    .skillName = "gift",
                                                    .moveMark = Value("gifted"),
                                                    .visiblePlayers = {b.id()},
                                                    .extra_data = Value::map({{"k", 1}})}}),
              true);
    EXPECT_EQ(b.getCardIds(PlayerCardArea::Equip), Ids{8});
    EXPECT_EQ(room.cards().getCardArea(6), CardArea::DiscardPile);
  });
  // Stops the test here if the split did not happen, since the lines below index both moves.
  ASSERT_EQ(atBefore.size(), 2u);
  const MoveCardsData& kept = atBefore[0];
  EXPECT_EQ(kept.moveInfo.size(), 1u);
  EXPECT_EQ(kept.moveInfo[0].cardId, 8);
  EXPECT_TRUE(kept.ids.empty());
  EXPECT_EQ(kept.skillName, "gift");
  EXPECT_EQ(kept.moveMark, Value("gifted"));
  EXPECT_EQ(kept.visiblePlayers, std::vector<int64_t>{bId});
  EXPECT_EQ(kept.extra_data.get("k"), Value(1));
  // A copy of a move keeps its cards but leaves `extra_data` behind, although the kept move itself
  // still has it.
  EXPECT_TRUE(kept.copy().extra_data.isNil());
  EXPECT_EQ(kept.copy().moveInfo.size(), 1u);
  const MoveCardsData& split = atBefore[1];
  ASSERT_EQ(split.moveInfo.size(), 1u);
  // The split is a plain face-up discard of card 6. It shares the source player with the kept
  // move, while the receiver, proposer, skill, mark, viewers and extra data are at their empty
  // defaults.
  EXPECT_EQ(split.moveInfo[0].cardId, 6);
  EXPECT_EQ(split.toArea, CardArea::DiscardPile);
  EXPECT_EQ(split.moveReason, ReasonPutIntoDiscardPile);
  EXPECT_EQ(split.moveVisible, true);
  // Compares the two pointers without following them.
  EXPECT_EQ(split.from, atBefore[0].from);
  EXPECT_EQ(split.to, nullptr);
  EXPECT_EQ(split.proposer, nullptr);
  EXPECT_EQ(split.skillName, std::nullopt);
  EXPECT_TRUE(split.moveMark.isNil());
  EXPECT_TRUE(split.visiblePlayers.empty());
  EXPECT_TRUE(split.extra_data.isNil());
}

// Three moves of one card follow the virtual card through its life: installed with the first,
// carried over by the second, dropped by the third.
TEST_F(CardMoveExecutor, AVirtualEquipmentMovedBetweenEquipAreasKeepsItsRecord) {
  QdTest t(options(2));
  play(t, [&](ScriptedSkillRoom& room) {
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    place(room, CardArea::PlayerHand, {1}, &a);
    // A slash that counts as a blade while equipped.
    auto blade =
        engine.cloneCard("blade", std::nullopt, std::nullopt, std::nullopt, Value::list({1}));
    EXPECT_EQ(room.moves().moveCards({CardsMoveInfo{.ids = {1},
                                                    .from = &a,
                                                    .to = &a,
                                                    .toArea = CardArea::PlayerEquip,
                                                    .virtualEquip = blade}}),
              true);
    // Compared by address: the player holds the very object handed to the move, not a clone of it.
    ASSERT_EQ(a.getVirtualEquip(1), blade.get());
    // This move names no `virtualEquip`, so the record b ends up with can only come from the one a
    // had. Without the carry-over card 1 would lie in b's equipment as the slash it is printed as.
    EXPECT_EQ(room.moves().moveCards({CardsMoveInfo{
                  .ids = {1}, .from = &a, .to = &b, .toArea = CardArea::PlayerEquip}}),
              true);
    EXPECT_EQ(a.getVirtualEquip(1), nullptr);
    EXPECT_EQ(b.getVirtualEquip(1), blade.get());
    // Leaving the board drops the record and the skill.
    EXPECT_EQ(room.moves().moveCards(
                  {CardsMoveInfo{.ids = {1}, .from = &b, .toArea = CardArea::DiscardPile}}),
              true);
    EXPECT_EQ(b.getVirtualEquip(1), nullptr);
    // The trace pairs each change with its packet. The second move yields two lines, the loss for
    // seat 1 and then the gain for seat 2, both after packet 2.
    EXPECT_EQ(room.trace,
              (std::vector<std::string>{"+blade_skill@1 after 1", "-blade_skill@1 after 2",
                                        "+blade_skill@2 after 2", "-blade_skill@2 after 3"}));
  });
}

TEST_F(CardMoveExecutor, TemporaryMarksEndWithTheirPlaceAndMoveMarksSurvive) {
  QdTest t(options(2));
  play(t, [&](ScriptedSkillRoom& room) {
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    place(room, CardArea::DrawPile, {1});
    Card& card = *engine.getCardById(1);
    // Set while the card still lies in the draw pile: an "-inhand" mark is not dropped for being
    // outside a hand, it ends when the card leaves one.
    room.board().setCardMark(card, "@x-inhand", Value(1));
    // The value of an "-inarea" mark is the list of areas in which it lasts, here the hand alone.
    room.board().setCardMark(card, "@y-inarea",
                             Value::list({static_cast<int>(CardArea::PlayerHand)}));
    // From the draw pile into a hand: both stay; the move's own marks are
    // set, an odd last name ignored.
    EXPECT_EQ(
        room.moves().moveCards({CardsMoveInfo{.ids = {1},
                                              .to = &a,
                                              .toArea = CardArea::PlayerHand,
                                              .moveMark = Value::list({"@z-inhand", 3, "@odd"})}}),
        true);
    // The move's mark list is read as name and value in turn: "@z-inhand" gets 3, while "@odd" has
    // no value after it and so reads as 0.
    EXPECT_EQ(card.getMark("@x-inhand"), Value(1));
    EXPECT_EQ(card.getMark("@z-inhand"), Value(3));
    EXPECT_EQ(card.getMark("@odd"), Value(0));
    // Into another hand: "-inhand" marks end, the move's text mark is 1;
    // "-inarea" stays, its list holding the destination too.
    EXPECT_EQ(room.moves().moveCards({CardsMoveInfo{.ids = {1},
                                                    .from = &a,
                                                    .to = &b,
                                                    .toArea = CardArea::PlayerHand,
                                                    .moveMark = Value("@w-inhand")}}),
              true);
    // The old hand's marks end before the move's own are set. In the reverse order "@w-inhand"
    // would be wiped by the very move that brings it.
    EXPECT_EQ(card.getMark("@x-inhand"), Value(0));
    EXPECT_EQ(card.getMark("@z-inhand"), Value(0));
    EXPECT_EQ(card.getMark("@w-inhand"), Value(1));
    EXPECT_EQ(card.getMark("@y-inarea").isList(), true);
    EXPECT_EQ(room.moves().moveCards(
                  {CardsMoveInfo{.ids = {1}, .from = &b, .toArea = CardArea::DiscardPile}}),
              true);
    // The discard pile is not in the mark's list, so this move ends it.
    EXPECT_EQ(card.getMark("@y-inarea"), Value(0));
  });
}

// Card 1 moves three times and carries "@m" only during the second, so its recorded faces must
// differ there and match on either side. Card 2 then adds a face of its own.
TEST_F(CardMoveExecutor, TheHistoryKeepsEachMovesFaceWithTheMarksItHadThen) {
  QdTest t(options(2));
  play(t, [&](ScriptedSkillRoom& room) {
    Player& a = *room.cardPlayers()[0];
    Player& b = *room.cardPlayers()[1];
    place(room, CardArea::DrawPile, {1, 2});
    Card& card = *engine.getCardById(1);
    const auto move = [&](Player* from, Player* to, CardArea area) {
      EXPECT_EQ(room.moves().moveCards(
                    {CardsMoveInfo{.ids = {1}, .from = from, .to = to, .toArea = area}}),
                true);
    };
    move(nullptr, &a, CardArea::PlayerHand);
    room.board().setCardMark(card, "@m", Value(2));
    move(&a, &b, CardArea::PlayerHand);
    // Back to 0 before the third move, which makes the face equal to that of the first move again.
    room.board().setCardMark(card, "@m", Value(0));
    move(&b, nullptr, CardArea::DiscardPile);
    EXPECT_EQ(room.moves().moveCards(
                  {CardsMoveInfo{.ids = {2}, .to = &a, .toArea = CardArea::PlayerHand}}),
              true);

    const auto moves = room.logic->event_recorder(executor::MoveCards());
    ASSERT_EQ(moves.size(), 4u);
    std::vector<std::shared_ptr<const Card>> before;
    // The snapshots are read from the recorded events after all the moves, when the live card no
    // longer has the mark. A record pointing at the live card would show 0 for the second move
    // too.
    for (GameEvent* e : moves)
      before.push_back(
          triggerData<CardsMoveBatch>(e->data()).moves.at(0).moveInfo.at(0).beforeCard);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // Stops before the pointer is followed in the checks below.
      ASSERT_NE(before[i], nullptr);
      EXPECT_TRUE(before[i]->isVirtual());
      EXPECT_EQ(before[i]->name, card.name);
      EXPECT_EQ(before[i]->suit, card.suit);
      EXPECT_EQ(before[i]->number, card.number);
      EXPECT_EQ(before[i]->getMark("@m"), Value(i == 1 ? 2 : 0));
    }
    // The unmarked moves of one face share their copy; the marked one and
    // another card's face do not.
    EXPECT_EQ(before[0], before[2]);
    // Pointers are compared, not contents: a copy shared with the first move would have lost the
    // mark or shown it too early.
    EXPECT_NE(before[0], before[1]);
    const Card& other = *engine.getCardById(2);
    EXPECT_EQ(before[3]->name, other.name);
    EXPECT_EQ(before[3]->number, other.number);
    // Two cards printed alike may share one copy, so a separate copy is asked for only if name,
    // suit or number differs.
    if (other.name != card.name || other.suit != card.suit || other.number != card.number) {
      EXPECT_NE(before[3], before[0]);
    }
  });
}

TEST_F(CardMoveExecutor, TheHistoryKeepsTheBatchAndItsTextForm) {
  QdTest t(options(2));
  std::string text;
  play(t, [&](ScriptedSkillRoom& room) {
    Player& a = *room.cardPlayers()[0];
    place(room, CardArea::DrawPile, {1, 2});
    EXPECT_EQ(room.moves().moveCards(
                  {CardsMoveInfo{.ids = {1, 2}, .to = &a, .toArea = CardArea::PlayerHand}}),
              true);
    const auto moves = room.logic->event_recorder(executor::MoveCards());
    ASSERT_EQ(moves.size(), 1u);
    // Taken inside the scene, where the event and the players it names are at hand, and kept for
    // the search after it.
    text = moves[0]->toString();
    EXPECT_EQ(triggerData<CardsMoveBatch>(moves[0]->data()).moves.size(), 1u);
    EXPECT_TRUE(text.starts_with("<MoveCards ["));
    EXPECT_TRUE(text.ends_with(fmt::format(" #{}>", moves[0]->id())));
  });
  // A missing source player is written as "nil". The search text stops before the receiver, whose
  // own text form is not tested here.
  EXPECT_NE(text.find("]: DrawPile of nil => PlayerHand of "), std::string::npos) << text;
}

}  // namespace
}  // namespace qd::testing
