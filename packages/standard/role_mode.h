// The role game mode "aaa_role_mode": its record with the winner rule, the
// surrender conditions, the counting rule and the friend judge; its settings
// form; the steps of its logic "role_logic"; and the role deal that logic
// runs at set-up.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ovra/core/extension.h"

namespace qd {
class Engine;
class Player;
class RoomActions;
class RoomBase;
}  // namespace qd

namespace qd::standard {

inline constexpr std::string_view kRoleModeName = "aaa_role_mode";

// The mode's record, its name entered under the main mode "role_mode", with
// roleLogicFactory as its logic.
std::unique_ptr<GameMode> createRoleMode(Engine& engine);
// Makes a new card game's logic with roleLogicHooks for the room on every
// call.
LogicFactory roleLogicFactory();
// The steps of the logic "role_logic": the card game's logic with the
// mode's role deal and general choice.
//   assignRoles: the role deal over the seating as the logic shuffled it
//     (the room's own order before it runs).
//   chooseGenerals: seats whose generals the host's preset deals choose
//     nothing. Without a lord, or with fewer generals in the pile than seats
//     times generalNum ("#NoEnoughGeneralDraw"), the game ends as a draw.
//     Else the lord chooses first, from up to three lords and generalNum
//     generals, in one dialog with his kingdom; his skills are shown to all,
//     the emblem and heir options act on him; then the other seats choose at
//     once, and renegades get the renegade options.
CardLogicHooks roleLogicHooks();

// The role row of a seat count from 2 to 8 (empty for any other count).
std::vector<std::string> roleRow(int seats);

// Deals the roles to the players in list order: the row of their count with
// MakeCivilian (or else DoubleRenegade) turning its first rebel, shuffled
// with the room's generator, then LordIsWhat swapping the first human's role
// with the first of the wished role, then the host's preset roles (the
// room's quickSetPlayerRole); the lord's role is shown, and every
// role is told to every client in list order. Gives the row dealt.
std::vector<std::string> assignRoles(RoomActions& room, std::span<Player* const> players);

}  // namespace qd::standard
