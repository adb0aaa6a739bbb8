// The standard generals' skills from mashu to zhiheng in play: requests go
// to the fake host, so every reply is checked as a real one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra/core/events/hp.h"
#include "ovra/core/skill_type/card_skill.h"
#include "tests/packages/standard/hero_scene_mz.h"

namespace qd::testing {
namespace {

using HeroSkillsMZ = MzScene;
using Cards = std::vector<int>;

// Asks the skill that the card has in this user's hands, with no target or card chosen yet. A card
// without a skill counts as unable to target anyone.
bool canTarget(const Player& from, const Player& to, const Card& card) {
  const CardSkill* skill = card.getSkill(&from);
  return skill && skill->targetFilter(from, to, {}, {}, card, Value());
}

// The count of cards given in this phase, kept as a mark on the giver. A mark that was not set
// reads as 0.
int64_t givenMark(const Player& p) { return p.getMark("_rende_cards-phase").intOr(0); }

// The card ids of the moves the connection was told of after its first n.
Ids movedAfter(const FakeServerPlayer& connection, size_t n) {
  // The clamp keeps the start within the list: with 3 ids and n = 5 the result is empty instead of
  // an iterator past the end.
  const Ids all = movedIds(connection);
  return Ids(all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end());
}

// ---- status skills ----

TEST_F(HeroSkillsMZ, StatusSkillsChangeReachAndLegalTargets) {
  QdTest t(options(4));
  play(t, [&](Room& room) {
    Player& a = seatOf(room, 1);
    Player& c = seatOf(room, 3);
    // Snatch needs something to take. With a card in seat 3's hand, distance is the only reason
    // left for the refusal below.
    deal(room, c, {deckCard("peach")});
    const auto snatch = deckHandle(deckCard("snatch"));
    // Four seats in a ring put seat 3 opposite seat 1, two steps away in either direction. Mashu
    // takes one step off for its holder and leaves the way back at 2.
    EXPECT_EQ(a.distanceTo(c), 2);
    EXPECT_FALSE(canTarget(a, c, *snatch));
    grant(room, a, "mashu");
    EXPECT_EQ(a.distanceTo(c), 1);
    EXPECT_EQ(c.distanceTo(a), 2);  // only the holder's own distances shrink
    // The minus sign removes a skill and the bar separates the names. Dropping mashu brings the
    // distance back to 2, so the snatch that is legal next owes it to qicai and not to a shorter
    // distance.
    grant(room, a, "-mashu|qicai");
    EXPECT_EQ(a.distanceTo(c), 2);
    EXPECT_TRUE(canTarget(a, c, *snatch));
    // A slash is no trick: its range stays.
    EXPECT_FALSE(canTarget(a, c, *deckHandle(deckCard("slash"))));
  });
}

TEST_F(HeroSkillsMZ, QianxunShieldsFromIndulgenceAndSnatchOnly) {
  struct Case {
    const char* card;
    bool legal;
  };
  const Case kCases[] = {{"indulgence", false},
                         {"snatch", false},
                         {"dismantlement", true},
                         {"duel", true},
                         {"slash", true}};
  // With three seats everybody is a neighbour at distance 1, so neither snatch nor slash can fail
  // for want of reach.
  QdTest t(options(3));
  play(t, [&](Room& room) {
    Player& a = seatOf(room, 1);
    Player& b = seatOf(room, 2);
    // Without a card on seat 2, snatch and dismantlement would be illegal anyway and the table
    // would say nothing about qianxun.
    deal(room, b, {deckCard("peach")});
    grant(room, b, "qianxun");
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.card);
      EXPECT_EQ(canTarget(a, b, *deckHandle(deckCard(c.card))), c.legal);
    }
    // The holder himself may still snatch.
    deal(room, a, {deckCard("jink")});
    // Qianxun guards its holder as a target only. Seat 1 has just received a jink, so there is
    // something to take from him.
    EXPECT_TRUE(canTarget(b, a, *deckHandle(deckCard("snatch"))));
  });
}

TEST_F(HeroSkillsMZ, PaoxiaoFreesSlashesAndShowsFromTheSecondInAnyPhase) {
  for (Phase phase : {Phase::Play, Phase::Finish}) {
    SCOPED_TRACE(static_cast<int>(phase));
    QdTest t(options(3));
    play(t, [&](Room& room) {
      Player& a = seatOf(room, 1);
      Player& b = seatOf(room, 2);
      // The phase is set directly, without playing a turn, so the three slashes below fall into
      // the same phase with no requests in between.
      a.setPhase(phase);
      grant(room, a, "paoxiao");
      // Counted after the skill is given, because giving it may itself send packets that name
      // paoxiao. The later counts are compared with this one.
      const int shown = notified(t.connection(2), "paoxiao");
      // The last argument picks which of the deck's slashes is meant, so every use in this scene
      // takes a different real card. The three hits bring an empty-handed seat 2 from 4 to 1 hp,
      // which keeps dying out of the scene.
      useOn(room, a, deckCard("slash", std::nullopt, 0), {&b});
      EXPECT_EQ(notified(t.connection(2), "paoxiao"), shown);
      // An uncounted slash shows nothing, and does not count.
      useOn(room, a, deckCard("slash", std::nullopt, 1), {&b}, true);
      EXPECT_EQ(notified(t.connection(2), "paoxiao"), shown);
      if (phase == Phase::Play) {
        // One counted slash has been used already, which would normally be the limit for the
        // phase. The same question after the second counted slash shows that paoxiao does not
        // merely add one.
        EXPECT_TRUE(a.canUse(*deckHandle(deckCard("slash", std::nullopt, 2))));
      }
      useOn(room, a, deckCard("slash", std::nullopt, 2), {&b});
      // The voice line and the animation; no log line.
      EXPECT_EQ(notified(t.connection(2), "paoxiao"), shown + 2);
      EXPECT_EQ(notified(t.connection(2), "#InvokeSkill"), 0);
      std::vector<Value> shownAnimations;
      for (const Value& v : packetsOf(t.connection(2), "Animate"))
        if (v.get("name") == Value("paoxiao")) shownAnimations.push_back(v);
      ASSERT_EQ(shownAnimations.size(), 1u);
      EXPECT_EQ(shownAnimations[0].get("type"), Value("InvokeSkill"));
      EXPECT_EQ(shownAnimations[0].get("skill_type"), Value("paoxiao"));
      EXPECT_EQ(shownAnimations[0].get("player"), Value(a.id()));
      if (phase == Phase::Play) {
        EXPECT_TRUE(a.canUse(*deckHandle(deckCard("slash", std::nullopt, 3))));
      }
    });
  }
}

// ---- view-as skills ----

// Seat 2 answers seat 1's slash through qingguo with one card.
TEST_F(HeroSkillsMZ, QingguoTakesBlackHandCardsOnly) {
  struct Case {
    const char* what;
    bool equipped;
    bool black;
    int hpAfter;
  };
  // Seat 2 starts at 4. Only the black card from the hand becomes a jink and saves him the hit; in
  // the other two rows the reply is refused and he ends at 3. The equipped row has the right
  // colour, so its place alone rules it out.
  const Case kCases[] = {{"black hand card", false, true, 4},
                         {"red hand card", false, false, 3},
                         {"black equipped card", true, true, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const int card = c.equipped ? deckCard("qinggang_sword")
                     : c.black  ? deckCard("slash", Color::Black)
                                : deckCard("peach");
    QdTest t(options(3));
    QdTest::setNextReplies(t.connection(2), {QdTest::ReplyUseSkill("qingguo", {}, {card})});
    play(t, [&](Room& room) {
      Player& b = seatOf(room, 2);
      grant(room, b, "qingguo");
      if (c.equipped) {
        equipOn(room, b, card);
      } else {
        deal(room, b, {card});
      }
      useOn(room, seatOf(room, 1), deckCard("slash", Color::Red), {&b});
      EXPECT_EQ(b.hp(), c.hpAfter);
    });
  }
}

// In his play phase seat 1 turns an equipped card into a slash (wusheng)
// or a dismantlement (qixi) on seat 2; a card of the wrong colour is
// refused, which ends the phase.
TEST_F(HeroSkillsMZ, WushengAndQixiTakeEquippedCards) {
  struct Case {
    const char* skill;
    const char* equipment;
    std::optional<Color> color;
    bool works;
  };
  const Case kCases[] = {{"wusheng", "kylin_bow", Color::Red, true},
                         {"wusheng", "qinggang_sword", Color::Black, false},
                         {"qixi", "qinggang_sword", Color::Black, true},
                         {"qixi", "kylin_bow", Color::Red, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.skill) + " " + c.equipment);
    const int card = deckCard(c.equipment, c.color);
    const int peach = deckCard("peach");
    QdTest t(options(3));
    // The second reply is the card to take from seat 2 when qixi's dismantlement asks for it.
    QdTest::setNextReplies(t.connection(1), {QdTest::ReplyUseSkill(c.skill, {2}, {card}),
                                             Value(int64_t{peach}), Value("")});
    play(t, [&](Room& room) {
      Player& a = seatOf(room, 1);
      Player& b = seatOf(room, 2);
      grant(room, a, c.skill);
      equipOn(room, a, card);
      // His only card, so a dismantlement that works leaves him with an empty hand, while a slash
      // leaves the peach alone. The two checks at the end thus tell the two effects apart.
      deal(room, b, {peach});
      playPhase(room, a);
      // A refused use must cost nothing, so the equipment is still in its slot. One that works
      // sends it to the discard pile as the material of the new card.
      EXPECT_EQ(room.cards().getCardArea(card),
                c.works ? CardArea::DiscardPile : CardArea::PlayerEquip);
      const bool slashed = std::string_view(c.skill) == "wusheng";
      EXPECT_EQ(b.hp(), c.works && slashed ? 3 : 4);
      EXPECT_EQ(b.isKongcheng(), c.works && !slashed);
    });
  }
}

// ---- active skills ----

// Gives through the skill's reply, one give after another in one phase:
// the hp after each and the count of cards given.
TEST_F(HeroSkillsMZ, RendeRecoversOnceAtTheGiveThatReachesTwo) {
  struct Case {
    const char* what;
    int hp;
    std::vector<int> gives;
    std::vector<int> hpAfter;
  };
  // The recovery belongs to the give that brings the total to two or beyond. Single gives run 1,
  // 2, 3 and heal at the second, from 2 to 3; a give of three passes two at once and heals right
  // away. Later gives in the phase heal no more, and at 4 of 4 there is nothing to heal.
  const Case kCases[] = {{"one and one and one", 2, {1, 1, 1}, {2, 3, 3}},
                         {"three at once, then one", 2, {3, 1}, {3, 3}},
                         {"at full hp", 4, {1, 2}, {4, 4}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    play(t, [&](Room& room) {
      Player& a = seatOf(room, 1);
      Player& b = seatOf(room, 2);
      a.setHp(c.hp);
      grant(room, a, "rende");
      const Cards cards = {deckCard("peach", std::nullopt, 0), deckCard("peach", std::nullopt, 1),
                           deckCard("peach", std::nullopt, 2), deckCard("peach", std::nullopt, 3)};
      deal(room, a, cards);
      size_t next = 0;
      int64_t given = 0;
      for (size_t i = 0; i < c.gives.size(); ++i) {
        // Takes the next run of cards, so no card is given twice. The iterators also widen the int
        // ids to the 64-bit ones that the reply is built from.
        std::vector<int64_t> ids(cards.begin() + next, cards.begin() + next + c.gives[i]);
        next += c.gives[i];
        given += c.gives[i];
        // The reply goes straight to the room, without a play phase around it. No phase ends
        // between the gives, so the mark can add up from one to the next.
        room.handleUseCardReply(a, QdTest::ReplyUseSkill("rende", {2}, ids));
        EXPECT_EQ(a.hp(), c.hpAfter[i]) << "give " << i;
        EXPECT_EQ(givenMark(a), given);
      }
      // After the last give, next equals the number of cards handed over, and seat 2 had none
      // before.
      EXPECT_EQ(b.getHandcardNum(), static_cast<int>(next));
    });
  }
}

// The gift travels face down: the receiver learns the ids, a third seat
// only -1s; and the count is the giver's alone.
TEST_F(HeroSkillsMZ, RendeGiftsAreHiddenFromThirdSeats) {
  QdTest t(options(3));
  const int card = deckCard("peach", std::nullopt, 2);
  play(t, [&](Room& room) {
    Player& a = seatOf(room, 1);
    grant(room, a, "rende");
    deal(room, a, {card});
    // Dealing the card has already told the connections of a move. Noting how many ids each one
    // has seen leaves only the gift for the checks.
    const size_t seen2 = movedIds(t.connection(2)).size();
    const size_t seen3 = movedIds(t.connection(3)).size();
    room.handleUseCardReply(a, QdTest::ReplyUseSkill("rende", {2}, {card}));
    EXPECT_EQ(movedAfter(t.connection(2), seen2), Ids{card});
    EXPECT_EQ(movedAfter(t.connection(3), seen3), Ids{-1});
    // The mark's packet goes to the giver alone, so a third seat cannot read from it how many
    // cards were given.
    EXPECT_EQ(notified(t.connection(1), "_rende_cards-phase"), 1);
    EXPECT_EQ(notified(t.connection(3), "_rende_cards-phase"), 0);
  });
}

TEST_F(HeroSkillsMZ, ZhihengDrawsAsManyAndOnlyOncePerPhase) {
  const Cards cards = {deckCard("jink", std::nullopt, 0), deckCard("jink", std::nullopt, 1),
                       deckCard("jink", std::nullopt, 2), deckCard("jink", std::nullopt, 3)};
  QdTest t(options(3));
  QdTest::setNextReplies(t.connection(1),
                         {QdTest::ReplyUseSkill("zhiheng", {}, {cards[0], cards[1], cards[2]}),
                          QdTest::ReplyUseSkill("zhiheng", {}, {cards[3]}), Value("")});
  play(t, [&](Room& room) {
    Player& a = seatOf(room, 1);
    grant(room, a, "zhiheng");
    deal(room, a, cards);
    playPhase(room, a);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(room.cards().getCardArea(cards[i]), CardArea::DiscardPile);
    // The second use was refused: its card stays, and the phase ended.
    EXPECT_EQ(room.cards().getCardArea(cards[3]), CardArea::PlayerHand);
    // Four cards, less three, plus three drawn. An accepted second use would also end at 4, by 4 -
    // 1 + 1, so the hand size alone proves nothing about the limit; the place of the fourth card
    // does.
    EXPECT_EQ(a.getHandcardNum(), 4);
  });
}

TEST_F(HeroSkillsMZ, QingnangHealsAWoundedTargetOnly) {
  struct Case {
    const char* what;
    int targetHp;
    int hpAfter;
    bool discarded;
  };
  // In the wounded row the target stands at 3 after the first use and could still be healed, so
  // the second use fails on the limit and not on the target. In the other row the first use is
  // already refused and both cards stay in hand.
  const Case kCases[] = {{"wounded", 2, 3, true}, {"at full hp", 4, 4, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Cards cards = {deckCard("jink", std::nullopt, 0), deckCard("jink", std::nullopt, 1)};
    QdTest t(options(3));
    QdTest::setNextReplies(t.connection(1),
                           {QdTest::ReplyUseSkill("qingnang", {2}, {cards[0]}),
                            QdTest::ReplyUseSkill("qingnang", {2}, {cards[1]}), Value("")});
    play(t, [&](Room& room) {
      Player& a = seatOf(room, 1);
      Player& b = seatOf(room, 2);
      b.setHp(c.targetHp);
      grant(room, a, "qingnang");
      deal(room, a, cards);
      playPhase(room, a);
      EXPECT_EQ(b.hp(), c.hpAfter);
      EXPECT_EQ(room.cards().getCardArea(cards[0]),
                c.discarded ? CardArea::DiscardPile : CardArea::PlayerHand);
      // Once per phase: the second card stays.
      EXPECT_EQ(room.cards().getCardArea(cards[1]), CardArea::PlayerHand);
    });
  }
}

// ---- trigger skills ----

TEST_F(HeroSkillsMZ, TiandutakesTheFinalJudgeCardWhenAsked) {
  for (bool take : {true, false}) {
    SCOPED_TRACE(take);
    const int top = deckCard("peach");
    QdTest t(options(3));
    QdTest::setNextReplies(t.connection(1), {take ? yes() : no()});
    play(t, [&](Room& room) {
      Player& a = seatOf(room, 1);
      grant(room, a, "tiandu");
      // The judgement turns up the top card, so placing it there fixes which card the holder is
      // offered.
      putOnTop(room, top);
      room.moves().judge(makeRecord<JudgeData>(
          JudgeDataSpec{.who = &a, .pattern = Value(".|.|red"), .reason = "test"}));
      EXPECT_EQ(room.cards().getCardArea(top), take ? CardArea::PlayerHand : CardArea::DiscardPile);
    });
    // One request in both cases: declining does not bring the offer back, and the card goes to the
    // discard pile.
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), 1);
  }
}

// Seat 1's slash at seat 2, who holds a jink; the judge card is red or
// black.
TEST_F(HeroSkillsMZ, TieqiOnRedLeavesTheTargetNoAnswer) {
  struct Case {
    const char* what;
    Color judge;
    int hpAfter;
  };
  const Case kCases[] = {{"red judge", Color::Red, 3}, {"black judge", Color::Black, 4}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const int jink = deckCard("jink");
    // The black judge card is the second black slash of the deck, because the first is the one
    // seat 1 uses below; one card cannot be in both places.
    const int judgeCard =
        c.judge == Color::Red ? deckCard("peach") : deckCard("slash", Color::Black, 1);
    QdTest t(options(3));
    QdTest::setNextReplies(t.connection(1), {yes()});
    // The jink is ready in both cases. On red it stays unread, as seat 2 is not asked at all, and
    // he falls to 3 with the answer still in his hand.
    QdTest::setNextReplies(t.connection(2), {QdTest::ReplyCard(jink)});
    play(t, [&](Room& room) {
      Player& b = seatOf(room, 2);
      grant(room, seatOf(room, 1), "tieqi");
      deal(room, b, {jink});
      putOnTop(room, judgeCard);
      useOn(room, seatOf(room, 1), deckCard("slash", Color::Black, 0), {&b});
      EXPECT_EQ(b.hp(), c.hpAfter);
    });
    EXPECT_EQ(countRequests(t.connection(2), "AskForUseCard"), c.judge == Color::Red ? 0 : 1);
  }
}

TEST_F(HeroSkillsMZ, TuxiChoosesOnlyPlayersWithHandCardsAndReplacesTheDraw) {
  struct Case {
    const char* what;
    int64_t chosen;
    int handAfter;  // seat 1's
  };
  // Taking seat 2's only card replaces the draw, so seat 1 ends with 1. Seat 3 has no hand cards,
  // so choosing him is refused and the usual two are drawn.
  const Case kCases[] = {{"the one with cards", 2, 1}, {"one without: refused, normal draw", 3, 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const int card = deckCard("peach");
    QdTest t(options(3));
    QdTest::setNextReplies(t.connection(1),
                           {QdTest::ReplyChoosePlayer({c.chosen}), Value(int64_t{card})});
    play(t, [&](Room& room) {
      Player& a = seatOf(room, 1);
      grant(room, a, "tuxi");
      deal(room, seatOf(room, 2), {card});
      drawPhase(room, a);
      EXPECT_EQ(a.getHandcardNum(), c.handAfter);
      EXPECT_EQ(seatOf(room, 2).isKongcheng(), c.chosen == 2);
    });
  }
}

// Both chosen; taking seat 2's card empties seat 3's hand, so seat 3 is
// passed over and nothing else is drawn.
TEST_F(HeroSkillsMZ, TuxiSkipsAChosenPlayerEmptiedMeanwhile) {
  const int first = deckCard("peach", std::nullopt, 0);
  const int second = deckCard("peach", std::nullopt, 1);
  QdTest t(options(3));
  // The reply names seat 3 first, yet seat 2 loses his card first: the order of the reply does not
  // decide the order of taking. The id queued here is seat 2's card.
  QdTest::setNextReplies(t.connection(1),
                         {QdTest::ReplyChoosePlayer({3, 2}), Value(int64_t{first})});
  // Starts as a function that does nothing. The probe calls whatever onMove holds at the time, so
  // the scene can fill it in later, when the room and its players exist.
  std::function<void(CardsMoveBatch&)> onMove = [](CardsMoveBatch&) {};
  MoveHook probe("fixture_move_probe", AfterCardsMove(),
                 [&](CardsMoveBatch& batch) { onMove(batch); });
  play(t, [&](Room& room) {
    Player& a = seatOf(room, 1);
    grant(room, a, "tuxi");
    deal(room, seatOf(room, 2), {first});
    deal(room, seatOf(room, 3), {second});
    // Added only after both hands are dealt, so the probe sees nothing of the preparation.
    room.logic->addTriggerSkill(&probe);
    onMove = [&](CardsMoveBatch& batch) {
      // Throwing a card is a move too and calls this hook again from inside itself. That inner
      // call finds seat 3's hand already empty and stops there.
      for (const MoveCardsData& move : batch.moves)
        if (move.skillName == std::optional<std::string>("tuxi") && !seatOf(room, 3).isKongcheng())
          room.throwCard(std::vector<int>{second}, &seatOf(room, 3));
    };
    drawPhase(room, a);
    EXPECT_EQ(hand(a), Cards{first});
    EXPECT_EQ(room.cards().getCardArea(second), CardArea::DiscardPile);
  });
  EXPECT_EQ(countRequests(t.connection(1), "AskForCardChosen"), 1);
}

TEST_F(HeroSkillsMZ, YingziDrawsThreeInTheDrawPhase) {
  QdTest t(options(3));
  QdTest::setNextReplies(t.connection(1), {yes()});
  play(t, [&](Room& room) {
    Player& a = seatOf(room, 1);
    grant(room, a, "yingzi");
    drawPhase(room, a);
    // The usual two cards and one more for accepting yingzi.
    EXPECT_EQ(a.getHandcardNum(), 3);
  });
}

// A duel between the holder (seat 1) and seat 2, each with two slashes
// and each playing what he is asked for: the side that must play two per
// turn runs out first.
TEST_F(HeroSkillsMZ, WushuangDoublesTheOpponentsSlashesInADuel) {
  for (bool holderUses : {true, false}) {
    SCOPED_TRACE(holderUses ? "the holder's duel" : "a duel at the holder");
    // The four slashes are four different cards, so each side can play its own without touching
    // the other's.
    const Cards own = {deckCard("slash", std::nullopt, 0), deckCard("slash", std::nullopt, 1)};
    const Cards theirs = {deckCard("slash", std::nullopt, 2), deckCard("slash", std::nullopt, 3)};
    QdTest t(options(3));
    QdTest::setNextReplies(t.connection(1), {QdTest::ReplyCard(own[0]), QdTest::ReplyCard(own[1])});
    QdTest::setNextReplies(t.connection(2),
                           {QdTest::ReplyCard(theirs[0]), QdTest::ReplyCard(theirs[1])});
    play(t, [&](Room& room) {
      Player& a = seatOf(room, 1);
      Player& b = seatOf(room, 2);
      grant(room, a, "wushuang");
      deal(room, a, own);
      deal(room, b, theirs);
      // If the holder uses the duel, seat 2 answers first with both slashes, the holder plays one,
      // and seat 2 has nothing left. If seat 2 uses it, the holder plays one, seat 2 both, the
      // holder his other one, and seat 2 again runs out. He loses one hp either way.
      if (holderUses) {
        useOn(room, a, deckCard("duel"), {&b});
      } else {
        useOn(room, b, deckCard("duel"), {&a});
      }
      EXPECT_EQ(a.hp(), 4);
      EXPECT_EQ(b.hp(), 3);
      EXPECT_TRUE(b.isKongcheng());
      // The holder played one slash per turn: once when seat 2 answered
      // first, twice when he did.
      EXPECT_EQ(a.getHandcardNum(), holderUses ? 1 : 0);
    });
  }
}

TEST_F(HeroSkillsMZ, WushuangSlashNeedsTwoJinks) {
  struct Case {
    int jinks;
    int hpAfter;
  };
  for (const Case& c : {Case{1, 3}, Case{2, 4}}) {
    SCOPED_TRACE(c.jinks);
    const Cards jinks = {deckCard("jink", std::nullopt, 0), deckCard("jink", std::nullopt, 1)};
    QdTest t(options(3));
    std::vector<Value> replies;
    // The hand holds two jinks in both cases and only the number of replies differs. With one
    // reply the second jink is not played, and a single jink does not stop the slash.
    for (int i = 0; i < c.jinks; ++i) replies.push_back(QdTest::ReplyCard(jinks[i]));
    QdTest::setNextReplies(t.connection(2), replies);
    play(t, [&](Room& room) {
      Player& b = seatOf(room, 2);
      grant(room, seatOf(room, 1), "wushuang");
      deal(room, b, jinks);
      useOn(room, seatOf(room, 1), deckCard("slash"), {&b});
      EXPECT_EQ(b.hp(), c.hpAfter);
    });
  }
}

TEST_F(HeroSkillsMZ, XiaojiOffersOnceForEachEquipmentLostInOneMove) {
  struct Case {
    const char* what;
    std::vector<Value> replies;
    int asked;
    int drawn;
  };
  // An accepted offer draws two, so two pieces give up to 4. Declining the first also gives up the
  // second, which is why the queued yes is not read; declining the second keeps the two cards
  // drawn before.
  const Case kCases[] = {{"both taken", {yes(), yes()}, 2, 4},
                         {"first declined", {no(), yes()}, 1, 0},
                         {"second declined", {yes(), no()}, 2, 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    QdTest::setNextReplies(t.connection(1), c.replies);
    play(t, [&](Room& room) {
      Player& a = seatOf(room, 1);
      grant(room, a, "xiaoji");
      const Cards equips = {deckCard("qinggang_sword"), deckCard("nioh_shield")};
      for (int id : equips) equipOn(room, a, id);
      const int inHand = deckCard("peach");
      deal(room, a, {inHand});
      // All three cards leave in one move. The peach is no equipment and adds no offer, and
      // throwing it as well empties the hand, so what is in hand afterwards is exactly what was
      // drawn.
      room.throwCard(std::vector<int>{equips[0], equips[1], inHand}, &a);
      EXPECT_EQ(a.getHandcardNum(), c.drawn);
    });
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), c.asked);
  }
}

// Two points of damage: the first offer gives one card to seat 2 and
// keeps the other by cancelling; the second keeps both by cancelling at
// once. Gifts are face down: seat 3 sees -1s only.
TEST_F(HeroSkillsMZ, YijiHandsOutTheTopCardsOncePerPoint) {
  QdTest t(options(3));
  Cards top;
  play(t, [&](Room& room) {
    Player& a = seatOf(room, 1);
    grant(room, a, "yiji");
    const std::vector<int>& pile = room.cards().draw_pile();
    // Copied before the damage, since pile refers to the live draw pile, which changes as the
    // cards are dealt out. Two points at two cards each need the top four.
    top.assign(pile.begin(), pile.begin() + 4);
    // Queued inside the scene because the gift names a card known only once the pile is laid out.
    // In order: accept, give the first card to seat 2, keep the second, accept again, keep the
    // third and fourth.
    QdTest::setNextReplies(
        t.connection(1),
        {yes(), QdTest::ReplyChooseCardAndPlayers({2}, {top[0]}), no(), yes(), no()});
    const size_t seen3 = movedIds(t.connection(3)).size();
    room.hp().damage(makeRecord<DamageData>(DamageDataSpec{.to = &a, .damage = 2}));
    EXPECT_EQ(hand(seatOf(room, 2)), Cards{top[0]});
    // Both lists are sorted because the check is about which cards were kept, not about their
    // order in hand.
    Cards kept = hand(a);
    std::sort(kept.begin(), kept.end());
    Cards expected = {top[1], top[2], top[3]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    // Four ids of -1, one for each card that left the pile. The round brackets matter: braces
    // would list the two numbers 4 and -1 instead.
    EXPECT_EQ(movedAfter(t.connection(3), seen3), Ids(4, -1));
  });
  EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), 2);
}

TEST_F(HeroSkillsMZ, YijiDeclinedLeavesThePileAndEndsTheRepeats) {
  QdTest t(options(3));
  // The queued yes would accept a second offer. That it stays unread, with one request in all,
  // shows that declining the first ends the offers for both points.
  QdTest::setNextReplies(t.connection(1), {no(), yes()});
  play(t, [&](Room& room) {
    Player& a = seatOf(room, 1);
    grant(room, a, "yiji");
    const size_t pile = room.cards().draw_pile().size();
    room.hp().damage(makeRecord<DamageData>(DamageDataSpec{.to = &a, .damage = 2}));
    EXPECT_EQ(room.cards().draw_pile().size(), pile);
    EXPECT_TRUE(a.isKongcheng());
  });
  EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), 1);
}

// The holder dies as his first gift arrives (the hook marks him dead): the
// card not yet given stays on top of the draw pile, and the second point
// offers nothing.
TEST_F(HeroSkillsMZ, YijiStopsWhenTheHolderDies) {
  QdTest t(options(3));
  std::function<void(CardsMoveBatch&)> onMove = [](CardsMoveBatch&) {};
  MoveHook probe("fixture_move_probe", AfterCardsMove(),
                 [&](CardsMoveBatch& batch) { onMove(batch); });
  play(t, [&](Room& room) {
    Player& a = seatOf(room, 1);
    grant(room, a, "yiji");
    // A copy of the two cards of the first offer, as the pile itself changes during the damage.
    // The first is given away and the second must come back.
    const Cards top(room.cards().draw_pile().begin(), room.cards().draw_pile().begin() + 2);
    // The last yes is there for the second point. It must stay unread, because a dead holder is
    // offered nothing.
    QdTest::setNextReplies(t.connection(1),
                           {yes(), QdTest::ReplyChooseCardAndPlayers({2}, {top[0]}), yes()});
    room.logic->addTriggerSkill(&probe);
    // Only moves made by yiji mark the holder dead, so he is alive for the damage and for the
    // offer, and dies while its second card is still to be given.
    onMove = [&](CardsMoveBatch& batch) {
      for (const MoveCardsData& move : batch.moves)
        if (move.skillName == std::optional<std::string>("yiji")) a.setDead(true);
    };
    room.hp().damage(makeRecord<DamageData>(DamageDataSpec{.to = &a, .damage = 2}));
    EXPECT_EQ(hand(seatOf(room, 2)), Cards{top[0]});
    EXPECT_TRUE(a.isKongcheng());
    // The leftover card is back at the front of the pile, not in the dead holder's hand and not in
    // the discard pile.
    EXPECT_EQ(room.cards().draw_pile().front(), top[1]);
    a.setDead(false);
  });
  EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), 1);
}

}  // namespace
}  // namespace qd::testing
