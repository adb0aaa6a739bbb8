// The play phase: "PlayCard" until the empty reply, its time-out, the check
// of each reply before the room acts on it, and the end of a phase whose
// replies start nothing.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ovra/core/request_type/card_handler_fixture.h"
#include "tests/ovra/server/clock_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;

// The card is either a plain id or a map naming a skill and its subcards. Without targets the
// reply carries an empty list, not a missing key.
Value cardReply(Value card, Value targets = Value::list()) {
  return Value::map({{"card", std::move(card)}, {"targets", std::move(targets)}});
}

// Every card aims at one other player; seat 1 holds 1 and 3, seat 2 holds
// 9, the draw pile 8.
class PlayPhase : public ClockTest {
 protected:
  // The body runs after the skill members below are built, so their addresses can be handed out
  // here. Both the existing cards and the card types are pointed at the one shared skill. The
  // peach maker is only made known to the engine; no seat is given it, which the refused skill
  // reply depends on.
  PlayPhase() {
    for (Card* c : engine.cards) c->skill = &cardSkill;
    for (auto& [name, kind] : engine.all_card_types) kind->skill = &cardSkill;
    engine.addSkill(&peachMaker);
  }
  void arrange(Room& room) {
    seatPlayers(room);
    place(room, CardArea::PlayerHand, {1, 3}, &seat(room, 0));
    place(room, CardArea::PlayerHand, {9}, &seat(room, 1));
    place(room, CardArea::DrawPile, {8});
  }
  // The turn consists of the play phase alone, so no draw or discard phase alters the arranged
  // hands.
  static void playPhaseOf(Room& room, Player& p) {
    room.flow().playTurn(p, "game_rule", std::vector<Phase>{Phase::Play}, Value());
  }
  // The warnings about replies to "PlayCard".
  std::vector<std::string> replyWarnings(QdTest& t) {
    // Other warnings of the room are left out, so the counts in the tests speak of play replies
    // only.
    std::vector<std::string> out;
    for (const std::string& w : warnings(t))
      if (w.find("PlayCard") != std::string::npos) out.push_back(w);
    return out;
  }

  RuleCardSkill cardSkill{"rule_card_skill"};
  OneCardViewAs peachMaker{"peach_maker", "peach"};
};

// An empty script stands for the time-out, as the seat then has nothing to answer with. All three
// endings are regular ones: one request, no reply handed on and no warning.
TEST_F(PlayPhase, AnEmptyOrMissingReplyEndsThePhase) {
  struct Case {
    std::string what;
    std::vector<Value> replies;
  };
  const Case kCases[] = {
      {"a time-out", {}},
      {"the End button", {Value("")}},
      {"a cancel", {Value("__cancel")}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<ClockRoom>(3));
    QdTest::setNextReplies(t.connection(1), c.replies);
    // Starts at -1 so that a script that never reaches the assignment cannot pass for one with 0
    // handled replies.
    int handled = -1;
    play(t, [&](Room& room) {
      arrange(room);
      playPhaseOf(room, seat(room, 0));
      handled = dynamic_cast<ClockRoom&>(room).repliesHandled;
    });
    EXPECT_EQ(handled, 0);
    ASSERT_EQ(requestsOf(t, 1, "PlayCard"), 1u);
    EXPECT_TRUE(decodeCbor(t.connection(1).requests()[0].data)->isNil());
    EXPECT_EQ(replyWarnings(t), Texts{});
  }
}

// The banner maps a seat id, written as text, to a time-out. With {"1": 7, "2": 3} seat 1 gets 7;
// with only "2" listed it falls back to the room's 15. The hook comes after the banner, so its 4
// replaces the 7.
TEST_F(PlayPhase, TheRequestTimeOutComesFromTheBannerAndTheStartPoint) {
  struct Case {
    std::string what;
    Value banner;
    std::optional<int> hooked;
    int timeout;
  };
  const Case kCases[] = {
      {"the room's", Value(), std::nullopt, 15},
      {"the seat's entry", Value::map({{"1", 7}, {"2", 3}}), std::nullopt, 7},
      {"another seat's entry only", Value::map({{"2", 3}}), std::nullopt, 15},
      {"changed at qd.StartPlayCard", Value::map({{"1", 7}}), 4, 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Only a case with a hooked value adds a hook, so one left from an earlier case would change
    // the time-out of the next.
    clearHooks();
    if (c.hooked) {
      hookAt(StartPlayCard(), [&](Player*, Value& data) {
        triggerData<StartPlayCardData>(data).timeout = *c.hooked;
      });
    }
    QdTest t(options<ClockRoom>(2));
    play(t, [&](Room& room) {
      arrange(room);
      fileHooks(room);
      if (!c.banner.isNil()) room.setBanner("Timeout", c.banner);
      playPhaseOf(room, seat(room, 0));
    });
    ASSERT_EQ(requestsOf(t, 1, "PlayCard"), 1u);
    EXPECT_EQ(t.connection(1).requests()[0].timeout, c.timeout);
  }
}

// A refused reply is not asked for again: the phase ends after one request, with one warning,
// nothing handed on to the room and all cards where they were.
TEST_F(PlayPhase, RefusedRepliesEndThePhaseWithoutMovingACard) {
  // The card and its target are fine for a normal use, so the refusal in this case comes from the
  // added special_skill entry.
  Value recast = cardReply(1, Value::list({2}));
  recast.asMap().set("special_skill", "recast");
  struct Case {
    std::string what;
    Value reply;
  };
  const Case kCases[] = {
      {"another seat's hand card", cardReply(9, Value::list({2}))},
      {"a draw-pile card", cardReply(8, Value::list({2}))},
      {"three targets for a one-target card", cardReply(1, Value::list({2, 3, 1}))},
      {"a skill not held",
       cardReply(Value::map({{"skill", "peach_maker"}, {"subcards", Value::list({1})}}))},
      {"recast of a card that cannot be recast", recast},
      {"no reply shape at all", Value::list({1, 2})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<ClockRoom>(3));
    QdTest::setNextReplies(t.connection(1), {c.reply});
    int handled = -1;
    play(t, [&](Room& room) {
      arrange(room);
      playPhaseOf(room, seat(room, 0));
      handled = dynamic_cast<ClockRoom&>(room).repliesHandled;
      EXPECT_EQ(seat(room, 0).getCardIds(PlayerCardArea::Hand), (Ids{1, 3}));
      EXPECT_EQ(seat(room, 1).getCardIds(PlayerCardArea::Hand), Ids{9});
      EXPECT_EQ(room.cards().draw_pile(), Ids{8});
    });
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(requestsOf(t, 1, "PlayCard"), 1u);
    const Texts w = replyWarnings(t);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("Invalid reply to PlayCard from seat 1"), std::string::npos) << w[0];
  }
}

// These replies pass the check and are handed on, but no use comes of them, so the phase needs
// limits of its own to end.
TEST_F(PlayPhase, RepliesThatStartNothingCannotHoldThePhase) {
  const Value atTwo = cardReply(1, Value::list({2}));
  const Value atThree = cardReply(1, Value::list({3}));
  struct Case {
    std::string what;
    std::vector<Value> replies;
    size_t asked;
  };
  std::vector<Value> alternating;
  // Neighbouring replies always differ, so the limit on repeats is not reached and only the total
  // can stop the phase. Twelve are scripted, two more than the ten that are asked for.
  for (int i = 0; i < 12; ++i) alternating.push_back(i % 2 ? atThree : atTwo);
  const Case kCases[] = {
      {"the same reply three times in a row", std::vector<Value>(5, atTwo), 3},
      {"ten replies in all", alternating, 10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<ClockRoom>(3));
    QdTest::setNextReplies(t.connection(1), c.replies);
    int handled = -1;
    play(t, [&](Room& room) {
      arrange(room);
      playPhaseOf(room, seat(room, 0));
      handled = dynamic_cast<ClockRoom&>(room).repliesHandled;
    });
    EXPECT_EQ(requestsOf(t, 1, "PlayCard"), c.asked);
    // Every reply asked for was also handled, unlike a refused one, which leaves the count at 0.
    // The one warning below is therefore about the limit.
    EXPECT_EQ(handled, static_cast<int>(c.asked));
    EXPECT_EQ(replyWarnings(t).size(), 1u);
  }
}

TEST_F(PlayPhase, AUseGoesOnUntilTheEmptyReplyAndRefusalsDoNotStopTheGame) {
  QdTest t(options<ClockRoom>(3));
  // Seat 1 uses its peach on seat 2 and ends; in its next turn it sends a
  // refused reply; the rounds go on to the draw at the last one.
  QdTest::setNextReplies(
      t.connection(1), {cardReply(3, Value::list({2})), Value(""), cardReply(9, Value::list({2}))});
  // No cards are drawn in any turn, so the pile keeps its single card and card 9 stays with seat
  // 2, which makes seat 1's later reply a refused one.
  hookAt(DrawNCards(), [](Player*, Value& data) { triggerData<PhaseData>(data).n = 0; });
  std::optional<CardArea> afterUse;
  play(t, [&](Room& room) {
    arrange(room);
    fileHooks(room);
    auto& clock = dynamic_cast<ClockRoom&>(room);
    // Returning a use makes the room carry it out. The End reply and the refused one do not get
    // here, so the card id and the first target can be read directly.
    clock.onReply = [&](Player& p, const UseReply& reply) -> std::optional<CardUseData> {
      // The card pointer below is built with an empty owner: it points at the engine's card but
      // does not delete it when the use is gone.
      CardUseData use{.from = &p};
      // The engine owns the real card.
      use.card = std::shared_ptr<Card>(std::shared_ptr<Card>(),
                                       engine.getCardById(static_cast<int>(*reply.cardId)));
      use.tos = {room.getPlayerById(reply.targets.at(0))};
      return use;
    };
    room.setBanner("RoundCount", 996);
    for (int i = 0; i < 3; ++i) {
      executor::Round().create(*room.logic, {}).exec();
      // Kept from the first round only, the one in which the peach is used.
      if (!afterUse) afterUse = room.cards().getCardArea(3);
    }
  });
  EXPECT_EQ(afterUse, CardArea::DiscardPile);
  // Seat 1 is asked twice in its first turn, for the use and for the End reply, and once in its
  // second, where the refusal ends the phase. The other seats time out once in each of their two
  // turns.
  EXPECT_EQ(requestsOf(t, 1, "PlayCard"), 3u);
  EXPECT_EQ(requestsOf(t, 2, "PlayCard"), 2u);
  EXPECT_EQ(requestsOf(t, 3, "PlayCard"), 2u);
  EXPECT_EQ(replyWarnings(t).size(), 1u);
  // Three seats over two full rounds give six turn starts. The third round ends in the draw before
  // a turn begins, so no seventh start may precede it.
  EXPECT_EQ(logTypes(t.connection(2), {"$TurnStart", "#TimeOutDraw"}),
            (Texts{"$TurnStart", "$TurnStart", "$TurnStart", "$TurnStart", "$TurnStart",
                   "$TurnStart", "#TimeOutDraw"}));
  EXPECT_EQ(received(t.connection(2), "GameOver").size(), 1u);
}

}  // namespace
}  // namespace qd::testing
