// The basic cards in play: the slash's range, once-per-phase limit, prompt
// and effect, the jinks that answer it, and the peach's use and recovery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra/core/skill_type/status_skills.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace qd::testing {
namespace {

using Ids = std::vector<int64_t>;
using BasicCards = CardScene;

// A clone built from the name alone, with no deck card under it, so a scene can use it without
// dealing anything to a hand or disturbing the draw pile.
std::shared_ptr<Card> virtualCard(std::string_view name) {
  return rulesetEngine().cloneCard(name, std::nullopt, std::nullopt);
}

// The players the user may pick first for the card.
Ids selectable(ScriptedRoom& room, const Player& user, const Card& card, const Value& extra = {}) {
  Ids out;
  for (PlayerBase* base : room.alive_players()) {
    const Player& p = *room.asPlayer(base);
    // Both lists of earlier picks are empty, so this is the answer for a first target only. The
    // ids come out in the order of alive_players, and the user is put to the filter as well.
    if (card.getSkill(&user)->targetFilter(user, p, {}, {}, card, extra)) out.push_back(p.id());
  }
  return out;
}

// A slash of seat 1 on the target, which nobody answers.
void slashOnce(ScriptedRoom& room, Player& to, bool extraUse = false) {
  // With no reply queued, a request for a jink is declined, so the target loses 1 hp. The extraUse
  // flag travels in the use itself, not in the extra data that canUse takes.
  CardUseData use{.from = &seat(room, 1), .card = virtualCard("slash"), .extraUse = extraUse};
  use.addTarget(to);
  room.uses().useCard(use);
}

TEST_F(BasicCards, SlashReachesTheAttackRangeWithoutItsOwnCards) {
  QdTest t(options(8));
  play(t, [&](ScriptedRoom& room) {
    const auto slash = virtualCard("slash");
    // Without a weapon only the two neighbours are in reach: in a ring of eight, seats 2 and 8 are
    // one step from seat 1.
    EXPECT_EQ(selectable(room, seat(room, 1), *slash), (Ids{2, 8}));
    EXPECT_EQ(selectable(room, seat(room, 1), *slash, Value::map({{"bypass_distances", true}})),
              (Ids{2, 3, 4, 5, 6, 7, 8}));
    // The kylin bow reaches everybody, except when it is itself made into
    // the slash.
    Player& a = seat(room, 1);
    // The bow is equipped through a real use, so the range is read from the equip area. The
    // farthest seat, 5, is four steps away either way round, so reaching it proves the whole table
    // is in range.
    give(room, a, {99});
    CardUseData equip{.from = &a, .card = ScriptedRoom::realCard(99)};
    equip.addTarget(a);
    room.uses().useCard(equip);
    ASSERT_EQ(a.getCardIds(PlayerCardArea::Equip), std::vector<int>{99});
    EXPECT_EQ(selectable(room, a, *slash), (Ids{2, 3, 4, 5, 6, 7, 8}));
    // The bow is still equipped here but is also the subcard of this slash. The range must be
    // counted as if it had already left, which brings it back to the neighbours.
    const auto bowSlash = rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt,
                                                    std::nullopt, Value::list({99}));
    EXPECT_EQ(selectable(room, a, *bowSlash), (Ids{2, 8}));
  });
}

TEST_F(BasicCards, SecondSlashOfThePlayPhaseIsRefusedUnlessFreed) {
  struct Case {
    const char* what;
    Phase phase;
    bool firstExtraUse;
    Value extra;
    bool usable;
  };
  // The first row is the refusal; each later row changes one thing from it and must make the
  // second slash legal.
  const Case kCases[] = {
      {"play phase", Phase::Play, false, Value(), false},
      {"outside the play phase", Phase::Discard, false, Value(), true},
      {"bypass_times", Phase::Play, false, Value::map({{"bypass_times", true}}), true},
      {"first slash with extraUse", Phase::Play, true, Value(), true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      const auto slash = virtualCard("slash");
      // Asserted before the first slash, so that a refusal further down can only come from that
      // use.
      ASSERT_TRUE(a.canUse(*slash));
      slashOnce(room, seat(room, 2), c.firstExtraUse);
      EXPECT_EQ(seat(room, 2).hp(), 3);
      // The phase changes only after the first slash, so in each row that slash was used in the
      // play phase and only the second is tried in c.phase.
      a.setPhase(c.phase);
      EXPECT_EQ(a.canUse(*slash, c.extra), c.usable);
      // The target filter must agree with canUse. With three seats both others are neighbours, so
      // a legal slash has two candidates and a refused one has none.
      EXPECT_EQ(selectable(room, a, *slash, c.extra).size(), c.usable ? 2u : 0u);
    });
  }
}

// Grants every slash of its owner one extra target.
class ExtraSlashTarget : public TargetModSkill {
 public:
  ExtraSlashTarget() : TargetModSkill("fixture_extra_slash_target") {}
  // The bonus is keyed on the name of the card's skill, so other cards keep their usual number of
  // targets.
  int getExtraTargetNum(const Player&, const Skill& cardSkill, const Card*) const override {
    return cardSkill.name == "slash_skill" ? 1 : 0;
  }
};

TEST_F(BasicCards, MultiTargetPromptOnlyWithTwoOthersToAimAt) {
  ExtraSlashTarget mod;
  struct Case {
    int seats;
    const char* prompt;
  };
  // The modifier raises the limit to 1 + 1 = 2 in both cases. With three seats there are two
  // others to aim at and the prompt names 2; with two seats only one is left, so the single-target
  // prompt stays.
  for (const Case& c : {Case{3, "#slash_skill_multi:::2"}, Case{2, "#slash_skill"}}) {
    SCOPED_TRACE(c.seats);
    QdTest t(options(c.seats));
    play(t, [&](ScriptedRoom& room) {
      const CardSkill& skill = *virtualCard("slash")->getSkill(&seat(room, 1));
      EXPECT_EQ(skill.prompt(seat(room, 1), {}, {}, Value()), "#slash_skill");
      room.addStatusSkill(&mod);
      EXPECT_EQ(skill.prompt(seat(room, 1), {}, {}, Value()), c.prompt);
    });
  }
}

TEST_F(BasicCards, SlashOnADeadTargetDealsNothing) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& b = seat(room, 2);
    // The effect is handed straight to the skill, past doCardEffect, so nothing but the skill's
    // own check can spare the dead target.
    CardEffectData effect{.from = &seat(room, 1), .card = virtualCard("slash"), .to = &b};
    b.setDead(true);
    const CardSkill& skill = *effect.card->getSkill(effect.from);
    skill.onEffect(room, effect);
    EXPECT_EQ(b.hp(), 4);
    // The same effect on the revived target is the control: 4 hp becomes 3, so the death alone
    // stopped the damage before.
    b.setDead(false);
    skill.onEffect(room, effect);
    EXPECT_EQ(b.hp(), 3);
  });
}

TEST_F(BasicCards, JinksAnswerTheSlash) {
  struct Case {
    const char* what;
    int times;
    std::vector<int> jinks;  // the target's jinks, each used when asked
    std::vector<std::string> prompts;
    int hp;
    bool unoffsetable = false;
  };
  // In the multi prompt the first number is the slash's user, and the last two are which jink is
  // being asked for and how many are needed. In the third row the first request takes card 31, the
  // second finds the queue empty and is declined, and the slash costs 1 hp.
  const Case kCases[] = {
      {"unanswered", 1, {}, {"#slash-jink:1"}, 3},
      {"his only jink", 1, {31}, {"#slash-jink:1"}, 4},
      {"two needed, one given then refused",
       2,
       {31},
       {"#slash-jink-multi:1::1:2", "#slash-jink-multi:1::2:2"},
       3},
      {"two needed, two given",
       2,
       {31, 32},
       {"#slash-jink-multi:1::1:2", "#slash-jink-multi:1::2:2"},
       4},
      {"unoffsetable: not asked", 1, {31}, {}, 3, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      Player& b = seat(room, 2);
      give(room, b, {31, 32});
      // No reply is queued for the unoffsetable slash: nobody would take it, and play() fails a
      // scene that leaves replies over.
      if (!c.unoffsetable)
        for (int jink : c.jinks) room.replies.push_back({.who = 2, .card = jink});
      CardEffectData effect{.from = &seat(room, 1), .card = virtualCard("slash"), .to = &b};
      effect.tos = {&b};
      if (c.times != 1) effect.setResponseTimes(c.times);
      if (c.unoffsetable) effect.unoffsetableList.push_back(&b);
      room.uses().doCardEffect(makeRecord<CardEffectRecord>(std::move(effect)));
      EXPECT_EQ(room.prompts("AskForUseCard"), c.prompts);
      for (const auto& asked : room.asked) EXPECT_EQ(asked.pattern, "jink");
      EXPECT_EQ(b.hp(), c.hp);
      // The target holds two jinks in each case, so the hand shows how many were spent: with one
      // given, 2 - 1 = 1 is left.
      EXPECT_EQ(hand(b).size(), 2 - (c.unoffsetable ? 0 : c.jinks.size()));
    });
  }
}

TEST_F(BasicCards, JinkIsNeverUsedOfOnesOwnAccord) {
  QdTest t(options(2));
  play(t, [&](ScriptedRoom& room) {
    EXPECT_FALSE(seat(room, 1).canUse(*virtualCard("jink")));
    // bypass_times lifts a limit on the number of uses, which is not what forbids the jink here.
    EXPECT_FALSE(seat(room, 1).canUse(*virtualCard("jink"), Value::map({{"bypass_times", true}})));
  });
}

TEST_F(BasicCards, PeachNeedsAWoundAndRecoversOne) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    const auto peach = virtualCard("peach");
    EXPECT_FALSE(a.canUse(*peach));
    a.setHp(2);
    ASSERT_TRUE(a.canUse(*peach));
    CardUseData use{.from = &a, .card = peach};
    use.addTarget(a);
    room.uses().useCard(use);
    EXPECT_EQ(a.hp(), 3);

    // At effect time: a full or a dead target recovers nothing.
    const CardSkill& skill = *peach->getSkill(&a);
    Player& b = seat(room, 2);
    CardEffectData effect{.from = &a, .card = peach, .to = &b};
    skill.onEffect(room, effect);
    EXPECT_EQ(b.hp(), 4);
    // He is wounded now, so a full hp can no longer be the reason; only his death keeps him at 1.
    b.setHp(1);
    b.setDead(true);
    skill.onEffect(room, effect);
    EXPECT_EQ(b.hp(), 1);
  });
}

TEST_F(BasicCards, PeachPromptNamesTheDyingPlayerDuringARescue) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    const CardSkill& skill = *virtualCard("peach")->getSkill(&a);
    EXPECT_EQ(skill.prompt(a, {}, {}, Value()), "#peach_skill");
    const Value rescue = Value::map({{"analepticRecover", true},
                                     {"must_targets", Value::list({int64_t{3}})},
                                     {"fix_targets", Value::list({int64_t{3}})}});
    EXPECT_EQ(skill.prompt(a, {}, {}, rescue), "#peach_dying::3");
    // must_targets alone does not make a rescue: without the other two keys the prompt stays the
    // ordinary one.
    EXPECT_EQ(skill.prompt(a, {}, {}, Value::map({{"must_targets", Value::list({int64_t{3}})}})),
              "#peach_skill");
    // The rescue fixes the dying player as the target, whom a wound admits.
    seat(room, 3).setHp(0);
    // The saver is at 4 of 4 hp and could not eat the peach himself, so it is the wound of seat 3
    // that makes the use legal.
    EXPECT_TRUE(a.canUse(*virtualCard("peach"), rescue));
  });
}

}  // namespace
}  // namespace qd::testing
