// The default game rule in played rooms of the role mode with the standard
// deck: who is asked for peaches and with what, the kill of an unsaved
// player, the game-over judge, the burial with its reward and punishment,
// and the one-shot switch that turns the rule off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "ovra/core/events/death.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/extension.h"
#include "ovra/core/skill_skeleton.h"
#include "tests/ovra/server/events/hp_scene.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;
using Ids = std::vector<int>;

class DeathRule : public CardScene {
 protected:
  // A global rule that bars the seat of the id from using peaches.
  void barPeachesOf(int64_t id) {
    auto pkg = std::make_unique<Package>("rule_fixture");
    std::vector<std::unique_ptr<SkillSkeleton>> skels;
    auto skel = CreateSkill({.name = "peach_barred"});
    skel->addEffect("prohibit", ProhibitSpec{.global = true,
                                             .prohibit_use = [id](const Skill&, const Player& p,
                                                                  const Card& c) {
                                               return p.id() == id && c.trueName == "peach";
                                             }});
    skels.push_back(std::move(skel));
    pkg->loadSkillSkels(std::move(skels));
    installAfterStartUp(instance_->engine(), [&](EngineBase& e) { pkg->install(e); });
    fixtures_.push_back(std::move(pkg));
  }
  static Ids idsNamed(std::string_view name, size_t n) {
    Ids out;
    for (int id = 1; out.size() < n && rulesetEngine().getCardById(id); ++id)
      if (rulesetEngine().getCardById(id)->name == name) out.push_back(id);
    EXPECT_EQ(out.size(), n) << name;
    return out;
  }
  static Ids idsNot(std::string_view name, size_t n) {
    Ids out;
    for (int id = 1; out.size() < n && rulesetEngine().getCardById(id); ++id)
      if (rulesetEngine().getCardById(id)->name != name) out.push_back(id);
    return out;
  }
  static std::vector<int64_t> askedSeats(const ScriptedRoom& room) {
    std::vector<int64_t> out;
    for (const auto& a : room.asked) out.push_back(a.players.front());
    return out;
  }
  static Texts gameOvers(QdTest& t) {
    Texts out;
    for (const auto& packet : t.connection(1).notifications())
      if (packet.command == "GameOver")
        out.push_back(decodeCbor(packet.data).value_or(Value()).textOr("?"));
    return out;
  }
};

TEST_F(DeathRule, SaverIsAskedOnePeachAtATimeUntilTheDyingPlayerIsSaved) {
  QdTest t(options(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](ScriptedRoom& room) {
    Player& dying = seat(room, 3);
    const Ids peaches = idsNamed("peach", 2);
    give(room, seat(room, 1), peaches);
    room.replies = {{.who = 1, .card = peaches[0]}, {.who = 1, .card = peaches[1]}};
    dying.setHp(1);
    (void)room.hp().loseHp(dying, 2);
    EXPECT_EQ(dying.hp(), 1);
    EXPECT_FALSE(dying.dead());
    // Two prompts of the missing hp, and the pass ends with nobody else asked.
    EXPECT_EQ(room.prompts("AskForUseCard"), (Texts{"#AskForPeaches:3::2", "#AskForPeaches:3::1"}));
    EXPECT_EQ(askedSeats(room), (std::vector<int64_t>{1, 1}));
    const Value& extra = room.asked.front().extra;
    EXPECT_TRUE(extra.get("analepticRecover").truthy());
    EXPECT_EQ(extra.get("must_targets"), Value::list({3}));
    EXPECT_EQ(extra.get("fix_targets"), Value::list({3}));
    EXPECT_EQ(room.asked.front().pattern, "peach");
  });
}

// Nobody saves a player dying of hp loss: the dying player alone is offered
// the analeptic, he dies without a killer, is buried, and nobody is
// rewarded.
TEST_F(DeathRule, UnsavedPlayerDiesWithoutAKillerAfterHpLoss) {
  QdTest t(options(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](ScriptedRoom& room) {
    Player& dying = seat(room, 3);
    give(room, dying, idsNot("peach", 2));
    dying.setHp(1);
    (void)room.hp().loseHp(dying, 1);
    EXPECT_EQ(askedSeats(room), (std::vector<int64_t>{1, 2, 3, 4}));
    Texts patterns;
    for (const auto& a : room.asked) patterns.push_back(a.pattern);
    EXPECT_EQ(patterns, (Texts{"peach", "peach", "peach,analeptic", "peach"}));
    EXPECT_EQ(room.prompts("AskForUseCard")[2], "#AskForPeachesSelf:::1");
    EXPECT_TRUE(dying.dead());
    EXPECT_TRUE(hand(dying).empty());
    for (int id : {1, 2, 4}) EXPECT_TRUE(hand(seat(room, id)).empty()) << id;
  });
  EXPECT_TRUE(sceneReturned_);
}

TEST_F(DeathRule, BarredSaverIsNotAsked) {
  barPeachesOf(2);
  QdTest t(options(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](ScriptedRoom& room) {
    room.addSkill("peach_barred");
    Player& dying = seat(room, 3);
    dying.setHp(0);
    room.hp().enterDying(makeRecord<DyingData>(DyingDataSpec{.who = &dying, .ignoreDeath = true}));
    EXPECT_EQ(askedSeats(room), (std::vector<int64_t>{1, 3, 4}));
    EXPECT_EQ(room.asked[1].pattern, "peach,analeptic");
  });
}

TEST_F(DeathRule, IgnoredDeathLeavesTheDyingPlayerAlive) {
  QdTest t(options(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](ScriptedRoom& room) {
    Player& dying = seat(room, 3);
    dying.setHp(0);
    room.hp().enterDying(makeRecord<DyingData>(DyingDataSpec{.who = &dying, .ignoreDeath = true}));
    EXPECT_FALSE(dying.dead());
    EXPECT_EQ(dying.hp(), 0);
  });
}

// The switch set right before the rescue's end: no kill, and the tag is
// used up.
TEST_F(DeathRule, SkipSwitchSparesTheUnsavedPlayerOnce) {
  Texts trace;
  ScriptedRoom* current = nullptr;
  PointHook setSkip(AskForPeachesDone(), trace,
                    [&](Value&) { current->board().setTag("SkipGameRule", true); });
  QdTest t(options(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](ScriptedRoom& room) {
    current = &room;
    room.logic->addTriggerSkill(&setSkip);
    Player& dying = seat(room, 3);
    dying.setHp(1);
    (void)room.hp().loseHp(dying, 1);
    EXPECT_FALSE(dying.dead());
    EXPECT_EQ(room.queries().getTag("SkipGameRule"), Value(false));
  });
}

TEST_F(DeathRule, LordWhoKillsALoyalistDiscardsHandAndEquipment) {
  QdTest t(options(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](ScriptedRoom& room) {
    Player& lord = seat(room, 1);
    Player& loyalist = seat(room, 2);
    give(room, lord, idsNot("peach", 2));
    give(room, loyalist, idsNot("peach", 3));
    loyalist.setHp(1);
    (void)room.hp().damage(makeRecord<DamageData>(DamageDataSpec{.from = &lord, .to = &loyalist}));
    EXPECT_TRUE(loyalist.dead());
    EXPECT_TRUE(hand(loyalist).empty());
    EXPECT_TRUE(hand(lord).empty());
  });
  EXPECT_TRUE(sceneReturned_);
}

// The killer of a rebel draws 3, unless the record or a room tag spares
// the reward.
TEST_F(DeathRule, RewardUnlessSkipped) {
  struct Case {
    const char* name;
    bool recordSkips, tagSkips;
    size_t drawn;
  };
  const Case kCases[] = {
      {"plain", false, false, 3},
      {"skip_reward_punish", true, false, 0},
      {"SkipNormalDeathProcess", false, true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sceneReturned_ = false;
    QdTest t(options(5));
    inRoleGame(t, {"lord", "loyalist", "rebel", "rebel", "renegade"}, [&](ScriptedRoom& room) {
      if (c.tagSkips) room.board().setTag("SkipNormalDeathProcess", true);
      auto death =
          makeRecord<DeathData>(DeathDataSpec{.who = &seat(room, 3), .killer = &seat(room, 1)});
      if (c.recordSkips) death->extra_data = Value::map({{"skip_reward_punish", true}});
      room.hp().killPlayer(death);
      EXPECT_TRUE(seat(room, 3).dead());
      EXPECT_EQ(hand(seat(room, 1)).size(), c.drawn);
    });
    EXPECT_TRUE(sceneReturned_);
  }
}

// A resting victim comes back: no winner is asked (here the lord's side
// would have won), he is buried, and his killer gains nothing.
TEST_F(DeathRule, RestingVictimIsBuriedWithoutJudgeOrReward) {
  QdTest t(options(3));
  inRoleGame(t, {"lord", "loyalist", "rebel"}, [&](ScriptedRoom& room) {
    Player& rebel = seat(room, 3);
    give(room, rebel, idsNot("peach", 2));
    rebel.setRest(2);
    room.hp().killPlayer(
        makeRecord<DeathData>(DeathDataSpec{.who = &rebel, .killer = &seat(room, 1)}));
    EXPECT_TRUE(hand(rebel).empty());
    EXPECT_TRUE(hand(seat(room, 1)).empty());
  });
  EXPECT_TRUE(sceneReturned_);
}

// The last rebel's death decides the game: it ends at the judge, and the
// winners are the lord's side.
TEST_F(DeathRule, DecidingDeathEndsTheGame) {
  QdTest t(options(3));
  inRoleGame(t, {"lord", "loyalist", "rebel"}, [&](ScriptedRoom& room) {
    room.hp().killPlayer(
        makeRecord<DeathData>(DeathDataSpec{.who = &seat(room, 3), .killer = &seat(room, 1)}));
  });
  EXPECT_FALSE(sceneReturned_);
  EXPECT_EQ(gameOvers(t), Texts{"1+2"});
}

// The game marks itself prepared at every seat of the target-less point; a
// switch set before it is used up by the first seat alone.
TEST_F(DeathRule, PreparedGameSetsItsTagsAndUsesUpTheSwitch) {
  QdTest t(options(3));
  inRoleGame(t, {"lord", "loyalist", "rebel"}, [&](ScriptedRoom& room) {
    room.board().setTag("SkipGameRule", true);
    room.board().setTag("RoundCount", 5);
    (void)room.flow().trigger(GamePrepared(), nullptr);
    EXPECT_EQ(room.queries().getTag("SkipGameRule"), Value(false));
    EXPECT_EQ(room.queries().getTag("FirstRound"), Value(true));
    EXPECT_EQ(room.queries().getTag("RoundCount"), Value(0));
  });
}

}  // namespace
}  // namespace qd::testing
