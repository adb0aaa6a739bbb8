// Tests of skill objects: names and markers, tags, own and equipment skills,
// effectiveness under invalidity rules and marks, switch descriptions and
// the per-room cost data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "ovra/core/skill_type/card_skill.h"
#include "tests/ovra/core/card_game_room.h"
#include "tests/ovra/core/skill_type/skill_fixture.h"

namespace qd::testing {
namespace {

using Tags = std::vector<std::string>;

class SkillBase : public SkillTest {};

TEST_F(SkillBase, NameMarkersDecideVisibilityTrueNameAndOwnership) {
  struct Case {
    std::string name;
    bool visible;
    std::string trueName;
    bool ownSkill;
  };
  // The true name is what follows the last double underscore, so "a__b__c" gives "c", while the
  // single underscores of "#jianxiong_2_trig" split nothing. A leading # hides a skill but leaves
  // it the player's own; a trailing & does the reverse.
  const Case kCases[] = {
      {"jianxiong", true, "jianxiong", true},
      {"#jianxiong_2_trig", false, "#jianxiong_2_trig", true},
      {"ex__jianxiong", true, "jianxiong", true},
      {"a__b__c", true, "c", true},
      {"zhiba&", true, "zhiba&", false},
      {"recast", true, "recast", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Passing tags, even an empty list, gives the skill a skeleton. Without one isPlayerSkill is
    // false, which would hide what the name decides.
    Skill& s = skill(c.name, Tags{});
    EXPECT_EQ(s.visible, c.visible);
    EXPECT_EQ(s.trueName, c.trueName);
    EXPECT_EQ(s.isPlayerSkill(player(1)), c.ownSkill);
  }
  EXPECT_EQ(skill("jianxiong").toString(), "<Skill jianxiong>");
  EXPECT_FALSE(skill("loose").isPlayerSkill(player(1))) << "no skeleton";
  // Being a card skill is enough to be refused here: this one has a skeleton and a name with no
  // marker.
  EXPECT_FALSE(skill<CardSkill>("slash_skill", Tags{}).isPlayerSkill(player(1)));

  Skill& mode = skill("mode_rule", Tags{});
  mode.getSkeleton()->mode_skill = true;
  EXPECT_FALSE(mode.isPlayerSkill(player(1)));
  // The same skill as above, so the option alone turns the answer.
  EXPECT_TRUE(mode.isPlayerSkill(player(1), {.includeModeSkill = true}));
}

TEST_F(SkillBase, HasTagWidensWakeAndContract) {
  struct Case {
    Tags tags;
    std::string_view tag;
    // Whether related tags count too. Without it a tag matches only itself.
    bool expand;
    bool contracted;  // the player's "contracted_skills" lists the skill
    bool withPlayer;
    bool expected;
  };
  // Widening goes one way: Wake also counts as Compulsory and Limited, but Limited does not count
  // as Compulsory. Contract counts as Compulsory only with widening on, a player given and the
  // skill listed in that player's mark.
  const Case kCases[] = {
      {{"Wake"}, "Compulsory", true, false, false, true},
      {{"Wake"}, "Limited", true, false, false, true},
      {{"Wake"}, "Compulsory", false, false, false, false},
      {{"Wake"}, "Limited", false, false, false, false},
      {{"Wake"}, "Wake", false, false, false, true},
      {{"Limited"}, "Compulsory", true, false, false, false},
      {{"Contract"}, "Compulsory", true, true, true, true},
      {{"Contract"}, "Compulsory", true, false, true, false},
      {{"Contract"}, "Compulsory", true, false, false, false},
      {{"Contract"}, "Compulsory", false, true, true, false},
      {{"Contract"}, "Contract", true, false, false, true},
  };
  int n = 0;
  for (const Case& c : kCases) {
    // The contract mark lists skills by name, so each row needs a name of its own: tagged0,
    // tagged1 and so on.
    const std::string name = "tagged" + std::to_string(n++);
    SCOPED_TRACE(name);
    Skill& s = skill(name, c.tags);
    // The list is never empty, so a row without the contract shows that the skill's own name is
    // looked for, not just the presence of a mark.
    player(1).setMark("contracted_skills",
                      Value::list({Value("other"), c.contracted ? Value(name) : Value("x")}));
    EXPECT_EQ(s.hasTag(c.tag, c.expand, c.withPlayer ? &player(1) : nullptr), c.expected);
  }
  EXPECT_FALSE(skill("loose").hasTag("Compulsory")) << "no skeleton, no tags";
}

TEST_F(SkillBase, EquipmentSkillsComeFromTheSkeletonOrAFilter) {
  Skill& armor = skill("eight_diagram_skill", Tags{});
  armor.getSkeleton()->attached_equip = "eight_diagram";
  Skill& plain = skill("plain", Tags{});
  auto& filter = status<ScriptedFilter>("equip_filter");
  // Three answers are possible: true and false are opinions, and nullopt leaves the question to
  // others.
  filter.equip = [&](const Skill& s) -> std::optional<bool> {
    if (s.name == "eight_diagram_skill") return false;
    if (s.name == "plain") return true;
    return std::nullopt;
  };

  // A filter's false does not undo the skeleton's equipment tie.
  EXPECT_TRUE(armor.isEquipmentSkill(&player(1)));
  // Being tied to equipment is what keeps a skill with an ordinary name from being the player's
  // own.
  EXPECT_FALSE(armor.isPlayerSkill(player(1)));
  // The filter counts only when a player is asked about.
  EXPECT_TRUE(plain.isEquipmentSkill(&player(1)));
  // No player is given, so the filter's true is not heard and the skeleton names no equipment.
  EXPECT_FALSE(plain.isEquipmentSkill());
  EXPECT_FALSE(plain.isPlayerSkill(player(1)));
}

TEST_F(SkillBase, InvalidSkillsMarksCountWithTemporarySuffixesOnly) {
  struct Case {
    std::string mark;
    std::string listed;
    bool effective;
  };
  // The bare mark and endings such as -turn, -phase and -noclear count, also with a name in
  // between as in "-zhenlie-phase". An unknown ending or a longer base name does not, and the last
  // row lists a different skill.
  const Case kCases[] = {
      {"InvalidSkills", "wusheng", false},
      {"InvalidSkills-turn", "wusheng", false},
      {"InvalidSkills-zhenlie-phase", "wusheng", false},
      {"InvalidSkills-noclear", "wusheng", false},
      {"InvalidSkills-foo", "wusheng", true},
      {"InvalidSkillsX-turn", "wusheng", true},
      {"InvalidSkills-turn", "paoxiao", true},
  };
  Skill& wusheng = skill("wusheng", Tags{});
  Skill& permanent = skill("permanent", Tags{"Permanent"});
  CardSkill& slash = skill<CardSkill>("slash_skill");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mark + " listing " + c.listed);
    Player& p = player(1);
    // The mark maps a skill's name to a list. The permanent skill and the card skill are listed in
    // each row, so they stay effective because of their kind and not because they are missing.
    p.setMark(c.mark, Value::map({{c.listed, Value::list({Value("zhenlie")})},
                                  {"permanent", Value::list({Value("x")})},
                                  {"slash_skill", Value::list({Value("x")})}}));
    EXPECT_EQ(wusheng.isEffectable(&p), c.effective);
    EXPECT_TRUE(permanent.isEffectable(&p));
    EXPECT_TRUE(slash.isEffectable(&p));
    EXPECT_TRUE(wusheng.isEffectable(&player(2))) << "another player's marks";
    // Takes the mark away again, or the next row, under another mark name, would still see this
    // one.
    p.setMark(c.mark, Value(0));
  }
}

TEST_F(SkillBase, InvalidityRulesVoidInRoomOrderAndSparePermanentSkills) {
  Skill& wusheng = skill("wusheng", Tags{});
  Skill& permanent = skill("permanent", Tags{"Permanent"});
  auto& first = status<ScriptedInvalidity>("first");
  auto& second = status<ScriptedInvalidity>("second");
  // The player may be null, since a skill can be asked about without one, so the pointer is tested
  // before the id is read.
  first.voids = [](const Player* from, const Skill&) { return from && from->id() == 1; };
  second.voids = [](const Player*, const Skill& s) { return s.name == "wusheng"; };

  EXPECT_FALSE(wusheng.isEffectable(&player(1)));
  EXPECT_EQ(second.asked, 0) << "the first rule that voids ends the walk";
  // Player 2 passes the first rule and is caught by the second, which looks only at the skill and
  // so also voids it for no player at all.
  EXPECT_FALSE(wusheng.isEffectable(&player(2)));
  EXPECT_FALSE(wusheng.isEffectable(nullptr));
  // The first rule would void any skill of player 1, so this answer comes from the Permanent tag.
  EXPECT_TRUE(permanent.isEffectable(&player(1)));
  EXPECT_TRUE(skill<CardSkill>("slash_skill").isEffectable(&player(1)));
}

// A rule marked for rechecking that asks whether another skill is effective:
// inside that question every recheck rule is ignored, so it ends, and the
// room's flag is cleared afterwards, also when the rule throws.
TEST_F(SkillBase, RecheckRulesDoNotRecurseAndClearTheirFlag) {
  // "asked" is the skill in question, and "basis" is the one the recheck rule asks about while
  // answering.
  Skill& basis = skill("basis", Tags{});
  Skill& asked = skill("asked", Tags{});
  auto& plain = status<ScriptedInvalidity>("plain");
  auto& recheck = status<ScriptedInvalidity>("recheck");
  auto& other = status<ScriptedInvalidity>("other_recheck");
  recheck.recheck_invalidity = other.recheck_invalidity = true;
  bool basisVoided = false;
  // Not a recheck rule, so it is still heard inside the inner question. It does nothing until the
  // switch is turned on.
  plain.voids = [&](const Player*, const Skill& s) { return basisVoided && &s == &basis; };
  // Voids any skill while "basis" still works for the player.
  recheck.voids = [&](const Player* from, const Skill&) {
    EXPECT_TRUE(room->invalidity_rechecking);
    // With the recheck rules ignored, this answer depends on the plain rule alone: true at first,
    // false once that rule voids the basis.
    return basis.isEffectable(from);
  };

  // The plain rule lets the skill pass, the recheck rule finds the basis working and voids it.
  EXPECT_FALSE(asked.isEffectable(&player(1)));
  EXPECT_EQ(recheck.asked, 1) << "not asked again inside its own question";
  EXPECT_EQ(other.asked, 0) << "the first put-aside rule that voids ends the walk";
  EXPECT_FALSE(room->invalidity_rechecking);

  // The inner answer still heeds the rules that are not rechecked.
  basisVoided = true;
  // Now the plain rule voids the basis, so the recheck rule no longer voids and the walk goes on
  // to the other one, whose count rises from 0 to 1.
  EXPECT_TRUE(asked.isEffectable(&player(1)));
  EXPECT_EQ(other.asked, 1);
  EXPECT_FALSE(room->invalidity_rechecking);

  recheck.voids = [](const Player*, const Skill&) -> bool { throw Error("rule failed"); };
  EXPECT_THROW(asked.isEffectable(&player(1)), Error);
  EXPECT_FALSE(room->invalidity_rechecking);
  // The rule is asked again afterwards: the flag did not stick.
  recheck.voids = [](const Player*, const Skill&) { return true; };
  // The counter has been running since the start of the test, so only its rise by one tells that
  // this call asked the rule.
  const int before = recheck.asked;
  EXPECT_FALSE(asked.isEffectable(&player(1)));
  EXPECT_EQ(recheck.asked, before + 1);
}

TEST_F(SkillBase, SwitchDescriptionFollowsTheStateWhenTranslated) {
  // Only the yang text is loaded, so the two states can be told apart by whether a description is
  // found.
  engine.loadTranslationTable(EngineBase::TranslationEntries{{":zhuanhuan_yang", "yang text"}});
  Skill& s = skill("zhuanhuan", Tags{"Switch"});
  Player& p = player(1);
  EXPECT_EQ(s.getDynamicDescription(&p, "zh_CN"), "yang text");
  // A mark of 1 selects the other state. With no text for it the result is empty, not the yang
  // text or the bare key.
  p.setMark("__switcher_zhuanhuan", Value(1));
  EXPECT_EQ(s.getDynamicDescription(&p, "zh_CN"), std::nullopt) << "no yin translation";
  EXPECT_EQ(skill("plain", Tags{}).getDynamicDescription(&p, "zh_CN"), std::nullopt);
}

TEST_F(SkillBase, CostDataBelongsToTheCurrentRoom) {
  Skill& s = skill("zhiheng");
  std::unique_ptr<CardGameRoom> other = makeRoom(2);
  // Stored while the fixture's room is current, which ties it to that room.
  s.setExtraData(Value::map({{"num", 2}}));

  s.setCostData(Value::map({{"cards", Value::list({Value(1)})}}));
  {
    RoomInstanceGuard inOther(other.get());
    // The cost data just set is out of reach while another room is current, by either way of
    // reading it.
    EXPECT_TRUE(s.costData().isNil());
    EXPECT_TRUE(s.extraField("cost_data").isNil());
    s.setCostData(Value("other's"));
    EXPECT_TRUE(s.extraField("num").isNil()) << "the extra data of another room's request";
  }
  // Back in the first room both values are as they were: the other room's write did not replace
  // them.
  EXPECT_EQ(s.extraField("num"), Value(2));
  ASSERT_TRUE(s.costData().isMap());
  // The name cost_data reads the stored cost data, next to the fields of the extra data.
  EXPECT_EQ(s.extraField("cost_data").asMap().get("cards"), Value::list({Value(1)}));
  {
    RoomInstanceGuard inOther(other.get());
    // The other room's value survived leaving and entering it again.
    EXPECT_EQ(s.costData(), Value("other's"));
  }
  {
    RoomInstanceGuard none(nullptr);
    // With no current room reading gives nil, but writing throws, as there is nowhere to keep the
    // value.
    EXPECT_TRUE(s.costData().isNil());
    EXPECT_THROW(s.setCostData(Value(1)), Error);
  }
  EXPECT_TRUE(s.extraField("missing").isNil());
}

}  // namespace
}  // namespace qd::testing
