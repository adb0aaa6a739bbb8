// CardGameLogic: the card game's game logic. It starts a game (seating,
// roles, general choice, hit points, draw pile, skills) and runs its rounds,
// each step a virtual member; a game mode replaces steps by its hooks. It
// also answers the history queries rules ask: which damage was really dealt,
// whether the current damage comes from a card's effect, which cards have
// not moved.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/game_mode.h"
#include "framework/core/history_scope.h"
#include "framework/server/game_event.h"
#include "framework/server/game_logic.h"
#include "ovra/core/card_logic_hooks.h"

namespace qd {

class Player;
class Room;
class RoomBase;
class Skill;

// The history queries over any logic of a card-game room; CardGameLogic's
// members of the same meaning call them.
std::vector<GameEvent*> actualDamageEvents(const GameLogic& logic, int n = 1,
                                           const GameEvent::Filter& func = {},
                                           std::optional<HistoryScope> scope = std::nullopt,
                                           std::optional<int64_t> end_id = std::nullopt);
std::vector<int> cardsNotMovedSince(const GameLogic& logic, std::span<const int> cards,
                                    std::optional<int64_t> end_id = std::nullopt);

// The card game's room behind a room base; qd::Error for a room of
// another board game.
Room& cardRoomOf(RoomBase& room);

// The card game's logic for the card game's room with a mode's hooks (the
// maker that start-up installs for cardLogicFactory).
std::unique_ptr<GameLogic> makeCardGameLogic(RoomBase& room, const CardLogicHooks& hooks);

class CardGameLogic : public GameLogic, public CardLogicSteps {
 public:
  // The name the room registers the logic under.
  static constexpr std::string_view kClassName = "GameLogic";

  // The logic with the steps that the hooks replace.
  explicit CardGameLogic(Room& room, CardLogicHooks hooks = {});

  // The hooks' name, else kClassName.
  std::string_view className() const;

  // The roles a game of n players deals (index n, 1 … 12): the lord
  // first, then loyalists, rebels, the renegade last.
  std::vector<std::vector<std::string>> role_table;

  // The whole game, inside the root event.
  void run() override;

  // The steps of run, in order; assignRoles and chooseGenerals run the
  // mode's hook where it gives one.
  virtual void prepareGlobalSkills();
  virtual void assignRoles();
  // Rotates the seating so that the lord sits first and announces it.
  virtual void seatLordFirst();
  virtual void chooseGenerals();
  virtual void buildPlayerCircle();
  virtual void broadcastGeneral();
  virtual void prepareDrawPile();
  virtual void attachSkillToPlayers();
  virtual void prepareForStart();
  virtual void action();

  // ---- per player, also for a bot that joins during the game ----
  void broadcastGeneralForPlayer(Player& player);
  void attachGeneralSkillsToPlayer(Player& player);
  void attachSkillToPlayer(Player& player, std::string_view skillName,
                           std::span<const std::string> exclusived = {});
  void recordInitialGeneral(Player& player);

  // ---- history queries ----
  // At most n damage events in the order their damage was dealt: forward
  // over the scope's event when a scope is given (the turn when neither is
  // given), else backward from the latest down to end_id (excluded).
  std::vector<GameEvent*> getActualDamageEvents(int n = 1, const GameEvent::Filter& func = {},
                                                std::optional<HistoryScope> scope = std::nullopt,
                                                std::optional<int64_t> end_id = std::nullopt) const;
  // Whether the nearest damage comes from the effect of its card (and,
  // exactly, from that effect's user).
  bool damageByCardEffect(bool is_exact = true) const;
  // The cards that no move after end_id (the nearest move event by
  // default) touched.
  std::vector<int> moveCardsHoldingAreaCheck(std::span<const int> cards,
                                             std::optional<int64_t> end_id = std::nullopt) const;
  // Shuts the nearest turn above the current event down.
  void breakTurn();

  // ---- CardLogicSteps ----
  RoomActions& actions() override;
  std::span<Player* const> seatOrder() const override { return order_; }
  const std::vector<std::string>& generalPile() const override;
  bool mayAttach(const Player& player, const Skill& skill) const override;
  void doBroadcastNotify(std::string_view command, const Value& data) override;
  // A player without a seat of the room gets nothing.
  void addFakeSkill(Player& player, std::string_view skillName) override;
  void setCurrent(Player* player) override;

 protected:
  Room& cardRoom() const { return room_; }
  // Asks the lord for his generals among the offer: one name, or main and
  // deputy.
  virtual std::vector<std::string> askLordGenerals(Player& lord,
                                                   const std::vector<std::string>& offer, int n);
  // Asks the players for their kingdoms where their generals leave a choice.
  virtual void askKingdoms(std::span<Player* const> players);

 private:
  Room& room_;
  CardLogicHooks hooks_;
  // The seating from the shuffle until the lord is moved first.
  std::vector<Player*> order_;
};

}  // namespace qd
