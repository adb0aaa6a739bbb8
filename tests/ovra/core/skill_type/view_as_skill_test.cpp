// Tests of view-as effects: the card filter's estimate, the sound default,
// the fixed targets, the use, the enabled-at defaults and the widget
// protocol's differences from active effects.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/widget_specs.h"
#include "tests/ovra/core/checks_fixture.h"
#include "tests/ovra/core/room_actions_double.h"
#include "tests/ovra/core/skill_type/request_ui_double.h"
#include "tests/ovra/core/skill_type/skill_fixture.h"

namespace qd::testing {
namespace {

using Strings = std::vector<std::string>;
using TargetIds = std::vector<int64_t>;
using Filter = std::function<std::optional<ViewAsPattern>(std::string_view name)>;
using View = std::function<std::shared_ptr<Card>(std::span<const int> cards)>;

// Stands in for a real view-as skill: a test sets the three hooks below, and an unset one gives
// the neutral answer (no pattern, no card, no refusal). The overridden methods are const, so the
// two logs they write to are mutable.
class ScriptedViewAs : public ViewAsSkill {
 public:
  using ViewAsSkill::ViewAsSkill;
  // Logs the name before it looks at the filter, so a question is recorded even when the answer is
  // none. The order of these entries is what the tests of the estimate compare.
  std::optional<ViewAsPattern> filterPattern(const Player&, std::string_view name,
                                             std::span<const int>) const override {
    asked.emplace_back(name);
    return filter ? filter(name) : std::nullopt;
  }
  // Passes on only the chosen cards; the player and the cards given as objects are ignored. A null
  // result means that this choice makes no card.
  std::shared_ptr<Card> viewAs(const Player&, std::span<const int> cards,
                               std::span<const Card* const>) const override {
    return view ? view(cards) : nullptr;
  }
  std::optional<std::string> beforeUse(Player&, CardUseData&) const override { return refusal; }
  // Agrees to everything and keeps the flag it got, so that a test can see which value a caller in
  // the base class passes on.
  bool enabledAtResponse(const Player&, std::optional<bool> responding) const override {
    responses.push_back(responding);
    return true;
  }

  Filter filter;
  View view;
  std::optional<std::string> refusal;
  mutable Strings asked;
  mutable std::vector<std::optional<bool>> responses;
};

// The default pattern "." puts no condition on the cards, so such a view-as pattern limits only
// their number.
ViewAsPattern counts(int least, int most, std::string pattern = ".") {
  return {.min_num = least, .max_num = most, .pattern = std::move(pattern)};
}

class ViewAsEffect : public ChecksTest {
 protected:
  // The engine is given the address of a member, so the fixture owns the skill. All card kinds
  // share one cardSkill, so a hook set on it decides for each card the skill makes.
  ViewAsEffect() {
    engine.addSkill(&vs);
    // The cards the skill makes are clones of the kinds.
    for (auto& [name, kind] : engine.all_card_types) kind->skill = &cardSkill;
  }
  // The card of that name made of the cards by the skill.
  std::shared_ptr<Card> made(std::string_view name, std::span<const int> cards) {
    // The clone gets neither suit nor number here. Skill name and sub-cards are what the widget
    // test later reads back from the cards it is shown.
    std::shared_ptr<Card> c = engine.cloneCard(name, std::nullopt, std::nullopt);
    c->setSkillName(vs.name);
    c->addSubcards(cards);
    return c;
  }
  // Captures name and count by value, because the returned function outlives this call. With count
  // 1, the cards {2} make a card, while {} or {2, 9} make none.
  View viewsAs(std::string name, size_t count) {
    return [this, name, count](std::span<const int> cards) {
      return cards.size() == count ? made(name, cards) : nullptr;
    };
  }
  static Value ids(std::vector<int> list) {
    ValueList out(list.begin(), list.end());
    return Value(std::move(out));
  }

  ScriptedViewAs vs{"converter"};
};

bool isRed(int id) { return rulesetEngine().getCardById(id)->color == Color::Red; }

// Each row sets all hooks afresh on the one shared skill and asks whether toSelect may join the
// cards already selected.
TEST_F(ViewAsEffect, TheEstimateLightsCardsSomeMadeCardCouldUse) {
  // Cards: 1 black slash, 2 red jink, 3 red peach, 9 red fire slash,
  // 10 black slash.
  struct Case {
    std::string what;
    std::string pattern;
    Filter filter;
    bool viewsOneRedSlash = false;
    bool helper = false;
    // An empty function leaves the decision to the card skill's own default.
    std::function<bool(const Card&)> usable;  // which cards the card skill allows
    int toSelect;
    std::vector<int> selected;
    bool lit;
  };
  const Filter oneRed = [](std::string_view) { return counts(1, 1, ".|.|red"); };
  const Filter twoAny = [](std::string_view) { return counts(2, 2); };
  const Filter uptoTwoRed = [](std::string_view) { return counts(1, 2, ".|.|red"); };
  // With this hook no made card is usable, so a row that is lit all the same must owe it to
  // something else: cards still to be chosen, or the interaction helper.
  const auto none = [](const Card&) { return false; };
  // Two rows differ only in the helper: "slash", one or two red cards, nothing usable, card 2
  // asked about. With the helper the card is lit, since the name is still open; without it the
  // slash that card 2 would make is tried and found unusable. For the limit, selected {2, 9}
  // already fills max_num 2, so card 3 stays dark.
  const Case kCases[] = {
      {"a red card makes a usable slash", "slash", oneRed, true, false, {}, 2, {}, true},
      {"a black card matches no view-as pattern", "slash", oneRed, true, false, {}, 1, {}, false},
      {"no slash may be used now", "slash", oneRed, true, false, none, 2, {}, false},
      {"a first card of two that alone views as nothing",
       "",
       twoAny,
       false,
       false,
       none,
       1,
       {},
       true},
      {"fixed sub-cards leave nothing to choose",
       "slash",
       [](std::string_view) {
         // min_num is 0 and the sub-card is set beforehand, so even the red card 2, which alone
         // would make a slash, is not offered.
         ViewAsPattern p = counts(0, 1);
         p.subcards = std::vector{3};
         return std::optional(p);
       },
       true,
       false,
       {},
       2,
       {},
       false},
      {"a name chosen later lights a matching card",
       "slash",
       uptoTwoRed,
       false,
       true,
       none,
       2,
       {},
       true},
      {"... and a second one", "slash", uptoTwoRed, false, true, none, 3, {2}, true},
      {"... but not past max_num", "slash", uptoTwoRed, false, true, none, 3, {2, 9}, false},
      {"... nor one the pattern refuses", "slash", uptoTwoRed, false, true, none, 1, {}, false},
      {"a name that makes no usable card", "slash", uptoTwoRed, false, false, none, 2, {}, false},
      {"a name that makes a usable card", "slash", uptoTwoRed, false, false, {}, 2, {}, true},
  };
  Player& p = player(1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    vs.pattern = c.pattern;
    vs.filter = c.filter;
    vs.view = c.viewsOneRedSlash ? View([this](std::span<const int> cards) {
      return cards.size() == 1 && isRed(cards[0]) ? made("slash", cards) : nullptr;
    })
                                 : View();
    // Cleared for each row, since the skill is shared and a helper left from an earlier row would
    // light cards in the next one.
    vs.interaction_helper = nullptr;
    if (c.helper)
      vs.interaction_helper = [](const Skill&, const Player&, std::span<const int>,
                                 std::span<const int64_t>, const Value&) { return Value(); };
    // Both branches need one common type, hence the explicit empty std::function. The lambda keeps
    // its own copy of the row's predicate.
    cardSkill.usable =
        c.usable ? [u = c.usable](const Player&, const Card& card, const Value&) { return u(card); }
                 : std::function<bool(const Player&, const Card&, const Value&)>();
    EXPECT_EQ(vs.cardFilter(p, c.toSelect, c.selected, {}), c.lit);
  }

  // The request being answered decides: a "jink" is asked for.
  vs.pattern = "slash";
  vs.filter = oneRed;
  vs.view = viewsAs("slash", 1);
  cardSkill.usable = nullptr;
  // The view still makes a slash out of red card 2, but the request wants a jink, so the card goes
  // dark. Clearing the request and repeating the same call shows that nothing else caused it.
  engine.setCurrentResponsePattern("jink");
  EXPECT_FALSE(vs.cardFilter(p, 2, {}, {}));
  engine.setCurrentResponsePattern(std::nullopt);
  EXPECT_TRUE(vs.cardFilter(p, 2, {}, {}));
}

TEST_F(ViewAsEffect, TheEstimateTriesThePatternNamesInOrder) {
  Player& p = player(1);
  // "slash" occurs twice and "no_such_card" is no registered kind, so the names left to try are
  // slash, jink and peach.
  vs.pattern = "slash,jink,no_such_card,slash|.|red;peach";
  vs.filter = [](std::string_view name) {
    // A "slash" only of hearts: card 1, a spade, cannot make one.
    return counts(1, 2, name == "slash" ? ".|.|heart" : ".");
  };
  // Only a peach is usable, so the estimate cannot stop early at jink and has to reach the last
  // name.
  cardSkill.usable = [](const Player&, const Card& card, const Value&) {
    return card.trueName == "peach";
  };
  // For card 1, slash fails on the heart pattern before a card is made, so it is asked about once.
  // Jink is made, asked about again and found unusable; peach is made, asked about again and
  // accepted.
  EXPECT_TRUE(vs.cardFilter(p, 1, {}, {}));
  // The view of the chosen cards, each name, and the view-as pattern of
  // every card made; registered names once each.
  EXPECT_EQ(vs.asked, (Strings{"", "slash", "jink", "jink", "peach", "peach"}));

  // A name the widget chose is the only one tried.
  vs.interaction = [](const Skill&, const Player&) { return Value::map(); };
  // The pattern would still allow a peach, which is usable, yet the chosen jink is not, so the
  // card stays dark.
  vs.setInteractionData(Value("jink"));
  vs.asked.clear();
  EXPECT_FALSE(vs.cardFilter(p, 1, {}, {}));
  EXPECT_EQ(vs.asked, (Strings{"", "jink", "jink"}));

  // Names parsed once per pattern text: a new text is read afresh.
  vs.interaction = nullptr;
  // The reported "jink" is not reset here, but without an interaction it no longer narrows the
  // names: only peach is asked about.
  vs.pattern = "peach";
  vs.asked.clear();
  EXPECT_TRUE(vs.cardFilter(p, 1, {}, {}));
  EXPECT_EQ(vs.asked, (Strings{"", "peach", "peach"}));
}

TEST_F(ViewAsEffect, MuteCardFollowsThePattern) {
  // A pattern that is a single plain name, or empty, mutes the card; a list of names or a pattern
  // with conditions does not.
  const std::pair<std::string, bool> kCases[] = {
      {"jink", true}, {"slash,jink", false}, {".|.|red", false}, {".", false}, {"", true}};
  for (const auto& [pattern, mute] : kCases) {
    SCOPED_TRACE(pattern);
    vs.pattern = pattern;
    EXPECT_EQ(vs.muteCard(), mute);
  }
  vs.pattern = "jink";
  // The pattern "jink" alone would give true, so the false below shows that an explicit setting
  // wins over the pattern.
  vs.mute_card = false;
  EXPECT_FALSE(vs.muteCard());
}

TEST_F(ViewAsEffect, FixedTargetsFollowTheViewedCard) {
  Player& p = player(1);
  // A peach has its user as fixed target, and other cards leave the targets open.
  cardSkill.fix = [](const Player& user, const Card& card,
                     const Value&) -> std::optional<std::vector<int64_t>> {
    if (card.trueName == "peach") return std::vector<int64_t>{user.id()};
    return std::nullopt;
  };
  const std::vector<int> chosen{2};
  // An empty list and nullopt are different answers: the empty list leaves no target to pick,
  // nullopt lets the player pick. With no card viewed there is nothing to aim, so the list is
  // empty.
  EXPECT_EQ(vs.fixTargets(p, chosen, nullptr, {}), std::optional(TargetIds{})) << "nothing viewed";
  vs.view = viewsAs("peach", 1);
  // The peach's fixed target, player 1, is not passed on; the caller only learns that there is
  // nothing to pick.
  EXPECT_EQ(vs.fixTargets(p, chosen, nullptr, {}), std::optional(TargetIds{}));
  vs.view = viewsAs("slash", 1);
  EXPECT_EQ(vs.fixTargets(p, chosen, nullptr, {}), std::nullopt);
  // Even with a slash viewed and a target chosen, the skill's own feasible answers no.
  EXPECT_FALSE(vs.feasible(p, TargetIds{2}, chosen));
}

TEST_F(ViewAsEffect, UseAndEnabledAtDefaults) {
  Player& p = player(1);
  RoomActionsDouble actions(room.get());
  SkillUseData use{.from = &p, .tos = {&player(2)}, .cards = {2}};
  // The result is either a text or a card use. Without a viewed card it is the empty text, so no
  // use comes about.
  EXPECT_EQ(std::get<std::string>(vs.onUse(actions, use, nullptr, {})), "");

  const std::shared_ptr<Card> slash = made("slash", use.cards);
  const ViewAsUseResult result = vs.onUse(actions, use, slash, {});
  const CardUseData& spec = std::get<CardUseData>(result);
  EXPECT_EQ(spec.from, &p);
  EXPECT_EQ(std::vector<Player*>(spec.tos.begin(), spec.tos.end()), use.tos);
  EXPECT_EQ(spec.card, slash);
  // A text from beforeUse replaces the card use, even though the same slash was accepted just
  // before.
  vs.refusal = "converter";
  EXPECT_EQ(std::get<std::string>(vs.onUse(actions, use, slash, {})), "converter");

  EXPECT_TRUE(vs.enabledAtNullification(p, nullptr));
  // The default for nullification goes through enabledAtResponse exactly once, with responding set
  // to false.
  EXPECT_EQ(vs.responses, (std::vector<std::optional<bool>>{false}));

  // The defaults follow whether the skill takes effect.
  ViewAsSkill plain("plain");
  // The scripted class overrides enabledAtResponse, so the base defaults have to be checked on a
  // plain skill.
  EXPECT_TRUE(plain.enabledAtPlay(p));
  EXPECT_TRUE(plain.enabledAtNullification(p, nullptr));
  status<ScriptedInvalidity>("voider").voids = [](const Player*, const Skill&) { return true; };
  EXPECT_FALSE(plain.enabledAtPlay(p));
  EXPECT_FALSE(plain.enabledAtResponse(p, true));
  EXPECT_FALSE(plain.enabledAtNullification(p, nullptr));
}

TEST_F(ViewAsEffect, TheWidgetTakesNoOptionAsANameAndShowsMadeCards) {
  Player& p = player(1);
  RecordingRequestUI& ui = installRequestUI(*room, "ReqActiveSkill");
  vs.filter = [](std::string_view) { return counts(1, 1); };
  vs.view = viewsAs("slash", 1);
  vs.interaction = [](const Skill&, const Player&) { return UI::ToBeDecided(Value::map()); };
  Value widget = UI::CardNameBox(Value::map(
      {{"choices", Value::list({"slash"})}, {"all_choices", Value::list({"slash", "jink"})}}));
  // Captures the widget by reference, so assigning a new widget further down changes what the
  // helper returns.
  vs.interaction_helper = [&](const Skill&, const Player&, std::span<const int>,
                              std::span<const int64_t>, const Value&) { return widget; };
  vs.setInteractionSpec(vs.interaction(vs, p));
  const Value spec = vs.interactionSpec();

  // The event carries an option and not a card name, so after the update no name counts as chosen.
  vs.setInteractionData(optionEvent("fire"));
  vs.updateInteraction(p, std::vector{2}, TargetIds{3});
  EXPECT_TRUE(vs.interactionData().isNil());
  EXPECT_EQ(spec.get("result"), Value::map());
  EXPECT_TRUE(spec.get("UIrequest").get("selected_targets").isNil()) << "targets not re-checked";

  const Value shown = vs.refreshInteraction(p, std::vector{2}, TargetIds{2});
  // Only slash is among the choices and carries the star; jink comes from all_choices and is shown
  // without it.
  EXPECT_EQ(itemNames(shown), (Strings{"slash*", "jink"}));
  const auto* card =
      static_cast<const Card*>(shown.get("expandItems").at(1).get("prop").get("card").asObject());
  // Although jink is not on offer, its item still holds a full card made of the chosen card 2
  // under this skill's name.
  EXPECT_EQ(card->name, "jink");
  EXPECT_EQ(card->skillName(), "converter");
  EXPECT_EQ(card->subcards, std::vector{2});
  // The viewed slash's skill finds one target feasible.
  EXPECT_EQ(shown.get("optionBox").get("options"), Value::list({"OK"}));
  vs.setInteractionData(optionEvent("OK"));
  vs.updateInteraction(p, std::vector{2}, {});
  // The same card without a target is not feasible, so the box stays but its OK goes away.
  EXPECT_EQ(vs.refreshInteraction(p, std::vector{2}, {}).get("optionBox").get("options"),
            Value::list());

  // Fixed sub-cards make the cards shown.
  vs.filter = [](std::string_view) {
    ViewAsPattern fixed = counts(0, 0);
    fixed.subcards = std::vector{3};
    return std::optional(fixed);
  };
  vs.setInteractionData(optionEvent("OK"));
  vs.updateInteraction(p, {}, {});
  const Value fixedShown = vs.refreshInteraction(p, {}, {});
  EXPECT_EQ(static_cast<const Card*>(
                fixedShown.get("expandItems").at(0).get("prop").get("card").asObject())
                ->subcards,
            std::vector{3});
  // Here the key itself is absent, unlike the empty options list above.
  EXPECT_FALSE(fixedShown.asMap().contains("optionBox")) << "no cards to choose";

  // No view-as pattern, or a widget of another kind: nothing.
  vs.filter = nullptr;
  // The helper still returns a card-name box, so the nil comes from the lacking view-as pattern
  // alone.
  EXPECT_TRUE(vs.refreshInteraction(p, std::vector{2}, {}).isNil());
  vs.filter = [](std::string_view) { return counts(1, 1); };
  widget = UI::OptionBox(Value::map({{"options", Value::list({"x"})}}));
  EXPECT_TRUE(vs.refreshInteraction(p, std::vector{2}, {}).isNil());
  // Throughout the test the skill only returned values and asked nothing of the request UI.
  EXPECT_EQ(ui.calls, Strings{});
}

}  // namespace
}  // namespace qd::testing
