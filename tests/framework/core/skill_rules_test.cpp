// The skill rules without a ruleset: the neutral answers skills give, and
// rules installed in their place until they are removed.
#include "framework/core/skill_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/error.h"
#include "tests/framework/core/seat_fixture.h"

namespace qd {
namespace {

using testing::TestPlayer;

// A skill whose skeleton carries the tags and, when given, an equipment kind.
struct TaggedSkill {
  TaggedSkill(std::string name, std::vector<std::string> tags) : skeleton(name) {
    skeleton.setTags(std::move(tags));
    skill = skeleton.createSkill();
  }
  SkillSkeleton skeleton;
  Skill* skill;
};

TEST(SkillRules, NeutralAnswersWithoutARuleset) {
  TestPlayer seat;
  TaggedSkill wake("awaken", {std::string(skillTagName(Skill::Wake))});
  // The ruleset's widening of "Compulsory" and "Limited" to wake skills is
  // not the framework's.
  EXPECT_TRUE(wake.skill->hasTag(Skill::Wake));
  EXPECT_FALSE(wake.skill->hasTag(Skill::Compulsory));
  EXPECT_FALSE(wake.skill->hasTag(Skill::Limited));
  EXPECT_FALSE(Skill("loose").hasTag(Skill::Wake)) << "no skeleton";
  EXPECT_TRUE(wake.skill->isEffectable(nullptr));
  EXPECT_EQ(wake.skill->getDynamicDescription(nullptr, "en_US"), std::nullopt);

  EXPECT_FALSE(wake.skill->isEquipmentSkill());
  TaggedSkill armour("plate", {});
  armour.skeleton.attached_equip = "plate";
  EXPECT_TRUE(armour.skill->isEquipmentSkill());

  struct Case {
    std::string name;
    bool modeSkill;
    bool own, ownWithModes;
  };
  const Case kCases[] = {
      {"steady_hand", false, true, true},
      {"zhiba&", false, false, false},
      {"recast", false, false, false},
      {"mode_rule", true, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TaggedSkill s(c.name, {});
    s.skeleton.mode_skill = c.modeSkill;
    EXPECT_EQ(s.skill->isPlayerSkill(seat), c.own);
    EXPECT_EQ(s.skill->isPlayerSkill(seat, {.includeModeSkill = true}), c.ownWithModes);
  }
  EXPECT_FALSE(armour.skill->isPlayerSkill(seat)) << "an equipment skill";
  EXPECT_FALSE(Skill("loose").isPlayerSkill(seat)) << "no skeleton";

  // No room keeps request or cost data: reads are empty, writes raise.
  const Value extra = wake.skill->extraData();
  ASSERT_TRUE(extra.isMap());
  EXPECT_EQ(extra.asMap().size(), 0u);
  EXPECT_TRUE(wake.skill->costData().isNil());
  EXPECT_TRUE(wake.skill->extraField("cost_data").isNil());
  EXPECT_TRUE(wake.skill->extraField("choice").isNil());
  EXPECT_THROW(wake.skill->setCostData(Value(1)), Error);
  EXPECT_THROW(wake.skill->setExtraData(Value::map({{"choice", 1}})), Error);
}

// Voids every skill and keeps one cost for all.
class VoidingRules : public SkillRules {
 public:
  bool isEffectable(const Skill&, const Player*) const override { return false; }
  Value costData(const Skill&, const Player*) const override { return cost; }
  void setCostData(const Skill&, const Player*, Value data) const override {
    cost = std::move(data);
  }
  mutable Value cost;
};

TEST(SkillRules, InstalledRulesAnswerUntilRemoved) {
  Skill skill("steady_hand");
  VoidingRules rules;
  EXPECT_EQ(installSkillRules(&rules), nullptr);
  EXPECT_EQ(&skillRules(), &rules);
  EXPECT_FALSE(skill.isEffectable(nullptr));
  skill.setCostData(Value(3));
  EXPECT_EQ(skill.costData(), Value(3));
  EXPECT_EQ(skill.extraField("cost_data"), Value(3));
  // What the installed rules leave alone stays neutral.
  EXPECT_FALSE(skill.isEquipmentSkill());

  EXPECT_EQ(installSkillRules(nullptr), &rules);
  EXPECT_TRUE(skill.isEffectable(nullptr));
  EXPECT_TRUE(skill.costData().isNil());
}

}  // namespace
}  // namespace qd
