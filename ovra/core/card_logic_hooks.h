// CardLogicHooks: the steps of the card game's logic that a game mode
// replaces; CardLogicSteps, what such a step reaches of the running logic
// beyond the room's actions; and the mode's logic factory that runs them.
// The server's logic implements the steps and runs a mode's hook in place of
// its own step.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/game_mode.h"
#include "framework/core/value.h"

namespace qd {

class GameLogic;
class Player;
class RoomActions;
class RoomBase;
class Skill;

class CardLogicSteps {
 public:
  virtual ~CardLogicSteps() = default;

  // The room the logic runs in, through its actions.
  virtual RoomActions& actions() = 0;
  // The seating as the logic shuffled it (the lord first once seated); empty
  // before the logic runs.
  virtual std::span<Player* const> seatOrder() const = 0;
  // The generals not dealt yet, top first.
  virtual const std::vector<std::string>& generalPile() const = 0;
  // Whether the skill may go to the player: a lord skill only to a shown
  // lord of a role game, a kingdom-bound skill only within its kingdoms.
  virtual bool mayAttach(const Player& player, const Skill& skill) const = 0;
  // One notification to every seat of the room.
  virtual void doBroadcastNotify(std::string_view command, const Value& data) = 0;
  // Gives the player the pre-lit skill of that name; an unknown name raises
  // "Skill not found".
  virtual void addFakeSkill(Player& player, std::string_view skillName) = 0;
  virtual void setCurrent(Player* player) = 0;
};

// Each hook replaces the logic's step of the same name; an empty one keeps
// the card game's own step.
struct CardLogicHooks {
  // The name the logic goes by with these steps; empty for the card game's
  // own logic.
  std::string name{};
  std::function<void(CardLogicSteps&)> assignRoles{};
  std::function<void(CardLogicSteps&)> chooseGenerals{};
};

// Makes the card game's logic for the room with the hooks; the server layer
// installs it at start-up (the core has no logic that runs games).
using CardLogicMaker =
    std::function<std::unique_ptr<GameLogic>(RoomBase& room, const CardLogicHooks& hooks)>;
void installCardLogicMaker(CardLogicMaker maker);
// A game mode's logic factory: a new card game's logic for the room on every
// call, the hooks' steps in place of its own. Without an installed maker a
// call raises qd::Error.
LogicFactory cardLogicFactory(CardLogicHooks hooks);

}  // namespace qd
