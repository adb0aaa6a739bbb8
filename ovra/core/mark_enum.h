// The mark names that the card game's rules read on players and cards, with
// the suffixes of temporary marks.
#pragma once

#include <array>
#include <string_view>

#include "framework/core/player_base.h"
#include "ovra/core/card.h"

namespace qd {

namespace MarkEnum {
// Value: a list of wake skill names that may wake without their condition.
inline constexpr std::string_view StraightToWake = "_straight_to_wake";
// Numbers added to or taken from the maximum hand size, always or for the
// current turn.
inline constexpr std::string_view AddMaxCards = "AddMaxCards";
inline constexpr std::string_view AddMaxCardsInTurn = "AddMaxCards-turn";
inline constexpr std::string_view MinusMaxCards = "MinusMaxCards";
inline constexpr std::string_view MinusMaxCardsInTurn = "MinusMaxCards-turn";
// On a card or its user: the use ignores times (distance) limits.
inline constexpr std::string_view BypassTimesLimit = "BypassTimesLimit";
inline constexpr std::string_view BypassDistancesLimit = "BypassDistancesLimit";
// On a player: uses aimed at him ignore times (distance) limits.
inline constexpr std::string_view BypassTimesLimitTo = "BypassTimesLimitTo";
inline constexpr std::string_view BypassDistancesLimitTo = "BypassDistancesLimitTo";
// The player's own skills that are not compulsory are invalid.
inline constexpr std::string_view UncompulsoryInvalidity = "UncompulsoryInvalidity";
// Count: while above 0 the player's armor has no effect.
inline constexpr std::string_view MarkArmorNullified = "mark__armor_nullified";
// Player ids: the armor's owner's armor is void against what they do.
inline constexpr std::string_view MarkArmorInvalidFrom = "mark__armor_invalid_from";
// Player ids: their armor is void against what the mark's holder does.
inline constexpr std::string_view MarkArmorInvalidTo = "mark__armor_invalid_to";
// Card marks: the card is destroyed instead of entering the discard pile,
// when it leaves its owner's equipment area, or when it leaves equipment
// and processing areas for any other.
inline constexpr std::string_view DestructIntoDiscard = "__destr_discard";
inline constexpr std::string_view DestructOutMyEquip = "__destr_my_equip";
inline constexpr std::string_view DestructOutEquip = "__destr_equip";
inline constexpr std::string_view PlayerRemoved = "PlayerRemoved";
// Value: a list of places, "m" main general, "d" deputy general.
inline constexpr std::string_view RevealProhibited = "RevealProhibited";
inline constexpr std::string_view SortProhibited = "SortProhibited";
// Followed by the skill name.
inline constexpr std::string_view SwithSkillPreName = "__switcher_";
// Followed by the skill name; holds "failed" or "succeed" when a quest ends.
inline constexpr std::string_view QuestSkillPreName = "__questPre_";
// A number added to the shield cap 5.
inline constexpr std::string_view MaxShieldChanged = "__max_shield_changed";
// Table mark: skill name -> the skills that invalidated it; a skill with
// an entry takes no effect for the player.
inline constexpr std::string_view InvalidSkills = "InvalidSkills";
// Suffixes of temporary player marks.
inline constexpr auto TempMarkSuffix = kPlayerMarkSuffixes;
// Suffixes of temporary card marks: cleared when the scope ends, when the
// card leaves a hand or the listed areas, or visible to every player.
inline constexpr auto CardTempMarkSuffix = kCardTempMarkSuffixes;

// Whether a player mark of that name counts as the constant `base`, by the
// constant's rule: the two armor lists count themselves or themselves
// followed directly by a player suffix ("mark__armor_invalid_from-turn");
// "SortProhibited" counts itself or itself + "-" and anything; every other
// constant counts itself or itself + "-" … holding a player suffix anywhere
// ("InvalidSkills-x-turn", not "InvalidSkills-x").
constexpr bool countsAs(std::string_view name, std::string_view base) {
  if (name == base) return true;
  if (!name.starts_with(base)) return false;
  const std::string_view tail = name.substr(base.size());
  if (base == MarkArmorInvalidFrom || base == MarkArmorInvalidTo) {
    for (std::string_view suffix : TempMarkSuffix)
      if (tail == suffix) return true;
    return false;
  }
  if (!tail.starts_with('-')) return false;
  if (base == SortProhibited) return true;
  for (std::string_view suffix : TempMarkSuffix)
    if (tail.find(suffix) != std::string_view::npos) return true;
  return false;
}
}  // namespace MarkEnum

// The built-in animation types of skills. "big" plays the full-screen skill
// animation; any other name, these or a package's own, reaches the client
// unchanged.
namespace AnimationType {
inline constexpr std::string_view Special = "special";
inline constexpr std::string_view Drawcard = "drawcard";
inline constexpr std::string_view Control = "control";
inline constexpr std::string_view Offensive = "offensive";
inline constexpr std::string_view Support = "support";
inline constexpr std::string_view Defensive = "defensive";
inline constexpr std::string_view Negative = "negative";
inline constexpr std::string_view Masochism = "masochism";
inline constexpr std::string_view Switch = "switch";
inline constexpr std::string_view Big = "big";
inline constexpr std::array<std::string_view, 10> All = {
    Special, Drawcard, Control, Offensive, Support, Defensive, Negative, Masochism, Switch, Big};
}  // namespace AnimationType

}  // namespace qd
