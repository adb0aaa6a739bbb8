// Tests of how mark names count as the rules' constants, and of the typed
// extra data of card-use requests.
#include "ovra/core/mark_enum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra/core/use_extra_data.h"
#include "tests/ovra/core/room_fixture.h"

namespace qd::testing {
namespace {

// Every row asks countsAs whether a mark name counts as one constant, and the bare constant itself
// counts. The rows then separate the rules by where the suffix stands: "InvalidSkills-x-turn"
// counts because text may come between, while "mark__armor_invalid_from-x-turn" does not, since
// the armor lists need the suffix directly behind the constant.
TEST(MarkEnum, NamesCountByTheirConstantsRule) {
  struct Case {
    std::string_view name;
    std::string_view base;
    bool counts;
  };
  const Case cases[] = {
      // A suffix anywhere after "-".
      {"InvalidSkills", MarkEnum::InvalidSkills, true},
      {"InvalidSkills-x-turn", MarkEnum::InvalidSkills, true},
      {"InvalidSkills-phase", MarkEnum::InvalidSkills, true},
      {"InvalidSkills-x", MarkEnum::InvalidSkills, false},
      {"InvalidSkillsX-turn", MarkEnum::InvalidSkills, false},
      {"AddMaxCards-turn", MarkEnum::AddMaxCards, true},
      {"AddMaxCards-noclear", MarkEnum::AddMaxCards, true},
      {"PlayerRemoved-round", MarkEnum::PlayerRemoved, true},
      {"RevealProhibited-y", MarkEnum::RevealProhibited, false},
      {"UncompulsoryInvalidity-turn", MarkEnum::UncompulsoryInvalidity, true},
      // The armor lists: a suffix right after the constant.
      {"mark__armor_invalid_from", MarkEnum::MarkArmorInvalidFrom, true},
      {"mark__armor_invalid_from-turn", MarkEnum::MarkArmorInvalidFrom, true},
      {"mark__armor_invalid_from-x-turn", MarkEnum::MarkArmorInvalidFrom, false},
      {"mark__armor_invalid_to-phase", MarkEnum::MarkArmorInvalidTo, true},
      {"mark__armor_invalid_to-turnx", MarkEnum::MarkArmorInvalidTo, false},
      // Anything after "-".
      {"SortProhibited", MarkEnum::SortProhibited, true},
      {"SortProhibited-abc", MarkEnum::SortProhibited, true},
      {"SortProhibitedabc", MarkEnum::SortProhibited, false},
      {"Sort", MarkEnum::SortProhibited, false},
  };
  for (const Case& c : cases) {
    // The loop goes on after a failed EXPECT, so the trace is what tells which row failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarkEnum::countsAs(c.name, c.base), c.counts);
  }
}

using MarkEnumRules = RoomTest;

TEST_F(MarkEnumRules, SortingAndRevealingFollowTheCountingRules) {
  Player& p = player(1);
  p.setMark("SortProhibited-abc", Value(1));
  EXPECT_FALSE(p.canSortHandcards());
  // A value of 0 ends the bar. Without this step the first mark would still forbid sorting and
  // hide whether "SortProhibitedabc", which lacks the "-", is ignored.
  p.setMark("SortProhibited-abc", Value(0));
  p.setMark("SortProhibitedabc", Value(1));
  EXPECT_TRUE(p.canSortHandcards());

  // "-x" is not one of the accepted suffixes, so the listed "m" has no effect. The argument false
  // asks about "m", true about "d".
  p.setMark("RevealProhibited-x", Value::list({"m"}));
  EXPECT_FALSE(p.prohibitReveal(false));
  // The earlier "-x" mark stays set, so the change in the answer comes from "-x-turn" alone. Its
  // list holds only "m", which leaves the question with true unbarred.
  p.setMark("RevealProhibited-x-turn", Value::list({"m"}));
  EXPECT_TRUE(p.prohibitReveal(false));
  EXPECT_FALSE(p.prohibitReveal(true));
}

TEST(MarkEnum, AnimationTypesAreTheTenBuiltInNames) {
  EXPECT_EQ(AnimationType::All.size(), 10u);
  EXPECT_EQ(AnimationType::Big, "big");
  EXPECT_EQ(AnimationType::All.front(), "special");
}

TEST(MarkEnum, UseExtraDataTravelsAsTheMapTheChecksRead) {
  UseExtraData data;
  data.must_targets = std::vector<int64_t>{2, 3};
  data.fix_user = 4;
  data.bypass_times = true;
  // An explicit false differs from an unset field: it is written to the map and read back as
  // false, while fields never set leave no key at all.
  data.extraUse = false;
  const Value map = data.toValue();
  EXPECT_EQ(map, Value::map({{"must_targets", Value::list({2, 3})},
                             {"fix_user", 4},
                             {"bypass_times", true},
                             {"extraUse", false}}));
  const UseExtraData back = UseExtraData::fromValue(map);
  EXPECT_EQ(back.must_targets, data.must_targets);
  EXPECT_EQ(back.fix_user, 4);
  EXPECT_EQ(back.bypass_times, true);
  EXPECT_EQ(back.extraUse, false);
  // On an empty optional EXPECT_FALSE passes, so these two check that a missing key stays unset
  // and does not turn into a default.
  EXPECT_FALSE(back.include_targets);
  EXPECT_FALSE(back.playing);
  EXPECT_EQ(UseExtraData{}.toValue(), Value::map());

  // From outside: wrong types are left out, a non-map reads empty.
  const UseExtraData odd =
      UseExtraData::fromValue(Value::map({{"must_targets", "2"},
                                          {"fix_user", "4"},
                                          {"bypass_times", 1},
                                          {"exclusive_targets", Value::list({1, "x", 3})}}));
  // Nothing is converted: the strings "2" and "4" do not become numbers, nor does 1 become true.
  EXPECT_FALSE(odd.must_targets);
  EXPECT_FALSE(odd.fix_user);
  EXPECT_FALSE(odd.bypass_times);
  // A list is filtered element by element, so {1, "x", 3} gives {1, 3} and the one wrong entry
  // does not cost the whole field.
  EXPECT_EQ(odd.exclusive_targets, (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(UseExtraData::fromValue(Value(3)).toValue(), Value::map());
}

}  // namespace
}  // namespace qd::testing
