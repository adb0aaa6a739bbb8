// Tests of judgements: the pattern record, results and their emotions,
// retrials, cards taken during the window, the clean-up and the sealed
// record of a broken judgement.
#include "ovra/core/events/judge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/server/game_event.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/server/events/card_move_fixture.h"

namespace qd::testing {
namespace {

using Strings = std::vector<std::string>;
using JudgeHook = RecordHook<JudgeData>;

// Ends qd.FinishJudge early: the judgement breaks.
class FinishBreaker : public TriggerSkill {
 public:
  FinishBreaker() : TriggerSkill("breaker", FinishJudge(), 1) {}
  // Answers for one seat, so the effect does not run once per player.
  bool triggerable(TriggerEvent&, PlayerBase*, PlayerBase& seat, Value&) const override {
    return seat.id() == 1;
  }
  // Returning true is what cuts the point short; a hook that merely watches returns false.
  bool effect(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const override { return true; }
};

// Scenes run on scripted rooms from the card move fixture. The judged player is always seat 1, and
// seat 2 serves as the retrier or the taker.
class Judgement : public CardMoveTest {
 protected:
  // The judgement of seat 1 with the pattern, run on the room.
  RecordRef<JudgeData> judgeFor(Room& r, Value pattern, JudgeDataSpec spec = {}) {
    // Overwrites who and pattern whatever the spec holds; its other fields, such as reason and
    // skipDrop, pass through.
    spec.who = r.cardPlayers()[0];
    spec.pattern = std::move(pattern);
    auto data = makeRecord<JudgeData>(std::move(spec));
    r.moves().judge(data);
    // The caller shares the record, so its outcome can still be read after the room has finished.
    return data;
  }

  static Strings logTypes(const FakeServerPlayer& connection) {
    Strings out;
    // The scene's end as a draw logs "#NoEventDraw"; it is no judgement's.
    for (const Value& log : packetsOf(connection, "GameLog"))
      if (log.get("type").asText() != "#NoEventDraw") out.push_back(log.get("type").asText());
    return out;
  }
  // Animate packets without a text emotion are passed over, so other animations do not disturb the
  // comparison.
  static Strings emotions(const FakeServerPlayer& connection) {
    Strings out;
    for (const Value& a : packetsOf(connection, "Animate"))
      if (a.get("emotion").isText()) out.push_back(a.get("emotion").asText());
    return out;
  }
};

TEST(JudgementRecord, PatternForms) {
  // A plain text means "good when it matches": it is spelled out as that pattern with good, plus
  // an "else" with bad.
  JudgeData text({.pattern = ".|.|^heart"});
  EXPECT_EQ(text.pattern(), (JudgePattern{{".|.|^heart", {"good"}}, {"else", {"bad"}}}));
  // A single text value becomes a list of one, while a list is kept in its order.
  JudgeData map(
      {.pattern = Value::map({{"slash", "good"}, {"jink", Value::list({"bad", "draw"})}})});
  // Adding to a key that exists appends to its results; adding a new key creates it.
  map.addPattern("slash", "draw");
  map.addPattern("peach", "good");
  EXPECT_EQ(
      map.pattern(),
      (JudgePattern{{"slash", {"good", "draw"}}, {"jink", {"bad", "draw"}}, {"peach", {"good"}}}));
  // Swaps good and bad in place and leaves other results such as "draw" alone.
  map.reversePattern();
  EXPECT_EQ(
      map.pattern(),
      (JudgePattern{{"slash", {"bad", "draw"}}, {"jink", {"good", "draw"}}, {"peach", {"bad"}}}));
  // Nothing is judged yet: no results, no success.
  EXPECT_FALSE(map.matchPattern());
  // A pattern must be a text or a map, and a map's results must be texts; both numbers are refused
  // when the record is built.
  EXPECT_THROW(JudgeData({.pattern = 3}), Error);
  EXPECT_THROW(JudgeData({.pattern = Value::map({{"slash", 1}})}), Error);
}

TEST_F(Judgement, ResultsTable) {
  struct Case {
    std::string_view name;
    Value pattern;
    int top;
    Strings results;
    bool match;
    Strings emotions;
  };
  // Card 2 is a heart, so ".|.|^heart" fails on it and "else" gives bad. In the fourth case it
  // matches both the heart key and the jink key: good, draw, then draw, good again, which leaves
  // {good, draw}, and "else" is ignored because something matched.
  const Case kCases[] = {
      {"text on a heart", ".|.|^heart", 2, {"bad"}, false, {"judgebad"}},
      {"text on a spade", ".|.|^heart", 1, {"good"}, true, {"judgegood"}},
      {"map without else, no match", Value::map({{"slash", "good"}}), 2, {}, false, {}},
      {"each result once, else unused",
       Value::map({{".|.|heart", Value::list({"good", "draw"})},
                   {"jink", Value::list({"draw", "good"})},
                   {"else", "bad"}}),
       2,
       {"good", "draw"},
       true,
       {"judgegood"}},
      {"neither good nor bad", Value::map({{"else", "draw"}}), 1, {"draw"}, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QdTest t(options(2));
    RecordRef<JudgeData> data;
    play(t, [&](ScriptedSkillRoom& r) {
      // The judged card lies on top with card 4 below it; one judgement must take just the first.
      place(r, CardArea::DrawPile, {c.top, 4});
      data = judgeFor(r, c.pattern, {.reason = "test"});
      EXPECT_EQ(r.cards().getCardArea(c.top), CardArea::DiscardPile);
      EXPECT_EQ(r.cards().draw_pile(), Ids{4});
    });
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->sealed());
    EXPECT_EQ(data->outcome().card->id, c.top);
    EXPECT_EQ(data->outcome().results, c.results);
    // Success means "good" is among the results. An empty list or a lone "draw" is no success and
    // also shows no emotion.
    EXPECT_EQ(data->matchPattern(), c.match);
    EXPECT_EQ(emotions(t.connection(2)), c.emotions);
    EXPECT_EQ(logTypes(t.connection(2)),
              (Strings{"#StartJudgeReason", "#InitialJudge", "#JudgeResult"}));
    // One footnote while the card is judged and one for the result. The second is missing when the
    // card has been taken away in between.
    EXPECT_EQ(packetsOf(t.connection(2), "SetCardFootnote").size(), 2u);
    // Both pauses belong to showing the result: a judgement whose card was taken expects none.
    EXPECT_EQ(t.nativeRoom().delays(), (std::vector<int>{300, 900}));
  }
}

// Card 1 is judged as a heart jink; elsewhere it keeps its face.
class JudgedAsHeart : public FilterSkill {
 public:
  explicit JudgedAsHeart(const Engine& engine) : FilterSkill("judged_as_heart"), engine_(engine) {}
  // Without the isJudgeEvent test the card would count as a heart jink in hand as well, which a
  // later test rules out.
  bool cardFilter(const Card& card, const Player*, bool isJudgeEvent) const override {
    return isJudgeEvent && card.id == 1;
  }
  // Changes name and suit but passes the card's own number on.
  std::shared_ptr<Card> viewAs(const Player*, const Card& card) const override {
    return engine_.cloneCard("jink", Suit::Heart, card.number);
  }

 private:
  const Engine& engine_;
};

TEST_F(Judgement, FiltersSeeTheJudgeCard) {
  QdTest t(options(2));
  JudgedAsHeart filter(engine);
  RecordRef<JudgeData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    // The room gets the filter's address, so the filter is declared outside the scene and lives
    // through it.
    r.addStatusSkill(&filter);
    place(r, CardArea::DrawPile, {1});
    data = judgeFor(r, ".|.|heart");
  });
  // The filtered card keeps id 1, so it still stands for the real card. Card 1 is a spade by
  // itself, so "good" for a heart pattern proves that the filter was used.
  EXPECT_EQ(data->outcome().card->id, 1);
  EXPECT_EQ(data->outcome().card->name, "jink");
  EXPECT_EQ(data->outcome().results, Strings{"good"});
}

// A finishing hook takes the filtered judge card into hand: the move
// re-filters the card's id, which frees the room's filtered copy. The hook
// after the move, the clean-up and the caller still read the judgement's card
// as the filtered one (under AddressSanitizer a freed copy would report).
TEST_F(Judgement, FilteredCardOutlivesAFinishingHookThatMovesIt) {
  QdTest t(options(2));
  JudgedAsHeart filter(engine);
  ScriptedSkillRoom* room = nullptr;
  std::string nameAfterMove;
  JudgeHook taker("taker", FinishJudge(), [&](JudgeData& d) {
    room->obtainCard(*room->cardPlayers()[1], std::vector<int>{d.card()->id});
    // Read after the move on purpose: the name has to come from the judgement's own hold on the
    // card, not from the room's copy.
    nameAfterMove = d.card()->name;
  });
  RecordRef<JudgeData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    room = &r;
    r.addStatusSkill(&filter);
    hook(r, taker);
    place(r, CardArea::DrawPile, {1});
    data = judgeFor(r, ".|.|heart");
    EXPECT_EQ(r.cards().getCardArea(1), CardArea::PlayerHand);
    // The card sits in a hand by now, so the clean-up must not throw it away.
    EXPECT_EQ(r.cards().discard_pile(), Ids{});
    // Out of the judgement the card in hand is no longer judged as a heart.
    EXPECT_FALSE(r.filtered_cards.contains(1));
  });
  EXPECT_EQ(nameAfterMove, "jink");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->outcome().card->id, 1);
  EXPECT_EQ(data->outcome().card->name, "jink");
  EXPECT_EQ(data->outcome().results, Strings{"good"});
}

TEST_F(Judgement, HookResultsReplaceMatchingAndNoReasonNoLog) {
  QdTest t(options(2));
  // Results set at FinishRetrial stand: the pattern "." would have given good, but it is not
  // matched again. "x" is not "good", so the judgement is no success.
  JudgeHook filler("filler", FinishRetrial(), [](JudgeData& d) { d.setResults({"x"}); });
  RecordRef<JudgeData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    hook(r, filler);
    place(r, CardArea::DrawPile, {1});
    data = judgeFor(r, ".");
  });
  EXPECT_EQ(data->outcome().results, Strings{"x"});
  EXPECT_FALSE(data->matchPattern());
  // With no reason given, "#StartJudgeReason" is left out; the other two logs are sent regardless.
  EXPECT_EQ(logTypes(t.connection(1)), (Strings{"#InitialJudge", "#JudgeResult"}));
}

TEST_F(Judgement, TwoRetrialsInOneWindow) {
  QdTest t(options(2));
  ScriptedSkillRoom* room = nullptr;
  // The hook reaches the room through the pointer, which the scene sets before the judgement
  // starts.
  JudgeHook retrier("retrier", AskForRetrial(), [&](JudgeData& d) {
    Player* b = room->cardPlayers()[1];
    room->moves().changeJudge(
        {.card = engine.getCardById(3), .player = b, .data = &d, .skillName = "s1"});
    // The second retrial replaces the first one's card.
    EXPECT_EQ(d.card()->id, 3);
    room->moves().changeJudge(
        {.card = engine.getCardById(4), .player = b, .data = &d, .skillName = "s2"});
  });
  RecordRef<JudgeData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    room = &r;
    hook(r, retrier);
    place(r, CardArea::DrawPile, {1});
    place(r, CardArea::PlayerHand, {3, 4}, r.cardPlayers()[1]);
    data = judgeFor(r, ".|.|spade");
    // The turned card first, then the first retrial's card, then the last.
    EXPECT_EQ(r.cards().discard_pile(), (Ids{1, 3, 4}));
  });
  EXPECT_EQ(data->outcome().card->id, 4);
  EXPECT_EQ(data->outcome().results, Strings{"good"});
  const auto logs = packetsOf(t.connection(1), "GameLog");
  Strings changed;
  // The log's arg names the retrial's skill, so the list shows that both retrials were announced,
  // in order.
  for (const Value& log : logs)
    if (log.get("type").asText() == "#ChangedJudge") changed.push_back(log.get("arg").asText());
  EXPECT_EQ(changed, (Strings{"s1", "s2"}));
}

TEST_F(Judgement, ExchangeTakesTheOldCardOnlyWhileTheRetrierLives) {
  for (bool dead : {false, true}) {
    SCOPED_TRACE(dead ? "retrier dead" : "retrier alive");
    QdTest t(options(2));
    ScriptedSkillRoom* room = nullptr;
    JudgeHook retrier("retrier", AskForRetrial(), [&](JudgeData& d) {
      Player* b = room->cardPlayers()[1];
      // Set before changeJudge, because the exchange depends on whether the retrier is alive at
      // that moment.
      b->setDead(dead);
      // With exchange the replaced card 1 goes to the retrier's hand instead of the discard pile.
      // A dead retrier gets nothing, so card 1 is discarded as in a plain retrial.
      room->moves().changeJudge({.card = engine.getCardById(3),
                                 .player = b,
                                 .data = &d,
                                 .skillName = "s",
                                 .exchange = true,
                                 .response = true});
    });
    play(t, [&](ScriptedSkillRoom& r) {
      room = &r;
      hook(r, retrier);
      place(r, CardArea::DrawPile, {1});
      place(r, CardArea::PlayerHand, {3}, r.cardPlayers()[1]);
      judgeFor(r, ".");
      EXPECT_EQ(r.cards().getCardArea(1), dead ? CardArea::DiscardPile : CardArea::PlayerHand);
      // The retrial's card is the judge card now and is cleaned up as usual in both cases.
      EXPECT_EQ(r.cards().getCardArea(3), CardArea::DiscardPile);
      // Takes the flag back so that the rest of the run does not see a dead player.
      r.cardPlayers()[1]->setDead(false);
    });
  }
}

TEST_F(Judgement, CardTakenDuringTheWindowIsLeftAlone) {
  QdTest t(options(2));
  ScriptedSkillRoom* room = nullptr;
  // The card leaves during the retrial window, before the result is known. It is still judged, but
  // it is no longer there to be shown or discarded.
  JudgeHook taker("taker", AskForRetrial(), [&](JudgeData& d) {
    room->obtainCard(*room->cardPlayers()[1], std::vector<int>{d.card()->id});
  });
  RecordRef<JudgeData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    room = &r;
    hook(r, taker);
    place(r, CardArea::DrawPile, {1});
    data = judgeFor(r, ".");
    EXPECT_EQ(r.cards().getCardArea(1), CardArea::PlayerHand);
  });
  EXPECT_EQ(data->outcome().results, Strings{"good"});
  EXPECT_EQ(packetsOf(t.connection(1), "SetCardFootnote").size(), 1u);
  EXPECT_EQ(emotions(t.connection(1)), Strings{});
  EXPECT_EQ(t.nativeRoom().delays(), std::vector<int>{});
}

TEST_F(Judgement, SkipDropAndBrokenFinish) {
  for (bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "broken at qd.FinishJudge" : "normal end");
    QdTest t(options(2));
    FinishBreaker breaker;
    RecordRef<JudgeData> data;
    play(t, [&](ScriptedSkillRoom& r) {
      // Hooked just for the broken run; the same judgement otherwise ends normally.
      if (broken) hook(r, breaker);
      place(r, CardArea::DrawPile, {2});
      // skipDrop leaves the card in processing for the caller to use. A broken judgement has no
      // caller going on with it, so the card is discarded despite the flag.
      data = judgeFor(r, ".|.|heart", {.skipDrop = true});
      EXPECT_EQ(r.cards().getCardArea(2), broken ? CardArea::DiscardPile : CardArea::Processing);
    });
    EXPECT_EQ(data->sealed(), broken);
    // The caller's view keeps the outcome either way.
    EXPECT_EQ(data->outcome().card->id, 2);
    EXPECT_EQ(data->outcome().results, Strings{"good"});
    EXPECT_TRUE(data->matchPattern());
    if (broken) {
      // Once sealed, card() throws instead of returning null, while the other getters give empty
      // values. Code that needs the result afterwards has to read outcome().
      EXPECT_THROW((void)data->card(), ManuallyBreak);
      EXPECT_EQ(data->results(), std::nullopt);
      EXPECT_EQ(data->who(), nullptr);
      EXPECT_EQ(data->reason(), "");
      EXPECT_FALSE(data->skipDrop());
      EXPECT_TRUE(data->pattern().empty());
    } else {
      EXPECT_EQ(data->card()->id, 2);
    }
  }
}

TEST_F(Judgement, NoCardUnderSkipNoCardDraw) {
  QdTest t(options(2));
  RecordRef<JudgeData> data;
  play(t, [&](ScriptedSkillRoom& r) {
    // The draw pile is not stocked and the banner is set, so the judgement gets no card.
    r.board().setBanner("SkipNoCardDraw", true);
    data = judgeFor(r, ".", {.reason = "test"});
  });
  // Having no card seals the record like a break does, with an empty outcome that callers can
  // still read without a throw.
  EXPECT_TRUE(data->sealed());
  EXPECT_EQ(data->outcome().card, nullptr);
  EXPECT_EQ(data->outcome().results, Strings{});
  EXPECT_FALSE(data->matchPattern());
  // Not even the start log is sent, although a reason is given.
  EXPECT_EQ(logTypes(t.connection(1)), Strings{});
  EXPECT_EQ(packetsOf(t.connection(1), "MoveCards").size(), 0u);
}

}  // namespace
}  // namespace qd::testing
