// The standard generals' trigger skills in play: their conditions, costs
// and effects, the lords' skills, and the frame they are declared in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra/core/skill_type/typed_trigger_skill.h"
#include "tests/packages/standard/hero_scene.h"

namespace qd::testing {
namespace {

using HeroTriggers = HeroScene;

// Builds the record of one point of damage that tests hand straight to the damage routine. `from`
// may be null, which stands for damage without a source, while the victim is a reference because
// there must be one.
RecordRef<DamageData> damageOf(Player* from, Player& to, std::shared_ptr<Card> card = nullptr) {
  return makeRecord<DamageData>(
      DamageDataSpec{.from = from, .to = &to, .damage = 1, .card = std::move(card)});
}

// The second effect of a skill is registered under "#", the skill's name, its position and its
// kind, so luoyi's is "#luoyi_2_trig" and kongcheng's, being a prohibition, ends in "prohibit".
// Renumbering the effects would break these lookups.
TEST_F(HeroTriggers, EffectsAreNamedByPositionAndKind) {
  QdTest t(heroOptions(2));
  play(t, [&](ScriptedRoom&) {
    for (const char* name : {"luoyi", "#luoyi_2_trig", "hujia", "#hujia_2_trig", "luoshen",
                             "#luoshen_2_trig", "kongcheng", "#kongcheng_2_prohibit"}) {
      SCOPED_TRACE(name);
      EXPECT_NE(Util::Name2SkillMapper(name), nullptr);
    }
    // The cast gives null both for an unknown name and for a skill of another kind, so the
    // assertion has to come before the fields are read.
    const auto* bonus = dynamic_cast<const TriggerSkill*>(Util::Name2SkillMapper("#luoyi_2_trig"));
    ASSERT_NE(bonus, nullptr);
    EXPECT_TRUE(bonus->is_delay_effect);
    const auto* take = dynamic_cast<const TriggerSkill*>(Util::Name2SkillMapper("#luoshen_2_trig"));
    ASSERT_NE(take, nullptr);
    EXPECT_TRUE(take->is_delay_effect);
    EXPECT_TRUE(take->mute);
  });
}

// Biyue at the finish phase: a declined invoke draws nothing.
TEST_F(HeroTriggers, AnInvokeQuestionDecidesTheUse) {
  struct Case {
    const char* what;
    std::vector<Value> replies;
    size_t drawn;
  };
  // Declining and not replying end the same way, with no card drawn, yet the question is still put
  // exactly once in all three cases.
  const Case kCases[] = {
      {"accepted", {yes()}, 1}, {"declined", {Value("")}, 0}, {"timed out", {}, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own game, so queued replies and request counts do not carry over from the
    // case before.
    QdTest t(heroOptions(2));
    QdTest::setNextReplies(t.connection(1), c.replies);
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      grant(room, a, "biyue");
      // Only the finish phase is run. No draw phase adds cards, so the hand size is just what the
      // skill gave.
      turn(room, a, {Phase::Finish});
      EXPECT_EQ(hand(a).size(), c.drawn);
    });
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), 1);
  }
}

TEST_F(HeroTriggers, GuanxingLooksAtAtMostFiveCards) {
  struct Case {
    int seats;
    size_t shown;
  };
  // The number of cards looked at is the number of seats, capped at five: three seats show 3
  // cards, eight seats show 5.
  for (const Case& c : {Case{3, 3}, Case{8, 5}}) {
    SCOPED_TRACE(c.seats);
    QdTest t(heroOptions(c.seats));
    // Only the invoke question gets a reply. The arranging step that follows is left unanswered on
    // purpose.
    QdTest::setNextReplies(t.connection(1), {yes()});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      grant(room, a, "guanxing");
      // Copied before the turn runs, because the pile itself may change. Five cards cover the
      // larger case, and the smaller one compares just the first three.
      const std::vector<int> top(room.cards().draw_pile().begin(),
                                 room.cards().draw_pile().begin() + 5);
      turn(room, a, {Phase::Start});
      // Comparing the whole list also proves that the cards were looked at once and not again
      // later in the phase.
      EXPECT_EQ(hero(room).guanxingSizes, std::vector<size_t>{c.shown});
      // Without an answer every card goes back on top in its order.
      EXPECT_TRUE(std::equal(top.begin(), top.begin() + static_cast<long>(c.shown),
                             room.cards().draw_pile().begin()));
    });
  }
}

// Fankui on damage he dealt himself takes his own equipment, never a hand
// card; without equipment it is not offered.
TEST_F(HeroTriggers, FankuiTakesOnlyEquipmentFromHimself) {
  struct Case {
    const char* what;
    bool selfDamage, equipped;
    int asked;
  };
  // `asked` counts invoke questions. Damage from another seat is offered without any equipment
  // because the source's hand card can be taken; the owner's own hand card does not qualify.
  const Case kCases[] = {{"own damage, equipped", true, true, 1},
                         {"own damage, no equipment", true, false, 0},
                         {"another's damage", false, false, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(3));
    const int peach = deckCard("peach");
    // A hand card is asked for: the request only offers equipment.
    QdTest::setNextReplies(t.connection(1), {yes(), Value(int64_t{peach})});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      grant(room, a, "fankui");
      // The peach goes to whoever deals the damage. With own damage it is a card the owner already
      // holds, so the queued reply names a card he may not take; with another's damage the same
      // reply is valid.
      Player& source = c.selfDamage ? a : b;
      give(room, source, {peach});
      const int horse = deckCard("dilu");
      if (c.equipped) equip(room, a, horse);
      room.hp().damage(damageOf(&source, a));
      // The case of own damage without equipment has no check here, since nothing moves; the
      // request count after the game covers it.
      if (c.selfDamage && c.equipped) {
        EXPECT_EQ(room.cards().getCardArea(horse), CardArea::PlayerHand);
        // The reply asked for the peach, but the horse came back to the hand instead: one peach
        // plus one horse makes 2.
        EXPECT_EQ(hand(a).size(), 2u);
      } else if (!c.selfDamage) {
        EXPECT_EQ(hand(a), std::vector<int>{peach});
      }
    });
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), c.asked);
  }
}

TEST_F(HeroTriggers, GanglieJudgesThenAsksForTwoCardsOrDamages) {
  struct Case {
    const char* what;
    bool source;
    int sourceCards;
    int sourceHp;
  };
  // A source with a single hand card cannot give up two, so he takes the damage and goes from 4 to
  // 3. Without a source, seat 2 is a bystander and stays at 4.
  const Case kCases[] = {{"no source", false, 0, 4}, {"source with one hand card", true, 1, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(3));
    QdTest::setNextReplies(t.connection(1), {yes()});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      grant(room, a, "ganglie");
      if (c.sourceCards) give(room, b, {deckCard("peach")});
      // Stacking a known spade fixes the judgement's result, so the outcome does not depend on the
      // shuffle. A spade lets the skill go on to its penalty.
      const int spade = deckCardOf("", Suit::Spade);
      putOnTop(room, spade);
      room.hp().damage(damageOf(c.source ? &b : nullptr, a));
      EXPECT_EQ(room.cards().getCardArea(spade), CardArea::DiscardPile);
      EXPECT_EQ(b.hp(), c.sourceHp);
    });
    // The judgement still takes place when there is no source, as the discarded spade shows, but
    // then nobody may be asked for cards.
    if (!c.source) {
      EXPECT_EQ(countRequests(t.connection(2), "AskForUseActiveSkill"), 0);
    }
  }
}

// Guicai on another seat's judgement: the chosen card replaces the judge
// card, which is discarded; a card that is not offered changes nothing.
TEST_F(HeroTriggers, GuicaiReplacesAnyonesJudgeCard) {
  struct Case {
    const char* what;
    bool offered;
    bool matches;
  };
  for (const Case& c :
       {Case{"his heart", true, true}, Case{"a card he does not hold", false, false}}) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(3));
    const int heart = deckCardOf("peach", Suit::Heart);
    // This card is a heart too. Had the refused reply been accepted, the judgement would have
    // matched, so a failed match proves that it was ignored.
    const int other = deckCardOf("jink", Suit::Heart);
    QdTest::setNextReplies(t.connection(1),
                           {QdTest::ReplyChooseCards({c.offered ? heart : other})});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      grant(room, a, "guicai");
      give(room, a, {heart});
      const int spade = deckCardOf("", Suit::Spade);
      putOnTop(room, spade);
      // The record is kept in a variable because its result is read after the judgement returns.
      // The spade on top fails the heart pattern, and only a replacement by the peach can make it
      // match.
      auto judge = makeRecord<JudgeData>(
          JudgeDataSpec{.who = &b, .pattern = Value(".|.|heart"), .reason = "fixture"});
      room.moves().judge(judge);
      EXPECT_EQ(judge->matchPattern(), c.matches);
      // The spade ends in the discard pile either way, as the replaced card or as the judge card
      // that stood.
      EXPECT_EQ(room.cards().getCardArea(spade), CardArea::DiscardPile);
      EXPECT_EQ(room.cards().getCardArea(heart),
                c.matches ? CardArea::DiscardPile : CardArea::PlayerHand);
    });
    // This must stop the test when no request was sent, since the next line reads the first one.
    // The "::2" in the prompt names the judged seat, not the owner's.
    ASSERT_EQ(countRequests(t.connection(1), "AskForUseActiveSkill"), 1);
    EXPECT_NE(t.connection(1).requests().front().data.find("#guicai-ask::2"), std::string::npos);
  }
}

TEST_F(HeroTriggers, JianxiongNeedsPhysicalCardsInTheProcessingArea) {
  struct Case {
    const char* what;
    bool physical;
    int asked;
  };
  for (const Case& c : {Case{"a deck slash", true, 1}, Case{"a slash of no card", false, 0}}) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(3));
    QdTest::setNextReplies(t.connection(2), {yes()});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      grant(room, b, "jianxiong");
      // An id of 0 means a slash with no card behind it, so nothing is given to the user and
      // nothing is left to take.
      const int id = c.physical ? deckCard("slash") : 0;
      if (id) give(room, a, {id});
      slash(room, a, {&b}, id);
      // The slash hits in both cases, 4 to 3. The missing question in the second case is therefore
      // due to the missing card and not to missing damage.
      EXPECT_EQ(b.hp(), 3);
      if (id) {
        EXPECT_EQ(hand(b), std::vector<int>{id});
      }
    });
    EXPECT_EQ(countRequests(t.connection(2), "AskForSkillInvoke"), c.asked);
  }
}

TEST_F(HeroTriggers, JizhiDrawsForCommonTricksOfTheirOwn) {
  struct Case {
    const char* what;
    const char* name;
    bool physical, converted;
    int asked;
  };
  // What counts is conversion, not whether a physical card exists: a trick made from nothing still
  // asks, while one made from a peach does not. No reply is queued, so only the questions are
  // checked.
  const Case kCases[] = {{"a deck trick", "ex_nihilo", true, false, 1},
                         {"a trick of no card", "ex_nihilo", false, false, 1},
                         {"a converted trick", "ex_nihilo", false, true, 0},
                         {"a delayed trick", "indulgence", true, false, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(3));
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      grant(room, a, "jizhi");
      std::shared_ptr<Card> card;
      if (c.physical) {
        const int id = deckCard(c.name);
        give(room, a, {id});
        card = ScriptedRoom::realCard(id);
      } else {
        card = rulesetEngine().cloneCard(c.name, std::nullopt, std::nullopt);
        if (c.converted) {
          const int sub = deckCard("peach");
          give(room, a, {sub});
          // Adding a subcard is what turns the cloned trick into a converted one; without this
          // step it would be the same as the case before.
          card->addSubcard(sub);
        }
      }
      CardUseData use{.from = &a, .card = card};
      // The delayed trick is aimed at another seat, while ex_nihilo is used on its own user. The
      // string view is needed because comparing the plain pointers would not compare the text.
      use.addTarget(std::string_view(c.name) == "indulgence" ? seat(room, 2) : a);
      room.uses().useCard(use);
    });
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), c.asked);
  }
}

// Keji skips the discard phase unless the owner used or played a slash in
// this turn's play phase.
TEST_F(HeroTriggers, KejiLooksAtThePlayPhaseOfTheTurn) {
  struct Case {
    const char* what;
    bool duel, playSkipped;
    int asked;
  };
  const Case kCases[] = {{"no card used", false, false, 1},
                         {"a slash played against a duel", true, false, 0},
                         {"the play phase skipped", false, true, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(3));
    const int duel = deckCard("duel");
    // The play phase's requests come first.
    std::vector<Value> replies;
    // Replies are consumed in order. With the duel they are the duel on seat 2, then the end of
    // the play phase; with no card used, the end of the phase, then the yes; with the phase
    // skipped, only the yes.
    if (c.duel) replies.push_back(QdTest::ReplyCard(duel, {2}));
    if (!c.playSkipped) replies.push_back(Value(""));
    if (c.asked) replies.push_back(yes());
    QdTest::setNextReplies(t.connection(1), replies);
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      grant(room, a, "keji");
      // The last argument picks a different slash each time, so that both seats hold one of their
      // own.
      const int first = deckCard("slash", std::nullopt, 0);
      const int second = deckCard("slash", std::nullopt, 1);
      give(room, b, {first});
      give(room, a, {second});
      if (c.duel) {
        give(room, a, {duel});
        // Seat 2 answers the duel first, then the owner, and seat 2 has nothing left. The owner's
        // slash is thus played as a response and never used on a target, and it still has to
        // count.
        room.replies = {{.who = 2, .card = first}, {.who = 1, .card = second}};
      }
      std::vector<Phase> phases = {Phase::Play, Phase::Discard};
      if (c.playSkipped) {
        const int indulgence = deckCard("indulgence");
        const int spade = deckCardOf("", Suit::Spade);
        give(room, b, {indulgence});
        CardUseData use{.from = &b, .card = ScriptedRoom::realCard(indulgence)};
        use.addTarget(a);
        room.uses().useCard(use);
        putOnTop(room, spade);
        // The delayed trick is resolved in the judge phase, so that phase has to come before the
        // play phase it is meant to skip.
        phases.insert(phases.begin(), Phase::Judge);
      }
      // The hand has to be large enough for the discard phase to demand cards. In the duel case he
      // holds 8, spends the duel and the slash, and still has 6.
      room.drawCards(a, 6);
      const size_t before = hand(a).size();
      turn(room, a, phases);
      if (c.asked) {
        EXPECT_EQ(hand(a).size(), before);
      }
    });
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), c.asked);
    // The discard phase's request.
    EXPECT_EQ(countRequests(t.connection(1), "AskForUseActiveSkill"), c.asked ? 0 : 1);
  }
}

// Both cases end with one card in hand: 1 - 1 + 1 when the skill draws, 2 - 1 when it does not.
// The hand size alone cannot tell them apart, so the request count does.
TEST_F(HeroTriggers, LianyingDrawsWhenTheLastHandCardLeaves) {
  for (int cards : {1, 2}) {
    SCOPED_TRACE(cards);
    QdTest t(heroOptions(2));
    QdTest::setNextReplies(t.connection(1), {yes()});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      grant(room, a, "lianying");
      room.drawCards(a, cards);
      const int one[] = {hand(a).front()};
      room.throwCard(one, &a);
      EXPECT_EQ(hand(a).size(), 1u);
    });
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), cards == 1 ? 1 : 0);
  }
}

// Seat 2 is aimed at by seat 1's slash; only seat 3 lies within his range
// and is not the user.
TEST_F(HeroTriggers, LiuliPassesTheSlashToACandidateOnly) {
  struct Case {
    const char* what;
    int64_t chosen;
    std::vector<int> hpAfter;
  };
  // A choice that is not a candidate cancels the whole transfer: the slash stays on seat 2, who
  // drops to 3, and the card offered as the cost stays in his hand. The list runs from seat 1 to
  // seat 4.
  const Case kCases[] = {{"the seat in range", 3, {4, 4, 3, 4}},
                         {"a seat out of range", 4, {4, 3, 4, 4}},
                         {"the user", 1, {4, 3, 4, 4}},
                         {"the owner himself", 2, {4, 3, 4, 4}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(4));
    const int card = deckCard("peach");
    QdTest::setNextReplies(t.connection(2),
                           {QdTest::ReplyChooseCardAndPlayers({c.chosen}, {card})});
    play(t, [&](ScriptedRoom& room) {
      Player& b = seat(room, 2);
      grant(room, b, "liuli");
      give(room, b, {card});
      slash(room, seat(room, 1), {&b});
      std::vector<int> hp;
      for (int64_t id = 1; id <= 4; ++id) hp.push_back(seat(room, id).hp());
      EXPECT_EQ(hp, c.hpAfter);
      EXPECT_EQ(room.cards().getCardArea(card),
                c.chosen == 3 ? CardArea::DiscardPile : CardArea::PlayerHand);
    });
  }
}

TEST_F(HeroTriggers, LuoshenKeepsBlackCardsUntilTheFirstRed) {
  QdTest t(heroOptions(2));
  QdTest::setNextReplies(t.connection(1), {yes(), yes(), yes()});
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    grant(room, a, "luoshen");
    const int red = deckCardOf("", Suit::Heart);
    const int club = deckCardOf("", Suit::Club);
    const int spade = deckCardOf("", Suit::Spade);
    // Each card goes above the one before, so the judgements turn up the spade, then the club,
    // then the red card.
    for (int id : {red, club, spade}) putOnTop(room, id);
    turn(room, a, {Phase::Start});
    EXPECT_EQ(hand(a), (std::vector<int>{spade, club}));
    EXPECT_EQ(room.cards().getCardArea(red), CardArea::DiscardPile);
  });
  // Asked to invoke, then twice whether to go on.
  EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), 3);
}

// Luoyi's bonus: the owner's own slash or duel in the turn he drew fewer,
// whether or not he still holds the skill.
TEST_F(HeroTriggers, LuoyiAddsToTheOwnersSlashAndDuelThisTurn) {
  struct Case {
    const char* what;
    bool invoke, loseSkill;
    const char* card;
    bool ownerUses;
    int victimHp;
  };
  // A hit costs 1, and the bonus makes it 2, so a victim starting at 4 ends at 2 with the bonus
  // and at 3 without.
  const Case kCases[] = {
      {"own slash", true, false, "slash", true, 2},
      {"own slash after losing the skill", true, true, "slash", true, 2},
      {"own duel", true, false, "duel", true, 2},
      {"declined", false, false, "slash", true, 3},
      {"another's slash at him", true, false, "slash", false, 3},
      {"another's duel he wins", true, false, "duel", false, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(3));
    QdTest::setNextReplies(t.connection(1), {c.invoke ? yes() : Value("")});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      grant(room, a, "luoyi");
      const int answer = deckCard("slash");
      give(room, a, {answer});
      // A turn event with its own body keeps the draw and the later use within one turn, which the
      // bonus depends on, and lets the test remove the skill between the two.
      EventClass fixture{"GameEvent.LuoyiTurn", &executor::Turn()};
      fixture.main_func = [&](GameEvent&) {
        PhaseDataSpec draw{.who = &a, .phase = Phase::Draw, .n = 2};
        auto record = makeRecord<PhaseData>(draw);
        // The draw count is put to the skills directly and no cards are drawn. Luoyi lowers the
        // record's n from 2 to 1 when invoked.
        room.flow().trigger(DrawNCards(), &a, recordValue(record));
        EXPECT_EQ(record->n, c.invoke ? 1 : 2);
        // The skill is removed after it was invoked but before the card is used, to show that the
        // bonus already earned outlives it.
        if (c.loseSkill) grant(room, a, "-luoyi");
        Player& user = c.ownerUses ? a : b;
        Player& target = c.ownerUses ? b : a;
        if (c.ownerUses || std::string_view(c.card) == "slash") {
          CardUseData use{.from = &user,
                          .card = rulesetEngine().cloneCard(c.card, std::nullopt, std::nullopt)};
          use.addTarget(target);
          room.uses().useCard(use);
        } else {
          // The owner answers the duel with a slash; its user does not.
          room.replies = {{.who = 1, .card = answer}};
          CardUseData use{.from = &b,
                          .card = rulesetEngine().cloneCard("duel", std::nullopt, std::nullopt)};
          use.addTarget(a);
          room.uses().useCard(use);
        }
        // The bonus is announced but is no use of the skill.
        EXPECT_EQ(a.usedSkillTimes("luoyi", HistoryScope::Turn), c.invoke ? 1 : 0);
        return Value();
      };
      auto data = std::make_shared<TurnData>(&a, "game_rule");
      data->phase_index = 1;
      fixture.create(*room.logic, {recordValue(RecordRef<TurnData>(data))}).exec();
      // The victim is seat 2 when the owner uses the card and also in the duel he wins; only the
      // other seat's slash hurts the owner himself.
      EXPECT_EQ((c.ownerUses || std::string_view(c.card) == "duel" ? b : a).hp(), c.victimHp);
    });
  }
}

// ---- lords ----

TEST_F(HeroTriggers, HujiaHasWeiPlayersAnswerForTheLord) {
  struct Case {
    const char* what;
    bool weiAnswers;
    Value extra;
    int invokeAsked;
    int ownerAskedToUse;
  };
  // When nobody answers for him, the lord is asked to use a jink himself. A request that already
  // carries the "hujia_ask" mark skips the skill, which keeps one such request from setting off
  // another.
  const Case kCases[] = {
      {"a Wei jink", true, Value(), 1, 0},
      {"nobody answers", false, Value(), 1, 1},
      {"asked on hujia's behalf", true, Value::map({{"hujia_ask", true}}), 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(3));
    QdTest::setNextReplies(t.connection(1), {yes()});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      makeLord(room, a, "hujia");
      b.setKingdom("wei");
      seat(room, 3).setKingdom("shu");
      const int jink = deckCard("jink");
      // Seat 2 holds the jink in every case, so "nobody answers" means that he let the request
      // pass, not that he had no card.
      give(room, b, {jink});
      if (c.weiAnswers && c.extra.isNil()) room.replies = {{.who = 2, .card = jink}};
      // The room's own request, which fires the asking points.
      const RecordRef<CardUseRecord> answer = room.asker().RoomAsker::askToUseCard(
          a, {.skill_name = "jink", .pattern = "jink", .cancelable = true, .extra_data = c.extra});
      if (c.weiAnswers && c.extra.isNil()) {
        ASSERT_NE(answer, nullptr);
        // The lord counts as the user although the card came from seat 2: the answer is a jink
        // made under the skill's name with the real one as its subcard.
        EXPECT_EQ(answer->from, &a);
        EXPECT_EQ(answer->card->skillName(), "hujia");
        EXPECT_EQ(answer->card->subcards, std::vector<int>{jink});
        ASSERT_EQ(room.asked.size(), 1u);
        EXPECT_EQ(room.asked[0].prompt, "#hujia-ask:1");
        // Seat 3 belongs to another kingdom and the lord does not ask himself, so seat 2 is the
        // only one addressed.
        EXPECT_EQ(room.asked[0].players, std::vector<int64_t>{2});
        EXPECT_TRUE(room.asked[0].extra.get("hujia_ask").boolOr(false));
      } else {
        EXPECT_EQ(answer, nullptr);
      }
    });
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), c.invokeAsked);
    EXPECT_EQ(countRequests(t.connection(1), "AskForUseCard"), c.ownerAskedToUse);
  }
}

TEST_F(HeroTriggers, JiuyuanAddsToAWuPlayersPeach) {
  struct Case {
    const char* what;
    int64_t by;
    const char* kingdom;
    int hp;
  };
  // From 1 hit point, the peach gives 1 and the skill 1 more, which makes 3; without the skill it
  // is 2. The lord is of Wu himself, so his own peach shows that the healer must be someone else.
  const Case kCases[] = {{"a Wu player's peach", 2, "wu", 3},
                         {"his own peach", 1, "wu", 2},
                         {"a Wei player's peach", 2, "wei", 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(2));
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      makeLord(room, a, "jiuyuan");
      a.setKingdom("wu");
      seat(room, 2).setKingdom(c.kingdom);
      // Starting this low leaves room for both points, so the maximum cannot hide the bonus.
      a.setHp(1);
      // The recovery is applied directly, without using the peach, so the record has to name both
      // the healer and the card for the skill to judge by.
      room.hp().recover(makeRecord<RecoverData>(
          RecoverDataSpec{.who = &a,
                          .num = 1,
                          .recoverBy = &seat(room, c.by),
                          .card = ScriptedRoom::realCard(deckCard("peach"))}));
      EXPECT_EQ(a.hp(), c.hp);
    });
    // Compulsory: nobody is asked.
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), 0);
  }
}

}  // namespace
}  // namespace qd::testing
