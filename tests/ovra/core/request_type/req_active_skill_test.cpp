// The active-skill request handler: selection and its re-checks, the
// automatic target, piles beside the hand, the widget, the second choice,
// the reply on either side, and the use counted at a click.
#include "ovra/core/request_type/req_active_skill.h"

#include <gtest/gtest.h>

#include "framework/ui_emu/request_handler.h"
#include "ovra/core/card.h"
#include "ovra/core/skill_type/card_skill.h"
#include "tests/ovra/core/request_type/handler_fixture.h"

namespace qd::testing {
namespace {

// Player 1 holds cards 1, 2, 3 and 10 and answers the requests. Most tests replace the hooks of
// scripted_skill, so the filter under test stands next to the clicks it affects.
class ActiveHandler : public HandlerTest {
 protected:
  ActiveHandler() { place(CardArea::PlayerHand, {1, 2, 3, 10}, &player(1)); }

  // The footnotes of the "_new" records of a change set, by card id.
  static std::vector<std::pair<int64_t, std::string>> expanded(const ValueMap& change) {
    std::vector<std::pair<int64_t, std::string>> out;
    const Value& news = change.get("_new");
    if (!news.isList()) return out;
    for (const Value& rec : news.asList())
      if (rec.get("type") == Value("CardItem"))
        out.emplace_back(rec.get("data").get("id").asInt(),
                         rec.get("ui_data").get("footnote").textOr(""));
    return out;
  }
  // The names of the piles shown beside the hand, in the order they were opened.
  static std::vector<std::string> keys(const ReqActiveSkill& h) {
    std::vector<std::string> out;
    for (const auto& [key, ids] : h.expandedPiles()) out.push_back(key);
    return out;
  }
};

TEST_F(ActiveHandler, UnselectingRechecksInSelectionOrder) {
  // Card 2 may join only after card 1; the rest always.
  scripted.cards = [](const Player&, int id, std::span<const int> selected,
                      std::span<const int64_t>) {
    // Depends on what is chosen before it, so a re-check has to rebuild the selection step by step
    // and cannot test the cards one by one against the old list.
    return id != 2 || std::find(selected.begin(), selected.end(), 1) != selected.end();
  };
  auto h = open(request("scripted_skill"));
  EXPECT_FALSE(enabled(*h, "CardItem", 2));
  click(*h, "CardItem", 1);
  click(*h, "CardItem", 2);
  click(*h, "CardItem", 3);
  // The pending cards are kept in click order, which is also the order of the re-check.
  EXPECT_EQ(h->pendings(), (std::vector<int>{1, 2, 3}));
  click(*h, "CardItem", 1, false);
  // With card 1 gone the rest is tried again from an empty selection: card 2 no longer finds card
  // 1 and is dropped, card 3 passes.
  EXPECT_EQ(h->pendings(), (std::vector<int>{3}));
  EXPECT_FALSE(selected(*h, "CardItem", 2));
  // Dropping card 2 must also disable it, not just clear its selected flag, or it could be clicked
  // again without card 1.
  EXPECT_FALSE(enabled(*h, "CardItem", 2));
  EXPECT_TRUE(selected(*h, "CardItem", 3));
}

TEST_F(ActiveHandler, UnselectingATargetRechecksTargetsThenCards) {
  // Player 3 only beside player 2; card 3 only while player 2 is a target.
  scripted.players = [](const Player&, const Player& to, std::span<const int64_t> sel,
                        std::span<const int>) {
    return to.id() == 2 || (to.id() == 3 && std::find(sel.begin(), sel.end(), 2) != sel.end());
  };
  scripted.cards = [](const Player&, int id, std::span<const int>,
                      std::span<const int64_t> targets) {
    // Looks at the targets and not at the cards, which makes the outcome for card 3 depend on the
    // targets being settled first.
    return id != 3 || std::find(targets.begin(), targets.end(), 2) != targets.end();
  };
  auto h = open(request("scripted_skill"));
  click(*h, "Photo", 2);
  click(*h, "Photo", 3);
  click(*h, "CardItem", 3);
  click(*h, "CardItem", 1);
  EXPECT_EQ(h->selectedTargets(), (Targets{2, 3}));
  // One click starts a chain. Player 3 is tried again without player 2 and falls; then the cards
  // are tried against no targets, so card 3 falls and card 1 stays. Trying the cards against the
  // old targets would have kept card 3.
  click(*h, "Photo", 2, false);
  EXPECT_TRUE(h->selectedTargets().empty());
  EXPECT_FALSE(selected(*h, "Photo", 3));
  EXPECT_EQ(h->pendings(), (std::vector<int>{1}));
  EXPECT_FALSE(selected(*h, "CardItem", 3));
}

TEST_F(ActiveHandler, AutomaticTargetOnlyWhenExactlyOnePasses) {
  struct Case {
    std::vector<int64_t> valid;
    Targets chosen;
  };
  // One possible target is taken automatically; with two there is a choice to make, and with none
  // nothing to take, so both leave the targets empty.
  const Case kCases[] = {{{2}, {2}}, {{2, 3}, {}}, {{}, {}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.valid.size());
    scripted.cards = [](const Player&, int, std::span<const int>, std::span<const int64_t>) {
      return true;
    };
    scripted.players = [&c](const Player&, const Player& to, std::span<const int64_t> sel,
                            std::span<const int>) {
      // Passes while nobody is chosen, so after an automatic target no second one can follow.
      return sel.empty() && std::find(c.valid.begin(), c.valid.end(), to.id()) != c.valid.end();
    };
    scripted.min_target_num = 1;
    scripted.max_target_num = 1;
    auto h = open(request("scripted_skill"));
    // The automatic target is asked for by the click itself, through the "autoTarget" key in its
    // data, not by the skill.
    click(*h, "CardItem", 1, true, Value::map({{"autoTarget", true}}));
    EXPECT_EQ(h->selectedTargets(), c.chosen);
    for (int64_t id : c.chosen) EXPECT_TRUE(selected(*h, "Photo", id));
    // One target is the minimum, so OK shows whether the automatic choice counts like a clicked
    // one: enabled for {2}, disabled in the other two cases.
    EXPECT_EQ(enabled(*h, "Button", "OK"), !c.chosen.empty());
  }
}

TEST_F(ActiveHandler, EquipmentShownOnlyWhenSelectable) {
  place(CardArea::PlayerEquip, {6}, &player(1));
  for (bool selectable : {false, true}) {
    SCOPED_TRACE(selectable);
    // Only the answer for card 6 changes between the two rounds. The equipment pile opens when the
    // skill can take something from it and otherwise stays away, together with its card item.
    scripted.cards = [selectable](const Player&, int id, std::span<const int>,
                                  std::span<const int64_t>) { return id != 6 || selectable; };
    auto h = open(request("scripted_skill"));
    EXPECT_EQ(keys(*h),
              selectable ? std::vector<std::string>{"_equip"} : std::vector<std::string>{});
    EXPECT_EQ(h->scene().item("CardItem", 6) != nullptr, selectable);
  }
}

TEST_F(ActiveHandler, ExpandedPilesAreFiledByWhereTheirCardsLie) {
  place(CardArea::DiscardPile, {4, 5});
  place(CardArea::PlayerEquip, {6}, &player(2));
  place(CardArea::PlayerHand, {7}, &player(3));
  place(CardArea::DrawPile, {8});
  scripted.cards = [](const Player&, int, std::span<const int>, std::span<const int64_t>) {
    return true;
  };
  struct Case {
    std::string what;
    std::vector<int> pile;
    Value extra;
    std::vector<std::pair<int64_t, std::string>> shown;
  };
  const std::string p2 = player(2).toLogString(), p3 = player(3).toLogString();
  // Card 1 is in the hand already, so the first case does not show it again. In the second, the
  // pile order 6, 8, 7, 4 becomes 6, 8, 4, 7, with player 3's hand card last. Cards held by a
  // player carry that player's name, and the ownerless 8 and 4 carry the "skillName" of the
  // request.
  const Case kCases[] = {
      {"the discard pile", {4, 5, 1}, Value::map(), {{4, "pile_discard"}, {5, "pile_discard"}}},
      {"two public areas, by owner",
       {6, 8, 7, 4},
       Value::map({{"skillName", "asker"}}),
       {{6, p2}, {8, "asker"}, {4, "asker"}, {7, p3}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    scripted.expand_pile = c.pile;
    // Made by hand and not with open, because the change set has to be started before setup for
    // the new card records to be kept in it.
    auto h = std::make_unique<ReqActiveSkill>(*room, player(1),
                                              request("scripted_skill", true, c.extra));
    h->startChange();
    h->setup();
    EXPECT_EQ(expanded(h->change()), c.shown);
    // However the cards are grouped and labelled, they all belong to the one pile "_extra".
    EXPECT_EQ(keys(*h), std::vector<std::string>{"_extra"});
  }
  scripted.expand_pile.reset();
}

TEST_F(ActiveHandler, ExtraGrowsAndAPrivatePileShowsOnce) {
  place(CardArea::PlayerSpecial, {4, 5}, &player(1), "stars");
  auto h = open(request("scripted_skill"));
  // The first call returns the cards it has shown. The second finds the pile open already and
  // returns nothing, so no card gets a second item.
  EXPECT_EQ(h->expandPile("stars"), (std::vector<int>{4, 5}));
  EXPECT_TRUE(h->expandPile("stars").empty());
  h->expandPile("_extra", std::vector<int>{7}, "a");
  // The same key with other cards adds to the pile instead of being ignored, even though the
  // footnote differs.
  h->expandPile("_extra", std::vector<int>{8}, "b");
  ASSERT_EQ(h->expandedPiles().size(), 2u);
  EXPECT_EQ(h->expandedPiles()[1].second, (std::vector<int>{7, 8}));
  // Started only now, so the change set holds what finish does and not the earlier expansions.
  h->startChange();
  h->finish();
  EXPECT_TRUE(h->expandedPiles().empty());
  // Two cards of "stars" and two of "_extra". Their items are removed when the handler finishes,
  // so none stays beside the hand.
  EXPECT_EQ(h->change().get("_delete").size(), 4u);
  // The deletion record tells the UI why the card goes and which pile it returns to; for the first
  // card that is "stars".
  EXPECT_EQ(h->change().get("_delete").at(0).get("ui_data"),
            Value::map({{"reason", "retract"}, {"footnote", "stars"}}));
}

TEST_F(ActiveHandler, HandlyPilesAndVisibleCards) {
  place(CardArea::PlayerSpecial, {4}, &player(1), "ox&");
  place(CardArea::PlayerSpecial, {5}, &player(1), "hidden");
  // Opens the player's piles whose names end in "&". The pile "hidden" has no such ending, so card
  // 5 is not shown.
  scripted.handly_pile = true;
  scripted.visible_pile = std::string("_expand_pile");
  // Card 4 is already on show through "ox&", so only 7 remains for the expanded pile.
  scripted.expand_pile = std::vector<int>{4, 7};
  place(CardArea::DiscardPile, {7});
  auto h = std::make_unique<ReqActiveSkill>(*room, player(1), request("scripted_skill"));
  h->startChange();
  h->setup();
  // The "&" pile is shown once; the expanded pile skips it.
  EXPECT_EQ(keys(*h), (std::vector<std::string>{"ox&", "_extra"}));
  // The visible pile is given by name and resolves to the cards the expanded pile really shows, so
  // it is {7} and not {4, 7}.
  EXPECT_EQ(h->visiblePile(), std::vector<int>{7});
  EXPECT_EQ(h->change().get("visible_cards"), Value::list({7}));
  scripted.handly_pile.reset();
  scripted.visible_pile.reset();
  scripted.expand_pile.reset();
}

TEST_F(ActiveHandler, WidgetFinishKeepsTheSelectionAnotherActionReselects) {
  number.max_card_num = 2;
  number.cards = [](const Player&, int id, std::span<const int>, std::span<const int64_t>) {
    // Under the value 3 only card 1 may be chosen.
    auto* r = dynamic_cast<AbstractRoom*>(currentRoom());
    // The hook reads the widget's value from the room, where the handler stores it. A new value
    // thus changes which cards pass without any click on a card.
    return r->skill_request_states["number_skill"].interaction_data != Value(3) || id == 1;
  };
  auto h = open(request("number_skill"));
  // Setup already stores a value, the spinner's lower end, so hooks that read it find one before
  // the player touches the widget.
  EXPECT_EQ(room->skill_request_states["number_skill"].interaction_data, Value(1));
  ASSERT_NE(h->scene().item("Interaction", "1"), nullptr);
  click(*h, "CardItem", 1);
  click(*h, "CardItem", 2);
  h->update("Interaction", "1", "finish", 3);
  // Under the value 3 card 2 would fail the filter, yet it stays: "finish" does not try the
  // selection again.
  EXPECT_EQ(h->pendings(), (std::vector<int>{1, 2}));
  h->update("Interaction", "1", "click", 3);
  // The same value sent as "click" does try it again, and card 2 is dropped.
  EXPECT_EQ(h->pendings(), (std::vector<int>{1}));
  EXPECT_TRUE(selected(*h, "CardItem", 1));

  // With visible cards restricted the selection starts empty.
  number.visible_pile = std::vector<int>{1};
  // The value 4 lets all cards pass the filter, so it is the restricted view, not the hook, that
  // empties the selection here.
  h->update("Interaction", "1", "click", 4);
  EXPECT_TRUE(h->pendings().empty());
  number.visible_pile.reset();
}

TEST_F(ActiveHandler, SecondChoiceOkAndCancel) {
  OfferedNameViewAs vs("second");
  // The middle name belongs to no card and is left out, so two cards are offered and the jink is
  // at index 1.
  vs.sub_data = std::vector<std::string>{"slash", "no_such_card", "jink"};
  OtherPlayerCardSkill cardSkill("test_card_skill");
  // Replaces the skill of each card type, so the card made in the second choice takes exactly one
  // other player as its target.
  for (auto& [name, kind] : engine.all_card_types) kind->skill = &cardSkill;
  engine.addSkill(&vs);
  auto h = open(request("second", true));
  click(*h, "CardItem", 2);
  ASSERT_TRUE(enabled(*h, "Button", "OK"));
  // A nil result means that nothing was answered yet. The same button gives the reply once a card
  // of the second choice and its target are chosen.
  EXPECT_TRUE(h->doOKButton().isNil());  // enters the second choice
  ASSERT_TRUE(h->inSubSelection());
  ASSERT_EQ(h->subCards().size(), 2u);
  EXPECT_EQ(keys(*h), std::vector<std::string>{"_sub_selection"});
  EXPECT_TRUE(enabled(*h, "Button", "Cancel"));

  // Offered cards exist only for this choice, so their ids come from the room at run time.
  const int jink = room->cards().getVirtCardId(*h->subCards()[1]);
  click(*h, "CardItem", jink);
  click(*h, "Photo", 2);
  const Value reply = h->doOKButton();
  // Names the real card 2 alone. The virtual jink that was clicked appears through the card object
  // checked below, not among the subcards.
  EXPECT_EQ(reply.get("card"), Value::map({{"skill", "second"}, {"subcards", Value::list({2})}}));
  EXPECT_EQ(reply.get("targets"), Value::list({2}));
  ASSERT_EQ(reply.get("card_objs").size(), 1u);
  EXPECT_EQ(dynamic_cast<Card*>(reply.get("card_objs").at(0).asObject())->name, "jink");

  // Cancel goes back one step while in the second choice, clearing the selection and the offered
  // pile. Pressed again in the first choice, it cancels the request.
  EXPECT_TRUE(h->doCancelButton().isNil());  // back to the first choice
  EXPECT_FALSE(h->inSubSelection());
  EXPECT_TRUE(h->pendings().empty());
  EXPECT_TRUE(h->expandedPiles().empty());
  EXPECT_EQ(h->doCancelButton(), Value("__cancel"));
}

TEST_F(ActiveHandler, RepliesReturnedOnTheServerSentOnTheClient) {
  choose.min_target_num = 1;
  const Value extra = Value::map({{"targets", Value::list({3})}});
  auto server = open(request("choose_players_skill", true, extra));
  room->skill_request_states["choose_players_skill"].extra_data = extra;
  // The hook reads the listed players from the room state written just above. Setup runs again so
  // that the player flags are worked out with that list.
  server->setup();
  click(*server, "Photo", 3);
  EXPECT_EQ(
      server->doOKButton(),
      Value::map(
          {{"card", Value::map({{"skill", "choose_players_skill"}, {"subcards", Value::list()}})},
           {"targets", Value::list({3})}}));
  EXPECT_EQ(server->doCancelButton(), Value("__cancel"));

  RecordingSink sink;
  // A sink in the room makes the handler act as a client: replies go out through it and the
  // buttons return nil. Without one, as above, the reply is the return value.
  room->uiSink = &sink;
  auto client = open(request("choose_players_skill", true, extra));
  click(*client, "Photo", 3);
  EXPECT_TRUE(client->doOKButton().isNil());
  EXPECT_TRUE(client->doCancelButton().isNil());
  ASSERT_EQ(sink.sent.size(), 2u);
  EXPECT_EQ(sink.sent[0].first, "ReplyToServer");
  // The first command carries the same targets that the server side returned; the second is the
  // cancel text.
  EXPECT_EQ(sink.sent[0].second.get("targets"), Value::list({3}));
  EXPECT_EQ(sink.sent[1].second, Value("__cancel"));
  room->uiSink = nullptr;
}

TEST_F(ActiveHandler, PromptsAndUnknownSkill) {
  auto h = std::make_unique<ReqActiveSkill>(*room, player(1), request("scripted_skill"));
  h->startChange();
  h->setup();
  // Neither the request nor the skill gives a text, so the prompt is built from the skill's name.
  EXPECT_EQ(h->prompt(), "#UseSkill:::scripted_skill");
  scripted.prompt_text = "#Pick";
  // The text of the skill is read when the prompt is updated, so setting it alone does not change
  // what the handler shows.
  h->updatePrompt();
  EXPECT_EQ(h->prompt(), "#Pick");
  scripted.prompt_text.reset();

  // A request naming no registered skill: nothing selectable, Cancel by the flag.
  auto none = std::make_unique<ReqActiveSkill>(*room, player(1), request("nope", false));
  none->startChange();
  none->setup();
  EXPECT_FALSE(enabled(*none, "CardItem", 1));
  EXPECT_FALSE(enabled(*none, "Photo", 2));
  EXPECT_FALSE(enabled(*none, "Button", "OK"));
  EXPECT_FALSE(enabled(*none, "Button", "Cancel"));
  EXPECT_EQ(none->prompt(), "#UseSkill:::nope");
}

TEST_F(ActiveHandler, ClickCountOnlyOnTheClient) {
  scripted.click_count = true;
  auto server = open(request("scripted_skill"));
  // Without a sink the handler is on the server side, and opening it does not count as a use.
  EXPECT_EQ(player(1).usedSkillTimes("scripted_skill", HistoryScope::Game), 0);

  RecordingSink sink;
  room->uiSink = &sink;
  player(1).setGeneral("liubei");
  auto client = open(request("scripted_skill"));
  // Opening the same request with a sink counts one use at once, before anything is clicked.
  EXPECT_EQ(player(1).usedSkillTimes("scripted_skill", HistoryScope::Game), 1);
  ASSERT_FALSE(sink.sent.empty());
  // The sound event is the first thing sent. It carries the player's general, which is why one is
  // set before the handler opens.
  EXPECT_EQ(sink.sent[0].first, "LogEvent");
  EXPECT_EQ(sink.sent[0].second, Value::map({{"type", "PlaySkillSound"},
                                             {"name", "scripted_skill"},
                                             {"i", -1},
                                             {"general", "liubei"},
                                             {"deputy", ""}}));
  room->uiSink = nullptr;
  scripted.click_count = false;
}

TEST_F(ActiveHandler, OnlyActiveAndViewAsSkillsGetButtons) {
  OfferedNameViewAs vs("a_view_as");
  ScriptedInvalidity status("a_status");
  player(1).addSkill(discard);
  player(1).addSkill(vs);
  // A status skill is held like the others but cannot be pressed, so it must be missing from the
  // buttons.
  player(1).addSkill(status);
  auto h = open(request("discard_skill"));
  std::vector<Value> buttons;
  for (const auto& item : h->scene().getAllItems("SkillButton")) buttons.push_back(item->id());
  // The order is that in which the player gained the skills, and the skill being asked for has a
  // button as well.
  EXPECT_EQ(buttons, (std::vector<Value>{"discard_skill", "a_view_as"}));
}

TEST_F(ActiveHandler, AnOptionChosenInAStepByStepWidgetPressesOkOnTheClient) {
  scripted.max_card_num = 0;
  scripted.max_target_num = 0;
  // The widget starts undecided, and the helper below supplies the actual option box as the next
  // step.
  scripted.interaction = [](const Skill&, const Player&) { return UI::ToBeDecided(Value::map()); };
  scripted.interaction_helper = [](const Skill&, const Player&, std::span<const int>,
                                   std::span<const int64_t>, const Value&) {
    return UI::OptionBox(Value::map({{"options", Value::list({"fast", "slow"})}}));
  };
  RecordingSink sink;
  room->uiSink = &sink;
  auto made = std::make_unique<ReqActiveSkill>(*room, player(1), request("scripted_skill"));
  ReqActiveSkill& h = *made;
  // The update below goes through the room to its current handler, so the handler has to be
  // installed there. The reference is taken first, as the pointer is moved away; the object itself
  // stays where it is.
  room->setCurrentRequestHandler(std::move(made));
  h.startChange();
  h.setup();
  updateRequestUI(*room, "Interaction", "1", "click",
                  Value::map({{"elemType", "OptionBox"}, {"option", "fast"}}));
  // Choosing "fast" completes the choice, so the reply goes out without a separate click on OK.
  EXPECT_TRUE(h.finished());
  // Searched for by name, because other UI commands may be sent before the reply.
  const auto reply = std::find_if(sink.sent.begin(), sink.sent.end(),
                                  [](const auto& s) { return s.first == "ReplyToServer"; });
  ASSERT_NE(reply, sink.sent.end());
  EXPECT_EQ(reply->second.get("interaction_data"), Value("fast"));
  // The handler belonged to the room, so h is not used past this point. The sink is a local and
  // has to be taken out of the room as well.
  room->setCurrentRequestHandler(nullptr);
  room->uiSink = nullptr;
  scripted.interaction = {};
  scripted.interaction_helper = {};
}

}  // namespace
}  // namespace qd::testing
