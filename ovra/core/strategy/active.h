// The two kinds that drive the emulated card-and-target UI: the active
// strategy (active skills, auxiliary requests, skill buttons) and the
// card-skill strategy, which picks a card and its targets by simulated
// benefit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ovra/core/strategy/base.h"

namespace qd {

class AIGameLogic;
class AiDashboard;
class Player;
struct CardEffectData;
struct CardUseData;

// Up to three elements: the cards to use, the targets, the value of the
// skill's interaction (nil when none).
struct ActiveDecision {
  std::optional<std::vector<int>> cards{};
  std::optional<std::vector<Player*>> targets{};
  Value interaction{};
};

class ActiveStrategy : public AIStrategy {
  QD_STRATEGY_KIND(ActiveStrategy)
  using ThinkFn = std::function<Outcome<ActiveDecision>(ActiveStrategy&, SmartAI&)>;
  struct Spec {
    Reusable<ThinkFn> think{};
    Reusable<double> use_value{};
    Reusable<double> use_priority{};
  };
  void apply(Spec spec);

  StrategyReply makeReply(SmartAI& ai) override;
  // The think its strategy record gave; without one no decision.
  virtual Outcome<ActiveDecision> think(SmartAI& ai);
  // {card = {skill, subcards}, targets = ids, interaction_data}; nil for no
  // decision, and an empty decision still names the skill.
  Value convertThinkResult(const std::optional<ActiveDecision>& decision) const;

  // Read through a marker (0 by default).
  double useValue(const SmartAI& ai);
  // Orders the strategies the play phase tries, highest first.
  double usePriority(const SmartAI& ai);

  Reusable<ThinkFn> thinkHook;
  Reusable<double> use_value;
  Reusable<double> use_priority;
};

// One card id and its target players.
struct CardUseDecision {
  int card = 0;
  std::vector<Player*> targets{};
};

class CardSkillStrategy : public ActiveStrategy {
  QD_STRATEGY_KIND(CardSkillStrategy)
  using UseFn = std::function<void(CardSkillStrategy&, AIGameLogic&, CardUseData&)>;
  using EffectFn = std::function<void(CardSkillStrategy&, AIGameLogic&, CardEffectData&)>;
  // No think: every card-skill strategy searches the same way.
  struct Spec {
    Reusable<UseFn> on_use{};
    Reusable<EffectFn> on_effect{};
    Reusable<double> keep_value{};
    Reusable<double> use_value{};
    Reusable<double> use_priority{};
  };
  void apply(Spec spec);

  // Worst value of a search, below any real benefit.
  static constexpr double kWorst = -100000;
  // At most this many candidate cards are evaluated.
  static constexpr size_t kMaxCandidates = 5;

  StrategyReply makeReply(SmartAI& ai) override;
  // Draws up to five enabled cards of this card skill with the process-wide
  // generator, selects each in turn and keeps the best by chooseTargets;
  // stops at a value of 0 or more. None and kWorst without a candidate.
  Outcome<CardUseDecision> thinkCard(SmartAI& ai);
  // {card = id, targets = ids}; nil for no decision.
  Value convertThinkResult(const std::optional<CardUseDecision>& decision) const;
  // The best target selection of the selected card by one simulation whose
  // benefit is reset per selection; empty and kWorst without any.
  Outcome<std::vector<Player*>> chooseTargets(SmartAI& ai);

  // The simulation's hooks; the kind's own do nothing.
  void onUse(const SmartAI& ai, AIGameLogic& logic, CardUseData& use);
  void onEffect(const SmartAI& ai, AIGameLogic& logic, CardEffectData& effect);
  // How much the AI wants to keep a card of this skill (0 by default).
  double keepValue(const SmartAI& ai);

  Reusable<UseFn> onUseHook;
  Reusable<EffectFn> onEffectHook;
  Reusable<double> keep_value;
};

}  // namespace qd
