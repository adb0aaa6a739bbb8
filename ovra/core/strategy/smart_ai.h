// The computer player as a strategy sees it: the emulated request UI of the
// request being answered, the lookup of a skill's strategy and the
// decision operations (scoring by simulation, card values and sorting,
// friend or enemy, greedy choices of cards and players), and the benefit
// simulation an option is acted out on. The computer player implements
// both.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/move_reason.h"
#include "ovra/core/card.h"
#include "ovra/core/room_actions.h"
#include "ovra/core/strategy/base.h"

namespace qd {

class GameLogic;
class StrategyBook;

// The benefit simulation: the room's actions acted out on a stand-in that
// never changes the live game, with the running benefit seen from the
// computer player's side.
class AIGameLogic : public RoomActions {
 public:
  explicit AIGameLogic(const RoomActionParts& parts) : RoomActions(parts) {}
  virtual ~AIGameLogic() = default;
  virtual double benefit() const = 0;
  virtual void setBenefit(double benefit) = 0;
  // Scores a change of the player's property; the player is not changed.
  virtual void setPlayerProperty(const Player& player, std::string_view key,
                                 const Value& value) = 0;
  // The computer player whose decision operations (its card chooser) a
  // simulated effect may ask; null when there is none.
  virtual SmartAI* decisions() = 0;
};

// The emulated request UI as a strategy sees it, with the seat answering.
// Enabled lists hold only items not selected yet, in the UI's listing
// order; selected cards come in the order they were clicked.
class AiDashboard {
 public:
  virtual ~AiDashboard() = default;
  virtual Player& player() const = 0;
  // The request's data.
  virtual const Value& data() const = 0;
  // The live room and its game logic (null: none), for simulations.
  virtual RoomActions& room() const = 0;
  virtual const GameLogic* logic() const = 0;

  virtual std::vector<int> getEnabledCards() const = 0;
  virtual std::vector<Player*> getEnabledTargets() const = 0;
  virtual std::vector<int> getSelectedCards() const = 0;
  virtual std::vector<Player*> getSelectedTargets() const = 0;
  // The card the selection makes (a view-as card included), or null.
  virtual std::shared_ptr<Card> getSelectedCard() const = 0;
  virtual void selectCard(int id, bool selected) = 0;
  virtual void selectTarget(Player& player, bool selected) = 0;
  virtual void unSelectAll() = 0;
  virtual bool okButtonEnabled() const = 0;
};

// How the chosen cards are going to move; min and max are written back.
struct AIChooseCardsMove {
  std::optional<int> min{};
  std::optional<int> max{};
  CardArea toArea = CardArea::Unknown;
  Player* target = nullptr;
  MoveReason reason = ReasonJustMove;
  Player* proposer = nullptr;
};
struct AIAskToChooseCardsParams {
  std::vector<int> cards{};
  std::string skill_name{};
  AIChooseCardsMove data{};
};

struct AIAskToChoosePlayersParams {
  // The handler's enabled targets when absent.
  std::optional<std::vector<Player*>> targets{};
  // Performs on the simulation what choosing the player would do.
  std::function<void(AIGameLogic& logic, Player& player)> benefit_func{};
  double basic_benefit = 0;
  bool cancelable = false;
  // Written back: 0 when cancelable, else as given or 1.
  std::optional<int> min_num{};
  // Written back: min_num when absent; 0 sets no limit.
  std::optional<int> max_num{};
  std::string skill_name{};
};

template <class T>
struct AIChoice {
  std::vector<T> chosen;
  double benefit = 0;
};

class SmartAI {
 public:
  virtual ~SmartAI() = default;

  AiDashboard& dashboard() const { return dashboard_; }
  Player& player() const { return dashboard_.player(); }
  const Value& data() const { return dashboard_.data(); }

  // ---- the emulated UI ----
  std::vector<int> getEnabledCards() const { return dashboard_.getEnabledCards(); }
  std::vector<Player*> getEnabledTargets() const { return dashboard_.getEnabledTargets(); }
  std::vector<int> getSelectedCards() const { return dashboard_.getSelectedCards(); }
  std::vector<Player*> getSelectedTargets() const { return dashboard_.getSelectedTargets(); }
  std::shared_ptr<Card> getSelectedCard() const { return dashboard_.getSelectedCard(); }
  void selectCard(int id, bool selected) { dashboard_.selectCard(id, selected); }
  void selectTarget(Player& target, bool selected) { dashboard_.selectTarget(target, selected); }
  void unSelectAll() { dashboard_.unSelectAll(); }
  bool okButtonEnabled() const { return dashboard_.okButtonEnabled(); }

  // Scratch values a strategy keeps during one answer; the seat's computer
  // player starts every answer with it empty.
  std::map<std::string, Value, std::less<>> mem;

  // ---- strategies ----
  // The book the strategies are looked up in.
  virtual StrategyBook& book() const = 0;
  // The strategy of exactly `kind` that answers for the skill, or null.
  virtual AIStrategy* findStrategyOfSkill(const StrategyKind& kind,
                                          std::string_view skillName) const = 0;
  template <class S>
  S* findStrategyOfSkill(std::string_view skillName) const {
    return dynamic_cast<S*>(findStrategyOfSkill(S::klass(), skillName));
  }

  // ---- decision operations ----
  // A fresh simulation from the live game, benefit 0.
  virtual std::unique_ptr<AIGameLogic> makeSimulation() = 0;
  // The benefit of what `fn` does on a fresh simulation.
  virtual double getBenefitOfEvents(const std::function<void(AIGameLogic&)>& fn) = 0;
  // The keep value of the card's card-skill strategy; 0 without one.
  virtual double getCardValue(int cardId) const = 0;
  virtual double getCardValue(const Card& card) const = 0;
  // Sorts in place by "keep_value" (also "use_value", "use_priority" of the
  // card strategies), ascending unless `reverse`; equal values keep their
  // order. Each value is computed once. Other keys leave the list as it is.
  virtual void sortCards(std::vector<int>& ids, std::string_view key = "keep_value",
                         bool reverse = false) const = 0;
  // Greedy: `max` picks, each the candidate whose simulated move scores
  // best (the earliest of equal ones), whatever the benefits.
  virtual AIChoice<int> askToChooseCards(AIAskToChooseCardsParams& params) = 0;
  // Best first (equal benefits in candidate order); stops at a negative
  // benefit past min_num, or after max_num.
  virtual AIChoice<Player*> askToChoosePlayers(AIAskToChoosePlayersParams& params) = 0;
  virtual bool isFriend(const Player& other) const = 0;
  bool isEnemy(const Player& other) const { return !isFriend(other); }
  // Calls `visit` with the data of each running event, the innermost
  // first, until it gives true; none outside the game loop.
  virtual void visitRunningEvents(const std::function<bool(Value& data)>& visit) const = 0;

 protected:
  explicit SmartAI(AiDashboard& dashboard) : dashboard_(dashboard) {}

 private:
  AiDashboard& dashboard_;
};

}  // namespace qd
