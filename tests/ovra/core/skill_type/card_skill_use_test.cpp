// Tests of a card skill's use checks: the phase limit, the number of
// targets with target-mod corrections, and the distance test with its
// bypasses, corrections and the equipment a card is made of.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ovra/core/card_types.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/skill_type/card_skill.h"
#include "tests/ovra/core/player_rules_fixture.h"

namespace qd::testing {
namespace {

// Corrects the reach and the number of targets of every card use it is
// asked abou
class Reach : public TargetModSkill {
 public:
  using TargetModSkill::TargetModSkill;
  bool bypassDistancesCheck(const Player&, const Skill&, const Card*,
                            const Player&) const override {
    return bypass;
  }
  int getDistanceLimit(const Player&, const Skill&, const Card*, const Player&) const override {
    return distance;
  }
  int getExtraTargetNum(const Player&, const Skill&, const Card*) const override { return extra; }
  bool bypass = false;
  int distance = 0;
  int extra = 0;
};

class CardSkillUse : public PlayerRulesTest {
 protected:
  std::shared_ptr<Card> card(std::string_view name, const Value& subcards = {}) {
    return engine.cloneCard(name, std::nullopt, std::nullopt, std::nullopt, subcards);
  }
  Reach& reach(std::string name) {
    Reach& r = effect<Reach>(std::move(name));
    ring->addStatusSkill(&r);
    return r;
  }
};

TEST_F(CardSkillUse, CanUseCountsThePhaseLimitForTheCard) {
  CardSkill& skill = effect<CardSkill>("slash_skill");
  const auto slash = card("slash");
  Player& a = seat(1);
  EXPECT_TRUE(skill.canUse(a, *slash, Value()));
  skill.maxUseTime(HistoryScope::Phase) = 1;
  EXPECT_TRUE(skill.canUse(a, *slash, Value()));
  a.addCardUseHistory("slash");
  EXPECT_FALSE(skill.canUse(a, *slash, Value()));
  // Another card name has uses left; the button form needs a card.
  EXPECT_TRUE(skill.canUse(a, *card("jink"), Value()));
  EXPECT_FALSE(skill.canUse(a, static_cast<const Card*>(nullptr), Value()));
}

TEST_F(CardSkillUse, MaxTargetsTakeTheExactCountOrTheMaximumPlusEveryMod) {
  CardSkill& skill = effect<CardSkill>("test_skill");
  const auto slash = card("slash");
  Player& a = seat(1);
  skill.max_target_num = 3;
  EXPECT_EQ(skill.getMaxTargetNum(a, *slash), 3);
  skill.target_num = 2;
  EXPECT_EQ(skill.getMaxTargetNum(a, *slash), 2);
  reach("plus1").extra = 1;
  reach("plus2").extra = 2;
  EXPECT_EQ(skill.getMaxTargetNum(a, *slash), 5);
  skill.target_num.reset();
  skill.max_target_num = [](const Skill&, const Player&) { return 1; };
  EXPECT_EQ(skill.getMaxTargetNum(a, *slash), 4);

  // feasible counts with the card's maximum; a card skill chooses no cards.
  const int64_t targets[] = {2, 3, 4, 5};
  skill.min_target_num = 1;
  EXPECT_TRUE(skill.feasible(a, std::span<const int64_t>(targets, 4), {}, *slash));
  EXPECT_FALSE(skill.feasible(a, std::span<const int64_t>(targets, 0), {}, *slash));
  skill.max_target_num = 0;
  EXPECT_FALSE(skill.feasible(a, std::span<const int64_t>(targets, 4), {}, *slash));
  EXPECT_FALSE(skill.cardFilter(a, 1, {}, {}));
  EXPECT_FALSE(skill.cardFilter(a, 1, {}, {}, *slash, Value::map()));
}

TEST_F(CardSkillUse, DistanceLimitBypassesAndCorrections) {
  // Ring of five: seat 2 is at distance 1 from seat 1, seat 3 at 2.
  struct Case {
    const char* what;
    std::function<void()> setUp;
    int64_t to;
    bool within;
  };
  const std::vector<Case> cases = {
      {"limit 1 reaches 1", nullptr, 2, true},
      {"limit 1 does not reach 2", nullptr, 3, false},
      {"never oneself", nullptr, 1, false},
      {"a mod adds 1", [this] { reach("plus").distance = 1; }, 3, true},
      {"a mod bypasses", [this] { reach("free").bypass = true; }, 3, true},
      {"the user's mark reaches distance 5",
       [this] {
         seat(1).setMark(MarkEnum::BypassDistancesLimit, Value(1));
         auto& far = effect<TestDistance>("far");
         far.correct = [](const Player&, const Player&, const Card*) { return 3; };
         ring->addStatusSkill(&far);
       },
       3, true},
      {"a temporary mark counts",
       [this] {
         seat(1).setMark(std::string(MarkEnum::BypassDistancesLimit) + "-phase", Value(1));
       },
       3, true},
      {"the target's mark", [this] { seat(3).setMark(MarkEnum::BypassDistancesLimitTo, Value(1)); },
       3, true},
      {"a dead target fails even with the mark",
       [this] {
         seat(1).setMark(MarkEnum::BypassDistancesLimit, Value(1));
         seat(3).setDead(true);
         ring->recomputeAlivePlayers();
       },
       3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case on a ring of its own, the fixture's put back after it.
    auto fresh = makeRing(5);
    RoomInstanceGuard scope(fresh.get());
    std::swap(ring, fresh);
    CardSkill& skill = effect<CardSkill>("reach_skill");
    skill.distance_limit = 1;
    if (c.setUp) c.setUp();
    EXPECT_EQ(skill.withinDistanceLimit(seat(1), false, *card("slash"), &seat(c.to)), c.within);
    std::swap(ring, fresh);
  }
  CardSkill& skill = effect<CardSkill>("reach_skill");
  EXPECT_FALSE(skill.withinDistanceLimit(seat(1), false, *card("slash"), nullptr));
  // Without a limit nothing is reachable; the card's own mark bypasses.
  const auto marked = card("slash");
  EXPECT_FALSE(skill.withinDistanceLimit(seat(1), false, *marked, &seat(2)));
  marked->setMark(MarkEnum::BypassDistancesLimit, Value(1));
  EXPECT_TRUE(skill.withinDistanceLimit(seat(1), false, *marked, &seat(3)));
}

TEST_F(CardSkillUse, AWeaponTheCardIsMadeOfStopsCounting) {
  CardSkill& skill = effect<CardSkill>("slash_skill");
  auto& blade = static_cast<Weapon&>(*engine.getCardById(7));
  blade.attack_range = 3;
  Player& a = seat(1);
  a.addCards(PlayerCardArea::Equip, Ids{7});
  const auto plain = card("slash");
  EXPECT_TRUE(skill.withinDistanceLimit(a, true, *plain, &seat(3)));
  // The same slash made of the blade: the user's range falls back to 1.
  const auto madeOfBlade = card("slash", Value(7));
  EXPECT_FALSE(skill.withinDistanceLimit(a, true, *madeOfBlade, &seat(3)));
  EXPECT_TRUE(skill.withinDistanceLimit(a, true, *madeOfBlade, &seat(2)));
  // A fake sub-card is given up too.
  const auto faked = card("slash");
  faked->fake_subcards = {7};
  EXPECT_FALSE(skill.withinDistanceLimit(a, true, *faked, &seat(3)));
}

// The attack test asks no distance before the range check, so the range
// check alone must keep a removed seat, on either side, out of reach, even
// when a skill puts every seat within range.
TEST_F(CardSkillUse, ARemovedSeatIsOutOfAttackReachWhateverTheRange) {
  CardSkill& skill = effect<CardSkill>("slash_skill");
  auto& everyone = effect<TestAttackRange>("everyone");
  everyone.within = [](const Player&, const Player&) { return true; };
  ring->addStatusSkill(&everyone);
  const auto slash = card("slash");
  struct Case {
    const char* what;
    int64_t removed;
    bool within;
  };
  const Case cases[] = {{"nobody removed", 0, true},
                        {"the target removed", 3, false},
                        {"the user removed", 1, false},
                        {"another seat removed", 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int64_t id = 1; id <= 5; ++id) seat(id).setMark(MarkEnum::PlayerRemoved, Value());
    if (c.removed) seat(c.removed).setMark(MarkEnum::PlayerRemoved, Value(1));
    EXPECT_EQ(skill.withinDistanceLimit(seat(1), true, *slash, &seat(3)), c.within);
  }
}

}  // namespace
}  // namespace qd::testing
