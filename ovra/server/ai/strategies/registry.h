// The strategy registry: the 24 kinds content may make, each under its key
// with a constructor "new" + key that copies a flat spec (a key left absent
// keeps the kind's default), and reuse markers. Content hands what it made
// to EffectSkeleton::addAI.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "ovra/server/ai/strategies/active.h"
#include "ovra/server/ai/strategies/thin_kinds.h"

namespace qd::ai {

struct RegistryEntry {
  std::string_view key;
  const StrategyKind* kind;
  // "new" + key.
  std::string_view constructor;
};

// The registry's kinds in a fixed order: ActiveStrategy, CardSkillStrategy,
// then the thin kinds.
std::span<const RegistryEntry> registry();
// The kind under a key, or null (the board-move kind has none).
const StrategyKind* kindOf(std::string_view key);

// A marker borrowing the skill's strategy of `kind`, or, without a kind,
// the same field of the strategy of the kind being looked up.
AIReuseSpec reuse(std::string name, const StrategyKind* kind = nullptr);

template <class S>
std::shared_ptr<AIStrategy> make(typename S::Spec spec) {
  auto strategy = std::make_shared<S>();
  strategy->apply(std::move(spec));
  return strategy;
}

#define QD_STRATEGY_CONSTRUCTOR(Kind)                             \
  inline std::shared_ptr<AIStrategy> new##Kind(Kind::Spec spec) { \
    return make<Kind>(std::move(spec));                           \
  }
QD_STRATEGY_CONSTRUCTOR(ActiveStrategy)
QD_STRATEGY_CONSTRUCTOR(CardSkillStrategy)
QD_STRATEGY_CONSTRUCTOR(DiscardStrategy)
QD_STRATEGY_CONSTRUCTOR(ChoosePlayersStrategy)
QD_STRATEGY_CONSTRUCTOR(CardsStrategy)
QD_STRATEGY_CONSTRUCTOR(ViewCardsStrategy)
QD_STRATEGY_CONSTRUCTOR(ViewCardsAndChoiceStrategy)
QD_STRATEGY_CONSTRUCTOR(ChooseCardsAndChoiceStrategy)
QD_STRATEGY_CONSTRUCTOR(ChooseCardsAndPlayersStrategy)
QD_STRATEGY_CONSTRUCTOR(YijiStrategy)
QD_STRATEGY_CONSTRUCTOR(ChooseGeneralStrategy)
QD_STRATEGY_CONSTRUCTOR(ChooseKingdomStrategy)
QD_STRATEGY_CONSTRUCTOR(ChooseCardStrategy)
QD_STRATEGY_CONSTRUCTOR(PoxiStrategy)
QD_STRATEGY_CONSTRUCTOR(ChooseCardsStrategy)
QD_STRATEGY_CONSTRUCTOR(ChoiceStrategy)
QD_STRATEGY_CONSTRUCTOR(ChoicesStrategy)
QD_STRATEGY_CONSTRUCTOR(JointChoiceStrategy)
QD_STRATEGY_CONSTRUCTOR(JointCardsStrategy)
QD_STRATEGY_CONSTRUCTOR(InvokeStrategy)
QD_STRATEGY_CONSTRUCTOR(ArrangeCardsStrategy)
QD_STRATEGY_CONSTRUCTOR(ExchangeStrategy)
QD_STRATEGY_CONSTRUCTOR(NumberStrategy)
QD_STRATEGY_CONSTRUCTOR(AGStrategy)
#undef QD_STRATEGY_CONSTRUCTOR

}  // namespace qd::ai
