// A scripted emulated request UI for strategy tests: cards and targets in a
// fixed listing order, enabled by rules over the current selection, with a
// log of every click; and a seat's dashboard behind a forwarding object.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ovra/core/player.h"
#include "ovra/server/ai/dashboard_ai.h"

namespace qd::testing {

class FakeDashboard : public AiDashboard {
 public:
  Player& player() const override {
    if (!self) throw std::logic_error("no seat");
    return *self;
  }
  const Value& data() const override { return requestData; }
  RoomActions& room() const override {
    if (!live) throw std::logic_error("no room");
    return *live;
  }
  const GameLogic* logic() const override { return liveLogic; }

  std::vector<int> getEnabledCards() const override {
    std::vector<int> out;
    for (int id : cards)
      if (!isSelected(id) && cardEnabled && cardEnabled(*this, id)) out.push_back(id);
    return out;
  }
  std::vector<Player*> getEnabledTargets() const override {
    std::vector<Player*> out;
    for (Player* p : targets)
      if (!isTarget(p) && targetEnabled && targetEnabled(*this, p)) out.push_back(p);
    return out;
  }
  std::vector<int> getSelectedCards() const override { return selectedCards; }
  std::vector<Player*> getSelectedTargets() const override { return selectedTargets; }
  std::shared_ptr<Card> getSelectedCard() const override {
    return selectedCard ? selectedCard(*this) : nullptr;
  }
  void selectCard(int id, bool on) override {
    clicks.push_back((on ? "+" : "-") + std::to_string(id));
    std::erase(selectedCards, id);
    if (on) selectedCards.push_back(id);
    // Targets depend on the cards, as in the real UI.
    selectedTargets.clear();
  }
  void selectTarget(Player& p, bool on) override {
    clicks.push_back((on ? "+p" : "-p") + std::to_string(p.id()));
    std::erase(selectedTargets, &p);
    if (on) selectedTargets.push_back(&p);
  }
  void unSelectAll() override {
    clicks.push_back("clear");
    selectedCards.clear();
    selectedTargets.clear();
  }
  bool okButtonEnabled() const override { return ok && ok(*this); }

  bool isSelected(int id) const { return std::ranges::count(selectedCards, id) > 0; }
  bool isTarget(const Player* p) const { return std::ranges::count(selectedTargets, p) > 0; }

  Player* self = nullptr;
  RoomActions* live = nullptr;
  const GameLogic* liveLogic = nullptr;
  Value requestData;
  std::vector<int> cards;
  std::vector<Player*> targets;
  std::function<bool(const FakeDashboard&, int)> cardEnabled;
  std::function<bool(const FakeDashboard&, const Player*)> targetEnabled;
  std::function<bool(const FakeDashboard&)> ok;
  std::function<std::shared_ptr<Card>(const FakeDashboard&)> selectedCard;
  std::vector<int> selectedCards;
  std::vector<Player*> selectedTargets;
  std::vector<std::string> clicks;
};

// A seat's dashboard seen through another object: the target search then
// clicks through the handler's photos, where on the seat itself it clicks
// a directly chosen card's targets on the chosen players alone.
class ForwardingDashboard : public AiDashboard {
 public:
  explicit ForwardingDashboard(AiDashboard& ui) : ui_(ui) {}
  Player& player() const override { return ui_.player(); }
  const Value& data() const override { return ui_.data(); }
  RoomActions& room() const override { return ui_.room(); }
  const GameLogic* logic() const override { return ui_.logic(); }
  std::vector<int> getEnabledCards() const override { return ui_.getEnabledCards(); }
  std::vector<Player*> getEnabledTargets() const override { return ui_.getEnabledTargets(); }
  std::vector<int> getSelectedCards() const override { return ui_.getSelectedCards(); }
  std::vector<Player*> getSelectedTargets() const override { return ui_.getSelectedTargets(); }
  std::shared_ptr<Card> getSelectedCard() const override { return ui_.getSelectedCard(); }
  void selectCard(int id, bool selected) override { ui_.selectCard(id, selected); }
  void selectTarget(Player& p, bool selected) override { ui_.selectTarget(p, selected); }
  void unSelectAll() override { ui_.unSelectAll(); }
  bool okButtonEnabled() const override { return ui_.okButtonEnabled(); }

 private:
  AiDashboard& ui_;
};

}  // namespace qd::testing
