// Tests of a batch of target checks: what it keeps, for how long, and that
// a card made for the moment is never kept.
#include "ovra/core/target_questions.h"

#include <gtest/gtest.h>

#include "ovra/core/mark_enum.h"
#include "ovra/core/skill_type/card_skill.h"
#include "tests/ovra/core/player_rules_fixture.h"

namespace qd::testing {
namespace {

// Adds one target to every card and counts how often it is asked.
class CountedExtra : public TargetModSkill {
 public:
  using TargetModSkill::TargetModSkill;
  int getExtraTargetNum(const Player&, const Skill&, const Card*) const override {
    ++asked;
    return 1;
  }
  mutable int asked = 0;
};

using TargetQuestionsTest = PlayerRulesTest;

// A batch answers a seat as it first found it; an inner batch keeps its
// outer one open, and once the outer one closes the seat is asked anew.
TEST_F(TargetQuestionsTest, ASeatIsAskedOncePerBatchAndAnewAfterIt) {
  Player& c = seat(3);
  auto removeC = [&](bool removed) {
    c.setMark(MarkEnum::PlayerRemoved, removed ? Value(1) : Value());
  };
  {
    TargetQuestions outer;
    EXPECT_FALSE(c.isRemoved());
    removeC(true);
    {
      TargetQuestions inner;
      EXPECT_FALSE(c.isRemoved());
    }
    EXPECT_FALSE(c.isRemoved()) << "the inner batch closed the outer one";
    EXPECT_EQ(TargetQuestions::current(), &outer);
  }
  EXPECT_EQ(TargetQuestions::current(), nullptr);
  EXPECT_TRUE(c.isRemoved());
  {
    TargetQuestions again;
    EXPECT_TRUE(c.isRemoved());
    removeC(false);
  }
  EXPECT_FALSE(c.isRemoved());
}

// A card of the game's set is asked its limit once per batch; a made card
// every time, since its address may be another made card's next.
TEST_F(TargetQuestionsTest, OnlyARealCardsTargetLimitIsKept) {
  CardSkill& skill = effect<CardSkill>("slash_skill");
  skill.max_target_num = 1;
  auto& extra = effect<CountedExtra>("extra");
  ring->addStatusSkill(&extra);
  Player& a = seat(1);
  const Card& real = *engine.getCardById(1);
  const auto made = engine.cloneCard("slash", std::nullopt, std::nullopt);
  TargetQuestions batch;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(skill.getMaxTargetNum(a, real), 2);
    EXPECT_EQ(skill.getMaxTargetNum(a, *made), 2);
  }
  EXPECT_EQ(extra.asked, 1 + 3);
  // Another player or skill is its own question.
  EXPECT_EQ(skill.getMaxTargetNum(seat(2), real), 2);
  EXPECT_EQ(extra.asked, 5);
}

}  // namespace
}  // namespace qd::testing
