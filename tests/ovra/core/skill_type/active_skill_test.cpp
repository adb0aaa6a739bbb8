// Tests of active effects: the use test, the fixed targets, card skills
// reached as active effects, and the "ToBeDecided" widget protocol against
// a recording request handler.
#include "ovra/core/skill_type/active_skill.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/widget_specs.h"
#include "tests/ovra/core/card_game_room.h"
#include "tests/ovra/core/skill_type/request_ui_double.h"
#include "tests/ovra/core/skill_type/skill_fixture.h"

namespace qd::testing {
namespace {

using Strings = std::vector<std::string>;
using TargetIds = std::vector<int64_t>;

// Chooses one card, then a card name: "slash" can be chosen now, "jink"
// is only shown. Player 2 is the only target it accepts.
class NameAfterCards : public ActiveSkill {
 public:
  explicit NameAfterCards(std::string name) : ActiveSkill(std::move(name)) {
    card_num = 1;
    interaction = [](const Skill&, const Player&) { return UI::ToBeDecided(Value::map()); };
    interaction_helper = [this](const Skill&, const Player&, std::span<const int>,
                                std::span<const int64_t>, const Value&) { return helper(); };
  }
  bool targetFilter(const Player&, const Player& to, std::span<const int64_t>, std::span<const int>,
                    const Card*, const Value&) const override {
    return to.id() == 2;
  }
  std::function<Value()> helper = [] {
    return UI::CardNameBox(Value::map(
        {{"choices", Value::list({"slash"})}, {"all_choices", Value::list({"slash", "jink"})}}));
  };
};

// Answers by the card: a "slash" may be used, aimed at player 2.
class SlashOnlySkill : public CardSkill {
 public:
  using CardSkill::CardSkill;
  bool canUse(const Player&, const Card& card, const Value&) const override {
    return card.trueName == "slash";
  }
  std::optional<std::vector<int64_t>> fixTargets(const Player&, std::span<const int>,
                                                 const Card& card, const Value&) const override {
    if (card.trueName != "slash") return std::nullopt;
    return std::vector<int64_t>{2};
  }
};

class ServerLikeRoom : public CardGameRoom {
 public:
  bool isServerRoom() const override { return true; }
};

class ActiveEffect : public SkillTest {
 protected:
  // The skill with its kept spec set, as the handler's set-up leaves it.
  NameAfterCards& nameSkill() {
    NameAfterCards& s = skill<NameAfterCards>("namer");
    s.setInteractionSpec(s.interaction(s, player(1)));
    return s;
  }
  static Value spec(const ButtonSkill& s) { return s.interactionSpec(); }
  // Stores the event as the widget's value and runs the update.
  static void click(const ActiveSkill& s, const Player& p, const Value& event,
                    std::vector<int> cards, TargetIds targets = {}) {
    s.setInteractionData(event);
    s.updateInteraction(p, cards, targets);
  }
};

TEST_F(ActiveEffect, UseTestAndFixedTargets) {
  Player& p = player(1);
  ActiveSkill& aimless = skill<ActiveSkill>("aimless");
  aimless.max_target_num = 0;
  EXPECT_EQ(aimless.fixTargets(p, {}, nullptr, {}), std::optional(TargetIds{}));
  EXPECT_EQ(skill<ActiveSkill>("aiming").fixTargets(p, {}, nullptr, {}), std::nullopt);

  struct Case {
    std::string what;
    bool effective;
    std::optional<int> phaseLimit;
    bool usable;
  };
  const Case kCases[] = {
      {"effective, no limit", true, {}, true},
      {"effective, limit used up", true, 0, false},
      {"not effective, no limit", false, {}, false},
      {"not effective, limit left", false, 5, false},
  };
  auto& voider = status<ScriptedInvalidity>("voider");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ActiveSkill& s = skill<ActiveSkill>("active_" + c.what);
    if (c.phaseLimit) s.maxUseTime(HistoryScope::Phase) = UseLimit(*c.phaseLimit);
    voider.voids = [&](const Player*, const Skill& asked) { return !c.effective && &asked == &s; };
    EXPECT_EQ(s.canUse(p, nullptr, {}), c.usable);
  }
}

TEST_F(ActiveEffect, CardSkillsAnswerByTheirCardForms) {
  Player& p = player(1);
  const ActiveSkill& active = skill<SlashOnlySkill>("slash_only_skill");
  const std::shared_ptr<Card> slash = engine.cloneCard("slash", std::nullopt, std::nullopt);
  const std::shared_ptr<Card> jink = engine.cloneCard("jink", std::nullopt, std::nullopt);
  EXPECT_TRUE(active.canUse(p, slash.get(), {}));
  EXPECT_FALSE(active.canUse(p, jink.get(), {}));
  EXPECT_FALSE(active.canUse(p, nullptr, {}));
  EXPECT_EQ(active.fixTargets(p, {}, slash.get(), {}), std::optional(TargetIds{2}));
  EXPECT_EQ(active.fixTargets(p, {}, jink.get(), {}), std::nullopt);
  EXPECT_EQ(active.fixTargets(p, {}, nullptr, {}), std::nullopt);
}

TEST_F(ActiveEffect, CardNamesFollowTheChosenCards) {
  Player& p = player(1);
  RecordingRequestUI& ui = installRequestUI(*room, "ReqActiveSkill");
  NameAfterCards& s = nameSkill();

  // The one card is chosen: the names show without a click on "OK".
  Value shown = s.refreshInteraction(p, std::vector{1}, {});
  EXPECT_EQ(itemNames(shown), (Strings{"slash*", "jink"}));
  EXPECT_EQ(shown.get("expandItems").at(1).get("cid"), Value(2));
  const Value& card = shown.get("expandItems").at(0).get("prop").get("card");
  ASSERT_TRUE(card.isObject());
  EXPECT_EQ(static_cast<Card*>(card.asObject())->name, "slash");
  EXPECT_EQ(static_cast<Card*>(card.asObject())->suit, Suit::NoSuit);
  EXPECT_TRUE(spec(s).get("result").isMap());
  EXPECT_TRUE(spec(s).get("UIrequest").isNil());
  // No name yet: the direct-send button offers nothing to press.
  EXPECT_EQ(shown.get("optionBox").get("all_options"), Value::list({"OK"}));
  EXPECT_EQ(shown.get("optionBox").get("options"), Value::list());
  EXPECT_TRUE(shown.get("optionBox").get("direct_send").truthy());

  // A name chosen, then chosen again: unchosen.
  click(s, p, itemEvent("slash", 1), {1});
  EXPECT_EQ(s.interactionData(), Value("slash"));
  EXPECT_EQ(spec(s).get("pendings"), Value::list({1}));
  EXPECT_TRUE(s.feasible(p, {}, std::vector{1}));
  shown = s.refreshInteraction(p, std::vector{1}, {});
  EXPECT_EQ(shown.get("pendings"), Value::list({1}));
  EXPECT_EQ(shown.get("optionBox").get("options"), Value::list({"OK"}));
  click(s, p, itemEvent("slash", 1), {1});
  EXPECT_TRUE(s.interactionData().isNil());
  EXPECT_EQ(spec(s).get("pendings"), Value::list());
  EXPECT_FALSE(s.feasible(p, {}, std::vector{1}));

  // "Cancel" empties the chosen cards and goes back to them.
  click(s, p, optionEvent("Cancel"), {1});
  EXPECT_EQ(ui.calls, (Strings{"clear"}));
  EXPECT_FALSE(spec(s).get("result").isMap());
  shown = s.refreshInteraction(p, {}, {});
  EXPECT_EQ(shown.get("expandItems"), Value::list());
  EXPECT_TRUE(shown.get("optionBox").isNil()) << "fewer cards than the minimum";
  // Completing the cards again moves on to the names again.
  EXPECT_EQ(itemNames(s.refreshInteraction(p, std::vector{2}, {})), (Strings{"slash*", "jink"}));
}

TEST_F(ActiveEffect, OptionsBecomeNamesAndTargetsAreKept) {
  Player& p = player(1);
  RecordingRequestUI& ui = installRequestUI(*room, "ReqActiveSkill");
  NameAfterCards& s = nameSkill();

  Value event = optionEvent("fire");
  click(s, p, event, {1}, {2});
  EXPECT_EQ(s.interactionData(), Value("fire"));
  EXPECT_EQ(spec(s).get("UIrequest").get("selected_targets"), Value::list({2}));
  EXPECT_EQ(event.get("autoTarget"), Value(false)) << "the handler picks no target again";

  // The widget change dropped the targets: the refresh selects them again.
  s.refreshInteraction(p, std::vector{1}, {});
  EXPECT_EQ(ui.calls, (Strings{"select 2"}));

  // A target the skill refuses now is not kept.
  event = optionEvent("OK");
  click(s, p, event, {1}, {3});
  EXPECT_TRUE(s.interactionData().isNil());
  EXPECT_TRUE(spec(s).get("UIrequest").get("selected_targets").isNil());
  EXPECT_TRUE(event.get("autoTarget").isNil());
}

TEST_F(ActiveEffect, OnlyTheActiveSkillHandlerItselfGetsTheSendButton) {
  Player& p = player(1);
  installRequestUI(*room, "ReqPlayCard");
  NameAfterCards& s = nameSkill();
  const Value shown = s.refreshInteraction(p, std::vector{1}, {});
  EXPECT_EQ(itemNames(shown), (Strings{"slash*", "jink"}));
  EXPECT_FALSE(shown.asMap().contains("optionBox"));
}

TEST_F(ActiveEffect, OptionBoxWidgets) {
  Player& p = player(1);
  RecordingRequestUI& ui = installRequestUI(*room, "ReqActiveSkill");

  // A direct-send box offers its options only while the skill is feasible.
  ActiveSkill& direct = skill<ActiveSkill>("direct");
  direct.min_card_num = 1;
  direct.interaction = [](const Skill&, const Player&) {
    return UI::OptionBox(Value::map({{"options", Value::list({"a", "b"})}, {"direct_send", true}}));
  };
  direct.setInteractionSpec(direct.interaction(direct, p));
  EXPECT_EQ(direct.refreshInteraction(p, {}, {}), Value::list());
  EXPECT_EQ(direct.refreshInteraction(p, std::vector{1}, {}), Value::list({"a", "b"}));

  // A ready-made option box: shown while nothing is chosen; an option
  // pressed on a feasible choice presses OK and finishes.
  NameAfterCards& boxed = nameSkill();
  const Value box = UI::OptionBox(Value::map({{"options", Value::list({"x"})}}));
  boxed.helper = [&] { return box; };
  EXPECT_TRUE(boxed.refreshInteraction(p, std::vector{1}, {}).get("optionBox").sameAs(box));
  boxed.setInteractionData(Value("x"));
  boxed.interactionSpec().asMap().set("UIrequest", optionEvent("x"));
  EXPECT_TRUE(boxed.refreshInteraction(p, std::vector{1}, {}).isNil());
  EXPECT_EQ(ui.calls, (Strings{"ok"}));
  EXPECT_TRUE(spec(boxed).get("UIrequest").isNil());
}

TEST_F(ActiveEffect, AServerRoomDrivesNoHandler) {
  ServerLikeRoom server;
  auto seat = std::make_unique<Player>();
  seat->setId(1);
  Player& p = server.addPlayer(std::move(seat));
  RecordingRequestUI& ui = installRequestUI(server, "ReqActiveSkill");
  RoomInstanceGuard inServer(&server);

  NameAfterCards& s = nameSkill();
  click(s, p, optionEvent("Cancel"), {1});
  s.interactionSpec().asMap().set("UIrequest",
                                  Value::map({{"selected_targets", Value::list({2})}}));
  s.refreshInteraction(p, std::vector{1}, {});
  EXPECT_EQ(ui.calls, Strings{});
}

}  // namespace
}  // namespace qd::testing
