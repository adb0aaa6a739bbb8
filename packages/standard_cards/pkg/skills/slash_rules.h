// The slash's use rules, shared by every card skill of true name "slash":
// each hook takes the skill it runs for, so an elemental slash binds them
// with its own skill and counts the one play-phase limit of "slash".
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "packages/standard_cards/pkg/skills/card_rules.h"

namespace qd::standard_cards::slash {

// Not prohibited; outside the play phase or with bypass_times always; in it
// while within the phase limit, for some target if not for all.
bool canUse(const Skill& skill, const Player& player, const Card& card, const Value& extra);
// Another player within the user's attack range, unless bypass_distances.
bool modTargetFilter(const Skill& skill, const Player& player, const Player& to,
                     std::span<const int64_t> selected, const Card& card, const Value& extra);
// The general target rule; the first target in the play phase is also held
// to the times limit for that target.
bool targetFilter(const Skill& skill, const Player& player, const Player& to,
                  std::span<const int64_t> selected, std::span<const int> selectedCards,
                  const Card* card, const Value& extra);
// "#<kind>_skill_multi:::" n while n > 1 targets may really be chosen for a
// card of the kind made of the selected cards, else "#<kind>_skill".
std::string kindPrompt(std::string_view kind, const Skill& skill, const Player& player,
                       std::span<const int> selectedCards);

}  // namespace qd::standard_cards::slash
