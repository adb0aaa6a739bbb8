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
}  // namespace MarkEnum

}  // namespace qd
