// The card request handlers: response (pattern, prohibitions, view-as
// buttons), use (passive cards, fix_user, targets), play phase (targets,
// special uses, End) and the yes-or-no question, with their replies.
#include <gtest/gtest.h>

#include "framework/ui_emu/request_handler.h"
#include "ovra/core/request_type/req_invoke.h"
#include "ovra/core/request_type/req_play_card.h"
#include "tests/ovra/core/request_type/card_handler_fixture.h"

namespace qd::testing {
namespace {

class ResponseHandler : public CardHandlerTest {};

// The fixture gives player 1 the slash 1 and the jink 2, so the pattern "jink" lights 2 and leaves
// 1 dark.
TEST_F(ResponseHandler, ThePatternAndTheProhibitionsLightCards) {
  auto h = openCard<ReqResponseCard>(cardRequest("jink"));
  EXPECT_TRUE(enabled(*h, "CardItem", 2));
  EXPECT_FALSE(enabled(*h, "CardItem", 1));

  // Forbidden to play in response: lit only through a special view-as skill.
  prohibit.response = [](const Player&, const Card& c) { return c.id == 2; };
  // Each check opens a new handler, so its setup already runs under the rules just changed.
  EXPECT_FALSE(openCard<ReqResponseCard>(cardRequest("jink"))->cardValidity(2));
  // The special skill alone is not enough: jink_maker must also be enabled at response. The
  // fixture's destructor clears special_skills again, so the change does not reach the next test.
  engine.getCardById(2)->special_skills = std::vector<std::string>{"jink_maker"};
  jinkMaker.atResponse = false;
  EXPECT_FALSE(openCard<ReqResponseCard>(cardRequest("jink"))->cardValidity(2));
  jinkMaker.atResponse = true;
  EXPECT_TRUE(openCard<ReqResponseCard>(cardRequest("jink"))->cardValidity(2));
}

// A response plays a card at nobody, so OK lights with the card alone. The reply still carries
// "targets", as an empty list.
TEST_F(ResponseHandler, ADirectCardChoosesNoPlayer) {
  auto h = openCard<ReqResponseCard>(cardRequest("jink"));
  click(*h, "CardItem", 2);
  for (int64_t id : {1, 2, 3}) EXPECT_FALSE(enabled(*h, "Photo", id));
  EXPECT_TRUE(enabled(*h, "Button", "OK"));
  EXPECT_EQ(h->doOKButton(), Value::map({{"card", 2}, {"targets", Value::list()}}));
}

// Three skills fail or pass for different reasons: jink_maker fits the pattern, peach_maker's own
// pattern does not overlap it, and off_maker fits but refuses in enabledAtResponse. Putting
// jink_maker on the disabled list then leaves no button lit.
TEST_F(ResponseHandler, SkillButtonsByPatternFlagAndDisabledList) {
  OneCardViewAs offAtResponse("off_maker", "jink");
  offAtResponse.atResponse = false;
  engine.addSkill(&offAtResponse);
  for (Skill* s : std::initializer_list<Skill*>{&jinkMaker, &peachMaker, &offAtResponse})
    player(1).addSkill(*s);
  struct Case {
    std::string what;
    Value disabled;
    std::vector<std::string> lit;
  };
  const Case kCases[] = {
      {"overlapping pattern", Value::list(), {"jink_maker"}},
      {"on the disabled list", Value::list({"jink_maker"}), {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto h = openCard<ReqResponseCard>(cardRequest("jink", true, Value::map(), c.disabled));
    std::vector<std::string> lit;
    // The scene lists dark buttons too, so only the enabled ones are collected.
    for (const auto& item : h->scene().getAllItems("SkillButton"))
      if (item->enabled()) lit.push_back(item->id().asText());
    EXPECT_EQ(lit, c.lit);
  }
}

// A pressed button changes what the cards mean: the slash 1 becomes selectable, because the filter
// of jink_maker accepts any first card, and the other skill's button goes dark until the press is
// undone.
TEST_F(ResponseHandler, PressingAndReleasingAButton) {
  player(1).addSkill(jinkMaker);
  OneCardViewAs other("other_maker", "jink");
  engine.addSkill(&other);
  player(1).addSkill(other);
  auto h = openCard<ReqResponseCard>(cardRequest("jink"));
  h->startChange();
  press(*h, "jink_maker");
  EXPECT_EQ(h->skillName(), "jink_maker");
  EXPECT_FALSE(enabled(*h, "SkillButton", "other_maker"));
  EXPECT_TRUE(enabled(*h, "CardItem", 1));  // any card, through the skill
  EXPECT_TRUE(enabled(*h, "Button", "Cancel"));
  click(*h, "CardItem", 1);
  // The card is given as a map of skill and subcards instead of an id. "special_skill" stays nil,
  // since the skill came from a button and not from the card itself.
  const Value reply = h->doOKButton();
  EXPECT_EQ(reply.get("card"),
            Value::map({{"skill", "jink_maker"}, {"subcards", Value::list({1})}}));
  EXPECT_TRUE(reply.get("special_skill").isNil());

  // Cancel releases the skill: no reply, the request's prompt and buttons back.
  EXPECT_TRUE(h->doCancelButton().isNil());
  EXPECT_EQ(h->skillName(), "");
  EXPECT_EQ(h->prompt(), "#Ask");
  EXPECT_TRUE(enabled(*h, "SkillButton", "other_maker"));
  // With no skill left to release, the same button now gives up the request, so it takes two
  // presses to get from a pressed skill to "__cancel".
  EXPECT_EQ(h->doCancelButton(), Value("__cancel"));
}

// Card 3 is a peach and does not match "jink", yet clicking it selects jink_maker at once, with no
// button pressed. The player was not given that skill; the card names it and the engine knows it.
// The reply states the skill twice, inside "card" and as "special_skill".
TEST_F(ResponseHandler, ACardWithAUsableSpecialSkillAnswersThroughIt) {
  engine.getCardById(3)->special_skills = std::vector<std::string>{"jink_maker"};
  auto h = openCard<ReqResponseCard>(cardRequest("jink", false));
  EXPECT_FALSE(enabled(*h, "Button", "Cancel"));
  click(*h, "CardItem", 3);
  EXPECT_EQ(h->skillName(), "jink_maker");
  EXPECT_EQ(
      h->doOKButton(),
      Value::map({{"card", Value::map({{"skill", "jink_maker"}, {"subcards", Value::list({3})}})},
                  {"targets", Value::list()},
                  {"special_skill", "jink_maker"}}));
}

// Code that checks a card use can ask the room which request is open. Both handlers get identical
// data, so the differing isResponseRequest comes from the handler class, while the extra map is
// handed back unchanged.
TEST_F(ResponseHandler, TheUseChecksJudgeByTheRequestBeingAnswered) {
  const Value extra = Value::map({{"not_passive", true}});
  room->setCurrentRequestHandler(
      std::make_unique<ReqResponseCard>(*room, player(1), cardRequest("jink", true, extra)));
  ASSERT_NE(room->currentCardRequest(), nullptr);
  EXPECT_TRUE(room->currentCardRequest()->isResponseRequest());
  room->setCurrentRequestHandler(
      std::make_unique<ReqUseCard>(*room, player(1), cardRequest("jink", true, extra)));
  EXPECT_FALSE(room->currentCardRequest()->isResponseRequest());
  EXPECT_EQ(room->currentCardRequest()->requestExtraData(), extra);
  // The room took over the handler by unique_ptr; this drops it, so no request stays open when the
  // test ends.
  room->setCurrentRequestHandler(nullptr);
}

class UseHandler : public CardHandlerTest {};

// The use check refuses everything here, so a card is lit only if the check is skipped. That
// happens for the jink, which the fixture marks passive, until "not_passive" brings the check
// back.
TEST_F(UseHandler, PassiveCardsSkipTheUseCheckUnlessNotPassive) {
  cardSkill.usable = [](const Player&, const Card&) { return false; };
  EXPECT_TRUE(openCard<ReqUseCard>(cardRequest("jink"))->cardValidity(2));
  EXPECT_FALSE(openCard<ReqUseCard>(cardRequest("jink", true, Value::map({{"not_passive", true}})))
                   ->cardValidity(2));
  // A slash is never passive.
  EXPECT_FALSE(openCard<ReqUseCard>(cardRequest("slash"))->cardValidity(1));
}

// The request goes to player 1, but "fix_user" 2 makes player 2 the one whose prohibitions and
// targets count. The same slash is therefore valid without the entry and refused with it.
TEST_F(UseHandler, FixUserJudgesCardsAndTargetsForThatPlayer) {
  prohibit.use = [](const Player& p, const Card&) { return p.id() == 2; };
  EXPECT_TRUE(openCard<ReqUseCard>(cardRequest("slash"))->cardValidity(1));
  auto h = openCard<ReqUseCard>(cardRequest("slash", true, Value::map({{"fix_user", 2}})));
  EXPECT_FALSE(h->cardValidity(1));

  // Clearing the rule lets the slash be selected, so that the targets can be examined next.
  prohibit.use = {};
  auto fixed = openCard<ReqUseCard>(cardRequest("slash", true, Value::map({{"fix_user", 2}})));
  click(*fixed, "CardItem", 1);
  // The user is player 2: he may aim at 1 and 3 but not at himself.
  EXPECT_TRUE(enabled(*fixed, "Photo", 1));
  EXPECT_FALSE(enabled(*fixed, "Photo", 2));
  EXPECT_TRUE(enabled(*fixed, "Photo", 3));
}

// When a target is taken back, the remaining one is judged again as if it were the first. Player 3
// needs an earlier target, so removing 2 from {2, 3} drops 3 as well and leaves the list empty.
TEST_F(UseHandler, DeselectingOneOfTwoTargetsKeepsTheOtherOnlyIfValidAlone) {
  cardSkill.maxTargets = 2;
  // Player 3 only as the second target.
  cardSkill.aim = [](const Player& p, const Player& to, std::span<const int64_t> sel) {
    return to.id() != p.id() && (to.id() != 3 || !sel.empty());
  };
  auto h = openCard<ReqUseCard>(cardRequest("slash"));
  click(*h, "CardItem", 1);
  click(*h, "Photo", 2);
  click(*h, "Photo", 3);
  EXPECT_EQ(h->selectedTargets(), (Targets{2, 3}));
  click(*h, "Photo", 2, false);
  EXPECT_TRUE(h->selectedTargets().empty());
  EXPECT_FALSE(selected(*h, "Photo", 3));

  // The default aim accepts any other player. The handler sees the new rule at once, and card 1 is
  // still selected, so only the targets are clicked again. Removing 3 now leaves {2}, as 2 is
  // valid alone.
  cardSkill.aim = {};
  click(*h, "Photo", 2);
  click(*h, "Photo", 3);
  click(*h, "Photo", 3, false);
  EXPECT_EQ(h->selectedTargets(), Targets{2});
  EXPECT_EQ(h->doOKButton(), Value::map({{"card", 1}, {"targets", Value::list({2})}}));
}

class PlayHandler : public CardHandlerTest {
 protected:
  // A play request carries no data. Each call returns a new handler, so its setup sees the rules
  // as the test has set them by then.
  std::unique_ptr<ReqPlayCard> play() { return openCard<ReqPlayCard>(Value()); }
};

// No player can be aimed at and a target is required, so the slash is dark. Recast, which the
// fixture gives a maximum of zero targets, lights it again.
TEST_F(PlayHandler, ACardWithoutAValidTargetIsDarkUnlessItCanBeRecast) {
  cardSkill.aim = [](const Player&, const Player&, std::span<const int64_t>) { return false; };
  EXPECT_FALSE(play()->cardValidity(1));
  engine.getCardById(1)->special_skills = std::vector<std::string>{"recast"};
  EXPECT_TRUE(play()->cardValidity(1));
  // A card needing no target needs none on the board.
  cardSkill.minTargets = 0;
  // Card 10 is used because it has no special skill: only the lowered minimum can light it.
  EXPECT_TRUE(play()->cardValidity(10));
}

TEST_F(PlayHandler, NormalUseFirstOrTheFirstSpecialUseWithCancelDisabled) {
  engine.getCardById(1)->special_skills = std::vector<std::string>{"recast"};
  // openCard is not used here because startChange has to come before setup.
  auto h = std::make_unique<ReqPlayCard>(*room, player(1), Value());
  h->startChange();  // as the client gives it one: the prompt is recorded
  h->setup();
  EXPECT_EQ(h->prompt(), "#PlayCard");
  EXPECT_FALSE(enabled(*h, "Button", "Cancel"));
  EXPECT_TRUE(enabled(*h, "Button", "End"));
  click(*h, "CardItem", 1);
  // The normal use heads the list, and the empty skill name shows that it is the one in force
  // until another is picked.
  EXPECT_EQ(h->specialSkills(), (std::vector<std::string>{"_normal_use", "recast"}));
  EXPECT_EQ(h->skillName(), "");

  h->update("SpecialSkills", "1", "click", "recast");
  EXPECT_EQ(h->skillName(), "recast");
  EXPECT_FALSE(enabled(*h, "Button", "Cancel"));
  // The card chosen before the switch stays selected. For a recast the reply names it by its plain
  // id, next to "special_skill", unlike the map a view-as skill produces.
  EXPECT_EQ(h->doOKButton(),
            Value::map({{"card", 1}, {"targets", Value::list()}, {"special_skill", "recast"}}));

  // Not usable normally: its first special use is chosen at once.
  cardSkill.usable = [](const Player&, const Card& c) { return c.id != 1; };
  auto only = play();
  click(*only, "CardItem", 1);
  EXPECT_EQ(only->specialSkills(), std::vector<std::string>{"recast"});
  EXPECT_EQ(only->skillName(), "recast");
  EXPECT_TRUE(enabled(*only, "Button", "OK"));
  EXPECT_FALSE(enabled(*only, "Button", "Cancel"));
}

// With both target limits at zero, OK can answer without a player being clicked, so the replies
// differ only in how the card was chosen.
TEST_F(PlayHandler, RepliesOfEachKind) {
  player(1).addSkill(peachMaker);
  cardSkill.minTargets = 0;
  cardSkill.maxTargets = 0;
  auto h = play();
  // A pressed view-as skill: Cancel releases it; nothing pressed: Cancel dark.
  press(*h, "peach_maker");
  EXPECT_TRUE(enabled(*h, "Button", "Cancel"));
  click(*h, "CardItem", 10);
  EXPECT_EQ(h->doOKButton().get("card"),
            Value::map({{"skill", "peach_maker"}, {"subcards", Value::list({10})}}));
  EXPECT_TRUE(h->doCancelButton().isNil());
  EXPECT_EQ(h->skillName(), "");
  // In the play phase Cancel only undoes a pressed skill, so it goes dark again once the skill is
  // released; End is the way out.
  EXPECT_FALSE(enabled(*h, "Button", "Cancel"));
  // A direct card; End whatever is selected.
  click(*h, "CardItem", 3);
  EXPECT_EQ(h->doOKButton(), Value::map({{"card", 3}, {"targets", Value::list()}}));
  EXPECT_EQ(h->doEndButton(), Value(""));
  // A true result from update means that the request is finished.
  EXPECT_TRUE(h->update("Button", "End", "click", Value()));
}

// A view-as button needs its skill enabled at play and a usable card to make, so peach_maker
// passes and off_play fails at the first condition. Recast is an active skill that makes no card.
TEST_F(PlayHandler, SkillButtonsByUseOfTheCardsTheyMake) {
  OneCardViewAs offAtPlay("off_play", "peach");
  offAtPlay.atPlay = false;
  engine.addSkill(&offAtPlay);
  for (Skill* s : std::initializer_list<Skill*>{&peachMaker, &offAtPlay, &recast})
    player(1).addSkill(*s);
  auto h = play();
  EXPECT_TRUE(h->skillButtonValidity("peach_maker"));
  EXPECT_FALSE(h->skillButtonValidity("off_play"));
  EXPECT_TRUE(h->skillButtonValidity("recast"));
  // The skill itself is unchanged; its button is refused because the peach it would make is now
  // prohibited. The same handler gives the new answer, so validity is worked out on each call.
  prohibit.use = [](const Player&, const Card& c) { return c.trueName == "peach"; };
  EXPECT_FALSE(h->skillButtonValidity("peach_maker"));
}

class InvokeHandler : public CardHandlerTest {};

TEST_F(InvokeHandler, OkAndCancelAndAnyButtonFinishes) {
  ReqInvoke server(*room, player(1), Value());
  server.setup();
  EXPECT_TRUE(enabled(server, "Button", "OK"));
  EXPECT_EQ(server.doOKButton(), Value("1"));
  EXPECT_EQ(server.doCancelButton(), Value("__cancel"));
  // The id of the button does not matter to the result, only that it is a button: a click on a
  // photo does not finish the request.
  EXPECT_TRUE(server.update("Button", "Other", "click", Value()));
  EXPECT_FALSE(server.update("Photo", 1, "click", Value()));

  RecordingSink sink;
  // With a sink set, a click on OK or Cancel also sends the reply out, as one "ReplyToServer"
  // message per click.
  room->uiSink = &sink;
  ReqInvoke client(*room, player(1), Value());
  EXPECT_TRUE(client.update("Button", "OK", "click", Value()));
  EXPECT_TRUE(client.update("Button", "Cancel", "click", Value()));
  ASSERT_EQ(sink.sent.size(), 2u);
  EXPECT_EQ(sink.sent[0], (std::pair<std::string, Value>{"ReplyToServer", "1"}));
  EXPECT_EQ(sink.sent[1], (std::pair<std::string, Value>{"ReplyToServer", "__cancel"}));
  // The sink is local and the room holds only its address, so the pointer is cleared before the
  // sink goes out of scope.
  room->uiSink = nullptr;
}

TEST_F(InvokeHandler, TheRoomBuildsEveryRegisteredClassAndSendsItsFirstSet) {
  RecordingSink sink;
  room->uiSink = &sink;
  const std::pair<std::string, Value> kRequests[] = {
      {"AskForUseActiveSkill", request("discard_skill")},
      {"AskForResponseCard", cardRequest("jink")},
      {"AskForUseCard", cardRequest("peach")},
      {"PlayCard", Value()},
      {"AskForSkillInvoke", Value()},
  };
  // Entries match kRequests by index. The last is empty because the yes-or-no handler is no
  // ReqActiveSkill and so has no class name to compare; its type is checked by a cast instead.
  const std::string_view kClasses[] = {"ReqActiveSkill", "ReqResponseCard", "ReqUseCard",
                                       "ReqPlayCard", ""};
  for (size_t i = 0; i < std::size(kRequests); ++i) {
    SCOPED_TRACE(kRequests[i].first);
    // Messages of the previous request are removed, so the last one found below was sent by this
    // setup.
    sink.sent.clear();
    RequestHandlerBase& h =
        room->setupRequestHandler(player(1), kRequests[i].first, kRequests[i].second);
    // The four card and skill handlers all derive from ReqActiveSkill, so the cast succeeds for
    // each and only the class name tells them apart.
    auto* active = dynamic_cast<ReqActiveSkill*>(&h);
    EXPECT_EQ(active ? active->handlerClassName() : "", kClasses[i]);
    if (!active) {
      EXPECT_NE(dynamic_cast<ReqInvoke*>(&h), nullptr);
    }
    ASSERT_FALSE(sink.sent.empty());
    EXPECT_EQ(sink.sent.back().first, "UpdateRequestUI");
    EXPECT_EQ(sink.sent.back().second.get("_type"), Value("Room"));
  }
  // The last handler is dropped while the sink still exists, and the pointer to the sink is
  // cleared after it.
  room->setCurrentRequestHandler(nullptr);
  room->uiSink = nullptr;
}

}  // namespace
}  // namespace qd::testing
