// RoomActions: the game's actions that content hooks and game-event wrappers
// call. The server room carries them out; the computer players' benefit
// simulation scores them instead. Content binds to this interface, never to
// a concrete room.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/game_mode.h"
#include "ovra/core/card_presets.h"
#include "ovra/core/card_types.h"

namespace qd {

class AbstractRoom;
class Card;
class Player;

// Every action takes ruleset players; the kill-reward actions keep the
// framework's signatures, which the server room forwards.
class RoomActions : public KillRewardActions {
 public:
  ~RoomActions() override = default;

  // The room whose state the actions change: its players, piles and status
  // skills, for the queries a hook makes between actions.
  virtual const AbstractRoom& state() const = 0;

  // ---- skills ----

  // Gives the player each named skill that it lacks and takes each name
  // with a leading "-" that it has.
  virtual void handleAddLoseSkills(Player& player, std::span<const std::string> skill_names,
                                   const AddLoseSkillsOptions& options) = 0;

  // ---- equipment ----

  // The cards of the player's equipment area, each id seen as the virtual
  // equipment that stands for it when there is one.
  virtual std::vector<const Card*> getEquipCards(const Player& player) const = 0;

  // ---- card requests and card use ----

  // The use the player chose, or none when it declined.
  virtual std::optional<CardUseData> askToUseCard(Player& player,
                                                  const AskToUseCardParams& params) = 0;
  // Asks the players at once; the first use, or none.
  virtual std::optional<CardUseData> askToNullification(std::span<Player* const> players,
                                                        const AskToUseCardParams& params) = 0;
  virtual void useCard(CardUseData& use) = 0;
};

}  // namespace qd
