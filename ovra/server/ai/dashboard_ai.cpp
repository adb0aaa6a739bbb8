// The decision operations of a computer player.
#include "ovra/server/ai/dashboard_ai.h"

#include <algorithm>

#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/strategy/active.h"
#include "ovra/server/ai/strategy_book.h"

namespace qd {

// Rates the options of a computer player by acting each one out in a throwaway simulation and
// reading back its benefit. The choosing operations rest on getBenefitOfEvents, which makes a
// fresh simulation for each call. That simulation calls back into this object as its advisor, for
// keep values and card-skill hooks, and those calls look strategies up in the book. Its start and
// end notices also switch on and clear a short-lived memory of strategies already found.
DashboardAI::DashboardAI(AiDashboard& dashboard) : DashboardAI(dashboard, strategyBook()) {}

DashboardAI::DashboardAI(AiDashboard& dashboard, StrategyBook& book)
    : SmartAI(dashboard), book_(book) {}

AIStrategy* DashboardAI::findStrategyOfSkill(const StrategyKind& kind,
                                             std::string_view skillName) const {
  // Outside a simulation nothing is remembered, so a change in the book shows at the next lookup.
  if (simulating_ == 0) return book_.findStrategyOfSkill(kind, skillName, *this);
  // Kinds are compared by address, so each must be one lasting object. A remembered null is
  // returned as well, which spares asking the book again for a skill without a strategy.
  for (size_t i = 0; i < foundCount_; ++i)
    if (found_[i].kind == &kind && found_[i].skillName == skillName) return found_[i].strategy;
  AIStrategy* strategy = book_.findStrategyOfSkill(kind, skillName, *this);
  if (foundCount_ == found_.size()) found_.emplace_back();
  // Taken only after the vector may have grown, since growing moves the entries and would leave an
  // earlier reference dangling.
  Found& f = found_[foundCount_++];
  f.kind = &kind;
  f.skillName.assign(skillName);
  f.strategy = strategy;
  return strategy;
}

std::unique_ptr<AIGameLogic> DashboardAI::makeSimulation() {
  return std::make_unique<BenefitSimulation>(dashboard().room(), dashboard().logic(), player(),
                                             *this, 0);
}

double DashboardAI::getBenefitOfEvents(const std::function<void(AIGameLogic&)>& fn) {
  // The simulation dies on return, so the callback must not keep the reference it is given.
  std::unique_ptr<AIGameLogic> sim = makeSimulation();
  fn(*sim);
  return sim->benefit();
}

double DashboardAI::getCardValue(const Card& card) const {
  if (!card.skill) return 0;
  auto* strategy = findStrategyOfSkill<CardSkillStrategy>(card.skill->name);
  return strategy ? strategy->keepValue(*this) : 0;
}

double DashboardAI::getCardValue(int cardId) const {
  const Card* card = rulesetEngine().getCardById(cardId);
  return card ? getCardValue(*card) : 0;
}

void DashboardAI::sortCards(std::vector<int>& ids, std::string_view key, bool reverse) const {
  auto valueOf = [&](int id) -> double {
    if (key == "keep_value") return getCardValue(id);
    const Card* card = rulesetEngine().getCardById(id);
    auto* strategy =
        card && card->skill ? findStrategyOfSkill<CardSkillStrategy>(card->skill->name) : nullptr;
    if (!strategy) return 0;
    return key == "use_value" ? strategy->useValue(*this) : strategy->usePriority(*this);
  };
  // Has to come before any value is worked out, because valueOf treats every key it does not name
  // as use_priority. An unknown key leaves the list as it was.
  if (key != "keep_value" && key != "use_value" && key != "use_priority") return;
  // Each value is computed once, so the comparisons see fixed numbers and lookups are not repeated
  // during the sort.
  std::vector<std::pair<double, int>> keyed;
  keyed.reserve(ids.size());
  for (int id : ids) keyed.emplace_back(valueOf(id), id);
  // Equal values keep their order in both directions, because reverse swaps the comparison instead
  // of turning the result round. Ids 7, 8, 9 worth 3, 1, 3 become 8, 7, 9, or 7, 9, 8 in reverse.
  std::stable_sort(keyed.begin(), keyed.end(), [reverse](const auto& a, const auto& b) {
    return reverse ? a.first > b.first : a.first < b.first;
  });
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = keyed[i].second;
}

AIChoice<int> DashboardAI::askToChooseCards(AIAskToChooseCardsParams& params) {
  AIChooseCardsMove& data = params.data;
  // The defaults are written into the caller's params, and min must be filled first because max
  // falls back on it.
  if (!data.min) data.min = 1;
  if (!data.max) data.max = data.min;
  std::vector<int> candidates = params.cards;
  AIChoice<int> out;
  // Picks greedily, one card a round, until max is reached or the cards run out, even when the
  // best benefit left is negative. Each card is tried alone, without the earlier picks: two picks
  // from five cards take 5 + 4 = 9 simulations.
  for (int pick = 0; pick < *data.max && !candidates.empty(); ++pick) {
    size_t best = 0;
    double bestBenefit = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
      const int ids[] = {candidates[i]};
      const double benefit = getBenefitOfEvents([&](AIGameLogic& logic) {
        logic.moveCardTo(ids, data.toArea, data.target,
                         MoveCardToOptions{.reason = data.reason,
                                           .skillName = params.skill_name,
                                           .visible = false,
                                           .proposer = data.proposer});
      });
      // The first candidate is taken unconditionally, so a round where all benefits are negative
      // still finds its true best. On a tie the earlier card stays.
      if (i == 0 || benefit > bestBenefit) {
        best = i;
        bestBenefit = benefit;
      }
    }
    out.chosen.push_back(candidates[best]);
    out.benefit += bestBenefit;
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
  }
  return out;
}

AIChoice<Player*> DashboardAI::askToChoosePlayers(AIAskToChoosePlayersParams& params) {
  // Being cancelable overrides a minimum the caller has set.
  if (params.cancelable) {
    params.min_num = 0;
  } else if (!params.min_num) {
    params.min_num = 1;
  }
  if (!params.max_num) params.max_num = params.min_num;
  const std::vector<Player*> candidates =
      params.targets ? *params.targets : dashboard().getEnabledTargets();
  std::vector<std::pair<double, Player*>> scored;
  scored.reserve(candidates.size());
  // Without a benefit function each candidate scores 0, and the stable sort then leaves them in
  // their given order.
  for (Player* p : candidates)
    scored.emplace_back(params.benefit_func ? getBenefitOfEvents([&](AIGameLogic& logic) {
                          params.benefit_func(logic, *p);
                        })
                                            : 0.0,
                        p);
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  AIChoice<Player*> out{.chosen = {}, .benefit = params.basic_benefit};
  // Here i is the number of players chosen if this one is taken. With min 1, max 3 and benefits
  // 50, -20, -30, the second is refused and the sum is 50; with min 2 it is accepted and the sum
  // is 30, both before the basic benefit. A benefit of 0 does not stop the loop.
  for (size_t i = 1; i <= scored.size(); ++i) {
    const auto& [benefit, p] = scored[i - 1];
    if (benefit < 0 && static_cast<int>(i) > *params.min_num) break;
    out.chosen.push_back(p);
    out.benefit += benefit;
    if (static_cast<int>(i) == *params.max_num) break;
  }
  // The basic benefit counts only when someone is chosen.
  if (out.chosen.empty()) out.benefit = 0;
  return out;
}

bool DashboardAI::isFriend(const Player& other) const {
  return !BenefitAdvisor::isEnemy(player(), other);
}

void DashboardAI::simulationStarts() { ++simulating_; }

void DashboardAI::simulationEnds() {
  // Simulations may overlap, so only the end of the last one clears the memory. Entries past
  // foundCount_ may hold outdated strategies and must not be read.
  if (--simulating_ == 0) foundCount_ = 0;
}

// The owner is ignored: a card is worth what this computer player's strategy says, whoever holds
// it.
double DashboardAI::keepValue(const Player&, int cardId) const { return getCardValue(cardId); }

void DashboardAI::onUse(BenefitSimulation& logic, std::string_view cardSkill, CardUseData& use) {
  if (auto* strategy = findStrategyOfSkill<CardSkillStrategy>(cardSkill))
    strategy->onUse(*this, logic, use);
}

void DashboardAI::onEffect(BenefitSimulation& logic, std::string_view cardSkill,
                           CardEffectData& effect) {
  if (auto* strategy = findStrategyOfSkill<CardSkillStrategy>(cardSkill))
    strategy->onEffect(*this, logic, effect);
}

void DashboardAI::visitRunningEvents(const std::function<bool(Value& data)>& visit) const {
  const GameLogic* logic = dashboard().logic();
  if (!logic) return;
  // Goes from the innermost running event outwards through its parents, and the first true answer
  // from visit ends the walk.
  for (GameEvent* event = logic->getCurrentEvent(); event; event = event->parent())
    if (visit(event->data())) return;
}

}  // namespace qd
