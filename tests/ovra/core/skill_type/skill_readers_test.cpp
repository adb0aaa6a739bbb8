// Tests of the skill readers: which spec keys are copied, which only when
// present, the counts and limits they leave, the fields that answer from
// the request's extra data when unset, and the main-skill check.
#include "ovra/core/skill_readers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ovra/core/effect_specs.h"
#include "ovra/core/extension.h"
#include "tests/ovra/core/skill_type/skill_fixture.h"

namespace qd::testing {
namespace {

// Skills come from the inherited skill<T>(), which keeps each one behind a unique_ptr until the
// fixture goes, so a reference taken early in a test stays valid while later calls add more
// skills.
class SkillReaders : public SkillTest {
 protected:
  // Ids count from 1 and the engine's list from 0, so card(1) is cards[0]. An id of 0 would turn
  // into the largest size_t, so pass only ids of cards the engine holds.
  Card& card(int id) { return *engine.cards[static_cast<size_t>(id - 1)]; }
};

TEST_F(SkillReaders, CountsAndLimitsOnlyWhereGiven) {
  struct Case {
    const char* what;
    ActiveSpec spec;
    int minCards, maxCards, minTargets, maxTargets;
    std::vector<bool> limited;  // phase, turn, round, game
  };
  // A row's 0 and 999 are what the getters answer when the spec gives no bound. The rows leave
  // min_card_num and max_card_num out, which lets the loop expect the same stored bounds for each
  // of them.
  const std::vector<Case> cases = {
      {"nothing given", {.name = "a"}, 0, 999, 0, 999, {false, false, false, false}},
      {"an exact card count wins over the bounds it leaves",
       {.name = "a", .card_num = 2},
       2,
       2,
       0,
       999,
       {false, false, false, false}},
      {"bounds of targets",
       {.name = "a", .min_target_num = 1, .max_target_num = 3},
       0,
       999,
       1,
       3,
       {false, false, false, false}},
      {"a turn limit fills its slot only",
       {.name = "a", .max_turn_use_time = UseLimit(1)},
       0,
       999,
       0,
       999,
       {false, true, false, false}},
      {"phase and game limits",
       {.name = "a", .max_phase_use_time = UseLimit(2), .max_game_use_time = UseLimit(1)},
       0,
       999,
       0,
       999,
       {true, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a new skill object. The repeated name is harmless because the fixture stores
    // skills in a list and not by name.
    ActiveSkill& s = skill<ActiveSkill>("a");
    // A limit left from before is dropped: the four slots are always new.
    s.maxUseTime(HistoryScope::Round) = UseLimit(5);
    readButtonSpecToSkill(s, c.spec);
    EXPECT_EQ(s.getMinCardNum(player(1)), c.minCards);
    EXPECT_EQ(s.getMaxCardNum(player(1)), c.maxCards);
    EXPECT_EQ(s.getMinTargetNum(player(1)), c.minTargets);
    EXPECT_EQ(s.getMaxTargetNum(player(1)), c.maxTargets);
    // The exact count is applied when the getter is asked and is not written into the bounds. With
    // card_num = 2 both getters above give 2, while these stored fields still evaluate to 0 and
    // 999.
    EXPECT_EQ(evalSkillNumber(s.min_card_num, s, player(1)), 0) << "the class bound stays";
    EXPECT_EQ(evalSkillNumber(s.max_card_num, s, player(1)), 999);
    // Scopes run from 1 and the flags from 0, so scope 2, the turn, reads limited[1]. The round
    // flag is false in every row, so the limit of 5 planted above must be gone each time.
    for (int scope = 1; scope <= 4; ++scope) {
      EXPECT_EQ(s.maxUseTime(static_cast<HistoryScope>(scope)).has_value(), c.limited[scope - 1])
          << "scope " << scope;
    }
  }
  // The loop saw only whether a slot is filled. Here the limit itself is read back, and a scope
  // without one answers nullopt, not a number.
  ActiveSkill& s = skill<ActiveSkill>("turn");
  readButtonSpecToSkill(s, ActiveSpec{.name = "turn", .max_turn_use_time = UseLimit(1)});
  EXPECT_EQ(s.getMaxUseTime(player(1), HistoryScope::Turn), 1);
  EXPECT_EQ(s.getMaxUseTime(player(1), HistoryScope::Phase), std::nullopt);
}

TEST_F(SkillReaders, CopiedKeysResetAndPresentKeysKeep) {
  ActiveSkill& s = skill<ActiveSkill>("a");
  // Each field is first given a value that differs from its unset state. After a read that carries
  // only a name, a reset field can then be told from a kept one.
  s.mute = true;
  s.click_count = true;
  s.include_equip = true;
  s.relate_to_place = "m";
  s.times = SkillNumber(3);
  s.history_branch = HistoryBranch(std::string("old"));
  s.expand_pile = PileSource(std::string("stars"));
  // The 7 marks this hook: getting it back from onCost after the read shows that an absent key
  // left the hook in place.
  s.onCostHook = [](const Skill&, Player&, const SkillUseData&, const Value&) { return Value(7); };
  s.cardTipHook = [](const Skill&, const Player&, int, std::span<const int>,
                     std::span<const int64_t>, const Card*, bool,
                     const Value&) { return Value("old"); };
  readButtonSpecToSkill(s, ActiveSpec{.name = "a"});

  EXPECT_FALSE(s.mute) << "no mute reads false";
  EXPECT_FALSE(s.click_count) << "no click_count is false, not unset";
  // These three must end up without a value, which is more than being false or empty: an unset
  // include_equip or expand_pile is what lets the request's extra data answer.
  EXPECT_FALSE(s.include_equip.has_value());
  EXPECT_FALSE(s.expand_pile.has_value());
  EXPECT_FALSE(s.history_branch.has_value());
  EXPECT_TRUE(s.cardTip(player(1), 1, {}, {}, nullptr, true, Value()).isNil())
      << "an unset card tip is the class's, which shows nothing";
  EXPECT_EQ(s.relate_to_place, "m") << "kept when absent";
  EXPECT_EQ(s.getTimes(player(1)), 3);
  EXPECT_EQ(s.onCost(player(1), SkillUseData{}, Value()), Value(7));

  // A second read onto the same skill, now with the keys present. The times of -1 must arrive as
  // given and not be taken for a missing key, and the filter accepts only player 2, so one yes and
  // one no show that it is the one being asked.
  readButtonSpecToSkill(
      s, ActiveSpec{.name = "a",
                    .mute = true,
                    .anim_type = "offensive",
                    .relate_to_place = "d",
                    .times = SkillNumber(-1),
                    .click_count = true,
                    .target_filter = [](const Skill&, const Player&, const Player& to,
                                        std::span<const int64_t>, std::span<const int>, const Card*,
                                        const Value&) { return to.id() == 2; }});
  EXPECT_TRUE(s.mute);
  EXPECT_EQ(s.anim_type, "offensive");
  EXPECT_EQ(s.relate_to_place, "d");
  EXPECT_EQ(s.getTimes(player(1)), -1);
  EXPECT_TRUE(s.click_count);
  EXPECT_TRUE(s.targetFilter(player(1), player(2), {}, {}, nullptr, Value()));
  EXPECT_FALSE(s.targetFilter(player(1), player(1), {}, {}, nullptr, Value()));
}

TEST_F(SkillReaders, TheSkeletonFormReadsTheCommonKeysOntoTheSkeleton) {
  EffectSkeleton skel("form");
  // Both fields are planted before the read because the two keys behave differently when absent:
  // mute is overwritten with false, relate_to_place is left alone.
  skel.mute = true;
  skel.relate_to_place = "m";
  readCommonSpecToSkill(skel, SkillSpec{.name = "form", .anim_type = "control"});
  EXPECT_FALSE(skel.mute) << "copied: absent reads false";
  EXPECT_EQ(skel.anim_type, "control");
  EXPECT_EQ(skel.relate_to_place, "m") << "kept when absent";
  EXPECT_FALSE(skel.dynamicDesc);

  readCommonSpecToSkill(
      skel,
      SkillSpec{.name = "form",
                .dynamic_desc = [](const EffectSkeleton&, const Player*,
                                   std::string_view) { return std::optional<std::string>("d"); },
                .no_indicate = true,
                .relate_to_place = "d"});
  EXPECT_TRUE(skel.no_indicate);
  EXPECT_EQ(skel.relate_to_place, "d");
  EXPECT_EQ(skel.getDynamicDescription(&player(1), "zh_CN"), "d");
}

TEST_F(SkillReaders, ACardSkillAsksItsTargetFilterWithTheCard) {
  CardSkill& s = skill<CardSkill>("slash_skill");
  // The filter stored in the skill holds a reference to this local, and the skill outlives the
  // test body, so the filter may be called only within this test.
  const Card* seen = nullptr;
  readButtonSpecToSkill(
      s, CardSkillSpec{.name = "slash_skill",
                       .target_filter = [&seen](const Skill&, const Player& from, const Player& to,
                                                std::span<const int64_t>, std::span<const int>,
                                                const Card* card, const Value&) {
                         seen = card;
                         return from.id() != to.id();
                       }});
  EXPECT_TRUE(s.targetFilter(player(1), player(2), {}, {}, &card(1), Value()));
  EXPECT_EQ(seen, &card(1));
  EXPECT_FALSE(s.targetFilter(player(1), player(1), {}, {}, &card(1), Value()));
  // Players 1 and 2 differ, so the spec's filter would say yes here. The refusal therefore comes
  // from the card skill itself, on account of the null card.
  EXPECT_FALSE(s.targetFilter(player(1), player(2), {}, {}, nullptr, Value()))
      << "without a card a card skill takes no target";
}

TEST_F(SkillReaders, UnsetFieldsAnswerFromTheRequestsExtraData) {
  // Puts cards 3 and 4 in player 1's pile named "stars", so that a pile given by name can be
  // resolved to ids further down.
  place(CardArea::PlayerSpecial, {3, 4}, &player(1), "stars");
  ActiveSkill& s = skill<ActiveSkill>("aux");
  readButtonSpecToSkill(s, ActiveSpec{.name = "aux"});
  EXPECT_FALSE(s.includeEquip());
  EXPECT_TRUE(s.getPile(&player(1)).empty());

  // The pile is given by name and comes back as ids 3 and 4, looked up on the player passed to
  // getPile. The visible pile is given as a list and comes back as a vector of ids.
  s.setExtraData(Value::map({{"include_equip", true},
                             {"expand_pile", "stars"},
                             {"visible_pile", Value(ValueList{Value(9)})}}));
  EXPECT_TRUE(s.includeEquip());
  EXPECT_EQ(s.getPile(&player(1)), (std::vector<int>{3, 4}));
  ASSERT_TRUE(s.visiblePile().has_value());
  EXPECT_EQ(std::get<std::vector<int>>(*s.visiblePile()), std::vector<int>{9});

  // The extra data set above is still in place, so both sources now have an answer. An explicit
  // false counts as set: it beats the request's true, where an absent key would have let the true
  // through.
  readButtonSpecToSkill(s, ActiveSpec{.name = "aux",
                                      .expand_pile = PileSource(std::vector<int>{5}),
                                      .include_equip = false});
  EXPECT_FALSE(s.includeEquip()) << "a field the record sets wins over the request";
  EXPECT_EQ(s.getPile(&player(1)), std::vector<int>{5});
}

TEST_F(SkillReaders, MainSkillOfTheWrongClassRaisesAndWritesNothing) {
  Skill& plain = skill<Skill>("plain");
  TypedTriggerSkill& trigger = skill<TypedTriggerSkill>("trig");
  ActiveSkill& main = skill<ActiveSkill>("main");

  ActiveSkill& s = skill<ActiveSkill>("effect");
  // A read that went through would reset mute to false, since the spec has no such key. Finding it
  // still true shows that the main skill is checked before any field is copied.
  s.mute = true;
  // The cast gives both list elements the type Skill*, without which the braced list has no single
  // type to deduce.
  for (Skill* wrong : {&plain, static_cast<Skill*>(&trigger)}) {
    // A try block in place of EXPECT_THROW, because the message is checked too: it must name both
    // the offending key and the effect being read.
    try {
      readButtonSpecToSkill(s, ActiveSpec{.name = "effect", .main_skill = wrong});
      ADD_FAILURE() << "no error for " << wrong->name;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("main_skill"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("effect"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(s.mute) << "nothing written";
    EXPECT_EQ(s.main_skill, nullptr);
  }
  // A trigger effect may belong to any usable main skill.
  TypedTriggerSkill& t = skill<TypedTriggerSkill>("t");
  // The same trigger skill that an active effect refused above is accepted here, so the class
  // demanded of a main skill depends on the kind of effect. A plain Skill is refused by both.
  readUsableSpecToSkill(t, TriggerSpec{.name = "t", .main_skill = &trigger});
  EXPECT_EQ(t.main_skill, &trigger);
  EXPECT_THROW(readUsableSpecToSkill(t, TriggerSpec{.name = "t", .main_skill = &plain}), Error);
  readButtonSpecToSkill(s, ActiveSpec{.name = "effect", .main_skill = &main});
  EXPECT_EQ(s.main_skill, &main);
}

TEST_F(SkillReaders, StatusGlobalOnlyWhenTrueAndDynamicDescription) {
  ProhibitSkill& s = skill<ProhibitSkill>("p");
  readStatusSpecToSkill(s, ProhibitSpec{.name = "p"});
  EXPECT_EQ(s.global, false) << "a status skill keeps its false";
  // The false is read before the true, so isGlobal() cannot be answering from an earlier true.
  readStatusSpecToSkill(s, ProhibitSpec{.name = "p", .global = false});
  EXPECT_FALSE(s.isGlobal());
  readStatusSpecToSkill(s, ProhibitSpec{.name = "p", .global = true});
  EXPECT_TRUE(s.isGlobal());

  readStatusSpecToSkill(
      s, ProhibitSpec{.name = "p",
                      .dynamic_desc = [](const Skill& self, const Player*,
                                         std::string_view lang) -> std::optional<std::string> {
                        return self.name + ":" + std::string(lang);
                      }});
  // The hook ignores the player, so null will do. It joins the skill's name and the language it is
  // handed, "p" and "en", which shows that both reach it.
  EXPECT_EQ(s.getDynamicDescription(nullptr, "en"), "p:en");
}

TEST_F(SkillReaders, EffectSpecCarriesBuiltInAndAddedKinds) {
  struct DiceSpec {
    std::string name;
    int faces = 6;
  };
  const SkillEffectSpec builtIn{ActiveSpec{.name = "a", .card_num = 1}};
  ASSERT_NE(builtIn.get<ActiveSpec>(), nullptr);
  EXPECT_EQ(builtIn.get<ActiveSpec>()->name, "a");
  // Asking for a kind the spec does not hold gives null and does not throw, so a caller can try
  // one kind after another.
  EXPECT_EQ(builtIn.get<TriggerSpec>(), nullptr);
  EXPECT_EQ(builtIn.custom<DiceSpec>(), nullptr);

  // A kind the framework does not know travels in a std::any and is found again only by its exact
  // type. The 20 differs from the default of 6, so it must be the stored object that comes back.
  const SkillEffectSpec added{std::any(DiceSpec{.name = "dice", .faces = 20})};
  ASSERT_NE(added.custom<DiceSpec>(), nullptr);
  EXPECT_EQ(added.custom<DiceSpec>()->faces, 20);
  EXPECT_EQ(added.custom<int>(), nullptr);
}

}  // namespace
}  // namespace qd::testing
