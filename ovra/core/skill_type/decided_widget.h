// The steps of the "ToBeDecided" widget protocol that active and view-as
// effects share; each effect kind gives the rules in which they differ.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class ButtonSkill;
class Card;
class Player;

namespace decided {

struct UpdateRules {
  // An option other than "OK" or "Cancel" becomes the chosen name.
  bool optionNames = true;
  // The selected targets are tested again once a name choice exists.
  bool recheckTargets = true;
};

// Records the widget event now held as the skill's value and replaces it
// by the chosen name (or none). Nothing happens without a widget or for a
// kept spec of another type.
void update(const ButtonSkill& skill, const Player& player, std::span<const int> selected_cards,
            std::span<const int64_t> selected_targets, UpdateRules rules);

// The targets the refresh works with: the selected ones, or, when none is
// selected, those the last event stored, selected again in the client's
// request handler.
std::vector<int64_t> restoreTargets(const Player& player, std::span<const int64_t> selected,
                                    const Value& spec);

struct NameRules {
  int maxNum = 0;
  int minNum = 0;
  // The card an expanded name is shown as.
  std::function<std::shared_ptr<Card>(std::string_view name)> cardOf;
  // Whether the direct-send option box offers "OK".
  std::function<bool()> ready;
};

// The refresh data of a card-name widget (`widget`, the ready-made spec),
// with the event cleared; `spec` is the kept spec.
Value refreshNames(const Player& player, std::span<const int> selected_cards, const Value& spec,
                   const Value& widget, const NameRules& rules);

// The direct-send option box offered once the name choice began, when the
// client's handler is the active-skill handler itself; nil otherwise.
Value directSendBox(const Player& player, const std::function<bool()>& ready);

}  // namespace decided
}  // namespace qd
