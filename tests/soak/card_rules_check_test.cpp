// The card-rules check of the soak: hand-built uses in a four-seat room
// break each rule of the table (and legal uses pass), and a use tampered
// with in a robot game fails the game under the check's name.
#include "tests/soak/card_rules_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "ovra/core/events/usecard.h"
#include "ovra/server/events/registry.h"
#include "tests/ovra/server/events/hp_scene.h"
#include "tests/packages/standard_cards/equip_scene.h"
#include "tests/soak/soak_driver.h"

namespace qd::testing {
namespace {

using Ids = std::vector<int64_t>;
// Not CardTargetRules: the card tests have a suite of that name.
using CardTargetRulesCheck = CardScene;

// Seat 1 uses the card on the targets; each target's victims follow it in
// `subs` (collateral). `fault` is a piece of the verdict, empty for a legal
// use.
struct Case {
  const char* card;
  Ids targets;
  const char* fault;
  Value extra = Value::map();
  Ids subs = {};
};

TEST_F(CardTargetRulesCheck, SoakCheckRefusesWhatEachRuleForbids) {
  QdTest t(options(4));
  play(t, [&](ScriptedRoom& room) {
    // Seats 2 and 4 sit at distance 1 from seat 1, seat 3 at 2. Seat 3
    // holds a card; seat 4 wields a crossbow; seat 2 holds nothing.
    give(room, seat(room, 3), {46});
    equip(room, seat(room, 4), deckCard("crossbow"));
    const Value rescue = Value::map({{"fix_targets", Value::list({2})}});
    const Value bypass = Value::map({{"bypass_distances", true}});
    const Case kCases[] = {
        {"peach", {1}, ""},
        {"peach", {1, 2}, "nothing fixes other targets than the user, seat 1"},
        {"peach", {2}, "", rescue},
        {"peach", {2, 3}, "seat 3 is not among the fixed targets [2]", rescue},
        {"analeptic", {2}, "nothing fixes other targets"},
        {"ex_nihilo", {3}, "nothing fixes other targets"},
        {"lightning", {1, 2, 3, 4}, "nothing fixes other targets"},
        {"lightning", {1, 1}, "seat 1 is a target twice"},
        {"crossbow", {2}, "nothing fixes other targets"},
        {"jink", {2}, "it names players"},
        {"savage_assault", {2, 3, 4}, ""},
        {"savage_assault", {2, 3}, "left out [4]"},
        {"archery_attack", {1, 2, 3, 4}, "not eligible [1]"},
        {"god_salvation", {2, 3, 4}, "left out [1]"},
        {"amazing_grace", {1, 2, 3, 4}, ""},
        {"slash", {2}, ""},
        {"thunder__slash", {3}, "seat 3: out of the user's attack range (distance 2)"},
        {"fire__slash", {3}, "", bypass},
        {"slash", {2, 4}, "2 players chosen, at most 1 allowed"},
        {"slash", {1}, "seat 1: the user himself"},
        {"dismantlement", {3}, ""},
        {"dismantlement", {2}, "seat 2: no card in hand, equipment or judge area"},
        {"snatch", {4}, ""},
        {"snatch", {3}, "seat 3: at distance 2"},
        {"snatch", {3}, "", bypass},
        {"collateral", {4}, "", Value::map(), {1}},
        {"collateral", {3}, "seat 3: wields no weapon", Value::map(), {2}},
        {"collateral", {4}, "victim seat 2 out of his attack range", Value::map(), {2}},
        {"fire_attack", {3}, ""},
        {"fire_attack", {2}, "seat 2: no hand card"},
        {"duel", {3}, ""},
        {"duel", {1}, "seat 1: the user himself"},
        {"indulgence", {1}, "seat 1: the user himself"},
        {"supply_shortage", {3}, "seat 3: at distance 2"},
        {"iron_chain", {1, 2}, ""},
        {"iron_chain", {1, 2, 3}, "3 players chosen, at most 2 allowed"},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(::testing::Message() << c.card << " on " << ::testing::PrintToString(c.targets));
      CardUseData use{.from = &seat(room, 1),
                      .card = rulesetEngine().cloneCard(c.card, std::nullopt, std::nullopt),
                      .extra_data = c.extra};
      for (size_t i = 0; i < c.targets.size(); ++i) {
        Player& to = seat(room, c.targets[i]);
        if (i < c.subs.size()) {
          use.addTarget(to, seat(room, c.subs[i]));
        } else {
          use.addTarget(to);
        }
      }
      const std::string verdict = soak::targetRuleFault(room, use);
      if (*c.fault == '\0') {
        EXPECT_EQ(verdict, "");
        continue;
      }
      EXPECT_NE(verdict.find(c.fault), std::string::npos) << verdict;
      EXPECT_EQ(verdict.rfind(std::string(c.card) + " (card 0) used by seat 1 on [", 0), 0u)
          << verdict;
    }
  });
}

// A rescue asks for the peach with the dying player as fix_targets, but the
// use made of the reply carries no extra data of the request: the game rule
// aims it at the dying player itself. The check takes the rescue as the
// fixing rule: the peach passes on him, and fails on anyone else.
TEST_F(CardTargetRulesCheck, SoakCheckTakesARescueForAFixingRule) {
  std::vector<std::string> trace;
  std::vector<std::string> verdicts;
  Room* judged = nullptr;
  // Before the scene, whose room hooks it.
  PointHook hook(AfterCardUseDeclared(), trace, [&](Value& data) {
    const CardUseData& use = triggerData<CardUseRecord>(data);
    EXPECT_TRUE(use.extra_data.get("fix_targets").isNil());
    verdicts.push_back(soak::targetRuleFault(*judged, use));
    CardUseData wider = use;
    wider.addTarget(*use.from);
    verdicts.push_back(soak::targetRuleFault(*judged, wider));
  });
  QdTest t(options(4));
  inRoleGame(t, {"lord", "rebel", "rebel", "loyalist"}, [&](ScriptedRoom& room) {
    judged = &room;
    room.logic->addTriggerSkill(&hook);
    const int peach = deckCard("peach");
    give(room, seat(room, 1), {peach});
    seat(room, 2).setHp(1);
    room.replies.push_back({.who = 1, .card = peach});
    (void)room.hp().damage(
        makeRecord<DamageData>(DamageDataSpec{.to = &seat(room, 2), .damage = 1}));
    EXPECT_EQ(seat(room, 2).hp(), 1);
  });
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_EQ(verdicts[0], "");
  EXPECT_NE(verdicts[1].find("seat 1 is not among the fixed targets [2]"), std::string::npos)
      << verdicts[1];
}

// The first card of the user-only rule that a robot aims at himself alone
// gets a second target before it is announced: the game fails the
// card-rules check, naming the card and the command that replays the game.
TEST(CardTargetRulesSoak, SoakCheckFailsAGameWithATamperedUse) {
  soak::SoakRunner runner;
  soak::SoakGame game = soak::planSoak(runner.engine(), {.seats = {4}}).at(0);
  std::string tampered;
  game.beforeCheck = [&](Room& room, int64_t) {
    GameEvent* top = room.logic ? room.logic->getCurrentEvent() : nullptr;
    if (!tampered.empty() || !top || &top->event() != &executor::UseCard()) return;
    auto* use = recordOf<CardUseRecord>(top->data());
    if (!use || !use->card || soak::targetRuleOf(*use->card) != soak::TargetRule::UserOnly ||
        use->tos.size() != 1 || use->tos.front() != use->from)
      return;
    for (Player* p : room.cardPlayers()) {
      if (p == use->from || p->dead()) continue;
      use->addTarget(*p);
      tampered = use->card->name;
      return;
    }
  };
  const soak::SoakResult result =
      runner.play(game, soak::Check::CardRules | soak::Check::AiReplies);
  ASSERT_FALSE(tampered.empty()) << "no user-only card used in " << soak::replayCommand(game);
  EXPECT_GT(result.cardUses, 0);
  EXPECT_GE(result.cardRuleFaults, 1);
  bool named = false;
  for (const soak::SoakFailure& f : result.failures) {
    if (f.check != "card rules" || f.detail.rfind(tampered + " (card ", 0) != 0) continue;
    named = true;
    const std::string text = soak::describeFailure(game, f);
    EXPECT_NE(text.find("card rules failed: " + tampered), std::string::npos) << text;
    EXPECT_NE(text.find("the user only rule asks"), std::string::npos) << text;
    EXPECT_NE(text.find("replay: quendrel play --seed"), std::string::npos) << text;
  }
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace qd::testing
