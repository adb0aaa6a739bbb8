// The computer player's decision operations in a live room with the
// standard deck: greedy card and player choices over scripted simulated
// benefits, card values and sorting, friend or enemy, the selection
// searches over a scripted UI, and the card-skill strategy's card search.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ovra/core/skill_skeleton.h"
#include "ovra/server/ai/strategies/registry.h"
#include "ovra/server/ai/strategies/selection_search.h"
#include "ovra/server/ai/strategy_book.h"
#include "tests/ovra/server/ai/fake_dashboard.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace qd::testing {
namespace {

// Simulated moves and uses score what the test says; everything else is
// the real simulation.
class ScriptedAI : public DashboardAI {
 public:
  using DashboardAI::DashboardAI;
  std::unique_ptr<AIGameLogic> makeSimulation() override;

  // Keyed by card id. moveCards reads it with operator[], so an id the test didn't list is
  // inserted at 0 and adds nothing to the benefit.
  std::map<int, double> moveScore;
  // May stay empty, in which case every simulated use adds 0. It receives the cards selected in
  // the UI at the moment of the use, not ids read from the used card.
  std::function<double(const std::vector<int>& cards, const TargetList& tos)> useScore;
  // The log lives here and not in the simulation because makeSimulation builds a new simulation on
  // each call. It grows across simulations until a test clears it.
  std::vector<CardsMoveInfo> moves;
  int simulations = 0;
  // A set, so its size counts distinct cards however often one is used, and its last element is
  // the highest id. Nothing empties it between decisions; a test that makes a second one clears it
  // itself.
  std::set<int> cardsUsed;
};

// Keeps a reference to the AI that created it and writes its records there, so the AI must outlive
// each simulation.
class ScriptedSim : public BenefitSimulation {
 public:
  explicit ScriptedSim(ScriptedAI& ai)
      : BenefitSimulation(ai.dashboard().room(), ai.dashboard().logic(), ai.player(), ai),
        ai_(ai) {}
  // Scores and logs the move but carries nothing out: no card changes place and the base version
  // isn't called. Several ids in one move add up, so scores 10 and 30 raise the benefit by 40.
  std::optional<bool> moveCards(std::vector<CardsMoveInfo> moves) override {
    for (const CardsMoveInfo& m : moves) {
      for (int id : m.ids) setBenefit(benefit() + ai_.moveScore[id]);
      ai_.moves.push_back(m);
    }
    return true;
  }
  using BenefitSimulation::useCard;
  // This override would hide the base class's other useCard overloads by name, which is why the
  // using declaration above is there. The use itself isn't played; only its score reaches the
  // benefit.
  void useCard(CardUseData& use) override {
    const std::vector<int> cards = ai_.getSelectedCards();
    ai_.cardsUsed.insert(cards.begin(), cards.end());
    setBenefit(benefit() + (ai_.useScore ? ai_.useScore(cards, use.tos) : 0));
  }

 private:
  ScriptedAI& ai_;
};

// Defined out of the class because make_unique needs ScriptedSim complete, and ScriptedSim in turn
// calls members of ScriptedAI.
std::unique_ptr<AIGameLogic> ScriptedAI::makeSimulation() {
  ++simulations;
  return std::make_unique<ScriptedSim>(*this);
}

// Seat 1 (lord) decides; seat 3 (loyalist) is its friend, 2 and 4 (rebels)
// its enemies. Card strategies live on skeletons of the test.
class AiChoosers : public CardScene {
 protected:
  // Builds a four-player room and runs the body while it is being played. ui is pointed at that
  // room and the AI is a local, so whatever a test checks about either belongs inside the body.
  void scene(const std::function<void(ScriptedRoom&, ScriptedAI&)>& body) {
    QdTest t(options(4));
    play(t, [&](ScriptedRoom& room) {
      const char* roles[] = {"lord", "rebel", "loyalist", "rebel"};
      // Seats count from 1 and the array from 0, so seat 3 gets roles[2], the loyalist.
      for (int i = 1; i <= 4; ++i) seat(room, i).setRole(roles[i - 1]);
      ui.self = &seat(room, 1);
      ui.live = &room;
      ui.liveLogic = room.logic.get();
      ScriptedAI ai(ui, book);
      body(room, ai);
    });
  }
  // The first call for a name creates the skeleton and later calls return the same one. The map
  // holds pointers, so a returned reference stays good when more skills are added.
  EffectSkeleton& skill(const std::string& name) {
    auto& s = skels_[name];
    if (!s) s = CreateSkill(SkillSpec{.name = name});
    return *s;
  }
  // The first n deck ids of the cards of that name.
  std::vector<int> cardsNamed(std::string_view name, size_t n) {
    std::vector<int> out;
    // Walks the ids upward, so the result is ascending. It holds fewer than n ids if the deck has
    // fewer cards of that name.
    for (int id = 1; id <= 108 && out.size() < n; ++id)
      if (engine().getCardById(id)->name == name) out.push_back(id);
    return out;
  }

  // std::less<> lets the book's lookup search by string_view without building a string. Declared
  // before book, so the skeletons are destroyed after the book that points to them.
  std::map<std::string, std::unique_ptr<EffectSkeleton>, std::less<>> skels_;
  StrategyBook book{[this](std::string_view name) -> const EffectSkeleton* {
    auto it = skels_.find(name);
    return it == skels_.end() ? nullptr : it->second.get();
  }};
  FakeDashboard ui;
};

// Comparing ids keeps the order of the choice in the check and prints readable numbers when it
// fails, where pointers would print as addresses.
std::vector<int64_t> idsOf(const std::vector<Player*>& players) {
  std::vector<int64_t> ids;
  for (const Player* p : players) ids.push_back(p->id());
  return ids;
}

TEST_F(AiChoosers, ChooseCardsTakesMaxPicksGreedily) {
  scene([&](ScriptedRoom& room, ScriptedAI& ai) {
    // Cards 9 and 12 tie at 30 and 9 comes first among the candidates, so the expected pick is 9
    // with benefit 30.
    ai.moveScore = {{4, 10}, {9, 30}, {12, 30}};
    AIAskToChooseCardsParams params{.cards = {4, 9, 12},
                                    .skill_name = "guose",
                                    .data = {.toArea = CardArea::PlayerHand,
                                             .target = &seat(room, 3),
                                             .reason = ReasonGive,
                                             .proposer = &seat(room, 1)}};
    AIChoice<int> got = ai.askToChooseCards(params);
    EXPECT_EQ(got.chosen, std::vector<int>{9}) << "the earliest of equal benefits";
    EXPECT_EQ(got.benefit, 30);
    // The call writes the limits it settled on back into the params, here one card at least and at
    // most since neither was given.
    EXPECT_EQ(params.data.min, 1);
    EXPECT_EQ(params.data.max, 1);
    EXPECT_EQ(ai.simulations, 3) << "a fresh simulation per candidate";
    ASSERT_EQ(ai.moves.size(), 3u);
    const CardsMoveInfo& m = ai.moves[0];
    EXPECT_EQ(m.ids, std::vector<int>{4});
    EXPECT_EQ(m.toArea, CardArea::PlayerHand);
    EXPECT_EQ(m.to, &seat(room, 3));
    EXPECT_EQ(m.moveReason, ReasonGive);
    EXPECT_EQ(m.proposer, &seat(room, 1));
    EXPECT_EQ(m.skillName, "guose");
    EXPECT_EQ(m.moveVisible, false);

    // Both scores are negative, yet both cards are taken: 9 first at -1, then 4 at -5, for a total
    // of -6. The maximum of 3 simply runs out of candidates at two.
    ai.moveScore = {{4, -5}, {9, -1}};
    AIAskToChooseCardsParams two{.cards = {4, 9}, .data = {.max = 3}};
    got = ai.askToChooseCards(two);
    EXPECT_EQ(got.chosen, (std::vector<int>{9, 4})) << "max picks whatever the benefits";
    EXPECT_EQ(got.benefit, -6);
    EXPECT_EQ(two.data.min, 1);

    AIAskToChooseCardsParams none{};
    got = ai.askToChooseCards(none);
    EXPECT_TRUE(got.chosen.empty());
    EXPECT_EQ(got.benefit, 0);
  });
}

TEST_F(AiChoosers, ChoosePlayersSortsAndStopsPastTheMinimum) {
  scene([&](ScriptedRoom& room, ScriptedAI& ai) {
    Player& p2 = seat(room, 2);
    Player& p3 = seat(room, 3);
    Player& p4 = seat(room, 4);
    std::map<const Player*, double> worth;
    // Scored through the simulation's own actions.
    auto byWorth = [&](AIGameLogic& logic, Player& p) {
      // Adds to the running benefit instead of replacing it. The map is captured by reference, so
      // assigning a new table to worth rescales the same function.
      logic.setBenefit(logic.benefit() + worth[&p]);
    };
    // An empty min or max means the caller didn't give one. minAfter and maxAfter are the limits
    // expected in the params once the call has filled them in.
    struct Case {
      const char* what;
      std::map<const Player*, double> worth;
      bool cancelable;
      std::optional<int> min, max;
      std::vector<int64_t> chosen;
      double total;
      int minAfter, maxAfter;
    };
    // The total is the sum of the chosen worths plus a basic benefit of 1. In the first case 5 and
    // -2 meet the minimum of 2, so the negative -7 is left out although 3 are allowed: 3 + 1 = 4.
    // An empty choice totals 0, without the basic benefit. A worth of exactly 0 is still taken,
    // and a minimum of 3 with no maximum raises the maximum to 3.
    const Case kCases[] = {
        {"5, -2, -7 with min 2 and max 3",
         {{&p2, -2}, {&p3, 5}, {&p4, -7}},
         false,
         2,
         3,
         {p3.id(), p2.id()},
         3 + 1,
         2,
         3},
        {"all negative, cancelable",
         {{&p2, -2}, {&p3, -5}, {&p4, -7}},
         true,
         2,
         std::nullopt,
         {},
         0,
         0,
         0},
        {"max 0 sets no limit",
         {{&p2, 0}, {&p3, 4}, {&p4, -1}},
         true,
         std::nullopt,
         0,
         {p3.id(), p2.id()},
         4 + 1,
         0,
         0},
        {"defaults: one, even a negative",
         {{&p2, -3}, {&p3, -4}, {&p4, -9}},
         false,
         std::nullopt,
         std::nullopt,
         {p2.id()},
         -3 + 1,
         1,
         1},
        {"equal benefits keep the candidate order",
         {{&p2, 2}, {&p3, 2}, {&p4, 2}},
         false,
         3,
         std::nullopt,
         {p2.id(), p3.id(), p4.id()},
         6 + 1,
         3,
         3},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.what);
      worth = c.worth;
      // Built anew for each case because the call overwrites min_num and max_num, which would
      // otherwise leak into the next one.
      AIAskToChoosePlayersParams params{.targets = std::vector<Player*>{&p2, &p3, &p4},
                                        .benefit_func = byWorth,
                                        .basic_benefit = 1,
                                        .cancelable = c.cancelable,
                                        .min_num = c.min,
                                        .max_num = c.max};
      AIChoice<Player*> got = ai.askToChoosePlayers(params);
      EXPECT_EQ(idsOf(got.chosen), c.chosen);
      EXPECT_EQ(got.benefit, c.total);
      EXPECT_EQ(params.min_num, c.minAfter);
      EXPECT_EQ(params.max_num, c.maxAfter);
    }

    // Without targets: the UI's enabled ones.
    ui.targets = {&p4, &p2};
    ui.targetEnabled = [](const FakeDashboard&, const Player*) { return true; };
    // With a maximum of 0 there is no limit, so both enabled players are taken, the one worth 2
    // before the one worth 1.
    worth = {{&p2, 1}, {&p4, 2}};
    AIAskToChoosePlayersParams params{.benefit_func = byWorth, .max_num = 0};
    EXPECT_EQ(idsOf(ai.askToChoosePlayers(params).chosen),
              (std::vector<int64_t>{p4.id(), p2.id()}));
  });
}

TEST_F(AiChoosers, BenefitsComeFromAFreshSimulationOfTheLiveGame) {
  int effects = 0;
  skill("slash_skill")
      .addAI(ai::newCardSkillStrategy(
          {.on_effect = [&](CardSkillStrategy&, AIGameLogic&, CardEffectData&) { ++effects; }}));
  scene([&](ScriptedRoom& room, ScriptedAI&) {
    // A plain DashboardAI, not the scripted one passed in, so the damage and the card use below
    // run through the real simulation.
    DashboardAI ai(ui, book);
    auto hitEnemy = [&](AIGameLogic& logic) {
      (void)logic.hp().damage(makeRecord<DamageData>(
          DamageDataSpec{.from = &seat(room, 1), .to = &seat(room, 2), .damage = 1}));
    };
    // One damage to an enemy counts 200. The same 200 on the second call, and the live player
    // still at 4 hp, show that the damage stayed inside the discarded simulation.
    EXPECT_EQ(ai.getBenefitOfEvents(hitEnemy), 200);
    EXPECT_EQ(ai.getBenefitOfEvents(hitEnemy), 200) << "nothing carries over";
    EXPECT_EQ(seat(room, 2).hp(), 4);

    // The simulation calls the card strategy's hook of the card's skill.
    (void)ai.getBenefitOfEvents([&](AIGameLogic& logic) {
      CardUseData use{.from = &seat(room, 1),
                      .card = engine().cloneCard("slash", std::nullopt, std::nullopt)};
      // One target, so the hook is expected to run once.
      use.tos.push_back(&seat(room, 2));
      logic.uses().useCard(use);
    });
    EXPECT_EQ(effects, 1);

    EXPECT_TRUE(ai.isFriend(seat(room, 3)));
    EXPECT_TRUE(ai.isFriend(seat(room, 1)));
    EXPECT_TRUE(ai.isEnemy(seat(room, 2)));
    EXPECT_FALSE(ai.isEnemy(seat(room, 3)));
  });
}

// Counts how often its keep value is looked up.
class CountedCardStrategy : public CardSkillStrategy {
 public:
  // Accepts any context so that the strategy applies, and uses the call as the sign that a value
  // was looked up.
  bool matchContext(const SmartAI&) const override {
    ++lookups;
    return true;
  }
  // Mutable because matchContext is const.
  mutable int lookups = 0;
};

TEST_F(AiChoosers, CardValuesAndSorting) {
  // The test keeps its own shared pointer so it can still read the counter after the skeleton has
  // been given the strategy.
  auto slashes = std::make_shared<CountedCardStrategy>();
  slashes->keep_value = 5;
  auto jinks = std::make_shared<CountedCardStrategy>();
  jinks->keep_value = 2;
  skill("slash_skill").addAI(std::shared_ptr<AIStrategy>(slashes));
  skill("jink_skill").addAI(std::shared_ptr<AIStrategy>(jinks));
  skill("peach_skill").addAI(ai::newCardSkillStrategy({.keep_value = 2}));
  skill("duel_skill").addAI(ai::newActiveStrategy({.use_value = 9}));
  scene([&](ScriptedRoom&, ScriptedAI& ai) {
    const std::vector<int> s = cardsNamed("slash", 2), j = cardsNamed("jink", 1),
                           p = cardsNamed("peach", 1), d = cardsNamed("duel", 1);
    EXPECT_EQ(ai.getCardValue(s[0]), 5);
    EXPECT_EQ(ai.getCardValue(d[0]), 0) << "an active strategy is no card strategy";
    EXPECT_EQ(ai.keepValue(ai.player(), j[0]), 2);
    // The two value checks above have already raised the counters; from here they measure only the
    // sort.
    slashes->lookups = jinks->lookups = 0;

    // The keep values are 5, 2, 0, 2, 5 in this order. Sorted ascending that gives duel, peach,
    // jink and the two slashes, with peach before jink only because it came first.
    std::vector<int> ids = {s[0], p[0], d[0], j[0], s[1]};
    ai.sortCards(ids);
    EXPECT_EQ(ids, (std::vector<int>{d[0], p[0], j[0], s[0], s[1]})) << "equal values keep order";
    // Two slash cards give two lookups and one jink gives one. Looking values up inside the
    // comparisons would give more.
    EXPECT_EQ(slashes->lookups, 2) << "each value computed once";
    EXPECT_EQ(jinks->lookups, 1);
    // Reverse flips the comparison, not the finished list: values run 5, 5, 2, 2, 0, but s[0]
    // still precedes s[1] and the peach still precedes the jink.
    ai.sortCards(ids, "keep_value", /*reverse=*/true);
    EXPECT_EQ(ids, (std::vector<int>{s[0], s[1], p[0], j[0], d[0]}));
    const std::vector<int> before = ids;
    ai.sortCards(ids, "unknown");
    EXPECT_EQ(ids, before);
  });
}

TEST_F(AiChoosers, ActiveRepliesNameTargetsById) {
  scene([&](ScriptedRoom& room, ScriptedAI& ai) {
    auto active = ai::newActiveStrategy({.think = [&](ActiveStrategy&, SmartAI&) {
      return Outcome<ActiveDecision>{
          .result = ActiveDecision{.targets = std::vector<Player*>{&seat(room, 4), &seat(room, 2)}},
          .value = 1};
    }});
    // Set by hand because this strategy is never attached to a skeleton; the reply names the skill
    // from this field.
    active->skill_name = "tuxi";
    const StrategyReply r = active->makeReply(ai);
    EXPECT_EQ(r.reply,
              Value::map({{"card", Value::map({{"skill", "tuxi"}})},
                          {"targets", Value::list({seat(room, 4).id(), seat(room, 2).id()})}}))
        << r.reply.toDebugString();
    EXPECT_EQ(r.value, 1);
  });
}

// ---- selection searches ----

TEST_F(AiChoosers, CardSearchGivesEachOneCardSelectionOnce) {
  scene([&](ScriptedRoom& room, ScriptedAI& ai) {
    // Exactly one card; targets only once it is selected; OK with a target.
    ui.cards = {3, 1, 2};
    ui.cardEnabled = [](const FakeDashboard& d, int) { return d.selectedCards.empty(); };
    ui.targets = {&seat(room, 2)};
    ui.targetEnabled = [](const FakeDashboard& d, const Player*) {
      return d.selectedCards.size() == 1;
    };
    ui.ok = [](const FakeDashboard& d) { return !d.selectedTargets.empty(); };
    ActiveStrategy active;
    // The search works step by step: each next() clicks in the UI until it reaches an acceptable
    // selection, so the enabling functions above see its progress.
    CardSelectionSearch search = searchCardSelections(ai);
    std::vector<std::vector<int>> seen;
    while (auto sel = search.next()) seen.push_back(*sel);
    // The empty selection is missing because without a card no target is enabled and OK stays off.
    // The rest follow the order of ui.cards, not of the ids.
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{3}, {1}, {2}}));
    EXPECT_TRUE(ui.selectedCards.empty()) << "a finished search leaves nothing selected";
    EXPECT_FALSE(search.next());
  });
}

TEST_F(AiChoosers, SearchesGiveTheEmptySelectionFirstWhenAcceptable) {
  scene([&](ScriptedRoom& room, ScriptedAI& ai) {
    ui.cards = {1, 2};
    ui.cardEnabled = [](const FakeDashboard& d, int) { return d.selectedCards.size() < 2; };
    ui.ok = [](const FakeDashboard&) { return true; };
    ActiveStrategy active;
    CardSelectionSearch cards = searchCardSelections(ai);
    std::vector<std::vector<int>> seen;
    while (auto sel = cards.next()) seen.push_back(*sel);
    // {1, 2} is reached below {1}, so the branch that starts with 2 doesn't give it again as {2,
    // 1}.
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{}, {1}, {1, 2}, {2}}))
        << "depth first, every set once";
    EXPECT_TRUE(ui.selectedCards.empty());

    ui.targets = {&seat(room, 3), &seat(room, 2)};
    ui.targetEnabled = [](const FakeDashboard& d, const Player*) {
      return d.selectedTargets.empty();
    };
    // Drops the clicks of the card search, so the loop at the end checks only those of the target
    // search.
    ui.clicks.clear();
    TargetSelectionSearch targets = searchTargetSelections(ai);
    std::vector<std::vector<int64_t>> picked;
    while (auto sel = targets.next()) picked.push_back(idsOf(*sel));
    EXPECT_EQ(picked,
              (std::vector<std::vector<int64_t>>{{}, {seat(room, 3).id()}, {seat(room, 2).id()}}));
    EXPECT_TRUE(ui.selectedTargets.empty());
    for (const std::string& click : ui.clicks) EXPECT_EQ(click[1], 'p') << "no card clicked";
  });
}

// Any set of six cards is acceptable, clicked in a scrambled order: the
// search gives each of the 64 sets once, however its cards were clicked.
TEST_F(AiChoosers, CardSearchGivesEverySetOnceWhateverTheClickOrder) {
  scene([&](ScriptedRoom&, ScriptedAI& ai) {
    ui.cards = {5, 3, 6, 1, 4, 2};
    ui.cardEnabled = [](const FakeDashboard&, int) { return true; };
    ui.ok = [](const FakeDashboard&) { return true; };
    CardSelectionSearch search = searchCardSelections(ai);
    std::set<std::vector<int>> sets;
    size_t given = 0;
    while (auto sel = search.next()) {
      // Brings each selection to one form, so the same cards clicked in another order would
      // collapse into one entry of the set.
      std::sort(sel->begin(), sel->end());
      sets.insert(*sel);
      ++given;
    }
    // Six cards that can each be in or out make 2^6 = 64 sets. given would exceed 64 on a repeat,
    // while sets.size() would fall short if one were missing.
    EXPECT_EQ(given, 64u);
    EXPECT_EQ(sets.size(), 64u) << "no set given twice";
    EXPECT_TRUE(ui.selectedCards.empty());
  });
}

TEST(TriedSelections, KnowsEachKeyOnce) {
  // Sorted keys as the search makes them: the empty one, prefixes of each
  // other, negative and large ids.
  const std::vector<std::vector<int64_t>> kKeys = {
      {}, {1}, {1, 2}, {1, 2, 3}, {2}, {2, 3}, {-7}, {-7, 1}, {1LL << 40}, {0, 1LL << 40}};
  TriedSelections tried;
  for (size_t i = 0; i < kKeys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(tried.contains(kKeys[i]));
    EXPECT_TRUE(tried.insert(kKeys[i]));
    // After each insertion every earlier key must be known and every later one unknown. With {1}
    // in, for example, {1, 2} must still be reported as new although it starts the same way.
    for (size_t j = 0; j <= i; ++j) EXPECT_TRUE(tried.contains(kKeys[j])) << j;
    for (size_t j = i + 1; j < kKeys.size(); ++j) EXPECT_FALSE(tried.contains(kKeys[j])) << j;
  }
  // insert returns false for a key already held, the empty key included.
  for (const auto& key : kKeys) EXPECT_FALSE(tried.insert(key));
  // {1, 2} is held but {2, 1} is not found: the class compares ids in sequence and doesn't sort
  // them, so its callers must.
  const std::vector<int64_t> unsorted = {2, 1};
  EXPECT_FALSE(tried.contains(unsorted)) << "keys are told by their ids in order";
}

// ---- card-skill strategy ----

class AiChoosersCardSkill : public AiChoosers {
 protected:
  // One card at a time; each card enables its own target; OK once a
  // target is chosen.
  void useUi(ScriptedRoom& room, std::vector<int> cards, std::map<int, Player*> targetOf) {
    ui.cards = std::move(cards);
    ui.cardEnabled = [](const FakeDashboard& d, int) { return d.selectedCards.empty(); };
    // Lets a test call useUi twice in one scene without listing the seats double.
    ui.targets.clear();
    for (int i = 2; i <= 4; ++i) ui.targets.push_back(&seat(room, i));
    // The map is captured by copy because the parameter is gone by the time the UI asks. A card
    // that isn't in the map enables no target, so OK can't come on for it.
    ui.targetEnabled = [targetOf](const FakeDashboard& d, const Player* p) {
      if (d.selectedCards.size() != 1 || !d.selectedTargets.empty()) return false;
      auto it = targetOf.find(d.selectedCards[0]);
      return it != targetOf.end() && it->second == p;
    };
    ui.ok = [](const FakeDashboard& d) { return !d.selectedTargets.empty(); };
  }
  // The cast is needed because the factory hands back the base strategy type. The name is set
  // directly since no skeleton is involved.
  std::shared_ptr<CardSkillStrategy> strategy = [] {
    auto s = std::dynamic_pointer_cast<CardSkillStrategy>(ai::newCardSkillStrategy({}));
    s->skill_name = "slash_skill";
    return s;
  }();
};

TEST_F(AiChoosersCardSkill, NoCandidateGivesNoDecision) {
  scene([&](ScriptedRoom& room, ScriptedAI& ai) {
    // With an empty map the two cards can be selected but neither enables a target, so no use is
    // ever acceptable.
    useUi(room, cardsNamed("jink", 2), {});
    Outcome<CardUseDecision> out = strategy->thinkCard(ai);
    EXPECT_FALSE(out.result);
    EXPECT_EQ(out.value, CardSkillStrategy::kWorst);
    StrategyReply reply = strategy->makeReply(ai);
    EXPECT_TRUE(reply.reply.isNil());
    EXPECT_EQ(reply.value, CardSkillStrategy::kWorst);
  });
}

TEST_F(AiChoosersCardSkill, EvaluatesAtMostFiveAndKeepsTheBestCardWithItsTargets) {
  scene([&](ScriptedRoom& room, ScriptedAI& ai) {
    const std::vector<int> slashes = cardsNamed("slash", 7);
    std::map<int, Player*> targetOf;
    // Spreads the seven cards over seats 2, 3, 4, 2, 3, 4, 2, so the targets in the result can be
    // checked against the chosen card.
    for (size_t i = 0; i < slashes.size(); ++i) targetOf[slashes[i]] = &seat(room, 2 + i % 3);
    useUi(room, slashes, targetOf);
    // Every card is worth less than nothing, the higher ids less so.
    ai.useScore = [](const std::vector<int>& cards, const TargetList&) {
      // Card 8 would score -992 and card 9 -991. Deck ids end at 108, so every score stays
      // negative and no card ends the search early.
      return -1000.0 + cards.at(0);
    };
    Outcome<CardUseDecision> out = strategy->thinkCard(ai);
    EXPECT_EQ(ai.cardsUsed.size(), 5u) << "at most five candidates";
    EXPECT_EQ(ai.simulations, 5) << "one simulation per card";
    ASSERT_TRUE(out.result);
    // The scores rise with the id, so the highest id used is the best card. The test therefore
    // needn't know which five were tried.
    const int best = *ai.cardsUsed.rbegin();
    EXPECT_EQ(out.result->card, best) << "the best, not the last drawn";
    EXPECT_EQ(idsOf(out.result->targets), std::vector<int64_t>{targetOf[best]->id()});
    EXPECT_EQ(out.value, -1000.0 + best);
    EXPECT_TRUE(ui.selectedCards.empty()) << "each negative card unselected";
    EXPECT_EQ(strategy->convertThinkResult(out.result),
              Value::map({{"card", best}, {"targets", Value::list({targetOf[best]->id()})}}));
  });
}

TEST_F(AiChoosersCardSkill, StopsAtTheFirstCardWorthUsingAndNeverPicksOneWithoutTargets) {
  scene([&](ScriptedRoom& room, ScriptedAI& ai) {
    const std::vector<int> slashes = cardsNamed("slash", 3);
    // The first two have no target at all; only the third can be used.
    useUi(room, slashes, {{slashes[2], &seat(room, 3)}});
    // A benefit of exactly 0 already counts as worth using, so the search ends here and the card
    // stays selected.
    ai.useScore = [](const std::vector<int>&, const TargetList&) { return 0.0; };
    Outcome<CardUseDecision> out = strategy->thinkCard(ai);
    ASSERT_TRUE(out.result);
    EXPECT_EQ(out.result->card, slashes[2]);
    EXPECT_EQ(out.value, 0);
    EXPECT_EQ(ui.selectedCards, std::vector<int>{slashes[2]}) << "left selected";

    // Worth something at once: the first drawn card is the only one tried.
    ui.unSelectAll();
    ai.cardsUsed.clear();
    useUi(
        room, slashes,
        {{slashes[0], &seat(room, 2)}, {slashes[1], &seat(room, 3)}, {slashes[2], &seat(room, 4)}});
    ai.useScore = [](const std::vector<int>&, const TargetList&) { return 5.0; };
    out = strategy->thinkCard(ai);
    // All three cards now have a target and score 5, so a count of 1 shows that the search stopped
    // at the first and didn't compare the rest.
    EXPECT_EQ(ai.cardsUsed.size(), 1u);
    EXPECT_EQ(out.value, 5);
  });
}

}  // namespace
}  // namespace qd::testing
