// The thin kinds' descriptors and conversions.
#include "ovra/server/ai/strategies/thin_kinds.h"

#include <memory>

namespace qd {

Value strategyValueOf(bool v) { return v; }
Value strategyValueOf(int v) { return v; }
Value strategyValueOf(const std::string& v) { return v; }
Value strategyValueOf(const std::vector<int>& v) { return ValueList(v.begin(), v.end()); }
Value strategyValueOf(const std::vector<std::string>& v) { return ValueList(v.begin(), v.end()); }
Value strategyValueOf(const CardPiles& v) {
  ValueList piles;
  piles.reserve(v.size());
  for (const std::vector<int>& pile : v) piles.push_back(strategyValueOf(pile));
  return piles;
}
Value strategyValueOf(const Value& v) { return v; }

#define QD_DEFINE_KIND(Class, Name)                                                 \
  const StrategyKind& Class::klass() {                                              \
    static const StrategyKind kKind{                                                \
        Name, &AIStrategy::klass(),                                                 \
        []() -> std::shared_ptr<AIStrategy> { return std::make_shared<Class>(); }}; \
    return kKind;                                                                   \
  }
QD_DEFINE_KIND(DiscardStrategy, "AI.DiscardStrategy")
// Registered under a name that differs from its key.
QD_DEFINE_KIND(ChoosePlayersStrategy, "AI.ChoosePlayerStrategy")
QD_DEFINE_KIND(CardsStrategy, "AI.CardsStrategy")
QD_DEFINE_KIND(ViewCardsStrategy, "AI.ViewCardsStrategy")
QD_DEFINE_KIND(ViewCardsAndChoiceStrategy, "AI.ViewCardsAndChoiceStrategy")
QD_DEFINE_KIND(ChooseCardsAndChoiceStrategy, "AI.ChooseCardsAndChoiceStrategy")
QD_DEFINE_KIND(ChooseCardsAndPlayersStrategy, "AI.ChooseCardsAndPlayersStrategy")
QD_DEFINE_KIND(YijiStrategy, "AI.YijiStrategy")
QD_DEFINE_KIND(ChooseGeneralStrategy, "AI.ChooseGeneralStrategy")
QD_DEFINE_KIND(ChooseKingdomStrategy, "AI.ChooseKingdomStrategy")
QD_DEFINE_KIND(ChooseCardStrategy, "AI.ChooseCardStrategy")
QD_DEFINE_KIND(PoxiStrategy, "AI.PoxiStrategy")
QD_DEFINE_KIND(ChooseCardsStrategy, "AI.ChooseCardsStrategy")
QD_DEFINE_KIND(ChoiceStrategy, "AI.ChoiceStrategy")
QD_DEFINE_KIND(ChoicesStrategy, "AI.ChoicesStrategy")
QD_DEFINE_KIND(JointChoiceStrategy, "AI.JointChoiceStrategy")
QD_DEFINE_KIND(JointCardsStrategy, "AI.JointCardsStrategy")
QD_DEFINE_KIND(InvokeStrategy, "AI.InvokeStrategy")
QD_DEFINE_KIND(ArrangeCardsStrategy, "AI.ArrangeCardsStrategy")
QD_DEFINE_KIND(ExchangeStrategy, "AI.ExchangeStrategy")
QD_DEFINE_KIND(NumberStrategy, "AI.NumberStrategy")
QD_DEFINE_KIND(AGStrategy, "AI.AGStrategy")
QD_DEFINE_KIND(MoveBoardStrategy, "AI.MoveBoardStrategy")
#undef QD_DEFINE_KIND

Value ViewCardsStrategy::convertThinkResult(const std::optional<Value>&) const { return "OK"; }

std::optional<bool> InvokeStrategy::think(SmartAI& ai) {
  const ThinkFn* fn = resolveField(ai, *this, &InvokeStrategy::thinkHook, true);
  if (!fn) return std::nullopt;
  return (*fn)(*this, ai);
}

Value InvokeStrategy::convertThinkResult(std::optional<bool> decision) const {
  return decision.value_or(false) ? Value(true) : Value();
}

StrategyReply InvokeStrategy::makeReply(SmartAI& ai) { return {convertThinkResult(think(ai)), 0}; }

}  // namespace qd
