// Replaying replies to the card requests and the skill question: what is
// refused, and that every reply the handlers build comes back equal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ovra/core/request_type/reply_replay.h"
#include "tests/ovra/core/request_type/card_handler_fixture.h"

namespace qd::testing {
namespace {

// Builds a reply in the shape the handlers use: "card" is either a plain card id or the map made
// by skillUse, and "targets" defaults to an empty list, so a reply naming no player still has the
// right type there. Tests pass a text as targets to break that type on purpose.
Value cardReply(Value card, Value targets = Value::list()) {
  return Value::map({{"card", std::move(card)}, {"targets", std::move(targets)}});
}
// The map form of "card", for an answer made through a skill: the skill's name and the ids of the
// cards put into it, with the ids kept in the order given.
Value skillUse(std::string skill, Value subcards) {
  return Value::map({{"skill", std::move(skill)}, {"subcards", std::move(subcards)}});
}

// Player 1 is the one who replies in these tests. A reply is handed to the replay with the command
// and payload it answers, and the verdict comes back as an optional text.
class CardReplay : public CardHandlerTest {
 protected:
  CardReplay() {
    // A slash reaches player 2 only: player 3 is out of range.
    cardSkill.aim = [](const Player& p, const Player& to, std::span<const int64_t>) {
      // The players chosen so far are not looked at, so player 3 fails in any position. For
      // targets {2, 3, 1} player 2 passes and the refusal names player 3, before player 1 is
      // judged.
      return to.id() != p.id() && to.id() != 3;
    };
    // Gives player 1 the jink_maker button. No peach_maker is added, which is why a reply through
    // that skill is refused as not offered.
    player(1).addSkill(jinkMaker);
  }
  // An empty result means the reply was accepted; otherwise the text says why not. Comparing with
  // std::nullopt therefore tests acceptance.
  std::optional<std::string> refusal(std::string_view command, const Value& payload,
                                     const Value& reply) {
    return replayRefusal(*room, player(1), command, payload, reply);
  }
};

TEST_F(CardReplay, RefusesWhatTheHandlerWouldNotBuild) {
  // Card 1 with "special_skill" set to "recast". The card itself can be played, so the refusal has
  // to come from the special skill, which this card does not carry.
  Value recastSlash = cardReply(1);
  recastSlash.asMap().set("special_skill", "recast");
  struct Case {
    std::string what;
    std::string command;
    Value payload;
    Value reply;
    // Matched as a part of the refusal's text, so the wording around it may change without
    // breaking the case.
    std::string reason;
  };
  const Case kCases[] = {
      {"another seat's card", "PlayCard", Value(), cardReply(9, Value::list({2})),
       "CardItem 9 is not offered"},
      {"a draw-pile card", "PlayCard", Value(), cardReply(8, Value::list({2})),
       "CardItem 8 is not offered"},
      {"a slash at three", "PlayCard", Value(), cardReply(1, Value::list({2, 3, 1})),
       "Photo 3 is not selectable"},
      {"a target out of range", "PlayCard", Value(), cardReply(1, Value::list({3})),
       "Photo 3 is not selectable"},
      {"a skill not held", "PlayCard", Value(),
       cardReply(skillUse("peach_maker", Value::list({1}))),
       "SkillButton peach_maker is not offered"},
      {"recast of a card without it", "PlayCard", Value(), recastSlash, "recast is not offered"},
      {"a card off the pattern", "AskForResponseCard", cardRequest("jink"), cardReply(1),
       "CardItem 1 is not selectable"},
      {"a text for targets", "AskForUseCard", cardRequest("slash"), cardReply(1, "2"), "targets"},
      {"a map for card", "AskForUseCard", cardRequest("slash"),
       cardReply(Value::map({{"id", 1}}), Value::list({2})), "skill"},
      {"a list for a question", "AskForSkillInvoke", Value(), Value::list({1}), "not a text"},
  };
  // Each case has a single expected cause. Checking that part of the text, and not just that there
  // is a refusal, shows that the reply failed at the intended step.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> reason = refusal(c.command, c.payload, c.reply);
    // Has to stop the test on failure, since the next line dereferences the reason.
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
  }

  // A jink forbidden in response.
  prohibit.response = [](const Player&, const Card& c) { return c.id == 2; };
  // The same reply is judged twice, with the hook and without it. As nothing else changes in
  // between, the refusal can only come from the prohibition.
  EXPECT_TRUE(refusal("AskForResponseCard", cardRequest("jink"), cardReply(2)));
  prohibit.response = {};
  EXPECT_EQ(refusal("AskForResponseCard", cardRequest("jink"), cardReply(2)), std::nullopt);

  // A jink under not_passive that fails the use check (a jink needs no
  // target).
  cardSkill.minTargets = 0;
  // Card 2 fails the use check from here on. The check stays in place for both expectations below,
  // so the payload's not_passive flag alone decides: with it the jink is refused, without it the
  // same reply passes.
  cardSkill.usable = [](const Player&, const Card& c) { return c.id != 2; };
  const Value notPassive = cardRequest("jink", true, Value::map({{"not_passive", true}}));
  EXPECT_TRUE(refusal("AskForUseCard", notPassive, cardReply(2)));
  EXPECT_EQ(refusal("AskForUseCard", cardRequest("jink"), cardReply(2)), std::nullopt);
}

// A card named directly is checked on the card and the players it names
// alone; its verdict, reason included, must be the one the same clicks get
// on a handler whose every item is brought up to date after each click.
TEST_F(CardReplay, ANamedCardGetsTheVerdictOfTheFullScreen) {
  // Two targets, the first of them player 2; the peach may not be used.
  cardSkill.maxTargets = 2;
  // The first target must be player 2, and after that anyone but player 1 passes. So {2, 3} can be
  // chosen while {3, 2} stops at its first id, which makes the order of the ids matter.
  cardSkill.aim = [](const Player& p, const Player& to, std::span<const int64_t> chosen) {
    return to.id() != p.id() && (!chosen.empty() || to.id() == 2);
  };
  cardSkill.usable = [](const Player&, const Card& c) { return c.id != 3; };
  // The reference verdict: it clicks the card and then the targets on a real handler and words
  // each failure exactly as the replay does, because the texts are compared whole.
  auto onFullScreen = [](ReqResponseCard& h, int64_t card,
                         const std::vector<int64_t>& targets) -> std::optional<std::string> {
    // The order of the three checks is part of the verdict. An item that is missing is not
    // offered, a disabled one is not selectable, and only an enabled one can be reported as
    // selected twice.
    auto pick = [&](std::string_view kind, int64_t id) -> std::optional<std::string> {
      const std::string named = std::string(kind) + " " + std::to_string(id);
      const Item* item = h.scene().item(kind, id);
      if (!item) return named + " is not offered";
      if (!item->enabled()) return named + " is not selectable";
      if (item->selected()) return named + " is selected twice";
      click(h, kind, id);
      return std::nullopt;
    };
    if (auto refused = pick("CardItem", card)) return refused;
    // Clicking a card may put the handler into a skill. A reply that names the plain card does not
    // match that state, so it is refused before a target is tried.
    if (!h.skillName().empty()) return "the card is answered through a special use";
    for (int64_t id : targets)
      if (auto refused = pick("Photo", id)) return refused;
    if (!h.feasible()) return "the choice is not complete";
    return std::nullopt;
  };
  // Covers no target, one good target, wrong first targets, both orders of a pair, a repeated id,
  // the player himself, and three ids where two are the limit.
  const std::vector<std::vector<int64_t>> kTargets = {
      {}, {2}, {3}, {2, 3}, {3, 2}, {2, 2}, {1}, {2, 4}, {2, 3, 1}};
  for (const std::string& command : std::vector<std::string>{"PlayCard", "AskForUseCard"}) {
    const Value payload = command == "PlayCard" ? Value() : cardRequest("slash");
    for (int64_t card : {1, 2, 3, 9, 10}) {
      for (const std::vector<int64_t>& targets : kTargets) {
        Value ids = Value::list();
        for (int64_t id : targets) ids.asList().push_back(id);
        SCOPED_TRACE(command + " card " + std::to_string(card) + " targets " +
                     ids.toDebugString());
        // The pattern lives in the room and would carry over from one round to the next. The play
        // command has to start without one.
        room->currentResponsePattern.reset();
        std::unique_ptr<ReqResponseCard> h;
        if (command == "PlayCard") {
          h = openCard<ReqPlayCard>(payload);
        } else {
          // A handler opened by hand finds its pattern in the room, so the test sets it before
          // opening.
          room->currentResponsePattern = "slash";
          h = openCard<ReqUseCard>(payload);
        }
        const std::optional<std::string> expected = onFullScreen(*h, card, targets);
        h.reset();
        // Two empty optionals are equal, so this also demands that a reply the clicks complete is
        // accepted, not just that refusals agree.
        EXPECT_EQ(refusal(command, payload, cardReply(card, ids)), expected);
        room->currentResponsePattern.reset();
      }
    }
  }
}

// Replies that are plain texts have no card to click. They pass unchanged, except that "yes" to
// the skill question comes back as "1".
TEST_F(CardReplay, PlainAnswersPassAsTheyAre) {
  struct Case {
    std::string command;
    Value reply;
    Value back;
  };
  const Case kCases[] = {
      {"PlayCard", "", ""},
      {"AskForUseCard", "__cancel", "__cancel"},
      {"AskForSkillInvoke", "yes", "1"},
      {"AskForSkillInvoke", "__cancel", "__cancel"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.command);
    ReplayResult result = replayReply(*room, player(1), c.command, cardRequest("jink"), c.reply);
    // A refusal would make the std::get below throw, so the test stops here first.
    ASSERT_TRUE(std::holds_alternative<Value>(result));
    EXPECT_EQ(std::get<Value>(result), c.back);
  }
}

TEST_F(CardReplay, EveryClickedReplyIsAcceptedAndComesBackEqual) {
  // Lets card 3 answer a jink request by itself: a click on it goes through jink_maker without
  // pressing the button.
  engine.getCardById(3)->special_skills = std::vector<std::string>{"jink_maker"};
  engine.getCardById(10)->special_skills = std::vector<std::string>{"recast"};
  // The skill is needed for the case that presses its button; the case of card 10 reaches recast
  // through the card's own special skills.
  player(1).addSkill(recast);
  using Clicks = std::function<void(ReqResponseCard&)>;
  struct Case {
    std::string what;
    std::string command;
    Value payload;
    Clicks clicks;
  };
  const Case kCases[] = {
      {"a direct response", "AskForResponseCard", cardRequest("jink"),
       [](ReqResponseCard& h) { click(h, "CardItem", 2); }},
      {"a response through a button", "AskForResponseCard", cardRequest("jink"),
       [](ReqResponseCard& h) {
         // The button comes first, because card 1 is not selectable for a jink until the skill is
         // pressed.
         press(h, "jink_maker");
         click(h, "CardItem", 1);
       }},
      {"a response through a special skill", "AskForResponseCard", cardRequest("jink"),
       [](ReqResponseCard& h) { click(h, "CardItem", 3); }},
      {"a use with a target", "AskForUseCard", cardRequest("slash"),
       [](ReqResponseCard& h) {
         click(h, "CardItem", 1);
         click(h, "Photo", 2);
       }},
      {"a slash played", "PlayCard", Value(),
       [](ReqResponseCard& h) {
         click(h, "CardItem", 1);
         click(h, "Photo", 2);
       }},
      {"an active skill pressed in the play phase", "PlayCard", Value(),
       [](ReqResponseCard& h) {
         press(h, "recast");
         click(h, "CardItem", 3);
       }},
      {"a recast", "PlayCard", Value(),
       [](ReqResponseCard& h) {
         click(h, "CardItem", 10);
         // The card has to be chosen before this click, since the recast option belongs to card 10
         // and not to the player's choice as a whole.
         h.update("SpecialSkills", "1", "click", "recast");
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ReqResponseCard> h;
    room->currentResponsePattern.reset();
    if (c.command == "AskForResponseCard") {
      room->currentResponsePattern = "jink";
      h = openCard<ReqResponseCard>(c.payload);
    } else if (c.command == "AskForUseCard") {
      room->currentResponsePattern = "slash";
      h = openCard<ReqUseCard>(c.payload);
    } else {
      h = openCard<ReqPlayCard>(c.payload);
    }
    c.clicks(*h);
    // OK is pressed on a complete choice only; otherwise the reply under test would be one that no
    // finished selection gives.
    ASSERT_TRUE(h->feasible());
    const Value built = h->doOKButton();
    ASSERT_TRUE(built.isMap());
    h.reset();
    // Together with the cleared skill states below, this removes what the clicking left in the
    // room, so the replay has to rebuild it from command, payload and reply alone.
    room->currentResponsePattern.reset();
    room->skill_request_states.clear();
    ReplayResult result = replayReply(*room, player(1), c.command, c.payload, built);
    // The replay leaves no request state behind, for a pressed skill neither.
    EXPECT_TRUE(room->skill_request_states.empty());
    EXPECT_FALSE(room->currentResponsePattern.has_value());
    // FAIL returns from the test, so the std::get that follows is reached with a Value only.
    if (auto* refused = std::get_if<ReplayRefusal>(&result)) FAIL() << refused->reason;
    const Value& back = std::get<Value>(result);
    EXPECT_EQ(back.get("card"), built.get("card"));
    EXPECT_EQ(back.get("targets"), built.get("targets"));
    // Checked in all cases, not just for the recast: a reply built without a special skill must
    // not gain one in the replay.
    EXPECT_EQ(back.get("special_skill"), built.get("special_skill"));
  }
}

}  // namespace
}  // namespace qd::testing
