// The active and card-skill strategies and the selection searches.
#include "ovra/core/strategy/active.h"

#include <algorithm>

#include "framework/core/table_helpers.h"
#include "framework/lib/rand.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/server/ai/dashboard_ai.h"
#include "ovra/server/ai/strategies/selection_search.h"
#include "ovra/server/ai/strategy_book.h"

namespace qd {

namespace {

// The two searches differ only in what they click and when a state counts.
struct CardItems {
  using Item = int;
  static std::vector<int> selected(AiDashboard& ui) { return ui.getSelectedCards(); }
  static std::vector<int> enabled(AiDashboard& ui) { return ui.getEnabledCards(); }
  static void click(AiDashboard& ui, int id, bool on) { ui.selectCard(id, on); }
  static int64_t idOf(int id) { return id; }
  static bool acceptable(AiDashboard& ui) {
    return ui.okButtonEnabled() || !ui.getEnabledTargets().empty();
  }
};
struct TargetItems {
  using Item = Player*;
  static std::vector<Player*> selected(AiDashboard& ui) { return ui.getSelectedTargets(); }
  static std::vector<Player*> enabled(AiDashboard& ui) { return ui.getEnabledTargets(); }
  static void click(AiDashboard& ui, Player* p, bool on) { ui.selectTarget(*p, on); }
  static int64_t idOf(const Player* p) { return p->id(); }
  static bool acceptable(AiDashboard& ui) { return ui.okButtonEnabled(); }
};

template <class Items>
std::string keyOf(const std::vector<typename Items::Item>& items) {
  std::vector<int64_t> ids;
  ids.reserve(items.size());
  for (const auto& item : items) ids.push_back(Items::idOf(item));
  std::sort(ids.begin(), ids.end());
  std::string key;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) key += '+';
    key += std::to_string(ids[i]);
  }
  return key;
}

// One step from the UI's current state: extend the selection depth first,
// give the first acceptable state, else backtrack by unselecting the last
// card of the selection the step began with.
template <class Items>
std::optional<std::vector<typename Items::Item>> searchStep(AiDashboard& ui,
                                                            std::set<std::string>& tried) {
  using Item = typename Items::Item;
  const std::vector<Item> selection = Items::selected(ui);
  if (selection.empty() && !tried.contains("") && Items::acceptable(ui)) {
    tried.insert("");
    return std::vector<Item>{};
  }
  for (const Item& item : Items::enabled(ui)) {
    std::vector<Item> extended = selection;
    extended.push_back(item);
    std::string key = keyOf<Items>(extended);
    if (tried.contains(key)) continue;
    tried.insert(std::move(key));
    Items::click(ui, item, true);
    if (Items::acceptable(ui)) return Items::selected(ui);
    if (auto found = searchStep<Items>(ui, tried)) return found;
    Items::click(ui, item, false);
  }
  if (selection.empty()) return std::nullopt;
  Items::click(ui, selection.back(), false);
  return searchStep<Items>(ui, tried);
}

ValueList idList(const std::vector<Player*>& players) {
  ValueList ids;
  ids.reserve(players.size());
  for (const Player* p : players) ids.emplace_back(p->id());
  return ids;
}

}  // namespace

std::optional<std::vector<int>> CardSelectionSearch::next() {
  return searchStep<CardItems>(ui_, tried_);
}

std::optional<std::vector<Player*>> TargetSelectionSearch::next() {
  return searchStep<TargetItems>(ui_, tried_);
}

// ---- active strategy ----

const StrategyKind& ActiveStrategy::klass() {
  static const StrategyKind kKind{
      "AI.ActiveStrategy", &AIStrategy::klass(),
      []() -> std::shared_ptr<AIStrategy> { return std::make_shared<ActiveStrategy>(); }};
  return kKind;
}

void ActiveStrategy::apply(Spec spec) {
  thinkHook = std::move(spec.think);
  use_value = std::move(spec.use_value);
  use_priority = std::move(spec.use_priority);
}

StrategyReply ActiveStrategy::makeReply(SmartAI& ai) {
  Outcome<ActiveDecision> out = think(ai);
  return {convertThinkResult(out.result), out.value.value_or(0)};
}

Outcome<ActiveDecision> ActiveStrategy::think(SmartAI& ai) {
  const ThinkFn* fn = resolveField(ai, *this, &ActiveStrategy::thinkHook, true);
  if (!fn) return {};
  return (*fn)(*this, ai);
}

Value ActiveStrategy::convertThinkResult(const std::optional<ActiveDecision>& decision) const {
  if (!decision) return {};
  Value card = Value::map({{"skill", skill_name}});
  if (decision->cards) {
    ValueList ids(decision->cards->begin(), decision->cards->end());
    card.asMap().set("subcards", Value(std::move(ids)));
  }
  Value reply = Value::map({{"card", card}});
  reply.asMap().set("targets", Value(idList(decision->targets.value_or(std::vector<Player*>{}))));
  if (!decision->interaction.isNil()) reply.asMap().set("interaction_data", decision->interaction);
  return reply;
}

CardSelectionSearch searchCardSelections(SmartAI& ai) {
  return CardSelectionSearch(ai.dashboard());
}

TargetSelectionSearch searchTargetSelections(SmartAI& ai) {
  return TargetSelectionSearch(ai.dashboard());
}

double ActiveStrategy::useValue(const SmartAI& ai) {
  const double* v = resolveField(ai, *this, &ActiveStrategy::use_value, true);
  return v ? *v : 0;
}

double ActiveStrategy::usePriority(const SmartAI& ai) {
  const double* v = resolveField(ai, *this, &ActiveStrategy::use_priority, true);
  return v ? *v : 0;
}

// ---- card-skill strategy ----

const StrategyKind& CardSkillStrategy::klass() {
  static const StrategyKind kKind{
      "AI.CardSkillStrategy", &ActiveStrategy::klass(),
      []() -> std::shared_ptr<AIStrategy> { return std::make_shared<CardSkillStrategy>(); }};
  return kKind;
}

void CardSkillStrategy::apply(Spec spec) {
  onUseHook = std::move(spec.on_use);
  onEffectHook = std::move(spec.on_effect);
  keep_value = std::move(spec.keep_value);
  use_value = std::move(spec.use_value);
  use_priority = std::move(spec.use_priority);
}

StrategyReply CardSkillStrategy::makeReply(SmartAI& ai) {
  Outcome<CardUseDecision> out = thinkCard(ai);
  return {convertThinkResult(out.result), out.value.value_or(0)};
}

Outcome<CardUseDecision> CardSkillStrategy::thinkCard(SmartAI& ai) {
  std::vector<int> candidates;
  for (int id : ai.getEnabledCards()) {
    const Card* card = rulesetEngine().getCardById(id);
    if (card && card->skill && card->skill->name == skill_name) candidates.push_back(id);
  }
  const std::vector<int> drawn =
      table::random(candidates, static_cast<int64_t>(std::min(candidates.size(), kMaxCandidates)),
                    globalRandom());
  std::optional<CardUseDecision> best;
  double bestValue = kWorst;
  for (int id : drawn) {
    ai.selectCard(id, true);
    Outcome<std::vector<Player*>> targets = chooseTargets(ai);
    const double value = targets.value.value_or(kWorst);
    if (value > bestValue) {
      best =
          CardUseDecision{.card = id, .targets = targets.result.value_or(std::vector<Player*>{})};
      bestValue = value;
    }
    if (bestValue >= 0) break;
    ai.unSelectAll();
  }
  if (!best) return {.result = std::nullopt, .value = kWorst};
  return {.result = std::move(best), .value = bestValue};
}

Value CardSkillStrategy::convertThinkResult(const std::optional<CardUseDecision>& decision) const {
  if (!decision) return {};
  return Value::map({{"card", decision->card}, {"targets", Value(idList(decision->targets))}});
}

Outcome<std::vector<Player*>> CardSkillStrategy::chooseTargets(SmartAI& ai) {
  std::unique_ptr<AIGameLogic> sim = ai.makeSimulation();
  std::optional<std::vector<Player*>> best;
  double bestValue = kWorst;
  TargetSelectionSearch search = searchTargetSelections(ai);
  while (std::optional<std::vector<Player*>> selection = search.next()) {
    sim->setBenefit(0);
    CardUseData use{.from = &ai.player(), .card = ai.getSelectedCard()};
    use.tos.assign(selection->begin(), selection->end());
    sim->useCard(use);
    const double value = sim->benefit();
    if (!best || value > bestValue) {
      best = std::move(*selection);
      bestValue = value;
    }
  }
  if (!best) return {.result = std::vector<Player*>{}, .value = kWorst};
  return {.result = std::move(best), .value = bestValue};
}

void CardSkillStrategy::onUse(const SmartAI& ai, AIGameLogic& logic, CardUseData& use) {
  if (const UseFn* fn = resolveField(ai, *this, &CardSkillStrategy::onUseHook, true))
    (*fn)(*this, logic, use);
}

void CardSkillStrategy::onEffect(const SmartAI& ai, AIGameLogic& logic, CardEffectData& effect) {
  if (const EffectFn* fn = resolveField(ai, *this, &CardSkillStrategy::onEffectHook, true))
    (*fn)(*this, logic, effect);
}

double CardSkillStrategy::keepValue(const SmartAI& ai) {
  const double* v = resolveField(ai, *this, &CardSkillStrategy::keep_value, true);
  return v ? *v : 0;
}

}  // namespace qd
