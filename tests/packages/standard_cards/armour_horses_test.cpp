// The two armours, the six horses and the one rule that voids armour.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "framework/host/self_test.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/packages/standard_cards/equip_scene.h"

namespace qd::testing {
namespace {

using ArmourHorses = CardScene;

// Bars its holder's jinks, for use or for play.
class NoJink : public ProhibitSkill {
 public:
  NoJink() : ProhibitSkill("fixture_no_jink") {}
  // Picks which of the two prohibitions is active: true bars using a jink, false bars playing one
  // in response. Only one of them applies at a time.
  bool forUse = true;
  bool prohibitUse(const Player&, const Card& card) const override {
    return forUse && card.trueName == "jink";
  }
  bool prohibitResponse(const Player&, const Card& card) const override {
    return !forUse && card.trueName == "jink";
  }
};

// The card of the id to the top of the draw pile.
void onTop(ScriptedRoom& room, int id) {
  // Works on a copy of the pile and then hands the whole new order to changeCardArea along with
  // the moved card. The id must already be in the draw pile, as the iterator found for it is
  // erased.
  std::vector<int> pile = room.cards().draw_pile();
  pile.erase(std::find(pile.begin(), pile.end(), id));
  pile.insert(pile.begin(), id);
  room.moves().changeCardArea(std::vector<int>{id}, CardArea::DrawPile, pile);
  ASSERT_EQ(room.cards().draw_pile().front(), id);
}

// The real requests (not the scene's script) for a card from seat 1, who
// holds the eight diagram and agrees to judge when asked.
TEST_F(ArmourHorses, EightDiagramJudgesForAJinkWhenItMay) {
  // One request to seat 1 and what should follow. The response flag chooses between a request to
  // play and one to use, judged says whether the skill offers itself, and answered whether the
  // judge supplied the jink.
  struct Case {
    const char* what;
    bool response;
    std::string pattern;
    Value extra;
    Color judge;
    std::optional<bool> barUse;  // a rule bars jinks for use (true) or play (false)
    bool judged;
    bool answered;
  };
  const Case kCases[] = {
      {"red answers", false, "jink", Value(), Color::Red, std::nullopt, true, true},
      {"red answers a play request", true, "jink", Value(), Color::Red, std::nullopt, true, true},
      {"black leaves it to the hand", false, "jink", Value(), Color::Black, std::nullopt, true,
       false},
      {"a slash is asked for", false, "slash", Value(), Color::Red, std::nullopt, false, false},
      {"not passive", false, "jink", Value::map({{"not_passive", true}}), Color::Red, std::nullopt,
       false, false},
      {"jinks barred for use", false, "jink", Value(), Color::Red, true, false, false},
      {"jinks barred for play", true, "jink", Value(), Color::Red, false, false, false},
      {"barred for play, asked to use", false, "jink", Value(), Color::Red, false, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Declared before the QdTest so that it outlives the room that is given its address.
    NoJink bar;
    QdTest t(options(3));
    // Queued for the question whether to invoke the skill.
    QdTest::setNextReplies(t.connection(1), {Value("1")});
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      equip(room, a, deckCard("eight_diagram"));
      // False is a meaningful value here, so the optional is tested first and its content read
      // afterwards. In the last row it is false: playing is barred, the request is to use, and the
      // judge still goes ahead.
      if (c.barUse) {
        bar.forUse = *c.barUse;
        room.addStatusSkill(&bar);
      }
      // Fixes the judge's outcome by placing a card of the wanted colour where the judge will draw
      // it. This comes after equipping, so nothing else moves the pile before the request.
      onTop(room, c.judge == Color::Red ? deckCard("peach") : deckCard("slash", Color::Black));
      const AskToUseCardParams params{
          .skill_name = "jink", .pattern = c.pattern, .extra_data = c.extra};
      if (c.response) {
        // The qualified call skips virtual dispatch and runs RoomAsker's own code, so the request
        // reaches the connection, where it can be counted below.
        std::optional<RespondCardData> r = room.asker().RoomAsker::askToResponse(a, params);
        EXPECT_EQ(r.has_value(), c.answered);
        if (r) {
          EXPECT_EQ(r->card->skillName(), "eight_diagram");
        }
      } else {
        // The result is null when no card was used. A jink made by the judge carries the armour as
        // its skill name and has no targets.
        RecordRef<CardUseRecord> use = room.asker().RoomAsker::askToUseCard(a, params);
        EXPECT_EQ(use != nullptr, c.answered);
        if (use) {
          EXPECT_EQ(use->card->trueName, "jink");
          EXPECT_EQ(use->card->skillName(), "eight_diagram");
          EXPECT_TRUE(use->tos.empty());
        }
      }
    });
    // In "black leaves it to the hand" the skill is offered once, fails, and one request for the
    // hand follows. In "a slash is asked for" there is no offer, only the request for the hand.
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), c.judged ? 1 : 0);
    // Answered by the judge, the hand is never asked.
    const int handAsked =
        countRequests(t.connection(1), c.response ? "AskForResponseCard" : "AskForUseCard");
    EXPECT_EQ(handAsked, c.answered ? 0 : 1);
  }
}

TEST_F(ArmourHorses, NiohShieldStopsBlackSlashesOnly) {
  struct Case {
    const char* what;
    std::optional<Color> color;  // none: a colourless virtual slash
    int hpAfter;
  };
  const Case kCases[] = {
      {"black", Color::Black, 4}, {"red", Color::Red, 3}, {"colourless", std::nullopt, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      Player& b = seat(room, 2);
      equip(room, b, deckCard("nioh_shield"));
      // Id 0 stands for a virtual slash, which has no card to deal, so the next line gives nothing
      // in that case.
      const int id = c.color ? deckCard("slash", c.color) : 0;
      if (id) give(room, seat(room, 1), {id});
      slash(room, seat(room, 1), {&b}, id);
      // From 4 hit points, a red or colourless slash leaves 3, while a black one leaves 4.
      EXPECT_EQ(b.hp(), c.hpAfter);
    });
    // Stopped before the effect, nobody is asked for a jink.
  }
}

// A table mark naming the shield's holder voids the shield against one
// source: during that source's use, its card effect and its damage, and
// not against another seat's slash.
TEST_F(ArmourHorses, ArmourMarksVoidTheArmourAgainstTheirSourceOnly) {
  // The mark can sit on either side of the pair, and its value is a list of player ids naming the
  // other side.
  struct Case {
    std::string mark;
    bool onSource;  // the mark is on the source and lists the holder, or the reverse
  };
  // The endings after the common part of the name vary from row to row, and each must be
  // recognised just the same.
  const Case kCases[] = {
      {"mark__armor_invalid_to-turn", true},     {"mark__armor_invalid_to", true},
      {"mark__armor_invalid_to-noclear", true},  {"mark__armor_invalid_from-phase", false},
      {"mark__armor_invalid_from-round", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mark);
    std::vector<bool> held;  // the shield held at each probe
    // The hooks are made before the room and its players exist, so they call through this empty
    // function. It has to be filled in before the hooks are added, since calling an empty
    // std::function throws.
    std::function<void()> look;
    RecordHook<AimRecord> atAim("fixture_aim_probe", TargetSpecified(),
                                [&](AimRecord&) { look(); });
    RecordHook<CardEffectRecord> atEffect("fixture_effect_probe", PreCardEffect(),
                                          [&](CardEffectRecord&) { look(); });
    RecordHook<DamageData> atDamage("fixture_damage_probe", DamageInflicted(),
                                    [&](DamageData&) { look(); });
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      Player& source = seat(room, 1);
      Player& b = seat(room, 2);
      Player& other = seat(room, 3);
      equip(room, b, deckCard("nioh_shield"));
      look = [&] { held.push_back(b.hasSkill("#nioh_shield_skill")); };
      // The hooks have three different types, and a braced list in a loop needs one common type,
      // hence the casts to the base pointer.
      for (auto* hook : {static_cast<TriggerSkill*>(&atAim), static_cast<TriggerSkill*>(&atEffect),
                         static_cast<TriggerSkill*>(&atDamage)})
        room.logic->addTriggerSkill(hook);
      // Either the source's mark lists seat 2, or seat 2's mark lists the source. Both describe
      // the same pair.
      if (c.onSource) {
        room.board().setPlayerMark(source, c.mark, Value::list({Value(b.id())}));
      } else {
        room.board().setPlayerMark(b, c.mark, Value::list({Value(source.id())}));
      }
      EXPECT_TRUE(b.hasSkill("#nioh_shield_skill"));  // no source outside a use
      // A skill's effect has its user as the source.
      const Skill& skill = *Util::Name2SkillMapper("#crossbow_skill");
      // Each user in turn is the source while the callback runs. The shield is void for seat 1 and
      // holds for seat 3, which gives {false, true}.
      for (Player* user : {&source, &other}) {
        room.uses().useSkill(*user, skill, [&] {
          held.push_back(b.hasSkill("#nioh_shield_skill"));
          return false;
        });
      }
      EXPECT_EQ(held, (std::vector<bool>{false, true}));
      // The list is emptied before each stage, so that its length tells which probes fired in that
      // stage.
      held.clear();
      const int black = deckCard("slash", Color::Black);
      give(room, source, {black});
      slash(room, source, {&b}, black, true);
      // The shield would have stopped this black slash, so the lost point shows it was void. The
      // three entries are the aim, the effect and the damage.
      EXPECT_EQ(b.hp(), 3);
      EXPECT_EQ(held, (std::vector<bool>{false, false, false}));
      held.clear();
      // Another seat's black slash: seat 1 still sees the probes fire for
      // the aim and the effect, and the shield holds.
      room.setCurrent(&other);
      const int black2 = deckCard("slash", Color::Black, 1);
      give(room, other, {black2});
      slash(room, other, {&b}, black2, true);
      EXPECT_EQ(b.hp(), 3);
      // Only two entries: the slash is stopped at its effect, so the damage probe never fires and
      // the hit points stay at 3.
      EXPECT_EQ(held, (std::vector<bool>{true, true}));
    });
  }
}

TEST_F(ArmourHorses, NullifiedMarkVoidsEveryArmourAnywhere) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& b = seat(room, 2);
    equip(room, b, deckCard("eight_diagram"));
    EXPECT_TRUE(b.hasSkill("#eight_diagram_skill"));
    // This mark needs no source: the skill is gone even outside a use. It comes back as soon as
    // the mark is removed, so the state is read anew at each hasSkill call and is not stored.
    room.board().addPlayerMark(b, MarkEnum::MarkArmorNullified, 1);
    EXPECT_FALSE(b.hasSkill("#eight_diagram_skill"));
    room.board().removePlayerMark(b, MarkEnum::MarkArmorNullified, 1);
    EXPECT_TRUE(b.hasSkill("#eight_diagram_skill"));
  });
}

TEST_F(ArmourHorses, OnlyArmourSkillsCarryTheArmourFlag) {
  for (const char* name : {"#eight_diagram_skill", "#nioh_shield_skill"}) {
    const Skill* skill = Util::Name2SkillMapper(name);
    ASSERT_NE(skill, nullptr) << name;
    EXPECT_TRUE(skill->armorEquip) << name;
    // The flag has to reach the related skills too, so that voiding the armour silences all of its
    // parts.
    for (const Skill* effect : skill->related_skills) EXPECT_TRUE(effect->armorEquip) << name;
  }
  // The contrast group takes in weapon, horse and card skills, along with the rule that voids
  // armour and the default equip skill.
  for (const char* name : {"#crossbow_skill", "#qinggang_sword_skill", "#dilu_skill", "slash_skill",
                           "armor_invalidity", "default_equip_skill"}) {
    const Skill* skill = Util::Name2SkillMapper(name);
    ASSERT_NE(skill, nullptr) << name;
    EXPECT_FALSE(skill->armorEquip) << name;
  }
}

TEST_F(ArmourHorses, HorsesMoveTheirHolderOneStep) {
  // The two changes are kept apart because they act in opposite directions: one on the distance
  // others have to the holder, the other on the distance the holder has to them.
  struct Case {
    std::vector<const char*> horses;
    int towardsHolder, fromHolder;  // change of the distance
  };
  const Case kCases[] = {
      {{"dilu"}, 1, 0},    {{"jueying"}, 1, 0}, {{"zhuahuangfeidian"}, 1, 0}, {{"chitu"}, 0, -1},
      {{"dayuan"}, 0, -1}, {{"zixing"}, 0, -1}, {{"dilu", "chitu"}, 1, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.horses.back());
    QdTest t(options(6));
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& far = seat(room, 3);  // two steps away
      // The bare distance is confirmed first, so any change below comes from the horses. With dilu
      // it becomes 3 towards the holder, with chitu 1 away from the holder, and with both horses
      // each change applies in its own direction.
      ASSERT_EQ(far.distanceTo(a), 2);
      for (const char* horse : c.horses) equip(room, a, deckCard(horse));
      EXPECT_EQ(far.distanceTo(a), 2 + c.towardsHolder);
      EXPECT_EQ(a.distanceTo(far), 2 + c.fromHolder);
    });
  }
}

// Combines the card scene with a parameter, the name of a registered self test, so that each name
// is reported as a test of its own.
class EquipSelfTest : public CardScene, public ::testing::WithParamInterface<const char*> {};

TEST_P(EquipSelfTest, Passes) {
  const SelfTest* found = nullptr;
  // The loop does not stop at a match, so if a name were registered twice the last one would be
  // run.
  for (const SelfTest& test : selfTests().tests())
    if (test.name == GetParam()) found = &test;
  ASSERT_NE(found, nullptr) << GetParam();
  std::ostringstream out;
  // A span of length one runs just the test found; its output is shown if it fails.
  const SelfTestSummary summary = runSelfTests(std::span<const SelfTest>(found, 1), out);
  EXPECT_EQ(summary.failed, 0) << out.str();
}

INSTANTIATE_TEST_SUITE_P(ArmourHorses, EquipSelfTest,
                         ::testing::Values("#qinggang_sword_skill", "#chitu_skill", "#dilu_skill",
                                           "#eight_diagram_skill", "#nioh_shield_skill",
                                           "#nioh_shield_skill #2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so everything else is dropped. "#nioh_shield_skill #2" becomes
                           // "nioh_shield_skill2", which stays distinct from "nioh_shield_skill";
                           // the names must be unique after this step.
                           std::string name;
                           for (const char* p = info.param; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')
                               name += *p;
                           return name;
                         });

}  // namespace
}  // namespace qd::testing
