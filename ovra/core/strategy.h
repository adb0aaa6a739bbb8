// What content needs to give its skills computer-player strategies: the
// computer player and the benefit simulation as strategies see them, the
// strategy kinds and their specs, the constructor of each kind ("new" +
// the kind's key, copying a flat spec; a key left absent keeps the kind's
// default) and the reuse marker. Content hands what it made to
// EffectSkeleton::addAI; the computer player defines the constructors.
#pragma once

#include <memory>
#include <string>

#include "ovra/core/strategy/active.h"
#include "ovra/core/strategy/base.h"
#include "ovra/core/strategy/smart_ai.h"
#include "ovra/core/strategy/thin_kinds.h"

namespace qd::ai {

// A marker borrowing the skill's strategy of `kind`, or, without a kind,
// the same field of the strategy of the kind being looked up.
AIReuseSpec reuse(std::string name, const StrategyKind* kind = nullptr);

// The kinds content may make, in the registry's order; X(Kind) for each.
#define QD_CONTENT_STRATEGY_KINDS(X) \
  X(ActiveStrategy)                  \
  X(CardSkillStrategy)               \
  X(DiscardStrategy)                 \
  X(ChoosePlayersStrategy)           \
  X(CardsStrategy)                   \
  X(ViewCardsStrategy)               \
  X(ViewCardsAndChoiceStrategy)      \
  X(ChooseCardsAndChoiceStrategy)    \
  X(ChooseCardsAndPlayersStrategy)   \
  X(YijiStrategy)                    \
  X(ChooseGeneralStrategy)           \
  X(ChooseKingdomStrategy)           \
  X(ChooseCardStrategy)              \
  X(PoxiStrategy)                    \
  X(ChooseCardsStrategy)             \
  X(ChoiceStrategy)                  \
  X(ChoicesStrategy)                 \
  X(JointChoiceStrategy)             \
  X(JointCardsStrategy)              \
  X(InvokeStrategy)                  \
  X(ArrangeCardsStrategy)            \
  X(ExchangeStrategy)                \
  X(NumberStrategy)                  \
  X(AGStrategy)

#define QD_STRATEGY_CONSTRUCTOR(Kind) std::shared_ptr<AIStrategy> new##Kind(Kind::Spec spec);
QD_CONTENT_STRATEGY_KINDS(QD_STRATEGY_CONSTRUCTOR)
#undef QD_STRATEGY_CONSTRUCTOR

}  // namespace qd::ai
