// The thin strategy kinds, each for one sort of question a room puts to a
// player. Decision kinds decide in think and pass the decision through as
// the reply; hook kinds offer named hooks that the active strategy of an
// auxiliary skill calls, and give no reply themselves.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ovra/core/strategy/base.h"

namespace qd {

class Player;

// Card piles as an arrangement or exchange gives them.
using CardPiles = std::vector<std::vector<int>>;

Value strategyValueOf(bool v);
Value strategyValueOf(int v);
Value strategyValueOf(const std::string& v);
Value strategyValueOf(const std::vector<int>& v);
Value strategyValueOf(const std::vector<std::string>& v);
Value strategyValueOf(const CardPiles& v);
Value strategyValueOf(const Value& v);

// A kind whose think decides; made without a think it decides
// nothing.
template <class Derived, class Decision>
class DecisionStrategy : public AIStrategy {
 public:
  using ThinkFn = std::function<Outcome<Decision>(Derived&, SmartAI&)>;
  struct Spec {
    Reusable<ThinkFn> think{};
  };
  void apply(Spec spec) { thinkHook = std::move(spec.think); }

  // Defined by the computer player, for each decision kind.
  Outcome<Decision> think(SmartAI& ai);
  // The decision unchanged; nil when absent.
  virtual Value convertThinkResult(const std::optional<Decision>& decision) const {
    return decision ? strategyValueOf(*decision) : Value();
  }
  StrategyReply makeReply(SmartAI& ai) override {
    Outcome<Decision> out = think(ai);
    return {convertThinkResult(out.result), out.value.value_or(0)};
  }

  Reusable<ThinkFn> thinkHook;
};

// A hook field and the operation calling it (defined by the computer
// player); nothing when the strategy was made without the hook.
#define QD_STRATEGY_HOOK(Result, method, field)                      \
  using field##Fn = std::function<Outcome<Result>(Self&, SmartAI&)>; \
  Reusable<field##Fn> field{};                                       \
  Outcome<Result> method(SmartAI& ai);

// ---- decision kinds ----

#define QD_DECISION_KIND(Class, Decision)                  \
  class Class : public DecisionStrategy<Class, Decision> { \
    QD_STRATEGY_KIND(Class)                                \
  };

QD_DECISION_KIND(ViewCardsAndChoiceStrategy, std::string)
QD_DECISION_KIND(ChooseGeneralStrategy, std::string)
QD_DECISION_KIND(ChooseKingdomStrategy, std::string)
QD_DECISION_KIND(ChooseCardStrategy, int)
QD_DECISION_KIND(PoxiStrategy, std::vector<int>)
QD_DECISION_KIND(ChooseCardsStrategy, std::vector<int>)
QD_DECISION_KIND(ChoiceStrategy, std::string)
QD_DECISION_KIND(ChoicesStrategy, std::vector<std::string>)
QD_DECISION_KIND(JointChoiceStrategy, std::string)
QD_DECISION_KIND(ArrangeCardsStrategy, CardPiles)
QD_DECISION_KIND(AGStrategy, int)
// The piles after the exchange, or false, which is passed through.
QD_DECISION_KIND(ExchangeStrategy, Value)
#undef QD_DECISION_KIND

// Always replies "OK", whatever think gives.
class ViewCardsStrategy : public DecisionStrategy<ViewCardsStrategy, Value> {
  QD_STRATEGY_KIND(ViewCardsStrategy)
  Value convertThinkResult(const std::optional<Value>& decision) const override;
};

// Whether to invoke the skill; the decision carries no value.
class InvokeStrategy : public AIStrategy {
  QD_STRATEGY_KIND(InvokeStrategy)
  using ThinkFn = std::function<std::optional<bool>(InvokeStrategy&, SmartAI&)>;
  struct Spec {
    Reusable<ThinkFn> think{};
  };
  void apply(Spec spec) { thinkHook = std::move(spec.think); }

  std::optional<bool> think(SmartAI& ai);
  // Nil unless the decision is true.
  Value convertThinkResult(std::optional<bool> decision) const;
  StrategyReply makeReply(SmartAI& ai) override;

  Reusable<ThinkFn> thinkHook;
};

// ---- hook kinds ----

class DiscardStrategy : public AIStrategy {
  QD_STRATEGY_KIND(DiscardStrategy)
  QD_STRATEGY_HOOK(std::vector<int>, chooseCards, chooseCardsHook)
  struct Spec {
    Reusable<chooseCardsHookFn> choose_cards{};
  };
  void apply(Spec spec) { chooseCardsHook = std::move(spec.choose_cards); }
};

class CardsStrategy : public AIStrategy {
  QD_STRATEGY_KIND(CardsStrategy)
  QD_STRATEGY_HOOK(std::vector<int>, chooseCards, chooseCardsHook)
  struct Spec {
    Reusable<chooseCardsHookFn> choose_cards{};
  };
  void apply(Spec spec) { chooseCardsHook = std::move(spec.choose_cards); }
};

class JointCardsStrategy : public AIStrategy {
  QD_STRATEGY_KIND(JointCardsStrategy)
  QD_STRATEGY_HOOK(std::vector<int>, chooseCards, chooseCardsHook)
  struct Spec {
    Reusable<chooseCardsHookFn> choose_cards{};
  };
  void apply(Spec spec) { chooseCardsHook = std::move(spec.choose_cards); }
};

// Cards, then players (for a handing-over, the receiver as a list of one).
#define QD_CARDS_AND_PLAYERS_KIND(Class)                                     \
  class Class : public AIStrategy {                                          \
    QD_STRATEGY_KIND(Class)                                                  \
    QD_STRATEGY_HOOK(std::vector<int>, chooseCards, chooseCardsHook)         \
    QD_STRATEGY_HOOK(std::vector<Player*>, choosePlayers, choosePlayersHook) \
    struct Spec {                                                            \
      Reusable<chooseCardsHookFn> choose_cards{};                            \
      Reusable<choosePlayersHookFn> choose_players{};                        \
    };                                                                       \
    void apply(Spec spec) {                                                  \
      chooseCardsHook = std::move(spec.choose_cards);                        \
      choosePlayersHook = std::move(spec.choose_players);                    \
    }                                                                        \
  };

QD_CARDS_AND_PLAYERS_KIND(ChoosePlayersStrategy)
QD_CARDS_AND_PLAYERS_KIND(ChooseCardsAndPlayersStrategy)
QD_CARDS_AND_PLAYERS_KIND(YijiStrategy)
#undef QD_CARDS_AND_PLAYERS_KIND

class ChooseCardsAndChoiceStrategy : public AIStrategy {
  QD_STRATEGY_KIND(ChooseCardsAndChoiceStrategy)
  QD_STRATEGY_HOOK(std::vector<int>, chooseCards, chooseCardsHook)
  QD_STRATEGY_HOOK(std::string, chooseChoice, chooseChoiceHook)
  struct Spec {
    Reusable<chooseCardsHookFn> choose_cards{};
    Reusable<chooseChoiceHookFn> choose_choice{};
  };
  void apply(Spec spec) {
    chooseCardsHook = std::move(spec.choose_cards);
    chooseChoiceHook = std::move(spec.choose_choice);
  }
};

class NumberStrategy : public AIStrategy {
  QD_STRATEGY_KIND(NumberStrategy)
  QD_STRATEGY_HOOK(int, chooseInteraction, chooseInteractionHook)
  struct Spec {
    Reusable<chooseInteractionHookFn> choose_interaction{};
  };
  void apply(Spec spec) { chooseInteractionHook = std::move(spec.choose_interaction); }
};

// Moving a card on the board: a player id each. Not in the registry, so
// content cannot reach it.
class MoveBoardStrategy : public AIStrategy {
  QD_STRATEGY_KIND(MoveBoardStrategy)
  QD_STRATEGY_HOOK(int, chooseMoveFrom, chooseMoveFromHook)
  QD_STRATEGY_HOOK(int, chooseMoveTo, chooseMoveToHook)
  struct Spec {
    Reusable<chooseMoveFromHookFn> choose_move_from{};
    Reusable<chooseMoveToHookFn> choose_move_to{};
  };
  void apply(Spec spec) {
    chooseMoveFromHook = std::move(spec.choose_move_from);
    chooseMoveToHook = std::move(spec.choose_move_to);
  }
};

#undef QD_STRATEGY_HOOK

}  // namespace qd
