// The thin kinds' descriptors, conversions, thinks and hook callers.
#include "ovra/core/strategy/thin_kinds.h"

#include <memory>

#include "ovra/server/ai/strategy_book.h"

namespace qd {

// Turns typed decisions into the generic Value, gives each thin kind its descriptor, and runs the
// hooks stored on a strategy object. A think or choose call first passes the hook field through
// resolveField, which swaps a reuse marker for the borrowed function and stores it back, so later
// calls skip that step. The hook then runs with the strategy that was asked, not the one it was
// borrowed from. A field that is still empty gives an empty outcome. InvokeStrategy has its own
// think and conversion, because its decision is a plain optional bool.
Value strategyValueOf(bool v) { return v; }
Value strategyValueOf(int v) { return v; }
Value strategyValueOf(const std::string& v) { return v; }
Value strategyValueOf(const std::vector<int>& v) { return ValueList(v.begin(), v.end()); }
Value strategyValueOf(const std::vector<std::string>& v) { return ValueList(v.begin(), v.end()); }
// Keeps the nesting and the pile positions: {{1, 2}, {}, {3}} becomes a list of three lists, and
// the empty pile stays as an empty list in second place.
Value strategyValueOf(const CardPiles& v) {
  ValueList piles;
  piles.reserve(v.size());
  for (const std::vector<int>& pile : v) piles.push_back(strategyValueOf(pile));
  return piles;
}
// Lets a decision that is already a Value go through the same set of overloads; ExchangeStrategy
// and ViewCardsStrategy decide in that type.
Value strategyValueOf(const Value& v) { return v; }

// The descriptor is a function-local static, so it exists from the first call on, whichever file
// asks first, and keeps one address. The strategy book tells kinds apart by that address, so a
// copy of a descriptor would match no list.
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

template <class Derived, class Decision>
Outcome<Decision> DecisionStrategy<Derived, Decision>::think(SmartAI& ai) {
  // The last argument says that the kind has a default. Borrowing from a strategy whose own think
  // hook is empty therefore succeeds without a warning and leaves this field empty.
  const ThinkFn* fn = resolveField(ai, *this, &DecisionStrategy::thinkHook, true);
  if (!fn) return {};
  // The cast holds only while Derived is the class that inherits from this very DecisionStrategy;
  // the hook then sees the full kind with its own fields.
  return (*fn)(static_cast<Derived&>(*this), ai);
}

// The body of think is visible in this file alone, so each pair of kind and decision needs an
// explicit instantiation here. A new decision kind without its line fails at link time.
#define QD_DECISION_THINK(Class, Decision) \
  template Outcome<Decision> DecisionStrategy<Class, Decision>::think(SmartAI& ai);
QD_DECISION_THINK(ViewCardsAndChoiceStrategy, std::string)
QD_DECISION_THINK(ChooseGeneralStrategy, std::string)
QD_DECISION_THINK(ChooseKingdomStrategy, std::string)
QD_DECISION_THINK(ChooseCardStrategy, int)
QD_DECISION_THINK(PoxiStrategy, std::vector<int>)
QD_DECISION_THINK(ChooseCardsStrategy, std::vector<int>)
QD_DECISION_THINK(ChoiceStrategy, std::string)
QD_DECISION_THINK(ChoicesStrategy, std::vector<std::string>)
QD_DECISION_THINK(JointChoiceStrategy, std::string)
QD_DECISION_THINK(ArrangeCardsStrategy, CardPiles)
QD_DECISION_THINK(AGStrategy, int)
QD_DECISION_THINK(ExchangeStrategy, Value)
QD_DECISION_THINK(ViewCardsStrategy, Value)
#undef QD_DECISION_THINK

#define QD_HOOK_CALLER(Class, Result, method, field) \
  Outcome<Result> Class::method(SmartAI& ai) { return callHook(ai, *this, &Class::field); }
QD_HOOK_CALLER(DiscardStrategy, std::vector<int>, chooseCards, chooseCardsHook)
QD_HOOK_CALLER(CardsStrategy, std::vector<int>, chooseCards, chooseCardsHook)
QD_HOOK_CALLER(JointCardsStrategy, std::vector<int>, chooseCards, chooseCardsHook)
QD_HOOK_CALLER(ChoosePlayersStrategy, std::vector<int>, chooseCards, chooseCardsHook)
QD_HOOK_CALLER(ChoosePlayersStrategy, std::vector<Player*>, choosePlayers, choosePlayersHook)
QD_HOOK_CALLER(ChooseCardsAndPlayersStrategy, std::vector<int>, chooseCards, chooseCardsHook)
QD_HOOK_CALLER(ChooseCardsAndPlayersStrategy, std::vector<Player*>, choosePlayers,
               choosePlayersHook)
QD_HOOK_CALLER(YijiStrategy, std::vector<int>, chooseCards, chooseCardsHook)
QD_HOOK_CALLER(YijiStrategy, std::vector<Player*>, choosePlayers, choosePlayersHook)
QD_HOOK_CALLER(ChooseCardsAndChoiceStrategy, std::vector<int>, chooseCards, chooseCardsHook)
QD_HOOK_CALLER(ChooseCardsAndChoiceStrategy, std::string, chooseChoice, chooseChoiceHook)
QD_HOOK_CALLER(NumberStrategy, int, chooseInteraction, chooseInteractionHook)
QD_HOOK_CALLER(MoveBoardStrategy, int, chooseMoveFrom, chooseMoveFromHook)
QD_HOOK_CALLER(MoveBoardStrategy, int, chooseMoveTo, chooseMoveToHook)
#undef QD_HOOK_CALLER

Value ViewCardsStrategy::convertThinkResult(const std::optional<Value>&) const { return "OK"; }

std::optional<bool> InvokeStrategy::think(SmartAI& ai) {
  // As in the other thinks, a borrowed hook may be empty without counting as a failed reuse.
  const ThinkFn* fn = resolveField(ai, *this, &InvokeStrategy::thinkHook, true);
  if (!fn) return std::nullopt;
  return (*fn)(*this, ai);
}

// No decision and a decision of false both give the empty Value; only a decision of true gives
// Value(true).
Value InvokeStrategy::convertThinkResult(std::optional<bool> decision) const {
  return decision.value_or(false) ? Value(true) : Value();
}

// A strategy without a hook still replies: think gives nullopt, which converts to the empty Value.
StrategyReply InvokeStrategy::makeReply(SmartAI& ai) { return {convertThinkResult(think(ai)), 0}; }

}  // namespace qd
