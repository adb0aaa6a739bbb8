// The standard package's request skills that use a card (a real one of a
// list, or a virtual one of some names), hand cards out, pick the two ends
// of a board move, and give registered tips; and the server's replay of a
// discard reply through the real discard skill.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "packages/standard/aux_skills_dir/init.h"
#include "tests/ovra/core/request_type/handler_fixture.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;

// The handler fixture with the standard package's request skills made from
// their declarations and registered under their names.
class AuxSkillsRequests : public HandlerTest {
 protected:
  // Every card is used on no target.
  AuxSkillsRequests() {
    // One shared skill with a target limit of 0 lets a request be confirmed as soon as its card is
    // settled, so the tests below turn on the request skill and not on the aiming rules of single
    // cards.
    cardSkill_.max_target_num = 0;
    for (Card* c : engine.cards) c->skill = &cardSkill_;
    // The kinds get it as well as the cards, so that a card known only by its name, as a virtual
    // one is, follows the same rule.
    for (auto& [name, kind] : engine.all_card_types) kind->skill = &cardSkill_;
  }
  // Makes the skill from its declaration, registers it with the engine so that a request can find
  // it by name, and keeps the skeleton in the fixture. The reference therefore stays good for the
  // whole test. T names the type the test needs; the default suits tests that use just the common
  // button interface.
  template <typename T = ButtonSkill>
  T& install(std::unique_ptr<EffectSkeleton> skel) {
    auto* made = dynamic_cast<T*>(skel->createSkill());
    EXPECT_NE(made, nullptr);
    engine.addSkill(made);
    skeletons_.push_back(std::move(skel));
    return *made;
  }
  // Opens the request for player 1 with the record as the skill's extra data,
  // as the client stores it before it opens the handler.
  std::unique_ptr<ReqActiveSkill> ask(ButtonSkill& skill, const Value& record) {
    skill.setExtraData(record);
    // The record goes in twice: the skill's filters read it from the skill, and the handler gets
    // it with the request.
    return open(request(skill.name, true, record));
  }

 private:
  CardSkill cardSkill_{"untargeted_card_skill"};
  std::vector<std::unique_ptr<EffectSkeleton>> skeletons_;
};

// Aims at another player only when the use's extra data bypasses the
// limits, so a lit target shows that the request's record reached it.
class BypassOnlyCardSkill : public CardSkill {
 public:
  explicit BypassOnlyCardSkill(std::string name) : CardSkill(std::move(name)) {
    // Minimum and maximum are both 1, so OK stays off until exactly one player is chosen.
    min_target_num = 1;
    max_target_num = 1;
  }
  bool targetFilter(const Player& p, const Player& to, std::span<const int64_t> selected,
                    std::span<const int>, const Card&, const Value& extra) const override {
    // A record without "bypass_times" gives nil here, which is not truthy, so each target is then
    // refused.
    return selected.empty() && to.id() != p.id() && extra.get("bypass_times").truthy();
  }
};
// Gives the slash 1 that card skill.
class SlashSkillFilter : public FilterSkill {
 public:
  using FilterSkill::FilterSkill;
  std::optional<std::string> cardSkillFilter(const Card& card, const Player*) const override {
    // The name has to equal the one under which the test registers its card skill. Returning
    // nullopt for other cards leaves them the skill they have.
    if (card.id == 1) return std::string("bypass_only");
    return std::nullopt;
  }
};

TEST_F(AuxSkillsRequests, UseRealCardUsesTheListedCardWithTheRecordAsExtraData) {
  auto& use = install<ViewAsSkill>(standard::userealcard_skill::declare());
  BypassOnlyCardSkill cardSkill("bypass_only");
  engine.addSkill(&cardSkill);
  status<SlashSkillFilter>("slash_skill_filter");
  Player& p = player(1);
  place(CardArea::PlayerHand, {1, 2, 3}, &p);

  // The viewed card is the real card itself, for exactly one chosen.
  use.setExtraData(Value::map({{"cardIds", Value::list({1, 2})}}));
  const std::shared_ptr<Card> one = use.viewAs(p, std::vector{2}, {});
  ASSERT_NE(one, nullptr);
  // The pointers are compared: what comes back is the engine's own card 2 and not a copy of it.
  EXPECT_EQ(one.get(), engine.getCardById(2));
  EXPECT_EQ(use.viewAs(p, {}, {}), nullptr);
  // Both cards are listed, so it is the number chosen that gives no card.
  EXPECT_EQ(use.viewAs(p, std::vector{1, 2}, {}), nullptr);

  // One record serves two readers: "cardIds" limits what may be chosen, and "bypass_times" has to
  // travel on to the card's own skill.
  const Value record = Value::map({{"cardIds", Value::list({1})}, {"bypass_times", true}});
  auto h = ask(use, record);
  EXPECT_TRUE(enabled(*h, "CardItem", 1));
  EXPECT_FALSE(enabled(*h, "CardItem", 2)) << "not listed";
  click(*h, "CardItem", 1);
  EXPECT_FALSE(h->feasible()) << "the card's skill wants a target";
  EXPECT_TRUE(enabled(*h, "Photo", 2));
  // The click on the card has to come first, as the players are lit by the skill of the card in
  // use.
  click(*h, "Photo", 2);
  EXPECT_TRUE(h->feasible());
  const Value reply = h->doOKButton();
  // The real card is reported through its id in "subcards", although viewAs() returned the card
  // itself.
  EXPECT_EQ(reply.get("card").get("subcards"), Value::list({1}));
  EXPECT_EQ(reply.get("targets"), Value::list({2}));

  // Without the bypass in the record the same card aims at no one.
  auto plain = ask(use, Value::map({{"cardIds", Value::list({1})}}));
  click(*plain, "CardItem", 1);
  // The record differs from the one above only in the absent "bypass_times", so the dark player
  // shows where the lit one came from.
  EXPECT_FALSE(enabled(*plain, "Photo", 2));
  use.setExtraData(Value());
}

Value names(std::initializer_list<const char*> list) {
  Value out = Value::list();
  for (const char* n : list) out.asList().emplace_back(n);
  return out;
}

// Builds the record virtual_viewas reads: `all` are the names shown, `choices` those that may be
// picked, and `filter` limits the cards to be spent. "skillName" is the skill on whose behalf the
// card is made.
Value viewasRecord(Value all, Value choices, Value filter) {
  return Value::map({{"skillName", "asking_skill"},
                     {"all_choices", std::move(all)},
                     {"choices", std::move(choices)},
                     {"card_filter", std::move(filter)}});
}

TEST_F(AuxSkillsRequests, VirtualViewasWithOneNameGivesTheCardAtOnce) {
  auto& vs = install<ViewAsSkill>(standard::virtual_viewas::declare());
  Player& p = player(1);
  place(CardArea::PlayerHand, {1, 2}, &p);
  Value record =
      viewasRecord(names({"slash"}), names({"slash"}),
                   Value::map({{"cards", Value::list({1, 2})}, {"n", Value::list({0, 0})}}));
  auto h = ask(vs, record);
  // With one name there is nothing to ask, so no widget is created and the card below exists
  // without a click.
  EXPECT_EQ(h->scene().item("Interaction", "1"), nullptr) << "no widget steps";
  EXPECT_FALSE(enabled(*h, "CardItem", 1)) << "n = {0, 0} takes no card";
  const std::shared_ptr<const Card> card = h->getUsingCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->name, "slash");
  // The card carries the name of the asking skill from the record, not that of virtual_viewas.
  EXPECT_EQ(card->skillName(), "asking_skill");
  EXPECT_TRUE(card->subcards.empty());

  // Fixed sub-cards become the card's, and no card lights.
  record.asMap().set("subcards", Value::list({2}));
  auto fixed = ask(vs, record);
  ASSERT_NE(fixed->getUsingCard(), nullptr);
  EXPECT_EQ(fixed->getUsingCard()->subcards, std::vector<int>{2});
  // `namebox` asks for the name even for one.
  record.asMap().erase("subcards");
  // The fixed sub-cards were taken out first, so this flag is the only change from the first
  // record.
  record.asMap().set("namebox", true);
  auto boxed = ask(vs, record);
  EXPECT_NE(boxed->scene().item("Interaction", "1"), nullptr);
  // Once the name is asked for, no card exists until it has been clicked, even if it is the only
  // one.
  EXPECT_EQ(boxed->getUsingCard(), nullptr);
  vs.setExtraData(Value());
}

TEST_F(AuxSkillsRequests, VirtualViewasShowsEveryNameAndTogglesTheChosenOne) {
  auto& vs = install<ViewAsSkill>(standard::virtual_viewas::declare());
  // jink is offered but not playable in answer to a slash request.
  engine.setCurrentResponsePattern("slash,peach");
  // Each name tests one condition. The slash is in `choices` and in the response pattern, the jink
  // only in `choices`, and the peach only in the pattern, so the slash alone may be picked.
  const Value record = viewasRecord(names({"slash", "jink", "peach"}), names({"slash", "jink"}),
                                    Value::map({{"n", Value::list({0, 0})}}));
  auto h = ask(vs, record);
  // Reads the widget afresh on each call, as each click may change its data; a value taken earlier
  // would show the old state.
  const auto shown = [&] { return h->scene().item("Interaction", "1")->get("refresh_data"); };
  ASSERT_NE(h->scene().item("Interaction", "1"), nullptr);
  const Value items = shown().get("expandItems");
  ASSERT_EQ(items.size(), 3u) << "the names show at once";
  struct Case {
    const char* name;
    bool selectable;
  };
  const Case kCases[] = {{"slash", true}, {"jink", false}, {"peach", false}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kCases[i].name);
    const Value& item = items.at(i);
    EXPECT_EQ(item.get("name"), Value(kCases[i].name));
    // The ids of the items are their positions counted from 1, so the slash clicked below is "cid"
    // 1.
    EXPECT_EQ(item.get("cid"), Value(static_cast<int64_t>(i + 1)));
    EXPECT_EQ(item.get("prop").get("additional_prop").get("selectable"),
              Value(kCases[i].selectable));
    // Each item carries a card object to show, already marked with the asking skill.
    const auto* card = dynamic_cast<const Card*>(item.get("prop").get("card").asObject());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->skillName(), "asking_skill");
  }
  EXPECT_TRUE(shown().get("optionBox").isNil()) << "no cards to confirm";

  // The same click data is sent twice below: first it chooses the name, then it takes the choice
  // back.
  const Value slashItem = Value::map({{"elemType", "ExpandItem"}, {"name", "slash"}, {"cid", 1}});
  h->update("Interaction", "1", "click", slashItem);
  ASSERT_NE(h->getUsingCard(), nullptr);
  EXPECT_EQ(h->getUsingCard()->name, "slash");
  // `pendings` holds the "cid" of the chosen item, not its name.
  EXPECT_EQ(shown().get("pendings"), Value::list({1}));
  // Clicking the chosen name again unchooses it.
  h->update("Interaction", "1", "click", slashItem);
  EXPECT_EQ(h->getUsingCard(), nullptr);
  EXPECT_EQ(shown().get("pendings"), Value::list());
  // The pattern is engine state, so it is taken back here and not left to whatever runs next.
  engine.setCurrentResponsePattern(std::nullopt);
  vs.setExtraData(Value());
}

TEST_F(AuxSkillsRequests, VirtualViewasTakesCardsWithinTheFilterThenTheName) {
  auto& vs = install<ViewAsSkill>(standard::virtual_viewas::declare());
  Player& p = player(1);
  place(CardArea::PlayerHand, {1, 2, 3}, &p);
  // Card 10 is listed in the filter but held by nobody, which makes it the one card that has to be
  // spread beside the hand.
  place(CardArea::DrawPile, {10});
  // `n` is the lowest and highest number of cards, here 1 and 2. A card has to be in "cards" and
  // match the pattern as well.
  Value filter = Value::map(
      {{"cards", Value::list({1, 2, 10})}, {"n", Value::list({1, 2})}, {"pattern", "slash"}});
  Value record = viewasRecord(names({"slash", "jink"}), names({"slash", "jink"}), filter);
  vs.setExtraData(record);

  struct Lit {
    int id;
    bool lit;
  };
  // Card 1 is a listed slash and card 10 is listed too; card 2 is listed but is a jink, and card 3
  // is not listed.
  for (const Lit& c : {Lit{1, true}, Lit{2, false}, Lit{3, false}, Lit{10, true}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(vs.cardFilter(p, c.id, {}, {}), c.lit);
  }
  // Card 10 lit a moment ago with nothing chosen, so here the two cards already chosen refuse it.
  EXPECT_FALSE(vs.cardFilter(p, 10, std::vector{1, 2}, {})) << "n[2] reached";
  // The listed cards not held are spread beside the hand while cards are
  // needed at all.
  EXPECT_EQ(vs.getPile(&p), std::vector<int>{10});

  auto h = ask(vs, record);
  EXPECT_TRUE(enabled(*h, "CardItem", 10));
  const auto shown = [&] { return h->scene().item("Interaction", "1")->get("refresh_data"); };
  // The widget has two steps, cards and then the name. "OK" is offered only once enough cards are
  // chosen: with 0 of at least 1 the options are empty, and the click on card 1 brings it up.
  EXPECT_EQ(shown().get("optionBox").get("options"), Value::list()) << "fewer than n[1]";
  click(*h, "CardItem", 1);
  EXPECT_EQ(shown().get("optionBox").get("options"), Value::list({"OK"}));
  EXPECT_FALSE(shown().get("expandItems").isList()) << "still in the card step";
  // This "OK" is the widget's own and ends the card step; it does not send the reply.
  h->update("Interaction", "1", "click", Value::map({{"elemType", "OptionBox"}, {"option", "OK"}}));
  ASSERT_EQ(shown().get("expandItems").size(), 2u);
  // The cards on show in the second step are built from the cards just confirmed, so the player
  // sees what would be used.
  const auto* shownCard = dynamic_cast<const Card*>(
      shown().get("expandItems").at(0).get("prop").get("card").asObject());
  ASSERT_NE(shownCard, nullptr);
  EXPECT_EQ(shownCard->subcards, std::vector<int>{1}) << "the card step's cards";
  EXPECT_TRUE(shown().get("optionBox").get("direct_send").truthy());
  h->update("Interaction", "1", "click",
            Value::map({{"elemType", "ExpandItem"}, {"name", "jink"}, {"cid", 2}}));
  ASSERT_NE(h->getUsingCard(), nullptr);
  // Picking a name fills in the last missing part: the card in use is now a jink made from card 1.
  EXPECT_EQ(h->getUsingCard()->name, "jink");
  EXPECT_EQ(h->getUsingCard()->subcards, std::vector<int>{1});
  // "Cancel" goes back to the card step with no names shown.
  h->update("Interaction", "1", "click",
            Value::map({{"elemType", "OptionBox"}, {"option", "Cancel"}}));
  // After going back, no name is on show, so another cannot be picked before the cards are
  // confirmed again.
  EXPECT_EQ(shown().get("expandItems"), Value::list());

  // The count must lie within n; fake sub-cards leave the card unmade of
  // them; a name that is no card kind makes nothing.
  vs.setInteractionData(p, Value("slash"));
  // The name is already set, yet no card comes of it: none chosen is below n's 1, and the three of
  // the next check are above its 2.
  EXPECT_EQ(vs.viewAs(p, {}, {}), nullptr);
  EXPECT_EQ(vs.viewAs(p, std::vector{1, 2, 3}, {}), nullptr);
  // `record` holds this same map, so a change made through `filter` reaches it. The record is then
  // set on the skill again.
  filter.asMap().set("fake_subcards", true);
  vs.setExtraData(record);
  const std::shared_ptr<Card> fake = vs.viewAs(p, std::vector{1}, {});
  ASSERT_NE(fake, nullptr);
  // The chosen card is noted in `fake_subcards` and kept out of `subcards`, so the virtual card
  // refers to it without being made of it.
  EXPECT_TRUE(fake->subcards.empty());
  EXPECT_EQ(fake->fake_subcards, std::vector<int>{1});
  // One card is within n, as it was for the slash above, so it is the unknown name that gives no
  // card.
  vs.setInteractionData(p, Value("no_such_card"));
  EXPECT_EQ(vs.viewAs(p, std::vector{1}, {}), nullptr);
  // No cards needed: nothing is spread.
  filter.asMap().set("n", Value::list({0, 1}));
  vs.setExtraData(record);
  // The lower bound decides this: with n = {0, 1} a card may still be chosen, but as none is
  // required, card 10 is no longer spread.
  EXPECT_EQ(vs.getPile(&p), std::vector<int>{});
  vs.setExtraData(Value());
}

TEST_F(AuxSkillsRequests, DistributionLightsOnlyPlayersWhoseQuotaTakesTheCards) {
  auto& yiji = install<ActiveSkill>(standard::distribution_select_skill::declare());
  Player& p = player(1);
  place(CardArea::PlayerHand, {1, 2, 3}, &p);
  // The quotas are keyed by player id written as a string, "2" or "3", while "targets" lists the
  // ids as numbers.
  const auto record = [](Value quotas, int maxNum = 3) {
    return Value::map({{"cards", Value::list({1, 2, 3})},
                       {"max_num", maxNum},
                       {"targets", Value::list({2, 3})},
                       {"residued_list", std::move(quotas)}});
  };
  const std::vector<int> two{1, 2};

  // A: 1, B: 3, two cards chosen: only B.
  yiji.setExtraData(record(Value::map({{"2", 1}, {"3", 3}})));
  // A third card still fits, as player 3's quota and max_num are both 3 and two are chosen. The
  // largest quota counts here, not player 2's quota of 1.
  EXPECT_TRUE(yiji.cardFilter(p, 3, two, {}));
  // Player 2 may take one card, and two are chosen.
  EXPECT_FALSE(yiji.targetFilter(p, player(2), {}, two, nullptr, Value()));
  EXPECT_TRUE(yiji.targetFilter(p, player(3), {}, two, nullptr, Value()));
  EXPECT_FALSE(yiji.targetFilter(p, player(1), {}, {}, nullptr, Value())) << "not offered";
  const int64_t chosen[] = {3};
  // One card would fit player 2's quota, but player 3 is chosen already and the cards go to a
  // single player.
  EXPECT_FALSE(yiji.targetFilter(p, player(2), chosen, std::vector{1}, nullptr, Value()));
  EXPECT_TRUE(yiji.feasible(p, chosen, two));
  EXPECT_FALSE(yiji.feasible(p, chosen, {})) << "at least one card";

  struct Case {
    const char* what;
    Value record;
    std::vector<int> selected;
    bool lit;
  };
  // A further card lights while the number chosen is below both the largest quota and max_num.
  // With quota 1 and one chosen, nothing more lights; with quota 3 and max_num 1, the result is
  // the same. The key "x3" is skipped, so its 5 does not raise the largest quota above 1, and the
  // string "4" counts as 0, not 4.
  const Case kCases[] = {
      {"every quota 0", record(Value::map({{"2", 0}, {"3", 0}})), {}, false},
      {"M reached", record(Value::map({{"2", 1}})), {1}, false},
      {"max_num reached", record(Value::map({{"3", 3}}), 1), {1}, false},
      {"a key that is no decimal id is ignored",
       record(Value::map({{"x3", 5}, {"2", 1}})),
       {1},
       false},
      {"a quota of another kind counts 0", record(Value::map({{"2", "4"}})), {}, false},
      {"no residued_list", record(Value()), {}, false},
      {"a listed card within the quotas", record(Value::map({{"2", 3}})), {}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    yiji.setExtraData(c.record);
    EXPECT_EQ(yiji.cardFilter(p, 3, c.selected, {}), c.lit);
  }
  yiji.setExtraData(record(Value::map({{"2", 3}})));
  // Nothing is chosen and the quota is 3, so only the missing entry in "cards" keeps card 10 dark.
  EXPECT_FALSE(yiji.cardFilter(p, 10, {}, {})) << "not in cards";
  // An absent entry counts 0.
  EXPECT_FALSE(yiji.targetFilter(p, player(3), {}, std::vector{1}, nullptr, Value()));
  yiji.setExtraData(Value());
}

TEST_F(AuxSkillsRequests, BoardMovePicksASourceWithACardThenADestinationForIt) {
  auto& move = install<ActiveSkill>(standard::choose_players_to_move_card_in_board::declare());
  // Player 1: crossbow 6 equipped, lightning 12 judged; player 2 has a
  // weapon already (blade 7); player 3 an indulgence 5.
  place(CardArea::PlayerEquip, {6}, &player(1));
  place(CardArea::PlayerJudge, {12}, &player(1));
  place(CardArea::PlayerEquip, {7}, &player(2));
  place(CardArea::PlayerJudge, {5}, &player(3));
  // A nil flag leaves the key out, so that "no flag" and "an unknown flag" can be tested apart.
  const auto record = [](Value flag, Value exclude = Value::list()) {
    Value r = Value::map({{"froms", Value::list({1, 2, 3})},
                          {"tos", Value::list({1, 2, 3})},
                          {"excludeIds", std::move(exclude)}});
    if (!flag.isNil()) r.asMap().set("flag", std::move(flag));
    return r;
  };
  // `from` is tried as the first pick and `to` as the second. The second check runs even when the
  // first expects a refusal.
  struct Case {
    const char* what;
    Value record;
    int64_t from;
    bool fromLit;
    int64_t to;  // tried after `from`
    bool toLit;
  };
  // With "e", crossbow 6 cannot go to player 2, whose weapon slot holds blade 7, but can go to
  // player 3, whose slot is free. With "j", excluding card 12 leaves player 1 without a card to
  // move. With no flag, indulgence 5 makes player 3 a source as well.
  const Case kCases[] = {
      {"judge: the lightning goes to another player", record("j"), 1, true, 2, true},
      {"judge: a player with only equipment is no source", record("j"), 2, false, 1, false},
      {"judge: an excluded card does not count", record("j", Value::list({12})), 1, false, 3,
       false},
      {"equip: the crossbow cannot join another weapon", record("e"), 1, true, 2, false},
      {"equip: to a player with a free weapon slot", record("e"), 1, true, 3, true},
      {"equip: a player with only a judged card is no source", record("e"), 3, false, 2, false},
      {"another flag means both areas", record("x"), 2, true, 3, true},
      {"no flag means both areas", record(Value()), 3, true, 2, true},
      {"not to the source itself", record(Value()), 1, true, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    move.setExtraData(c.record);
    // The selection decides the role of the player asked about: with nobody chosen it is a
    // possible source, with one chosen a possible destination.
    EXPECT_EQ(move.targetFilter(player(1), player(c.from), {}, {}, nullptr, Value()), c.fromLit);
    const int64_t first[] = {c.from};
    EXPECT_EQ(move.targetFilter(player(1), player(c.to), first, {}, nullptr, Value()), c.toLit);
  }
  // Not offered as a destination; two players, no cards.
  move.setExtraData(Value::map({{"froms", Value::list({1})}, {"tos", Value::list({3})}}));
  const int64_t first[] = {1};
  EXPECT_FALSE(move.targetFilter(player(1), player(2), first, {}, nullptr, Value()));
  const int64_t both[] = {1, 2};
  // Player 3 is in "tos", but source and destination are both chosen, so a third player is
  // refused.
  EXPECT_FALSE(move.targetFilter(player(1), player(3), both, {}, nullptr, Value()));
  EXPECT_TRUE(move.feasible(player(1), both, {}));
  EXPECT_FALSE(move.feasible(player(1), first, {}));
  // Card 6 is one that could be moved, yet it cannot be clicked: this skill picks players only.
  EXPECT_FALSE(move.cardFilter(player(1), 6, {}, {}));
  move.setExtraData(Value());
}

TEST_F(AuxSkillsRequests, PickingSkillsAskTheRegisteredTipsByName) {
  std::vector<std::string> asked;
  // Both tips write down what they were called with, so the test can check the arguments handed to
  // them as well as the value that comes back.
  engine.addCardTip(
      {.name = "card_hint",
       .card_tip = [&](const Skill& s, const PlayerBase&, int id, std::span<const int>,
                       std::span<PlayerBase* const> targets, const Card*, bool, const Value&) {
         asked.push_back(s.name + " card " + std::to_string(id) + " after " +
                         std::to_string(targets.size()));
         return Value("card hint");
       }});
  engine.addTargetTip({.name = "target_hint",
                       .target_tip = [&](const Skill& s, const PlayerBase&, const PlayerBase& to,
                                         std::span<PlayerBase* const> selected,
                                         std::span<const int>, const Card*, bool, const Value&) {
                         // Records the id of the first chosen player, or 0 for none. The skill is
                         // given plain ids, so a 3 here shows that the id was turned into the
                         // right player.
                         asked.push_back(s.name + " target " + std::to_string(to.id()) + " after " +
                                         std::to_string(selected.empty() ? 0 : selected[0]->id()));
                         return Value("target hint");
                       }});
  Player& p = player(1);
  const int64_t seat3[] = {3};
  // Both skills go through the same checks, each newly made from its own declaration.
  for (auto declare :
       {&standard::choose_players_skill::declare, &standard::ex__choose_skill::declare}) {
    auto& pick = install<ButtonSkill>(declare());
    SCOPED_TRACE(pick.name);
    // The list is shared by both rounds, so the calls noted in the first one are dropped.
    asked.clear();
    pick.setExtraData(Value::map({{"cardTipName", "card_hint"}, {"targetTipName", "target_hint"}}));
    EXPECT_EQ(pick.cardTip(p, 1, {}, seat3, nullptr, true, Value()), Value("card hint"));
    EXPECT_EQ(pick.targetTip(p, player(2), seat3, {}, nullptr, true, Value()),
              Value("target hint"));
    // "card 1 after 1" ends in a number of players, "target 2 after 3" in a player's id. The
    // leading name shows that the tip receives the picking skill itself.
    EXPECT_EQ(asked, (Names{pick.name + " card 1 after 1", pick.name + " target 2 after 3"}));

    // No name: no tip. A name that is not registered is the asker's error.
    pick.setExtraData(Value::map());
    EXPECT_TRUE(pick.cardTip(p, 1, {}, {}, nullptr, true, Value()).isNil());
    EXPECT_TRUE(pick.targetTip(p, player(2), {}, {}, nullptr, true, Value()).isNil());
    pick.setExtraData(Value::map({{"cardTipName", "unknown"}, {"targetTipName", "unknown"}}));
    EXPECT_THROW(pick.cardTip(p, 1, {}, {}, nullptr, true, Value()), Error);
    EXPECT_THROW(pick.targetTip(p, player(2), {}, {}, nullptr, true, Value()), Error);
    pick.setExtraData(Value());
  }
}

// A server room whose requests run on the standard package's own discard
// and virtual-card skills; every card is used on no target.
class AuxSkillsReplies : public RoomSceneTest {
 protected:
  AuxSkillsReplies() {
    // The members declared at the end of the class are initialised before this body runs, so the
    // skeletons already exist here.
    for (auto& skel : skels_) engine.addSkill(skel->createSkill());
    cardSkill_.max_target_num = 0;
    for (auto& [name, kind] : engine.all_card_types) kind->skill = &cardSkill_;
  }
  // The index counts from 0 while connections count from 1, so seat(room, 0) is the player whose
  // replies are set on connection 1.
  static Player& seat(Room& room, size_t i) { return *room.cardPlayers()[i]; }

 private:
  CardSkill cardSkill_{"untargeted_card_skill"};
  std::unique_ptr<EffectSkeleton> skels_[2] = {standard::discard_skill::declare(),
                                               standard::virtual_viewas::declare()};
};

TEST_F(AuxSkillsReplies, ADiscardReplyIsReplayedThroughTheDiscardSkill) {
  struct Case {
    const char* what;
    Value reply;
    bool accepted;
  };
  // The request wants exactly two cards. {1} is one short, and the other two refused replies have
  // the right number but hold a card that may not be discarded: 10 is in the next seat's hand, and
  // 6 is equipped.
  const Case kCases[] = {
      {"own cards", QdTest::ReplyDiscard({3, 1}), true},
      {"another seat's card", QdTest::ReplyDiscard({1, 10}), false},
      {"too few cards", QdTest::ReplyDiscard({1}), false},
      {"equipment without include_equip", QdTest::ReplyDiscard({1, 6}), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    // The reply is queued before the play starts, so it is already waiting when the room asks.
    QdTest::setNextReplies(t.connection(1), {c.reply});
    std::vector<int> got;
    play(t, [&](Room& room) {
      linkSeats(room);
      place(room, CardArea::PlayerHand, {1, 2, 3}, &seat(room, 0));
      place(room, CardArea::PlayerEquip, {6}, &seat(room, 0));
      place(room, CardArea::PlayerHand, {10}, &seat(room, 1));
      // As the request cannot be cancelled, a refused reply must still end in a discard. That is
      // why the cases below find two cards and not an empty list.
      AskToDiscardParams params{.min_num = 2, .max_num = 2, .cancelable = false};
      got = room.asks().askToDiscard(seat(room, 0), params);
    });
    const std::vector<std::string> warnings = t.host().logsAt(LogLevel::Warning);
    if (c.accepted) {
      // The cards keep the order of the reply, 3 before 1, and are not sorted.
      EXPECT_EQ(got, (std::vector<int>{3, 1}));
      EXPECT_EQ(warnings, std::vector<std::string>{});
      continue;
    }
    // The default: two of the player's own discardable hand cards.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0], got[1]);
    // The test does not fix which two of the three hand cards the room takes, only that they
    // differ and come from the hand.
    for (int id : got) EXPECT_TRUE(id >= 1 && id <= 3) << id;
    // Exactly one warning: the reply is refused once, and the default taken in its place adds none
    // of its own.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Invalid reply to AskForUseActiveSkill"), std::string::npos)
        << warnings[0];
  }
}

TEST_F(AuxSkillsReplies, AVirtualCardReplyMustNameAnOfferedName) {
  // The card is named by its skill and has no sub-cards, as n = {0, 0} in the request allows none.
  // The chosen name travels apart from it, in "interaction_data".
  const auto reply = [](Value name) {
    return Value::map(
        {{"card", Value::map({{"skill", "virtual_viewas"}, {"subcards", Value::list()}})},
         {"targets", Value::list()},
         {"interaction_data", std::move(name)}});
  };
  struct Case {
    const char* what;
    Value reply;
    Value answered;  // the widget's value of the answer, nil for none
  };
  // The request shows slash and jink and offers only slash. The server thus has to check the name
  // against "choices", not "all_choices", or the jink would pass.
  const Case kCases[] = {
      {"an offered name", reply("slash"), Value("slash")},
      {"a name shown but not offered", reply("jink"), Value()},
      {"a name not shown", reply("peach"), Value()},
      {"no name", reply(Value()), Value()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(2));
    QdTest::setNextReplies(t.connection(1), {c.reply});
    // Filled inside the play and read after it. It ends up without a value when the reply is
    // refused, as no default answer is made for this request.
    std::optional<ActiveSkillAnswer> got;
    play(t, [&](Room& room) {
      linkSeats(room);
      AskToUseActiveSkillParams params{
          .skill_name = "virtual_viewas",
          .extra_data = Value::map({{"skillName", "asking_skill"},
                                    {"all_choices", Value::list({"slash", "jink"})},
                                    {"choices", Value::list({"slash"})},
                                    {"card_filter", Value::map({{"n", Value::list({0, 0})}})}})};
      got = room.asks().askToUseActiveSkill(seat(room, 0), params);
    });
    EXPECT_EQ(got.has_value(), !c.answered.isNil());
    if (got) {
      EXPECT_EQ(got->interaction, c.answered);
    }
  }
}

}  // namespace
}  // namespace qd::testing
