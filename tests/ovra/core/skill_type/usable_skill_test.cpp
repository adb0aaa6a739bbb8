// Tests of effect use limits: the limit per scope with target-mod residues
// and fixed numbers, card effects counted by card name and freed by bypass
// marks, non-card effects counted by their own uses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ovra/core/mark_enum.h"
#include "tests/ovra/core/skill_type/skill_fixture.h"

namespace qd::testing {
namespace {

constexpr HistoryScope kPhase = HistoryScope::Phase;
constexpr HistoryScope kTurn = HistoryScope::Turn;

class SkillLimits : public SkillTest {
 protected:
  Card& card(int id) { return *engine.cards[static_cast<size_t>(id - 1)]; }
  UsableSkill& limited(std::string name, HistoryScope scope, int limit) {
    UsableSkill& s = skill<UsableSkill>(std::move(name));
    s.maxUseTime(scope) = limit;
    return s;
  }
};

TEST_F(SkillLimits, TargetModsCorrectTheLimitInRoomOrder) {
  struct Mod {
    int residue;
    std::optional<int> fixed;
  };
  struct Case {
    std::string what;
    std::vector<Mod> mods;
    std::optional<int> expected;
  };
  const Case kCases[] = {
      {"no mods", {}, 1},
      {"residues add up", {{2, {}}, {1, {}}}, 4},
      {"a later fixed number drops earlier residues", {{2, {}}, {0, 1}}, 1},
      {"the first fixed number wins, not the largest", {{0, 2}, {0, 5}}, 2},
      {"a fixed 0 is a limit", {{0, 0}, {3, {}}}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto fresh = makeRoom(2);
    RoomInstanceGuard scope(fresh.get());
    std::swap(room, fresh);
    UsableSkill& slash = limited("slash_skill", kTurn, 1);
    for (const Mod& m : c.mods) {
      auto& mod = status<ScriptedLimitMod>("mod");
      mod.residue = m.residue;
      mod.fixed = m.fixed;
    }
    EXPECT_EQ(slash.getMaxUseTime(player(1), kTurn, &card(1)), c.expected);
    EXPECT_EQ(slash.getMaxUseTime(player(1), kTurn), 1) << "without a card no mod is asked";
    std::swap(room, fresh);
  }
}

TEST_F(SkillLimits, LimitsHoldOnlyInTheirScope) {
  UsableSkill& s = limited("#zhiheng_active", kPhase, 1);
  EXPECT_EQ(s.getMaxUseTime(player(1), kPhase), 1);
  EXPECT_EQ(s.getMaxUseTime(player(1)), std::nullopt) << "a phase limit is none in the turn";
  player(1).addSkillUseHistory("#zhiheng_active", 3);
  EXPECT_TRUE(s.withinTimesLimit(player(1)));
  EXPECT_FALSE(s.withinTimesLimit(player(1), kPhase));

  // A limit given as a function is asked for the effect and the player;
  // none from it means no limit.
  UsableSkill& computed = skill<UsableSkill>("#computed");
  const Skill* askedFor = nullptr;
  computed.maxUseTime(kTurn) = UseLimit([&](const Skill& e, const Player& p) -> std::optional<int> {
    askedFor = &e;
    return p.id() == 1 ? std::optional<int>(2) : std::nullopt;
  });
  EXPECT_EQ(computed.getMaxUseTime(player(1)), 2);
  EXPECT_EQ(askedFor, &computed);
  EXPECT_EQ(computed.getMaxUseTime(player(2)), std::nullopt);
  player(2).addSkillUseHistory("#computed", 5);
  EXPECT_TRUE(computed.withinTimesLimit(player(2)));
}

// "slash_skill" stands for a slash: every card of the true name "slash"
// counts, whatever its nature, and only those.
TEST_F(SkillLimits, CardEffectsCountUsesOfTheirCardName) {
  UsableSkill& slash = limited("slash_skill", kTurn, 1);
  Player& p = player(1);
  EXPECT_TRUE(slash.withinTimesLimit(p));
  p.addCardUseHistory("jink");
  EXPECT_TRUE(slash.withinTimesLimit(p));
  p.addCardUseHistory(card(9).trueName);  // a fire slash was used
  EXPECT_FALSE(slash.withinTimesLimit(p));
  EXPECT_FALSE(slash.withinTimesLimit(p, kTurn, &card(1)));
  EXPECT_FALSE(slash.withinTimesLimit(p, kTurn, &card(9)));
  EXPECT_FALSE(slash.withinTimesLimit(p, kTurn, nullptr, "jink"));
  EXPECT_TRUE(slash.withinTimesLimit(p, kTurn, nullptr, "peach"));
  EXPECT_TRUE(slash.withinTimesLimit(player(2)));
}

TEST_F(SkillLimits, BypassesFreeCardEffectsOnly) {
  struct Case {
    std::string what;
    std::function<void()> arrange;
    bool cardEffectFreed;
  };
  const Case kCases[] = {
      {"nothing", [] {}, false},
      {"user's mark", [this] { player(1).setMark(MarkEnum::BypassTimesLimit, 1); }, true},
      {"user's mark for the turn", [this] { player(1).setMark("BypassTimesLimit-turn", 1); }, true},
      {"card's mark", [this] { card(1).setMark(MarkEnum::BypassTimesLimit, 1); }, true},
      {"target's mark", [this] { player(2).setMark(MarkEnum::BypassTimesLimitTo, 1); }, true},
      {"target's mark on another player",
       [this] { player(3).setMark(MarkEnum::BypassTimesLimitTo, 1); }, false},
      {"a target-mod bypass", [this] { status<ScriptedLimitMod>("free").bypass = true; }, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto fresh = makeRoom(3);
    RoomInstanceGuard scope(fresh.get());
    std::swap(room, fresh);
    UsableSkill& slash = limited("slash_skill", kTurn, 1);
    UsableSkill& active = limited("#rende_active", kTurn, 1);
    player(1).addCardUseHistory("slash");
    player(1).addSkillUseHistory("#rende_active");
    c.arrange();
    EXPECT_EQ(slash.withinTimesLimit(player(1), kTurn, &card(1), std::nullopt, &player(2)),
              c.cardEffectFreed);
    EXPECT_FALSE(active.withinTimesLimit(player(1), kTurn, nullptr, std::nullopt, &player(2)));
    // A dead target ends the test before any bypass.
    player(2).setDead(true);
    EXPECT_FALSE(slash.withinTimesLimit(player(1), kTurn, &card(1), std::nullopt, &player(2)));
    std::swap(room, fresh);
  }
}

// An effect named like a card's skill whose card kind is not registered is
// no card's effect: it counts its own uses and needs no card kind.
TEST_F(SkillLimits, UnregisteredCardNameMakesANonCardEffect) {
  UsableSkill& discard = limited("discard_skill", kTurn, 1);
  Player& p = player(1);
  p.setMark(MarkEnum::BypassTimesLimit, 1);
  EXPECT_TRUE(discard.withinTimesLimit(p));
  p.addSkillUseHistory("discard_skill");
  EXPECT_FALSE(discard.withinTimesLimit(p));
}

}  // namespace
}  // namespace qd::testing
