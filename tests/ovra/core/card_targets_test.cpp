// Tests of card targets (fixed, available, default) and of the view-as
// pattern stored on virtual cards.
#include <gtest/gtest.h>

#include "tests/ovra/core/checks_fixture.h"

namespace qd::testing {
namespace {

using CardTargets = ChecksTest;

TEST_F(CardTargets, FixedTargets) {
  Player& a = player(1);
  // Needs a target: the user chooses.
  EXPECT_FALSE(card(3).getFixedTargets(a));
  // No target needed, not passive: the user alone, or with multiple_targets
  // every living player the skill accepts.
  cardSkill.minTargets = 0;
  EXPECT_EQ(idsOf(*card(3).getFixedTargets(a)), (std::vector<int64_t>{1}));
  cardSkill.modFilter = [](const Player&, const Player& to) { return to.id() != 2; };
  card(3).multiple_targets = true;
  EXPECT_EQ(idsOf(*card(3).getFixedTargets(a)), (std::vector<int64_t>{1, 3}));
  card(3).multiple_targets = false;
  card(3).is_passive = true;
  EXPECT_FALSE(card(3).getFixedTargets(a));
  card(3).is_passive = false;
  // The card skill's answer, a status skill's, and fix_targets override in
  // that order of strength.
  cardSkill.fix = [](const Player&, const Card&, const Value&) {
    return std::optional(std::vector<int64_t>{});
  };
  EXPECT_EQ(card(3).getFixedTargets(a)->size(), 0u);
  EXPECT_TRUE(card(3).getAvailableTargets(a).empty());
  status<TestTargetModFix>("fix").fixed = std::vector<int64_t>{2, 99};
  EXPECT_EQ(idsOf(*card(3).getFixedTargets(a)), (std::vector<int64_t>{2}));
  const Value extra = Value::map({{"fix_targets", idList({3})}});
  EXPECT_EQ(idsOf(*card(3).getFixedTargets(a, extra)), (std::vector<int64_t>{3}));
}

TEST_F(CardTargets, AvailableAndDefaultTargets) {
  Player& a = player(1);
  cardSkill.modFilter = [](const Player& p, const Player& to) { return &p != &to; };
  EXPECT_EQ(idsOf(card(1).getAvailableTargets(a)), (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(card(1).getDefaultTarget(a).size(), 1u);
  const Value exclusive = Value::map({{"exclusive_targets", idList({3})}});
  EXPECT_EQ(idsOf(card(1).getAvailableTargets(a, exclusive)), (std::vector<int64_t>{3}));
  const Value nobody = Value::map({{"must_targets", idList({1})}});
  EXPECT_TRUE(card(1).getAvailableTargets(a, nobody).empty());
  status<TestProhibit>("ban").target = [](const Player*, const Player& to, const Card&) {
    return to.id() == 2;
  };
  EXPECT_EQ(idsOf(card(1).getAvailableTargets(a)), (std::vector<int64_t>{3}));
  cardSkill.usable = [](const Player&, const Card&, const Value&) { return false; };
  EXPECT_TRUE(card(1).getAvailableTargets(a).empty());
}

TEST_F(CardTargets, TwoTargetCards) {
  Player& a = player(1);
  cardSkill.minTargets = 2;
  cardSkill.modFilter = [](const Player& p, const Player& to) { return &p != &to; };
  // Only 3 may follow 2: 3 has no second target and is dropped.
  cardSkill.pairFilter = [](const Player&, const Player& second, int64_t first) {
    return first == 2 && second.id() == 3;
  };
  EXPECT_EQ(idsOf(card(13).getAvailableTargets(a)), (std::vector<int64_t>{2}));
  EXPECT_EQ(idsOf(card(13).getDefaultTarget(a)), (std::vector<int64_t>{2, 3}));
  cardSkill.pairFilter = nullptr;
  EXPECT_TRUE(card(13).getDefaultTarget(a).empty());
}

class Converter : public ViewAsSkill {
 public:
  using ViewAsSkill::ViewAsSkill;
  std::optional<ViewAsPattern> filterPattern(const Player&, std::string_view,
                                             std::span<const int>) const override {
    return record;
  }
  std::optional<ViewAsPattern> record;
};

TEST_F(CardTargets, ViewAsPattern) {
  Converter conv("conv");
  conv.pattern = "slash";
  engine.addSkill(&conv);
  Player& a = player(1);
  // One red card becomes a slash: only red suits and colours.
  conv.record = ViewAsPattern{.min_num = 1, .max_num = 1, .pattern = ".|.|heart,diamond"};
  auto slash = engine.cloneCard("slash", std::nullopt, std::nullopt);
  slash->setVSPattern("conv", &a);
  // Every number stays possible, so the number field stays open.
  EXPECT_EQ(slash->getVSPattern(), "slash|.|heart,diamond,red|.|slash|.|.");
  EXPECT_EQ(slash->skillName(), "conv");
  EXPECT_TRUE(slash->matchVSPattern("slash"));
  EXPECT_TRUE(slash->matchVSPattern(".|.|heart"));
  EXPECT_FALSE(slash->matchVSPattern(".|.|spade"));
  EXPECT_FALSE(slash->matchVSPattern("jink"));
  // Two cards of any colour: no suit, number 0, any colour.
  conv.record = ViewAsPattern{.min_num = 2, .max_num = 2, .pattern = "."};
  auto two = engine.cloneCard("slash", std::nullopt, std::nullopt);
  two->setVSPattern("conv", &a);
  EXPECT_TRUE(two->matchVSPattern(".|0|nosuit,red"));
  EXPECT_FALSE(two->matchVSPattern(".|5"));
  // Fixed sub-cards are added instead of a pattern.
  conv.record = ViewAsPattern{.min_num = 1, .max_num = 1, .pattern = ".", .subcards = Ids{2}};
  auto fixed = engine.cloneCard("slash", std::nullopt, std::nullopt);
  fixed->setVSPattern("conv", &a);
  EXPECT_EQ(fixed->subcards, Ids{2});
  EXPECT_FALSE(fixed->getVSPattern());
  // A given pattern keeps its names but pins the true name.
  auto given = engine.cloneCard("slash", std::nullopt, std::nullopt);
  given->setVSPattern(std::nullopt, nullptr, ".|.|red");
  EXPECT_TRUE(given->matchVSPattern(".|.|heart"));
  EXPECT_FALSE(given->matchVSPattern("jink"));
  EXPECT_NE(errorOf([&] { given->setVSPattern("nobody"); }), "");
}

}  // namespace
}  // namespace qd::testing
