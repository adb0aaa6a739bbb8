// Enumerations of the server room: the move reasons of card moves and the
// mark names that the rules read.
#pragma once

#include <array>
#include <string_view>

namespace qd {

enum MoveReason : int {
  ReasonJustMove = 1,
  ReasonDraw = 2,
  ReasonDiscard = 3,
  ReasonGive = 4,
  ReasonPut = 5,
  ReasonPutIntoDiscardPile = 6,
  ReasonPrey = 7,
  ReasonExchange = 8,
  ReasonUse = 9,
  ReasonResponse = 10,
  ReasonJudge = 11,
  ReasonRecast = 12,
  ReasonPindian = 13,
};

namespace MarkEnum {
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
inline constexpr std::string_view InvalidSkills = "InvalidSkills";
// Suffixes of temporary player marks.
inline constexpr std::array<std::string_view, 4> TempMarkSuffix = {"-phase", "-turn", "-round",
                                                                   "-noclear"};
// Suffixes of temporary card marks: cleared when the scope ends, when the
// card leaves a hand or the listed areas, or visible to every player.
inline constexpr std::array<std::string_view, 6> CardTempMarkSuffix = {
    "-phase", "-turn", "-round", "-inhand", "-inarea", "-public"};
}  // namespace MarkEnum

}  // namespace qd
