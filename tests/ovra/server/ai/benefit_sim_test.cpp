// The benefit simulation over a live room with the standard deck: the
// scores of hp, property and card-move changes seen from the computer
// player's side, the chain of a nature damage, the nesting limit, the
// judgement card, card hooks that land in the simulation, and a live game
// that stays byte for byte as it was.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/server/log_message.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/events/judge.h"
#include "ovra/core/skill_type/typed_trigger_skill.h"
#include "ovra/server/ai/ai_game_logic.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace qd::testing {
namespace {

// Keep values by card id (0 for the others), and the strategy hooks seen.
class FakeAdvisor : public BenefitAdvisor {
 public:
  // Uses find rather than operator[], which could not be called here: the method is const, and
  // operator[] would also add an entry for an unknown id.
  double keepValue(const Player&, int cardId) const override {
    auto it = keep.find(cardId);
    return it == keep.end() ? 0 : it->second;
  }
  // Records the name and leaves the use as it came, so a score is never shaped by this hook.
  void onUse(BenefitSimulation&, std::string_view cardSkill, CardUseData&) override {
    seen.push_back("use:" + std::string(cardSkill));
  }
  void onEffect(BenefitSimulation& logic, std::string_view cardSkill,
                CardEffectData& effect) override {
    seen.push_back("effect:" + std::string(cardSkill));
    // The depth is noted on entry to the hook, so it counts the events open around it and not the
    // damage event that may follow.
    effectDepth = aiEventDepth();
    // The extra point of damage goes through the simulation handed in, so it ends up in that
    // simulation's benefit. An effect without a target is skipped because there is nobody to hurt.
    if (effectDamage && effect.to)
      (void)logic.damage(makeRecord<DamageData>(
          DamageDataSpec{.from = effect.from, .to = effect.to, .damage = 1}));
  }
  // A skill with no entry gives nullptr, meaning no strategy for it. The name is copied into a
  // std::string because this map's key comparison does not accept a string_view.
  const TriggerSkillAdvice* triggerAdvice(std::string_view skillName) const override {
    auto it = advice.find(std::string(skillName));
    return it == advice.end() ? nullptr : it->second;
  }
  std::map<int, double> keep;
  bool givesTriggerAdvice() const override { return advising; }
  // Borrowed pointers: the advice objects are locals of the tests, so a test clears or replaces
  // the entries before such an object dies.
  std::map<std::string, const TriggerSkillAdvice*> advice;
  std::vector<std::string> seen;
  bool effectDamage = false;
  // Start and end form a pair around a simulation's life. A count rather than a flag would also
  // show a second simulation, or an end that was reported twice.
  void simulationStarts() override { ++simulations; }
  void simulationEnds() override { --simulations; }
  // False: the advisor declares it advises no trigger skill.
  bool advising = true;
  int effectDepth = 0;
  // The simulations it advises that live now.
  int simulations = 0;
};

// Seat 1 (lord) simulates; seat 3 (loyalist) is its friend, seats 2 and 4
// (rebels) its enemies.
class BenefitSim : public CardScene {
 protected:
  // Plays a fresh game for the body, with roles set before the simulation is built. A failed
  // ASSERT inside the body returns from the body alone, so the code after it in this method still
  // runs.
  void scene(int seats, const std::function<void(ScriptedRoom&, BenefitSimulation&)>& body) {
    QdTest t(options(seats));
    play(t, [&](ScriptedRoom& room) {
      const char* roles[] = {"lord", "rebel", "loyalist", "rebel"};
      for (int i = 1; i <= seats; ++i) seat(room, i).setRole(roles[(i - 1) % 4]);
      {
        // The inner block ends the simulation's life before the last check; without it the count
        // would still be 1 there.
        BenefitSimulation sim(room, room.logic.get(), seat(room, 1), advisor);
        EXPECT_EQ(advisor.simulations, 1) << "a simulation tells its advisor it lives";
        body(room, sim);
      }
      EXPECT_EQ(advisor.simulations, 0) << "and that it has gone";
    });
  }
  // Makes a new virtual card per call, so a test may change the one it gets, as the card hook test
  // does with its skill.
  static std::shared_ptr<Card> slash() {
    return rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt);
  }
  FakeAdvisor advisor;
};

// One point of damage with no source, so a score comes from the victim's loss alone.
RecordRef<DamageData> damageOf(Player& to, int damageType = kNormalDamage) {
  return makeRecord<DamageData>(DamageDataSpec{.to = &to, .damage = 1, .damageType = damageType});
}

// Never ends a timing point; counts the times it is asked.
class NeverStops : public TriggerSkillAdvice {
 public:
  bool getCorrect(BenefitSimulation&, const TriggerEventClass&, Player*, Player&,
                  const Value&) const override {
    // Counting needs a mutable field because getCorrect is const.
    ++asked;
    return false;
  }
  mutable int asked = 0;
};

// Each case runs in its own game, so hp, chains and moved cards do not leak into the next. Scores
// are positive when the change helps seat 1: one hp lost by an enemy gives 200, by a friend -200.
TEST_F(BenefitSim, ScoresChangesFromTheSimulatingSide) {
  struct Case {
    const char* what;
    // The action gets the room to prepare the live state and the simulation to act on it; whatever
    // the simulated calls add up to is compared with benefit.
    std::function<void(ScriptedRoom&, BenefitSimulation&)> act;
    double benefit;
  };
  const Case kCases[] = {
      {"damage 1 to an enemy at 3 hp",
       [](ScriptedRoom& room, BenefitSimulation& sim) {
         seat(room, 2).setHp(3);
         EXPECT_EQ(sim.damage(damageOf(seat(room, 2))), true);
       },
       200},
      {"damage 1 to a friend at 3 hp",
       [](ScriptedRoom& room, BenefitSimulation& sim) {
         seat(room, 3).setHp(3);
         EXPECT_EQ(sim.damage(damageOf(seat(room, 3))), true);
       },
       -200},
      {"recovery of 2 for a friend at 3 of 4 hp is cut to 1",
       [](ScriptedRoom& room, BenefitSimulation& sim) {
         seat(room, 3).setHp(3);
         // The cut is written into the record itself, so the handle kept here shows it: one hp is
         // missing, and num goes from 2 to 1, worth 200.
         auto data = makeRecord<RecoverData>(RecoverDataSpec{.who = &seat(room, 3), .num = 2});
         EXPECT_EQ(sim.recover(data), true);
         EXPECT_EQ(data->num, 1);
       },
       200},
      {"recovery at full hp stops",
       [](ScriptedRoom& room, BenefitSimulation& sim) {
         auto data = makeRecord<RecoverData>(RecoverDataSpec{.who = &seat(room, 3), .num = 1});
         // A seat starts at full hp here, so there is nothing to recover: the call reports false
         // and no score is added.
         EXPECT_EQ(sim.recover(data), false);
       },
       0},
      {"a friend draws 2",
       [](ScriptedRoom& room, BenefitSimulation& sim) {
         // The drawn cards are unknown to the simulation, so id 1 stands in for each of them. The
         // score is 90 a card, 2 * 90 = 180 for a friend and -180 for an enemy.
         EXPECT_EQ(sim.drawCards(seat(room, 3), 2), (std::vector<int>{1, 1}));
       },
       180},
      {"an enemy draws 2",
       [](ScriptedRoom& room, BenefitSimulation& sim) { (void)sim.drawCards(seat(room, 2), 2); },
       -180},
      {"a friend discards a hand card of keep value 3.6",
       [this](ScriptedRoom& room, BenefitSimulation& sim) {
         // The id is read before the card is given away, as the move takes it off the front of the
         // pile.
         const int id = room.cards().draw_pile().front();
         give(room, seat(room, 3), {id});
         // The fraction does not survive: at 20 a point, as in the recast case below, 3.6 would
         // cost 72, but the expected 80 is 4 * 20.
         advisor.keep[id] = 3.6;
         const int ids[] = {id};
         sim.throwCard(ids, &seat(room, 3));
       },
       -80},
      {"an enemy's equipment of keep value 4 into the own hand",
       [this](ScriptedRoom& room, BenefitSimulation& sim) {
         const int ids[] = {99};
         room.moveCardTo(ids, CardArea::PlayerEquip, &seat(room, 2));
         // An ASSERT, since the score means nothing unless the card really lies in the enemy's
         // equipment area.
         ASSERT_EQ(seat(room, 2).getCardIds(PlayerCardArea::Equip), std::vector<int>{99});
         advisor.keep[99] = 4;
         sim.obtainCard(seat(room, 1), ids);
       },
       200},
      {"a friend recasts a hand card of keep value 2",
       [this](ScriptedRoom& room, BenefitSimulation& sim) {
         const int id = room.cards().draw_pile().front();
         give(room, seat(room, 3), {id});
         advisor.keep[id] = 2;
         const int ids[] = {id};
         // Two parts add up: the card lost costs 2 * 20 = 40 and the one drawn in return brings
         // 90, so 50 remains.
         EXPECT_EQ(sim.recastCard(ids, seat(room, 3)), std::vector<int>{1});
       },
       -40 + 90},
      {"chained true on an already chained enemy",
       [](ScriptedRoom& room, BenefitSimulation& sim) {
         seat(room, 2).setChained(true);
         // The score follows the value written, not a difference: the enemy is chained already and
         // the 80 is still counted. The face-up case below differs, as it gives 0 for no change.
         sim.setPlayerProperty(seat(room, 2), "chained", Value(true));
       },
       80},
      {"a friend turned face down",
       [](ScriptedRoom& room, BenefitSimulation& sim) {
         sim.setPlayerProperty(seat(room, 3), "faceup", Value(false));
       },
       -330},
      {"a face-up enemy turned face up",
       [](ScriptedRoom& room, BenefitSimulation& sim) {
         sim.setPlayerProperty(seat(room, 2), "faceup", Value(true));
       },
       0},
      {"an enemy's shield from 0 to 2",
       [](ScriptedRoom& room, BenefitSimulation& sim) {
         // A gain for an enemy counts against seat 1, hence the minus sign.
         sim.setPlayerProperty(seat(room, 2), "shield", Value(int64_t{2}));
       },
       -300},
      {"loseHp of 0",
       [](ScriptedRoom& room, BenefitSimulation& sim) {
         EXPECT_EQ(sim.loseHp(seat(room, 2), 0), false);
       },
       0},
      {"loseHp of 1 for an enemy",
       [](ScriptedRoom& room, BenefitSimulation& sim) {
         EXPECT_EQ(sim.loseHp(seat(room, 2), 1), true);
       },
       200},
      {"a virtual damage changes no hp",
       [](ScriptedRoom& room, BenefitSimulation& sim) {
         auto data = damageOf(seat(room, 2));
         data->isVirtualDMG = true;
         // The damage still runs to its end and reports true; it just takes no hp, so there is
         // nothing to score.
         EXPECT_EQ(sim.damage(data), true);
       },
       0},
  };
  // Every case again with a strategy watching the card moves' timing
  // points: unwatched moves are scored without their batch, watched ones
  // through it, and both must score alike.
  TypedTriggerSkill beforeMove("watch_before_move", BeforeCardsMove());
  // Both skills are declared outside the loop so that they outlive the rooms whose logic is given
  // their addresses.
  TypedTriggerSkill afterMove("watch_after_move", AfterCardsMove());
  NeverStops watch;
  for (const bool watched : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (watched ? ", moves watched" : ""));
      advisor.keep.clear();
      // Filled before scene builds the simulation. The names must match the skills above, as
      // triggerAdvice looks them up by name.
      if (watched) advisor.advice = {{"watch_before_move", &watch}, {"watch_after_move", &watch}};
      scene(4, [&](ScriptedRoom& room, BenefitSimulation& sim) {
        if (watched) {
          // Added per scene, since each scene plays a new room with its own logic.
          room.logic->addTriggerSkill(&beforeMove);
          room.logic->addTriggerSkill(&afterMove);
        }
        c.act(room, sim);
        EXPECT_DOUBLE_EQ(sim.benefit(), c.benefit);
      });
      advisor.advice.clear();
    }
  }
  // Shows that the watched half really reached the timing points; otherwise both halves could pass
  // by the unwatched way and prove nothing.
  EXPECT_GT(watch.asked, 0);
}

TEST_F(BenefitSim, QueriesReadTheLiveRoomAndUnmodelledActionsGiveNothing) {
  scene(4, [&](ScriptedRoom& room, BenefitSimulation& sim) {
    const int id = room.cards().draw_pile().front();
    give(room, seat(room, 2), {id});
    EXPECT_EQ(sim.getCardOwner(id), &seat(room, 2));
    EXPECT_EQ(sim.getPlayerById(3), &seat(room, 3));
    // Whatever the areas: the card lies in a hand, not in processing.
    constexpr CardArea kProcessing[] = {CardArea::Processing};
    EXPECT_EQ(sim.getSubcardsByRule(*rulesetEngine().getCardById(id), kProcessing),
              std::vector<int>{id});
    // A copy, so that the comparison after getNCards is against the earlier state and not the pile
    // itself.
    const std::vector<int> pile = room.cards().draw_pile();
    EXPECT_EQ(sim.getNCards(3), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(room.cards().draw_pile(), pile);
    seat(room, 3).setDead(true);
    Player* const list[] = {&seat(room, 4), &seat(room, 3), &seat(room, 2)};
    // The dead seat 3 drops out and the order of the input is kept: 4, 3, 2 becomes 4, 2.
    EXPECT_EQ(sim.deadPlayerFilter(list), (std::vector<Player*>{&seat(room, 4), &seat(room, 2)}));
    seat(room, 3).setDead(false);
    // Questions to a player have no answer in a simulation: a choice comes back empty and an
    // invocation as false, even though choices were offered.
    EXPECT_EQ(sim.askToChoice(seat(room, 1), {.choices = {"a", "b"}}), "");
    EXPECT_FALSE(sim.askToSkillInvoke(seat(room, 1), {.skill_name = "x"}));
    sim.sendLog({.type = "#Damage"});
    EXPECT_DOUBLE_EQ(sim.benefit(), 0);
    EXPECT_EQ(&sim.logic(), &sim);
  });
}

// Repeated because the score has a random part, so a single round could fall inside the bounds by
// luck. At 20 a point the loss of this card would cost 100, far outside them.
TEST_F(BenefitSim, UseFromTheHandCostsOnlyTheJitter) {
  for (int round = 0; round < 20; ++round) {
    scene(4, [&](ScriptedRoom& room, BenefitSimulation& sim) {
      const int id = room.cards().draw_pile().front();
      give(room, seat(room, 1), {id});
      advisor.keep[id] = 5;
      const int ids[] = {id};
      // The reason matters: this is a hand card leaving for processing as part of a use, and it is
      // not charged as a loss.
      sim.moveCardTo(ids, CardArea::Processing, nullptr, {.reason = ReasonUse});
      EXPECT_GT(sim.benefit(), -0.5);
      EXPECT_LE(sim.benefit(), 0.5);
    });
  }
}

// The same whether or not the advisor may advise at timing points: without,
// the effect step runs with no skill-effect record, at the same nesting.
TEST_F(BenefitSim, SlashUseRunsHooksAndItsEffect) {
  for (const bool advising : {true, false}) {
    SCOPED_TRACE(advising ? "advising" : "not advising");
    advisor.seen.clear();
    advisor.advising = advising;
    scene(4, [&](ScriptedRoom& room, BenefitSimulation& sim) {
      advisor.effectDamage = true;
      seat(room, 2).setHp(3);
      CardUseData use{.from = &seat(room, 1), .card = slash()};
      use.addTarget(seat(room, 2));
      sim.useCard(use);
      EXPECT_EQ(advisor.seen,
                (std::vector<std::string>{"use:slash_skill", "effect:slash_skill"}));
      // The use, the card effect and the skill effect around the hook.
      EXPECT_EQ(advisor.effectDepth, 3);
      // The damage of the effect; the virtual card moves nothing.
      EXPECT_DOUBLE_EQ(sim.benefit(), 200);
      // The live hp still stands at 3 after a simulated damage that scored.
      EXPECT_EQ(seat(room, 2).hp(), 3);
    });
  }
  advisor.advising = true;
}

TEST_F(BenefitSim, NullifiedOrDeadTargetTakesNoEffect) {
  struct Case {
    const char* what;
    std::function<void(CardEffectData&)> change;
  };
  const Case kCases[] = {
      {"nullified", [](CardEffectData& e) { e.nullified = true; }},
      {"cancelled out", [](CardEffectData& e) { e.isCancellOut = true; }},
      {"dead target", [](CardEffectData& e) { e.to->setDead(true); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    advisor.seen.clear();
    scene(4, [&](ScriptedRoom& room, BenefitSimulation& sim) {
      CardEffectData data{.from = &seat(room, 1), .card = slash(), .to = &seat(room, 2)};
      data.tos = {&seat(room, 2)};
      c.change(data);
      sim.doCardEffect(makeRecord<CardEffectRecord>(std::move(data)));
      EXPECT_TRUE(advisor.seen.empty());
      // The dead target case marks the live player, so he is revived before the game plays on.
      seat(room, 2).setDead(false);
    });
  }
}

// The victim is the enemy at seat 2, worth 200. Seat 3 is a friend and takes 200 off, seat 4 is an
// enemy and adds 200, so with both chained the sum is 200.
TEST_F(BenefitSim, NatureDamageListsEveryOtherChainedPlayer) {
  struct Case {
    const char* what;
    int damageType;
    std::vector<int> chained;
    std::vector<int64_t> listed;
    double benefit;
  };
  const Case kCases[] = {
      // The target itself is not chained: the simulation lists the chain
      // anyway.
      {"fire, a friend and an enemy chained", kFireDamage, {3, 4}, {3, 4}, 200 - 200 + 200},
      {"fire, a friend chained", kFireDamage, {3}, {3}, 200 - 200},
      {"normal damage does not chain", kNormalDamage, {3, 4}, {}, 200},
  };
  // The deck registers no nature of its own yet.
  installAfterStartUp(instance_->engine(), [](EngineBase& e) {
    // The cast is to a reference, so an engine of another type would throw instead of leaving the
    // nature unregistered.
    dynamic_cast<Engine&>(e).addDamageNature(Value(int64_t{kFireDamage}), Value("fire_damage"));
  });
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    scene(4, [&](ScriptedRoom& room, BenefitSimulation& sim) {
      for (int id : c.chained) seat(room, id).setChained(true);
      auto data = damageOf(seat(room, 2), c.damageType);
      EXPECT_EQ(sim.damage(data), true);
      std::vector<int64_t> listed;
      // The ids are collected in list order, so the comparison checks the order of the chain as
      // well as its members.
      for (const Player* p : data->chain_table) listed.push_back(p->id());
      EXPECT_EQ(listed, c.listed);
      EXPECT_DOUBLE_EQ(sim.benefit(), c.benefit);
    });
  }
}

// Answers true at one seat and notes every seat it is asked at.
class SeatAdvice : public TriggerSkillAdvice {
 public:
  bool getCorrect(BenefitSimulation&, const TriggerEventClass&, Player*, Player& seat,
                  const Value&) const override {
    asked.push_back(seat.id());
    return seat.id() == stopAt;
  }
  // Zero matches no seat, as the ids start at 1, so by default the walk is never ended.
  int64_t stopAt = 0;
  mutable std::vector<int64_t> asked;
};

// With seat 3 as the current player the seats are asked in the order 3, 4, 1, 2, wrapping after
// the last. A stop at seat 1 leaves seat 2 unasked.
TEST_F(BenefitSim, TimingPointsWalkTheSeatsFromTheCurrentPlayer) {
  TypedTriggerSkill hooked("hooked_skill", DamageInflicted());
  // Has the same timing as the other skill but no entry in the advice map. It is added first, so
  // it also shows that a skill without advice does not keep the next one from being asked.
  TypedTriggerSkill unadvised("unadvised_skill", DamageInflicted());
  struct Case {
    const char* what;
    int64_t stopAt;
    std::vector<int64_t> asked;
    std::optional<bool> ran;
    double benefit;
  };
  const Case kCases[] = {
      {"nobody stops it", 0, {3, 4, 1, 2}, true, 200},
      // The answer ends the walk; the damage itself stops only when
      // prevented.
      {"the strategy at seat 1 ends the walk", 1, {3, 4, 1}, true, 200},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SeatAdvice advice;
    advice.stopAt = c.stopAt;
    // Points at this round's local object, so the map is filled anew in each round before a scene
    // can use it.
    advisor.advice = {{"hooked_skill", &advice}};
    scene(4, [&](ScriptedRoom& room, BenefitSimulation& sim) {
      room.logic->addTriggerSkill(&unadvised);
      room.logic->addTriggerSkill(&hooked);
      room.setCurrent(&seat(room, 3));
      seat(room, 3).setPhase(Phase::Play);
      EXPECT_EQ(sim.damage(damageOf(seat(room, 2))), c.ran);
      EXPECT_EQ(advice.asked, c.asked);
      EXPECT_DOUBLE_EQ(sim.benefit(), c.benefit);
    });
  }
  // The last round's advice object is gone by now, and its pointer must not stay behind.
  advisor.advice.clear();
}

TEST_F(BenefitSim, NestingStopsAtTwentyAndUnwindsOnErrors) {
  scene(4, [&](ScriptedRoom& room, BenefitSimulation& sim) {
    const Skill& skill = *slash()->getSkill();
    int ran = 0;
    std::vector<bool> prevented;
    // A named std::function, because the lambda has to pass itself on to the next level, which a
    // lambda held by auto could not do.
    std::function<bool()> nest = [&]() {
      ++ran;
      RecordRef<SkillEffectData> inner = sim.useSkill(seat(room, 1), skill, nest);
      // An empty trigger_break means that the inner use never ran its callback. The entry is added
      // after the inner use returns, so the deepest level writes first and the outermost last.
      prevented.push_back(!inner->trigger_break.has_value());
      return false;
    };
    (void)sim.useSkill(seat(room, 1), skill, nest);
    // The first use and the nested ones share one depth count: callbacks run at depths 1 to 20,
    // and the 21st use is refused without an error.
    EXPECT_EQ(ran, AIGameEvent::kMaxDepth);
    ASSERT_FALSE(prevented.empty());
    // The innermost (21st) never ran its callback; all others did.
    EXPECT_TRUE(prevented.front());
    EXPECT_FALSE(prevented.back());
    EXPECT_EQ(aiEventDepth(), 0);

    // A card that is not the thrower's raises through three open events.
    const int id = room.cards().draw_pile().front();
    give(room, seat(room, 2), {id});
    const int ids[] = {id};
    int depthInside = 0;
    std::function<bool()> wrong = [&]() {
      depthInside = aiEventDepth();
      // Opens events until three are open: the callback sees depth 1, then 2, then 3, and only the
      // third goes on to the throw.
      if (depthInside < 3) return sim.useSkill(seat(room, 1), skill, wrong)->trigger_break.value();
      sim.throwCard(ids, &seat(room, 1));
      return false;
    };
    try {
      (void)sim.useSkill(seat(room, 1), skill, wrong);
      // Reached only if the throw went through, so the test fails even when no exception comes.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Attempt to throw card from false owner!");
    }
    EXPECT_EQ(depthInside, 3);
    // All three events must close while the error passes through them; a depth left over would
    // shrink the room for nesting in later simulations of this thread of play.
    EXPECT_EQ(aiEventDepth(), 0);
  });
}

TEST_F(BenefitSim, AWaitInsideASimulatedEventIsAnError) {
  scene(2, [&](ScriptedRoom& room, BenefitSimulation& sim) {
    const Skill& skill = *slash()->getSkill();
    // Delays are switched on for this test, so that the call below asks for a real wait; the flag
    // is set back at the end.
    room._test_disable_delay = false;
    bool after = false;
    EXPECT_THROW((void)sim.useSkill(seat(room, 1), skill,
                                    [&]() {
                                      room.media().delay(100);
                                      after = true;
                                      return false;
                                    }),
                 Error);
    // The error has to come out of the delay itself, before the next statement of the callback.
    EXPECT_FALSE(after);
    EXPECT_EQ(aiEventDepth(), 0);
    room._test_disable_delay = true;
  });
}

TEST_F(BenefitSim, JudgementCardIsGivenElseTheTopElseIdOne) {
  struct Case {
    const char* what;
    bool emptyPile;
    int given;     // 0: none
    int expected;  // -1: the live top card
  };
  const Case kCases[] = {
      {"empty pile, no card", true, 0, 1},
      {"the live top card", false, 0, -1},
      {"a given card", false, 50, 50},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    scene(4, [&](ScriptedRoom& room, BenefitSimulation& sim) {
      if (c.emptyPile) {
        // Copied first, since moving the cards changes the pile they are read from.
        const std::vector<int> pile = room.cards().draw_pile();
        room.moveCardTo(pile, CardArea::DiscardPile);
        ASSERT_TRUE(room.cards().draw_pile().empty());
      }
      // Zero stands for an empty pile, both here and in the last check, so the two can be compared
      // in every case.
      const int top = room.cards().draw_pile().empty() ? 0 : room.cards().draw_pile().front();
      auto data = makeRecord<JudgeData>(
          JudgeDataSpec{.who = &seat(room, 2),
                        .pattern = Value(".|.|heart"),
                        .card = c.given ? rulesetEngine().getCardById(c.given) : nullptr});
      sim.judge(data);
      ASSERT_NE(data->card(), nullptr);
      EXPECT_EQ(data->card()->id, c.expected < 0 ? top : c.expected);
      // Moves without players are worth nothing, and no result is set.
      EXPECT_DOUBLE_EQ(sim.benefit(), 0);
      EXPECT_FALSE(data->results().has_value());
      // The top card is looked at but not taken: the live pile still begins with the same card,
      // even when it served as the judgement card.
      EXPECT_EQ(room.cards().draw_pile().empty() ? 0 : room.cards().draw_pile().front(), top);
    });
  }
}

// A card skill whose effect round draws two cards for the user and asks
// him to choose a player.
class DrawAndAskSkill : public CardSkill {
 public:
  using CardSkill::CardSkill;
  void onAction(RoomActions& room, CardUseData& use, bool finished) const override {
    // The work belongs to the round before the finish; a call with finished set must not draw
    // again, or the score would rise above 180.
    if (finished) return;
    (void)room.drawCards(*use.from, 2);
    AskToChoosePlayersParams params;
    // Needs a use with at least one target, as front() on an empty list is undefined; the test
    // adds one.
    params.targets = {use.tos.front()};
    params.min_num = params.max_num = 1;
    chosen = room.asks().askToChoosePlayers(*use.from, params);
  }
  // Starts with one null entry on purpose: an empty list afterwards proves that the question was
  // asked and came back without a player.
  mutable std::vector<Player*> chosen{nullptr};
};

TEST_F(BenefitSim, CardHooksLandInTheSimulationAndTheLiveGameStays) {
  // Declared before the game, so it is destroyed after it; the card holds only a pointer to it.
  DrawAndAskSkill skill("draw_and_ask_skill");
  QdTest t(options(4));
  play(t, [&](ScriptedRoom& room) {
    const char* roles[] = {"lord", "rebel", "loyalist", "rebel"};
    for (int i = 1; i <= 4; ++i) seat(room, i).setRole(roles[i - 1]);
    // Both ids are read before the cards move, so index 1 still means the second card. The next
    // line reads index 0 afresh and gets the new top.
    give(room, seat(room, 1), {room.cards().draw_pile()[0], room.cards().draw_pile()[1]});
    give(room, seat(room, 2), {room.cards().draw_pile()[0]});
    const int ownCard = hand(seat(room, 1)).front();
    const int enemyCard = hand(seat(room, 2)).front();

    // Sums what all four seats have received, notices and requests alike, so that a message sent
    // to any one of them shows up.
    auto packets = [&]() {
      size_t n = 0;
      for (int i = 1; i <= 4; ++i)
        n += t.connection(i).notifications().size() + t.connection(i).requests().size();
      return n;
    };
    // Taken after the roles and hands are set and before the simulation is built, so building it
    // is covered by the comparison too.
    const std::string before = encodeCbor(room.serialize());
    const size_t packetsBefore = packets();
    const uint64_t requestsBefore = room.asks().requestsSent();

    BenefitSimulation sim(room, room.logic.get(), seat(room, 1), advisor);
    auto card = slash();
    card->skill = &skill;
    CardUseData use{.from = &seat(room, 1), .card = card};
    use.addTarget(seat(room, 2));
    sim.useCard(use);
    // Two cards drawn give 2 * 90 = 180; the question to the player adds nothing.
    EXPECT_DOUBLE_EQ(sim.benefit(), 180);
    EXPECT_TRUE(skill.chosen.empty());

    // A whole simulated game of moves, hp changes and uses.
    advisor.effectDamage = true;
    // The benefit adds up over calls, so it is cleared to let the check below speak for the
    // following actions alone.
    sim.setBenefit(0);
    const int own[] = {ownCard};
    const int enemy[] = {enemyCard};
    (void)sim.damage(damageOf(seat(room, 2), kFireDamage));
    (void)sim.loseHp(seat(room, 3), 1);
    (void)sim.recover(makeRecord<RecoverData>(RecoverDataSpec{.who = &seat(room, 2)}));
    (void)sim.drawCards(seat(room, 1), 3);
    sim.throwCard(enemy, &seat(room, 2));
    // The same card was thrown just before and can still be obtained, as a simulated move leaves
    // it in seat 2's live hand. In the same way, the own card is recast and then used.
    sim.obtainCard(seat(room, 1), enemy);
    (void)sim.recastCard(own, seat(room, 1));
    CardUseData real{.from = &seat(room, 1), .card = ScriptedRoom::realCard(ownCard)};
    real.addTarget(seat(room, 2));
    sim.useCard(real);
    sim.judge(makeRecord<JudgeData>(JudgeDataSpec{.who = &seat(room, 1)}));
    sim.setPlayerProperty(seat(room, 4), "hp", Value(int64_t{1}));
    // Guards against an empty proof: the actions must have scored something for an unchanged room
    // to mean anything.
    EXPECT_NE(sim.benefit(), 0);

    EXPECT_EQ(encodeCbor(room.serialize()), before);
    EXPECT_EQ(packets(), packetsBefore);
    EXPECT_EQ(room.asks().requestsSent(), requestsBefore);
    EXPECT_EQ(aiEventDepth(), 0);
  });
}

}  // namespace
}  // namespace qd::testing
