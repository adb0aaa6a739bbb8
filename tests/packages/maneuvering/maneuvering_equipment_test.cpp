// The maneuvering equipment in played scenes: what the vine stops and what
// burns it, the fan's fire, the silver lion's cap and its parting recovery,
// the guding blade against empty hands and chains, and the hualiu's step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packages/standard_cards/pkg/skills/equip_rules.h"
#include "tests/packages/maneuvering/maneuvering_scene.h"

namespace qd::testing {
namespace {

using Ids = std::vector<int>;
using Lines = std::vector<std::string>;
using ManeuveringEquipment = CardScene;

// Seat 1 uses each card on seat 2, who wears the vine: the plain slash and
// the two area tricks end before anybody is asked; the elemental slashes
// are answered for as usual, and fire burns it for 2.
TEST_F(ManeuveringEquipment, VineStopsByExactNameAndBurns) {
  struct Case {
    const char* what;
    int card;
    bool stopped;
    int hpLost;
  };
  const Case kCases[] = {
      {"plain slash", kSlash, true, 0},
      {"savage assault", kSavageAssault, true, 0},
      {"archery attack", kArcheryAttack, true, 0},
      {"thunder slash", kThunderSlash, false, 1},
      {"fire slash", kFireSlash, false, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(2));
    play(t, [&](ScriptedRoom& room) {
      Player& b = seat(room, 2);
      equip(room, b, kVine);
      useCard(room, seat(room, 1), c.card, {&b});
      EXPECT_EQ(b.hp(), 4 - c.hpLost);
      EXPECT_EQ(room.asked.empty(), c.stopped);
    });
    const bool burnt = c.hpLost == 2;
    EXPECT_EQ(notified(t.connection(1), "./packages/maneuvering/audio/card/vine"),
              c.stopped || burnt ? 1 : 0);
    EXPECT_EQ(notified(t.connection(1), "./packages/maneuvering/image/anim/vine"),
              c.stopped || burnt ? 1 : 0);
    EXPECT_EQ(notified(t.connection(1), "vineburn"), burnt ? 2 : 0);
    // Mute: no invocation log of its own.
    EXPECT_EQ(notified(t.connection(1), "#InvokeSkill"), 0);
  }
}

TEST_F(ManeuveringEquipment, FanTurnsAPlainSlashIntoFire) {
  struct Case {
    const char* what;
    int slash;
    std::vector<Value> replies;
    int invokes;
    const char* used;
    int hpLost;
  };
  const Case kCases[] = {
      {"accepted", kSlash, {Value("1")}, 1, "fire__slash", 2},
      {"declined", kSlash, {Value("")}, 1, "slash", 0},
      {"a thunder slash is not offered", kThunderSlash, {}, 0, "thunder__slash", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(2));
    QdTest::setNextReplies(t.connection(1), c.replies);
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      equip(room, a, kFan);
      equip(room, b, kVine);
      give(room, a, {c.slash});
      const CardUseData use = useCard(room, a, c.slash, {&b});
      EXPECT_EQ(use.card->name, c.used);
      EXPECT_EQ(use.card->trueName, "slash");
      EXPECT_EQ(standard_cards::idsOf(*use.card), Ids{c.slash});
      ASSERT_EQ(use.tos.size(), 1u);
      EXPECT_EQ(use.tos[0], &b);
      EXPECT_EQ(b.hp(), 4 - c.hpLost);
      // Counted once, as the slash it was.
      EXPECT_EQ(a.usedCardTimes("slash", HistoryScope::Phase), 1);
    });
    EXPECT_EQ(countRequests(t.connection(1), "AskForSkillInvoke"), c.invokes);
  }
}

TEST_F(ManeuveringEquipment, SilverLionCapsDamageAtOne) {
  for (int amount : {1, 2, 3}) {
    SCOPED_TRACE(amount);
    QdTest t(options(2));
    play(t, [&](ScriptedRoom& room) {
      Player& b = seat(room, 2);
      equip(room, b, kSilverLion);
      room.hp().damage(makeRecord<DamageData>(DamageDataSpec{
          .from = &seat(room, 1), .to = &b, .damage = amount, .damageType = kFireDamage}));
      EXPECT_EQ(b.hp(), 3);
    });
  }
}

// Seat 2 wears the silver lion (and the crossbow) and loses it; one
// recovery per batch while wounded, none at full hp.
TEST_F(ManeuveringEquipment, SilverLionLeavingRecoversOncePerBatch) {
  struct Case {
    const char* what;
    int hp;
    std::function<void(ScriptedRoom&, Player&)> lose;
    int hpAfter;
  };
  const Case kCases[] = {
      {"discarded", 2, [](ScriptedRoom& room, Player& b) { room.throwCard(Ids{kSilverLion}, &b); },
       3},
      {"taken", 2,
       [](ScriptedRoom& room, Player& b) {
         (void)b;
         room.obtainCard(seat(room, 1), Ids{kSilverLion});
       },
       3},
      {"replaced", 2,
       [](ScriptedRoom& room, Player& b) {
         give(room, b, {kEightDiagram});
         useCard(room, b, kEightDiagram, {&b});
         EXPECT_EQ(room.cards().getCardArea(kSilverLion), CardArea::DiscardPile);
       },
       3},
      {"in one batch with the weapon", 2,
       [](ScriptedRoom& room, Player& b) {
         room.throwCard(Ids{kCrossbow, kSilverLion}, &b);
       },
       3},
      {"at full hp", 4, [](ScriptedRoom& room, Player& b) { room.throwCard(Ids{kSilverLion}, &b); },
       4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(2));
    play(t, [&](ScriptedRoom& room) {
      Player& b = seat(room, 2);
      equip(room, b, kCrossbow);
      equip(room, b, kSilverLion);
      b.setHp(c.hp);
      c.lose(room, b);
      EXPECT_FALSE(b.hasSkill("#silver_lion_skill"));
      EXPECT_EQ(b.hp(), c.hpAfter);
    });
  }
}

// Seat 1 holds the guding blade; seat 2 is hit by a slash.
TEST_F(ManeuveringEquipment, GudingBladeAgainstAnEmptyHandOnly) {
  struct Case {
    const char* what;
    int slash;
    Ids targetHand;
    bool chained;
    Lines damage;
  };
  const Case kCases[] = {
      {"empty hand", kSlash, {}, false, {"1>2 2 normal"}},
      {"one hand card", kSlash, {kPeach}, false, {"1>2 1 normal"}},
      // Passed on along the chain at the amount dealt, not raised again.
      {"chained", kFireSlash, {}, true, {"1>2 2 fire", "1>3 2 fire"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    NatureLog log;
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      room.logic->addTriggerSkill(&log.hook);
      Player& b = seat(room, 2);
      Player& third = seat(room, 3);
      equip(room, seat(room, 1), kGudingBlade);
      if (!c.targetHand.empty()) give(room, b, c.targetHand);
      if (c.chained) {
        room.hp().setChainState(b, true);
        room.hp().setChainState(third, true);
      }
      useCard(room, seat(room, 1), c.slash, {&b});
      EXPECT_EQ(log.lines, c.damage);
    });
  }
}

// Seat 2 sits next to seat 1; with the hualiu he is out of the supply
// shortage's reach, unless distances are bypassed.
TEST_F(ManeuveringEquipment, HualiuPutsItsHolderOneStepFurther) {
  QdTest t(options(4));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    const Card& shortage = *engine().getCardById(kSupplyShortage);
    const CardSkill& skill = *shortage.getSkill(&a);
    const Value bypass = Value::map({{"bypass_distances", true}});
    ASSERT_EQ(a.distanceTo(b), 1);
    EXPECT_TRUE(skill.targetFilter(a, b, {}, {}, shortage, Value()));
    EXPECT_FALSE(skill.targetFilter(a, a, {}, {}, shortage, bypass));
    equip(room, b, kHualiu);
    EXPECT_EQ(a.distanceTo(b), 2);
    EXPECT_EQ(seat(room, 3).distanceTo(b), 2);
    EXPECT_EQ(b.distanceTo(a), 1);
    EXPECT_FALSE(skill.targetFilter(a, b, {}, {}, shortage, Value()));
    EXPECT_TRUE(skill.targetFilter(a, b, {}, {}, shortage, bypass));
  });
}

}  // namespace
}  // namespace qd::testing
