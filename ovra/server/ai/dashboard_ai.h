// The computer player's decision operations on the emulated request UI
// (AiDashboard, implemented by the request answering), with the strategy
// book it looks strategies up in; it is also the advisor of the benefit
// simulations it makes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ovra/core/strategy/smart_ai.h"
#include "ovra/server/ai/ai_game_logic.h"

namespace qd {

class DashboardAI : public SmartAI, public BenefitAdvisor {
 public:
  // The book defaults to the process-wide one.
  explicit DashboardAI(AiDashboard& dashboard);
  DashboardAI(AiDashboard& dashboard, StrategyBook& book);

  StrategyBook& book() const final { return book_; }
  using SmartAI::findStrategyOfSkill;
  AIStrategy* findStrategyOfSkill(const StrategyKind& kind, std::string_view skillName) const final;

  // Virtual so that a test can script what simulated actions are worth.
  std::unique_ptr<AIGameLogic> makeSimulation() override;
  double getBenefitOfEvents(const std::function<void(AIGameLogic&)>& fn) final;
  double getCardValue(int cardId) const final;
  double getCardValue(const Card& card) const final;
  void sortCards(std::vector<int>& ids, std::string_view key = "keep_value",
                 bool reverse = false) const final;
  AIChoice<int> askToChooseCards(AIAskToChooseCardsParams& params) final;
  AIChoice<Player*> askToChoosePlayers(AIAskToChoosePlayersParams& params) final;
  bool isFriend(const Player& other) const final;
  using SmartAI::isEnemy;
  void visitRunningEvents(const std::function<bool(Value& data)>& visit) const final;

  // ---- the simulation's advisor ----
  // While one of its simulations lives, strategies found stay found.
  void simulationStarts() override;
  void simulationEnds() override;
  double keepValue(const Player& owner, int cardId) const override;
  void onUse(BenefitSimulation& logic, std::string_view cardSkill, CardUseData& use) override;
  void onEffect(BenefitSimulation& logic, std::string_view cardSkill,
                CardEffectData& effect) override;
  SmartAI* decisions() override { return this; }
  // No trigger skill has a strategy here; the two answers go together.
  const TriggerSkillAdvice* triggerAdvice(std::string_view) const override { return nullptr; }
  bool givesTriggerAdvice() const override { return false; }

 private:
  // A strategy found while a simulation runs. Nothing registers, resolves
  // differently or drops a strategy while one runs, so each skill and kind
  // is looked up in the book once and remembered until the last
  // simulation ends.
  struct Found {
    const StrategyKind* kind;
    std::string skillName;
    AIStrategy* strategy;
  };

  StrategyBook& book_;
  // The simulations it advises that live now.
  int simulating_ = 0;
  // The first foundCount_ entries count; the others keep their names'
  // storage for the next simulations.
  mutable std::vector<Found> found_;
  mutable size_t foundCount_ = 0;
};

}  // namespace qd
