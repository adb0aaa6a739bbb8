// The depth-first searches over the card and target selections of the
// emulated request UI that the active strategies walk.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qd {

class AiDashboard;
class Player;
class SmartAI;

// Walks the card selections depth first: the empty one first when the UI
// is acceptable with nothing selected (OK enabled, or a target
// selectable), then, on each path, the first acceptable selection; every
// set of cards (known by its sorted ids joined by "+") is tried once. Once
// over it has clicked every card unselected.
class CardSelectionSearch {
 public:
  explicit CardSelectionSearch(AiDashboard& ui) : ui_(ui) {}
  std::optional<std::vector<int>> next();

 private:
  AiDashboard& ui_;
  std::set<std::string> tried_;
};

// The same over the enabled targets; acceptable only when OK is enabled.
class TargetSelectionSearch {
 public:
  explicit TargetSelectionSearch(AiDashboard& ui) : ui_(ui) {}
  std::optional<std::vector<Player*>> next();

 private:
  AiDashboard& ui_;
  std::set<std::string> tried_;
};

// The searches over the asking computer player's UI.
CardSelectionSearch searchCardSelections(SmartAI& ai);
TargetSelectionSearch searchTargetSelections(SmartAI& ai);

}  // namespace qd
