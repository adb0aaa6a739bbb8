// The role game mode "aaa_role_mode": its record with the winner rule, the
// surrender conditions, the counting rule and the friend judge; its settings
// form; its logic "role_logic"; and the role deal that logic runs at set-up.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/core/game_mode.h"
#include "framework/server/game_logic.h"

namespace qd {
class Engine;
class Player;
class RoomActions;
class RoomBase;
}  // namespace qd

namespace qd::standard {

inline constexpr std::string_view kRoleModeName = "aaa_role_mode";

// The mode's record, its name entered under the main mode "role_mode". Its
// logic factory is left unset while the room's own logic carries no set-up:
// a mode's logic replaces the room's (and a test scene's) logic.
std::unique_ptr<GameMode> createRoleMode(Engine& engine);
// Makes a new RoleLogic for the room on every call.
LogicFactory roleLogicFactory();

// The role row of a seat count from 2 to 8 (empty for any other count).
std::vector<std::string> roleRow(int seats);

// Deals the roles to the players in list order: the row of their count with
// MakeCivilian (or else DoubleRenegade) turning its first rebel, shuffled
// with the room's generator, then LordIsWhat swapping the first human's role
// with the first of the wished role; the lord's role is shown, and every
// role is told to every client in list order. Gives the row dealt.
std::vector<std::string> assignRoles(RoomActions& room, std::span<Player* const> players);

// The logic of a room of the mode: the game logic with the mode's role deal
// and general choice.
class RoleLogic : public GameLogic {
 public:
  using GameLogic::GameLogic;
  static constexpr std::string_view kClassName = "role_logic";
  static constexpr std::string_view kParentName = "GameLogic";

  // The role deal over the room's players in their present order.
  virtual void assignRoles();
  // The general choice, as far as it goes before anybody is asked: without
  // a lord, or with fewer generals in the pile than seats times generalNum
  // ("#NoEnoughGeneralDraw"), the game ends as a draw. The dialogs that
  // follow raise until the general-choice request exists.
  virtual void chooseGenerals();

 private:
  RoomActions& actions() const;
};

}  // namespace qd::standard
