// The computer players' strategies of the built-in content: the card
// strategies' value tables and simulated effects, invoke strategies asked
// in the middle of real events, the active strategies' offers and the
// request skills' defaults.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovra/core/skill_skeleton.h"
#include "ovra/server/ai/strategies/registry.h"
#include "ovra/server/ai/strategy_book.h"
#include "tests/ovra/server/ai/fake_dashboard.h"
#include "tests/packages/standard/hero_scene.h"

namespace qd::testing {
namespace {

// Simulated damage and discards score what the scene says, and only that;
// the rest is the real simulation. Every simulated damage is noted.
struct Scores {
  // Added to the benefit once for each card id in a discarding move: at 1, a move of two cards
  // adds 2. At 0 the move is still noted but leaves the score alone.
  double perDiscardedCard = 0;
  // Added once for each simulated damage, whatever its amount; a damage of 2 points counts no more
  // than one of 1.
  double perDamage = 0;
  // One entry for each discarding move, in the order simulated. Moves to other areas, or to the
  // discard pile for another reason, are not noted.
  std::vector<std::vector<int>> discards;
  std::vector<std::string> damages;
};

// A simulation with fixed prices for two kinds of event. It overrides discards and damage, notes
// them in the shared Scores and reports them as done without running the base class, so no
// simulated hp is lost and no follow-up effects are weighed. Other moves fall through to the real
// simulation. The Scores object is held by reference and has to outlive the simulation.
class ScoredSim : public BenefitSimulation {
 public:
  ScoredSim(DashboardAI& ai, Scores& scores)
      : BenefitSimulation(ai.dashboard().room(), ai.dashboard().logic(), ai.player(), ai),
        scores_(scores) {}
  // A discard scores what the scene says and nothing else, as a damage.
  std::optional<bool> moveCards(std::vector<CardsMoveInfo> moves) override {
    // The flag is kept until the loop ends so that each discarding move of the batch is scored.
    // One such move is enough to skip the base class for the whole batch, so other moves
    // travelling with it are not simulated.
    bool discard = false;
    for (const CardsMoveInfo& m : moves)
      if (m.toArea == CardArea::DiscardPile && m.moveReason == ReasonDiscard) {
        scores_.discards.push_back(m.ids);
        setBenefit(benefit() + scores_.perDiscardedCard * static_cast<double>(m.ids.size()));
        discard = true;
      }
    if (discard) return true;
    return BenefitSimulation::moveCards(std::move(moves));
  }
  std::optional<bool> damage(const RecordRef<DamageData>& d) override {
    // The note reads source, target, amount, type and whether a card is attached: "1>2 x1 type 1
    // card" is seat 1 dealing 1 damage to seat 2 with a card. A missing source or target is
    // written as 0. The tests compare this text exactly, so its format is fixed.
    scores_.damages.push_back(std::to_string(d->from ? d->from->id() : 0) + ">" +
                              std::to_string(d->to ? d->to->id() : 0) + " x" +
                              std::to_string(d->damage) + " type " + std::to_string(d->damageType) +
                              (d->card ? " card" : ""));
    setBenefit(benefit() + scores_.perDamage);
    return true;
  }

 private:
  Scores& scores_;
};

// An AI whose simulations come from the scene's price list. The choice is made on each
// makeSimulation call: with Scores it hands out a ScoredSim, with a null pointer the real
// simulation, so one class serves both the scenes that fix prices and those that do not.
class ScoredAI : public DashboardAI {
 public:
  ScoredAI(AiDashboard& ui, Scores* scores) : DashboardAI(ui), scores_(scores) {}
  std::unique_ptr<AIGameLogic> makeSimulation() override {
    if (!scores_) return DashboardAI::makeSimulation();
    return std::make_unique<ScoredSim>(*this, *scores_);
  }

 private:
  Scores* scores_;
};

// A room whose skill invocations are decided by the skills' invoke
// strategies, asked in the middle of the event that asks.
class StrategyRoom : public HeroRoom {
 public:
  explicit StrategyRoom(NativeRoom& native) : HeroRoom(native) {
    // The hook takes the place of a scripted answer: when an event asks a player whether to invoke
    // a skill, the question goes to that skill's strategy while the event is still running.
    asker().skillInvoke = [this](Player& player, const AskToSkillInvokeParams& params) {
      return askToSkillInvoke(player, params);
    };
  }
  // A new dashboard and AI are built for each question, seated at the player who is asked and tied
  // to the running room and logic. The strategy thus judges the state at that very moment, and
  // nothing kept in the AI carries over from one question to the next.
  bool askToSkillInvoke(Player& player, const AskToSkillInvokeParams& params) {
    FakeDashboard ui;
    ui.self = &player;
    ui.live = this;
    ui.liveLogic = logic.get();
    ScoredAI ai(ui, scores);
    auto* strategy = ai.findStrategyOfSkill<InvokeStrategy>(params.skill_name);
    // A skill without an invoke strategy and a strategy that gives no opinion both count as a
    // refusal. The log below therefore shows "no" for either; it records what was decided, not
    // why.
    const bool yes = strategy && strategy->think(ai).value_or(false);
    decisions.emplace_back(params.skill_name, yes);
    return yes;
  }
  std::vector<std::pair<std::string, bool>> decisions;
  // Null by default, which leaves the strategies on the real simulation. A scene that wants fixed
  // prices points this at its own Scores before the first event, and that object has to live until
  // the scene ends.
  Scores* scores = nullptr;
};

class ContentStrategies : public HeroScene {
 protected:
  QdTest::Options strategyOptions(int seats) {
    // The audit is bound to the room just built, so it is made anew together with it. Tests that
    // play several scenes get a fresh room and a fresh audit in each.
    return {.seats = seats, .makeRoom = [this](NativeRoom& native) {
              auto room = std::make_unique<StrategyRoom>(native);
              audit_ = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }
  // Four seats: 1 lord, 2 rebel, 3 loyalist, 4 rebel.
  void scene(const std::function<void(StrategyRoom&)>& body) {
    // The running test lives on this stack frame, and test_ points to it just for the length of
    // play. Hence warnings() can be called from inside a scene's body, but not before or after it.
    QdTest t(strategyOptions(4));
    test_ = &t;
    play(t, [&](ScriptedRoom& room) {
      room.settings.asMap().set("gameMode", "aaa_role_mode");
      const char* roles[] = {"lord", "rebel", "loyalist", "rebel"};
      // Roles are set before the body runs, because the strategies' choices depend on them. With
      // this seating, seat 1 treats seat 3 as a friend and seats 2 and 4 as enemies, and the
      // expected decisions below rest on that.
      for (int i = 1; i <= 4; ++i) seat(room, i).setRole(roles[i - 1]);
      body(dynamic_cast<StrategyRoom&>(room));
    });
    test_ = nullptr;
  }
  // A dashboard for seat 1 of the room.
  void seatUi(StrategyRoom& room, int64_t id = 1) {
    // These are plain pointers into the current room, while ui itself is a member that stays
    // between scenes. A test that plays several scenes and uses ui has to call this again in each
    // one.
    ui.self = &seat(room, id);
    ui.live = &room;
    ui.liveLogic = room.logic.get();
  }
  // Warnings logged so far in the running scene.
  size_t warnings() const { return test_->host().logsAt(LogLevel::Warning).size(); }
  FakeDashboard ui;
  QdTest* test_ = nullptr;
};

// The answers come back in the order asked. An empty result means the skill was never asked, which
// is different from "no", so comparing with a one-element list also proves that the question came
// up exactly once.
std::vector<std::string> decisionsOf(const StrategyRoom& room, std::string_view skill) {
  std::vector<std::string> out;
  for (const auto& [name, yes] : room.decisions)
    if (name == skill) out.push_back(yes ? "yes" : "no");
  return out;
}

TEST_F(ContentStrategies, CardStrategiesCarryTheirValueTables) {
  struct Case {
    const char* skill;
    double keep, use, priority;
  };
  constexpr Case kCases[] = {
      {"slash_skill", 3.6, 4.5, 2.6},
      {"jink_skill", 5.2, 8.9, 0},
      {"peach_skill", 7, 6, 0.9},
      {"dismantlement_skill", 3.44, 5.6, 4.4},
      {"snatch_skill", 3.46, 9, 4.3},
      {"duel_skill", 3.42, 3.7, 2.9},
      {"collateral_skill", 3.40, 5.8, 2.75},
      {"ex_nihilo_skill", 3.9, 10, 9.3},
      {"nullification_skill", 3.9, 8, 0},
      {"savage_assault_skill", 3.36, 3.9, 3.5},
      {"archery_attack_skill", 3.38, 3.8, 3.35},
      {"god_salvation_skill", 3.32, 2, 1.1},
      {"amazing_grace_skill", -1, 3, 1.2},
      {"indulgence_skill", 3.5, 8, 0.5},
      {"lightning_skill", -1, 0, 0},
      {"default_equip_skill", 2.02, 2.04, 4.1},
      {"thunder__slash_skill", 3.66, 4.55, 2.5},
      {"fire__slash_skill", 3.63, 4.6, 2.5},
      {"analeptic_skill", 4.1, 5.98, 3.0},
      {"iron_chain_skill", 3.34, 5.4, 9.1},
      {"fire_attack_skill", 3.3, 4.8, 4.5},
      {"supply_shortage_skill", 3.48, 7, 0.5},
  };
  // The dashboard is left empty, with no player or room behind it, so the values read here cannot
  // depend on the state of a game.
  FakeDashboard none;
  DashboardAI ai(none);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.skill);
    auto* s = ai.findStrategyOfSkill<CardSkillStrategy>(c.skill);
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(s->keepValue(ai), c.keep);
    EXPECT_DOUBLE_EQ(s->useValue(ai), c.use);
    EXPECT_DOUBLE_EQ(s->usePriority(ai), c.priority);
  }
  // A card is worth its skill's keep value; equipment its common one.
  EXPECT_DOUBLE_EQ(ai.getCardValue(deckCard("peach")), 7);
  // The eight diagram has no row of its own. Its 2.02 is the keep value of "default_equip_skill"
  // in the table above.
  EXPECT_DOUBLE_EQ(ai.getCardValue(deckCard("eight_diagram")), 2.02);
}

TEST_F(ContentStrategies, SkillsWithoutStrategiesRegisterNone) {
  FakeDashboard none;
  DashboardAI ai(none);
  for (const char* skill : {"ganglie", "guicai", "jiuyuan", "kongcheng", "rende", "wushuang",
                            "qingguo", "qixi", "wusheng", "lijian", "liuli", "spear_skill&",
                            "#guding_blade_skill", "#vine_skill", "recast"}) {
    SCOPED_TRACE(skill);
    // A strategy is looked up by skill name and kind together, so finding none of one kind says
    // nothing about the others. All three kinds are asked for here, while the request skills below
    // are asked for the active kind alone.
    EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>(skill), nullptr);
    EXPECT_EQ(ai.findStrategyOfSkill<ActiveStrategy>(skill), nullptr);
    EXPECT_EQ(ai.findStrategyOfSkill<CardSkillStrategy>(skill), nullptr);
  }
  for (const char* skill : {"choose_players_to_move_card_in_board", "userealcard_skill",
                            "virtual_viewas"})
    EXPECT_EQ(ai.findStrategyOfSkill<ActiveStrategy>(skill), nullptr) << skill;
}

// Exactly these skills file computer-player strategies; every other
// skill of the built-in content, its plain tables included, files none.
TEST_F(ContentStrategies, OnlyTheseSkillsFileStrategies) {
  const std::set<std::string, std::less<>> kWithStrategies = {
      // card skills
      "slash_skill", "jink_skill", "peach_skill", "dismantlement_skill", "snatch_skill",
      "duel_skill", "collateral_skill", "ex_nihilo_skill", "nullification_skill",
      "savage_assault_skill", "archery_attack_skill", "god_salvation_skill",
      "amazing_grace_skill", "indulgence_skill", "lightning_skill", "default_equip_skill",
      "thunder__slash_skill", "fire__slash_skill", "analeptic_skill", "iron_chain_skill",
      "fire_attack_skill", "supply_shortage_skill",
      // equipment
      "#double_swords_skill", "#ice_sword_skill", "#kylin_bow_skill", "#eight_diagram_skill",
      "#fan_skill",
      // generals
      "biyue", "jizhi", "lianying", "fankui", "hujia", "jianxiong", "guanxing", "keji",
      "luoshen", "luoyi", "tiandu", "tieqi", "xiaoji", "yiji", "yingzi", "tuxi", "fanjian",
      "jieyin", "kurou", "qingnang", "zhiheng",
      // request skills
      "discard_skill", "choose_cards_skill", "choose_players_skill", "ex__choose_skill",
      "distribution_select_skill", "spin_skill"};
  std::vector<std::string> filing;
  // The result is compared as a sequence with a sorted set, so this loop has to meet the names in
  // ascending order. The match is exact both ways: a skill that gains or loses its strategies
  // needs the set above changed too.
  for (const auto& [name, skel] : rulesetEngine().skill_skels) {
    // Skeletons that are not of the effect kind give null here and are passed over; they cannot
    // hold a list of strategies to look at.
    const auto* effects = dynamic_cast<const EffectSkeleton*>(skel);
    if (effects && !effects->ai_strategies.empty()) filing.push_back(name);
  }
  EXPECT_EQ(filing, std::vector<std::string>(kWithStrategies.begin(), kWithStrategies.end()));
}

// The simulated effects, each on a recording simulation of seat 1's use
// on seat 2.
TEST_F(ContentStrategies, CardEffectsAreSimulatedAsTabled) {
  struct Case {
    const char* card;
    std::vector<std::string> damages;
  };
  // The ending " card" tells whether the simulated damage carries the card used. The slashes and
  // the fire attack pass it on; the duel and the two mass attacks do not. The number after "type"
  // is 1 for the plain attacks, 2 for the thunder slash and 3 for the two fire cards. A jink
  // simulates no damage at all.
  const Case kCases[] = {
      {"slash", {"1>2 x1 type 1 card"}},
      {"duel", {"1>2 x1 type 1"}},
      {"savage_assault", {"1>2 x1 type 1"}},
      {"archery_attack", {"1>2 x1 type 1"}},
      {"fire__slash", {"1>2 x1 type 3 card"}},
      {"thunder__slash", {"1>2 x1 type 2 card"}},
      {"fire_attack", {"1>2 x1 type 3 card"}},
      {"jink", {}},
  };
  scene([&](StrategyRoom& room) {
    seatUi(room);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.card);
      // Made anew for each card, so the notes of one case do not run into the next. Both prices
      // stay at 0, because this test looks at the notes and not at the benefit.
      Scores scores;
      ScoredAI ai(ui, &scores);
      auto* s = ai.findStrategyOfSkill<CardSkillStrategy>(std::string(c.card) + "_skill");
      ASSERT_NE(s, nullptr);
      ScoredSim sim(ai, scores);
      CardEffectData effect{.from = &seat(room, 1),
                            .card = ScriptedRoom::realCard(deckCard(c.card)),
                            .to = &seat(room, 2)};
      // The effect is called directly on a hand-made simulation. No card is really used, so no
      // response or triggered skill in the room can change what is noted.
      s->onEffect(ai, sim, effect);
      EXPECT_EQ(scores.damages, c.damages);
    }
  });
}

TEST_F(ContentStrategies, RecoveriesAndEquipTargetsAreSimulatedAsTabled) {
  scene([&](StrategyRoom& room) {
    seatUi(room);
    DashboardAI ai(ui);
    Player& self = seat(room, 1);
    Player& friendly = seat(room, 3);
    auto effectOn = [&](const char* card, Player& to) {
      return CardEffectData{
          .from = &self, .card = ScriptedRoom::realCard(deckCard(card)), .to = &to};
    };
    // Runs just the effect inside a simulation of the AI and returns the benefit it gathered. The
    // real hp does not move, which is why the same wounded player can be measured several times in
    // a row.
    auto benefitOf = [&](const char* skill, CardEffectData effect) {
      return ai.getBenefitOfEvents([&](AIGameLogic& logic) {
        ai.findStrategyOfSkill<CardSkillStrategy>(skill)->onEffect(ai, logic, effect);
      });
    };
    // At full hp a god salvation heals nothing; a peach tests no wound.
    friendly.setHp(4);
    EXPECT_EQ(benefitOf("god_salvation_skill", effectOn("god_salvation", friendly)), 0);
    friendly.setHp(3);
    // The score for one healed point is kept and not written as a number. The peach is then held
    // to the same figure, so the test shows that the two agree without fixing what a point of hp
    // is worth.
    const double healed = benefitOf("god_salvation_skill", effectOn("god_salvation", friendly));
    EXPECT_GT(healed, 0);
    EXPECT_EQ(benefitOf("peach_skill", effectOn("peach", friendly)), healed);
    // An analeptic heals only when it rescues.
    CardEffectData drink = effectOn("analeptic", friendly);
    // The friend is still at 3 hp here, so the zero comes from the missing rescue mark and not
    // from full health. Setting the mark on the same effect is the sole change before the next
    // check.
    EXPECT_EQ(benefitOf("analeptic_skill", drink), 0);
    drink.extra_data = Value::map({{"analepticRecover", true}});
    EXPECT_GT(benefitOf("analeptic_skill", drink), 0);

    // An equipment used without a target goes to its user.
    CardUseData use{.from = &self, .card = ScriptedRoom::realCard(deckCard("eight_diagram"))};
    // The use is passed by reference and filled in by the strategy: tos starts empty and ends with
    // the user as its one entry.
    ai.findStrategyOfSkill<CardSkillStrategy>("default_equip_skill")
        ->onUse(ai, *ai.makeSimulation(), use);
    ASSERT_EQ(use.tos.size(), 1u);
    EXPECT_EQ(use.tos.front(), &self);
  });
}

TEST_F(ContentStrategies, ReuseMarkersShareBiyuesStrategy) {
  FakeDashboard none;
  DashboardAI ai(none);
  auto* biyue = ai.findStrategyOfSkill<InvokeStrategy>("biyue");
  ASSERT_NE(biyue, nullptr);
  // Comparing the pointers shows that one strategy object is shared and not copied. It goes on
  // carrying the name "biyue" even when found through another skill, so code that reads skill_name
  // from it does not learn which skill asked.
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("jizhi"), biyue);
  EXPECT_EQ(ai.findStrategyOfSkill<InvokeStrategy>("lianying"), biyue);
  EXPECT_EQ(biyue->skill_name, "biyue");
}

TEST_F(ContentStrategies, JizhiInvokesThroughBiyuesRule) {
  scene([&](StrategyRoom& room) {
    Player& self = seat(room, 1);
    grant(room, self, "jizhi");
    const int ex = deckCard("ex_nihilo");
    give(room, self, {ex});
    CardUseData use{.from = &self, .card = ScriptedRoom::realCard(ex)};
    use.addTarget(self);
    // The card is really used, so the question reaches the strategy through the normal course of
    // the event. The expected list holds one "yes", which also fails if the skill is not asked or
    // is asked twice.
    room.uses().useCard(use);
    EXPECT_EQ(decisionsOf(room, "jizhi"), std::vector<std::string>{"yes"});
  });
}

TEST_F(ContentStrategies, TieqiJudgesAgainstEnemiesOnly) {
  scene([&](StrategyRoom& room) {
    Player& self = seat(room, 1);
    grant(room, self, "tieqi");
    slash(room, self, {&seat(room, 3)});
    EXPECT_EQ(decisionsOf(room, "tieqi"), std::vector<std::string>{"no"}) << "a friend";
    // The second slash is marked as an extra use, since one has already been used in this scene.
    // The log of decisions keeps growing, so the next check sees the earlier "no" followed by the
    // new "yes".
    slash(room, self, {&seat(room, 2)}, 0, /*extraUse=*/true);
    EXPECT_EQ(decisionsOf(room, "tieqi"), (std::vector<std::string>{"no", "yes"}));
  });
}

// A card thrown is worth 1 and a damage 2: one card is not worth the
// damage, two are (1.1 x 2 > 2).
TEST_F(ContentStrategies, IceSwordWeighsUpToTwoCardsAgainstTheDamage) {
  // With one card the weighed discard is 1.1 x 1 = 1.1, below the 2 of the damage, so the answer
  // is "no"; two cards tip it. Each count is played in a room of its own with new Scores, so the
  // notes belong to that count alone.
  for (int cards : {1, 2}) {
    SCOPED_TRACE(cards);
    Scores scores{.perDiscardedCard = 1, .perDamage = 2, .discards = {}, .damages = {}};
    scene([&](StrategyRoom& room) {
      room.scores = &scores;
      Player& self = seat(room, 1);
      Player& enemy = seat(room, 2);
      equip(room, self, deckCard("ice_sword"));
      std::vector<int> held;
      // The last argument picks a different jink of the deck each time. Without it the same card
      // id would be listed twice and the enemy would not hold two cards.
      for (int i = 0; i < cards; ++i) held.push_back(deckCard("jink", std::nullopt, i));
      give(room, enemy, held);
      slash(room, self, {&enemy});
      EXPECT_EQ(decisionsOf(room, "#ice_sword_skill"),
                std::vector<std::string>{cards == 2 ? "yes" : "no"});
      // The notes are there even when the answer is "no", because the strategy tries out both the
      // discard and the damage before it decides. The last entry of each list is the trial
      // compared here.
      ASSERT_FALSE(scores.discards.empty());
      EXPECT_EQ(scores.discards.back().size(), static_cast<size_t>(cards))
          << "all his cards, up to two";
      EXPECT_EQ(scores.damages.back(), "1>2 x1 type 1 card") << "the same damage";
    });
  }
}

TEST_F(ContentStrategies, EightDiagramJudgesWithAnEmptyHand) {
  scene([&](StrategyRoom& room) {
    Player& self = seat(room, 2);
    equip(room, self, deckCard("eight_diagram"));
    // An empty hand makes sure that no held jink can answer the request, so the result has to come
    // through the eight diagram.
    ASSERT_TRUE(self.isKongcheng());
    // The judgement turns over the top card of the pile, so placing a red card there fixes its
    // outcome.
    putOnTop(room, deckCard("peach"));
    // The call names the base class to step past the override in the test's asker. The real
    // request then runs, and with it the skills that may answer before the player does.
    RecordRef<CardUseRecord> jink =
        room.asker().RoomAsker::askToUseCard(self, {.skill_name = "jink", .pattern = "jink"});
    EXPECT_EQ(decisionsOf(room, "#eight_diagram_skill"), std::vector<std::string>{"yes"});
    EXPECT_NE(jink, nullptr) << "the red judgement answers";
  });
}

TEST_F(ContentStrategies, KylinBowThrowsAnEnemysHorseOnly) {
  struct Case {
    int64_t target;
    const char* decision;
  };
  // Both targets wear the same horse and the attacker the same bow, so the role of the target is
  // what separates the two answers.
  constexpr Case kCases[] = {{2, "yes"}, {3, "no"}};  // a rebel, the loyalist
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.target);
    scene([&](StrategyRoom& room) {
      Player& self = seat(room, 1);
      Player& target = seat(room, c.target);
      equip(room, self, deckCard("kylin_bow"));
      equip(room, target, deckCard("dilu"));
      slash(room, self, {&target});
      EXPECT_EQ(decisionsOf(room, "#kylin_bow_skill"), std::vector<std::string>{c.decision});
    });
  }
}

// The lord asks the Wei players for a jink when one of them is a friend
// and either holds the eight diagram or the lord himself has few jinks.
TEST_F(ContentStrategies, HujiaAsksForAFriendlyWeiJink) {
  struct Case {
    const char* what;
    int64_t wei;
    int jinks;
    bool eightDiagram;
    bool invokes;
  };
  // The first two rows put the limit for the lord's own hand between one jink and two. The third
  // shows that a friend's eight diagram lifts that limit, and the last that an enemy does not
  // count even when the lord has no jink at all.
  constexpr Case kCases[] = {
      {"a Wei friend, one jink at hand", 3, 1, false, true},
      {"a Wei friend, two jinks at hand", 3, 2, false, false},
      {"a Wei friend with the eight diagram, two jinks", 3, 2, true, true},
      {"a Wei enemy only, no jink", 2, 0, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    scene([&](StrategyRoom& room) {
      seatUi(room);
      // The kingdoms are evened out first, so the player set to "wei" afterwards is the one Wei
      // player at the table, whatever generals the seats were given.
      for (int64_t id = 1; id <= 4; ++id) seat(room, id).setKingdom("shu");
      Player& wei = seat(room, c.wei);
      wei.setKingdom("wei");
      if (c.eightDiagram) equip(room, wei, deckCard("eight_diagram"));
      std::vector<int> jinks;
      for (int i = 0; i < c.jinks; ++i) jinks.push_back(deckCard("jink", std::nullopt, i));
      give(room, seat(room, 1), jinks);
      DashboardAI ai(ui);
      auto* hujia = ai.findStrategyOfSkill<InvokeStrategy>("hujia");
      ASSERT_NE(hujia, nullptr);
      // The strategy returns an optional, and an empty one is not equal to false. The refusing
      // rows therefore demand a clear "no" and would fail on a missing opinion.
      EXPECT_EQ(hujia->think(ai), c.invokes);
    });
  }
}

TEST_F(ContentStrategies, LuoyiWantsASlashOrADuelAtHand) {
  scene([&](StrategyRoom& room) {
    seatUi(room);
    DashboardAI ai(ui);
    auto* luoyi = ai.findStrategyOfSkill<InvokeStrategy>("luoyi");
    ASSERT_NE(luoyi, nullptr);
    give(room, seat(room, 1), {deckCard("peach")});
    EXPECT_EQ(luoyi->think(ai), false);
    // The duel is added to the peach already held, so the answer changes because of this one card.
    give(room, seat(room, 1), {deckCard("duel")});
    EXPECT_EQ(luoyi->think(ai), true);
  });
}

// ---- active strategies ----

TEST_F(ContentStrategies, ActiveStrategiesRefuseWithoutWhatTheyNeed) {
  scene([&](StrategyRoom& room) {
    seatUi(room);
    // The dashboard allows each card and each target, so a refusal below has to come from the
    // strategy's own conditions and not from a selection the dashboard blocked.
    ui.cardEnabled = [](const FakeDashboard&, int) { return true; };
    ui.targetEnabled = [](const FakeDashboard&, const Player*) { return true; };
    DashboardAI ai(ui);
    struct Case {
      const char* skill;
      std::vector<int> cards;
      bool targets;
    };
    const Case kCases[] = {
        {"fanjian", {}, true},      // no hand card
        {"jieyin", {deckCard("slash")}, true},  // one card only
        {"jieyin", {deckCard("slash"), deckCard("jink")}, false},
        {"qingnang", {}, true},
        {"qingnang", {deckCard("slash")}, false},
        {"zhiheng", {}, false},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.skill) + " " + std::to_string(c.cards.size()));
      // The AI reads the dashboard by reference, so changing the offered cards and targets here is
      // enough to set up the next case without building a new AI.
      ui.cards = c.cards;
      ui.targets = c.targets ? std::vector<Player*>{&seat(room, 2)} : std::vector<Player*>{};
      auto* s = ai.findStrategyOfSkill<ActiveStrategy>(c.skill);
      ASSERT_NE(s, nullptr);
      Outcome<ActiveDecision> out = s->think(ai);
      EXPECT_FALSE(out.result);
      // A refusal carries a value far below zero next to the empty result, so it also loses when
      // outcomes are compared by value alone.
      EXPECT_EQ(out.value, -1000);
    }
  });
}

TEST_F(ContentStrategies, ActiveStrategiesOfferTheirSelections) {
  scene([&](StrategyRoom& room) {
    seatUi(room);
    Player& self = seat(room, 1);
    const std::vector<int> hand = {deckCard("slash"), deckCard("jink"), deckCard("peach")};
    give(room, self, hand);
    ui.cards = hand;
    ui.cardEnabled = [](const FakeDashboard&, int) { return true; };
    ui.targets = {&seat(room, 2), &seat(room, 3)};
    ui.targetEnabled = [](const FakeDashboard&, const Player*) { return true; };
    // Both players are wounded to the same hp, so there is something to heal on either side, and
    // the choice between them turns on friend or enemy.
    seat(room, 2).setHp(3);
    seat(room, 3).setHp(3);
    DashboardAI ai(ui);
    // Each strategy is asked on the same unchanged dashboard. They return a proposal and do not
    // play it, so the order of the questions below does not matter.
    auto think = [&](const char* skill) {
      return ai.findStrategyOfSkill<ActiveStrategy>(skill)->think(ai);
    };
    // Every keep value lies below 45: zhiheng offers the whole hand.
    Outcome<ActiveDecision> zhiheng = think("zhiheng");
    ASSERT_TRUE(zhiheng.result);
    EXPECT_EQ(zhiheng.result->cards, hand);
    // Jieyin the first two cards; qingnang the first one. Healing the
    // loyalist beats healing the rebel.
    Outcome<ActiveDecision> jieyin = think("jieyin");
    ASSERT_TRUE(jieyin.result);
    EXPECT_EQ(jieyin.result->cards, (std::vector<int>{hand[0], hand[1]}));
    EXPECT_EQ(jieyin.result->targets, std::vector<Player*>{&seat(room, 3)});
    Outcome<ActiveDecision> qingnang = think("qingnang");
    ASSERT_TRUE(qingnang.result);
    EXPECT_EQ(qingnang.result->cards, std::vector<int>{hand[0]});
    EXPECT_EQ(qingnang.result->targets, std::vector<Player*>{&seat(room, 3)});
    // Fanjian hurts the rebel rather than the loyalist.
    Outcome<ActiveDecision> fanjian = think("fanjian");
    ASSERT_TRUE(fanjian.result);
    EXPECT_EQ(fanjian.result->targets, std::vector<Player*>{&seat(room, 2)});
    // Kurou selects nothing and is valued by its simulation.
    Outcome<ActiveDecision> kurou = think("kurou");
    ASSERT_TRUE(kurou.result);
    EXPECT_TRUE(kurou.result->cards->empty());
    // The figure itself is left open, as it comes out of the real simulation; the check is just
    // that a value was worked out.
    EXPECT_TRUE(kurou.value.has_value());
  });
}

// ---- the request skills ----

// The dashboard of an active-skill request over seat 1's cards: a card
// lights while fewer than `num` are chosen, OK within min_num … num.
void cardRequest(FakeDashboard& ui, const std::vector<int>& cards, int min, int max) {
  ui.cards = cards;
  // The limits are captured by value, because the callbacks stay in ui after this function has
  // returned. The selection is read from the dashboard at each call, so cards go dark as soon as
  // the maximum is chosen.
  ui.cardEnabled = [max](const FakeDashboard& d, int) {
    return static_cast<int>(d.selectedCards.size()) < max;
  };
  ui.ok = [min, max](const FakeDashboard& d) {
    const int n = static_cast<int>(d.selectedCards.size());
    return n >= min && n <= max;
  };
}

// The order is fixed: cancelable is at index 2 and the data map at index 3. Tests below reach into
// that last slot by number to read the quotas or change the asking skill.
Value request(const char* skill, bool cancelable, Value data) {
  return Value::list({Value(skill), Value(""), Value(cancelable), std::move(data)});
}

std::vector<int> subcardsOf(const Value& reply) {
  std::vector<int> out;
  const Value& subcards = reply.get("card").get("subcards");
  // A reply without a card list gives the same empty result as one that lists no cards. Where the
  // difference matters, a test also has to check that the reply is not nil or that it names the
  // skill.
  if (!subcards.isList()) return out;
  for (const Value& id : subcards.asList()) out.push_back(static_cast<int>(id.asInt()));
  return out;
}

TEST_F(ContentStrategies, ChooseCardsDefaults) {
  scene([&](StrategyRoom& room) {
    seatUi(room);
    const std::vector<int> hand = {deckCard("slash"), deckCard("jink"), deckCard("peach")};
    give(room, seat(room, 1), hand);
    DashboardAI ai(ui);
    auto* active = ai.findStrategyOfSkill<ActiveStrategy>("choose_cards_skill");
    ASSERT_NE(active, nullptr);
    // The same skill name files two kinds of strategy. This one just picks the cards; the active
    // one above turns a choice into the full reply sent back.
    auto* fallback = ai.findStrategyOfSkill<CardsStrategy>("choose_cards_skill");
    ASSERT_NE(fallback, nullptr);

    // Cancelable: no card, which the request itself takes as an empty
    // answer when it allows none.
    cardRequest(ui, hand, 0, 2);
    ui.requestData = request("choose_cards_skill", true,
                             Value::map({{"num", 2}, {"min_num", 0}, {"skillName", "none"}}));
    EXPECT_EQ(fallback->chooseCards(ai).result, std::vector<int>{});
    StrategyReply reply = active->makeReply(ai);
    EXPECT_EQ(subcardsOf(reply.reply), std::vector<int>{});
    // Naming the skill proves that a reply was given; the empty card list checked before it would
    // look the same for no reply at all.
    EXPECT_EQ(reply.reply.get("card").get("skill"), Value("choose_cards_skill"));
    // When it needs a card, an empty answer would be refused: none is given.
    cardRequest(ui, hand, 1, 2);
    ui.requestData = request("choose_cards_skill", true,
                             Value::map({{"num", 2}, {"min_num", 1}, {"skillName", "none"}}));
    EXPECT_TRUE(active->makeReply(ai).reply.isNil());

    // The pindian request: one random hand card.
    cardRequest(ui, hand, 1, 1);
    ui.requestData = request("choose_cards_skill", false,
                             Value::map({{"num", 1},
                                         {"min_num", 1},
                                         {"include_equip", false},
                                         {"pattern", "."},
                                         {"reason", "pindian"}}));
    // The pick is random, so the test asks for one card out of the hand and not for a particular
    // one. The size is asserted first because the next line reads the first element.
    const std::vector<int> picked = subcardsOf(active->makeReply(ai).reply);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_NE(std::find(hand.begin(), hand.end(), picked[0]), hand.end());
  });
}

TEST_F(ContentStrategies, DiscardDefaultThrowsTheCheapestCards) {
  scene([&](StrategyRoom& room) {
    seatUi(room);
    const int peach = deckCard("peach"), slash = deckCard("slash"), jink = deckCard("jink"),
              lightning = deckCard("lightning");
    const std::vector<int> hand = {peach, slash, jink, lightning};
    give(room, seat(room, 1), hand);
    cardRequest(ui, hand, 2, 4);
    ui.requestData = request("discard_skill", false,
                             Value::map({{"num", 4}, {"min_num", 2}, {"skillName", "phase_discard"}}));
    DashboardAI ai(ui);
    StrategyReply reply = ai.findStrategyOfSkill<ActiveStrategy>("discard_skill")->makeReply(ai);
    // By keep value the hand runs lightning -1, slash 3.6, jink 5.2, peach 7. Two cards are
    // needed, so the first two of that order go, although up to four may be thrown. The reply
    // lists them by value and not in the order of the hand.
    EXPECT_EQ(subcardsOf(reply.reply), (std::vector<int>{lightning, slash}));
    EXPECT_TRUE(reply.reply.get("targets").isList());
    // Cancelable: none thrown.
    ui.requestData = request("discard_skill", true,
                             Value::map({{"num", 4}, {"min_num", 0}, {"skillName", "phase_discard"}}));
    // The limits have to move together with the request: with the old minimum of 2 the dashboard
    // would not accept the empty choice expected below.
    cardRequest(ui, hand, 0, 4);
    reply = ai.findStrategyOfSkill<ActiveStrategy>("discard_skill")->makeReply(ai);
    EXPECT_EQ(subcardsOf(reply.reply), std::vector<int>{});
    EXPECT_EQ(reply.value, 0);
  });
}

// Handing out 3 cards to A (who may take none) or B (who may take 2):
// B gets 2, never a share nobody may take.
TEST_F(ContentStrategies, DistributionDefaultFitsTheRoomiestQuota) {
  scene([&](StrategyRoom& room) {
    seatUi(room);
    Player& a = seat(room, 2);
    Player& b = seat(room, 3);
    const std::vector<int> cards = {deckCard("slash"), deckCard("jink"), deckCard("peach")};
    give(room, seat(room, 1), cards);
    // The quotas are read from the current request at each call, so ask can change them without
    // setting the callbacks again. A player who is not in the list counts as having a quota of 0.
    auto quotaOf = [&](const FakeDashboard& d, const Player* p) -> int {
      const Value quotas = d.requestData.at(3).get("residued_list");
      const Value& q = quotas.get(std::to_string(p->id()));
      return q.isInt() ? static_cast<int>(q.asInt()) : 0;
    };
    ui.cards = cards;
    ui.targets = {&a, &b};
    ui.cardEnabled = [&](const FakeDashboard& d, int) {
      // The limit is the larger quota, but at most 3. With quotas 0 and 2 a first and a second
      // card can be chosen and the third stays dark.
      const int most = std::max(quotaOf(d, &a), quotaOf(d, &b));
      return static_cast<int>(d.selectedCards.size()) < std::min(3, most);
    };
    ui.targetEnabled = [&](const FakeDashboard& d, const Player* p) {
      // One target at most, and just a player whose quota holds the cards already chosen. With two
      // cards selected, A at 0 is dark and B at 2 lights, so the choice of cards decides who can
      // receive them.
      return d.selectedTargets.empty() &&
             static_cast<int>(d.selectedCards.size()) <= quotaOf(d, p);
    };
    ui.ok = [](const FakeDashboard& d) {
      return !d.selectedCards.empty() && d.selectedTargets.size() == 1;
    };
    auto ask = [&](int quotaA, int quotaB) {
      ui.requestData =
          request("distribution_select_skill", false,
                  Value::map({{"cards", Value::list({cards[0], cards[1], cards[2]})},
                              {"max_num", 3},
                              {"targets", Value::list({a.id(), b.id()})},
                              {"residued_list", Value::map({{std::to_string(a.id()), quotaA},
                                                            {std::to_string(b.id()), quotaB}})},
                              {"skillName", "yiji"}}));
      DashboardAI ai(ui);
      return ai.findStrategyOfSkill<ActiveStrategy>("distribution_select_skill")->makeReply(ai);
    };
    StrategyReply reply = ask(0, 2);
    ASSERT_FALSE(reply.reply.isNil());
    EXPECT_EQ(subcardsOf(reply.reply).size(), 2u);
    EXPECT_EQ(reply.reply.get("targets"), Value::list({b.id()}));
    // With both quotas at 0 no card can be chosen, so the dashboard never reports OK and the
    // strategy has nothing valid to send.
    EXPECT_TRUE(ask(0, 0).reply.isNil()) << "nobody may take a card: no answer";
  });
}

TEST_F(ContentStrategies, SpinDefaultDrawsWithinTheBounds) {
  scene([&](StrategyRoom& room) {
    seatUi(room);
    // The dashboard accepts anything, so a missing answer below is the strategy's own decision.
    ui.ok = [](const FakeDashboard&) { return true; };
    DashboardAI ai(ui);
    auto* spin = ai.findStrategyOfSkill<ActiveStrategy>("spin_skill");
    ASSERT_NE(spin, nullptr);
    struct Case {
      bool cancelable;
      int min, max;
      bool answers;
    };
    // Equal bounds leave a single number, 3. The last two rows both go without an answer, but for
    // different reasons: one may be cancelled, the other has a minimum of 5 above a maximum of 1
    // and is the one that logs a warning.
    constexpr Case kCases[] = {
        {false, 2, 4, true}, {false, 3, 3, true}, {true, 2, 4, false}, {false, 5, 1, false}};
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
      ui.requestData =
          request("spin_skill", c.cancelable, Value::map({{"min", c.min}, {"max", c.max}}));
      // Warnings pile up over the whole scene, so the count is taken before the call and just the
      // difference is judged.
      const size_t warned = warnings();
      const Value reply = spin->makeReply(ai).reply;
      ASSERT_EQ(!reply.isNil(), c.answers);
      // Only bounds that hold no number are worth a warning.
      EXPECT_EQ(warnings() - warned, c.min > c.max ? 1u : 0u);
      if (!c.answers) continue;
      const int64_t n = reply.get("interaction_data").asInt();
      EXPECT_GE(n, c.min);
      EXPECT_LE(n, c.max);
    }
  });
}

// Tuxi's players come through the request skill: the asking skill's own
// strategy answers before the default.
TEST_F(ContentStrategies, ChoosePlayersAsksTheAskingSkillFirst) {
  scene([&](StrategyRoom& room) {
    seatUi(room);
    // Each of the two enemies gets one hand card, so there is something to take from both.
    give(room, seat(room, 2), {deckCard("peach")});
    give(room, seat(room, 4), {deckCard("slash")});
    ui.targets = {&seat(room, 2), &seat(room, 4)};
    ui.targetEnabled = [](const FakeDashboard& d, const Player*) {
      return d.selectedTargets.size() < 2;
    };
    ui.ok = [](const FakeDashboard& d) {
      return !d.selectedTargets.empty() && d.selectedTargets.size() <= 2;
    };
    ui.requestData = request(
        "choose_players_skill", true,
        Value::map({{"targets", Value::list({int64_t{2}, int64_t{4}})},
                    {"num", 2},
                    {"min_num", 1},
                    {"pattern", ""},
                    {"skillName", "tuxi"}}));
    DashboardAI ai(ui);
    auto* tuxi = ai.findStrategyOfSkill<ChoosePlayersStrategy>("tuxi");
    ASSERT_NE(tuxi, nullptr);
    // Taking an enemy's card is worth more than it costs of the draw.
    Outcome<std::vector<Player*>> own = tuxi->choosePlayers(ai);
    ASSERT_TRUE(own.result);
    ASSERT_EQ(own.result->size(), 2u);
    // The reply has to repeat the choice that tuxi's own strategy made when asked directly, in the
    // same order, which shows that the request skill handed the question on.
    StrategyReply reply =
        ai.findStrategyOfSkill<ActiveStrategy>("choose_players_skill")->makeReply(ai);
    ValueList ids;
    for (const Player* p : *own.result) ids.emplace_back(p->id());
    EXPECT_EQ(reply.reply.get("targets"), Value(std::move(ids)));
    EXPECT_EQ(subcardsOf(reply.reply), std::vector<int>{});
    // The default, with no strategy of the asking skill: cancelable picks
    // nobody, so no answer.
    ui.requestData.asList()[3].asMap().set("skillName", "none");
    EXPECT_TRUE(ai.findStrategyOfSkill<ActiveStrategy>("choose_players_skill")
                    ->makeReply(ai)
                    .reply.isNil());
  });
}

}  // namespace
}  // namespace qd::testing
