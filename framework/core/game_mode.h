// GameMode: one way to play (seat and computer-player limits, packages, rule
// skill, logic) and the rules that differ between modes, each with a default
// of the role game that a mode may replace.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class GameLogic;
class Package;
class PlayerBase;
class RoomBase;

class GameMode;

// The winners of a game: seats, or a text (role names or ids joined by "+").
// Both empty while nobody has won.
struct Winners {
  std::vector<PlayerBase*> players;
  std::string text;

  bool none() const { return players.empty() && text.empty(); }
};

// One condition of surrendering, as the client shows it.
struct SurrenderCondition {
  std::string text;
  bool passed = false;
};

// The card ids that start in the draw pile and out of the game (the void).
struct DrawPile {
  std::vector<int> drawPile;
  std::vector<int> voidPile;
};

// What building the draw pile reads of the engine's cards.
class CardCatalog {
 public:
  virtual ~CardCatalog() = default;
  // Every card id of the deck, in id order.
  virtual std::vector<int> getAllCardIds() const = 0;
  // Whether the card is of a derived kind, kept out of the draw pile.
  virtual bool isDerived(int cardId) const = 0;
};

// The room actions that rewards and punishments for a kill carry out.
class KillRewardActions {
 public:
  virtual ~KillRewardActions() = default;
  virtual void drawCards(PlayerBase& player, int num, std::string_view skillName) = 0;
  // Discards the cards of the areas in flag ("h" hand, "e" equipment, "j"
  // judgement) that the player may discard.
  virtual void throwAllCards(PlayerBase& player, std::string_view flag) = 0;
};

// The rules a mode may replace; each takes the mode first. An empty function
// keeps the default rule (GameMode::default…), which a replacement may call.
struct GameModeRules {
  std::function<Winners(const GameMode&, const RoomBase&, const PlayerBase& victim)> winner_getter;
  std::function<std::vector<SurrenderCondition>(const GameMode&, int64_t playedTime,
                                                const PlayerBase&)>
      surrender_func;
  std::function<bool(const GameMode&, const RoomBase&)> is_counted;
  std::function<bool(const GameMode&, const Value& settings)> feasible;
  std::function<ValueMap(const GameMode&, const RoomBase&, const PlayerBase&)> get_adjusted;
  std::function<void(const GameMode&, KillRewardActions&, const PlayerBase& victim,
                     PlayerBase* killer)>
      reward_punish;
  std::function<DrawPile(const GameMode&, const CardCatalog&)> build_draw_pile;
  std::function<bool(const GameMode&, const PlayerBase&, const PlayerBase&)> friend_enemy_judge;
};

// Which packages a mode allows or refuses: a list of package names, or a
// test of (mode, package).
using PackageFilter =
    std::variant<std::vector<std::string>, std::function<bool(const GameMode&, const Package&)>>;

// Makes the game logic that a room of this mode runs instead of its default.
using LogicFactory = std::function<std::unique_ptr<GameLogic>(RoomBase&)>;

class GameMode {
 public:
  // Seats are clamped: at least 1 (one person may play the computer), at
  // most 10 (the waiting room shows at most ten seats).
  GameMode(std::string name, int minPlayer, int maxPlayer);

  std::string name;
  int minPlayer;
  int maxPlayer;
  // When given, the only seat counts allowed.
  std::optional<std::vector<int>> playerNums;
  // Computer-player limits; a negative count is the capacity plus it, so -1
  // is one fewer than the seats.
  int minComp = 0;
  int maxComp = -1;
  // The rule skill the room adds at the start of the game.
  std::optional<std::string> rule;
  LogicFactory logic;
  std::optional<PackageFilter> whitelist;
  std::optional<PackageFilter> blacklist;
  // The mode this one derives from; its own name unless set.
  std::string main_mode;
  // The board game the mode belongs to; "sennovra" when absent.
  std::optional<std::string> game_name;
  // The mode's settings form.
  Value ui_settings;
  GameModeRules rules;

  // Both branches views: a string temporary of the conditional would dangle.
  std::string_view gameName() const {
    return game_name ? std::string_view(*game_name) : std::string_view("sennovra");
  }

  struct ComputerRange {
    int min = 0;
    int max = 0;
  };
  // The computer-player limits resolved for a room of `capacity` seats:
  // negative counts taken from the capacity, both within 0 … capacity, and
  // the least lowered to the most when it exceeds it.
  ComputerRange computerRange(int capacity) const;

  // The rules, each the mode's replacement when it has one, else the default.
  Winners getWinner(const RoomBase& room, const PlayerBase& victim) const;
  std::vector<SurrenderCondition> surrenderFunc(int64_t playedTime, const PlayerBase& player) const;
  bool countInFunc(const RoomBase& room) const;
  bool feasible(const Value& settings) const;
  DrawPile buildDrawPile(const CardCatalog& cards) const;
  ValueMap getAdjustedProperty(const RoomBase& room, const PlayerBase& player) const;
  void deathRewardAndPunish(KillRewardActions& actions, const PlayerBase& victim,
                            PlayerBase* killer) const;
  bool friendEnemyJudge(const PlayerBase& a, const PlayerBase& b) const;

  // The default rules (those of the role game with two camps).
  //
  // Nobody wins while the victim has not surrendered and rests (it comes
  // back). Otherwise the players still in the game are those who have not
  // surrendered and are not dead without rest; when they are all friends of
  // one another, the winners are every player, dead ones included, who is a
  // friend of each of them, in seat order; else nobody has won yet, as when
  // no player is left in the game.
  static Winners defaultGetWinner(const GameMode& mode, const RoomBase& room,
                                  const PlayerBase& victim);
  static std::vector<SurrenderCondition> defaultSurrenderFunc(const GameMode& mode,
                                                              int64_t playedTime,
                                                              const PlayerBase& player);
  static bool defaultCountInFunc(const GameMode& mode, const RoomBase& room);
  // settings.playerNum is one of playerNums, else within the seat limits.
  static bool defaultFeasible(const GameMode& mode, const Value& settings);
  // Derived cards go to the void, last position first; the rest keep their
  // order as the draw pile.
  static DrawPile defaultBuildDrawPile(const GameMode& mode, const CardCatalog& cards);
  // A shown lord in a room of five or more gets hp and maxHp one higher.
  static ValueMap defaultGetAdjustedProperty(const GameMode& mode, const RoomBase& room,
                                             const PlayerBase& player);
  // A living killer of a rebel (or any killer that is a "wild") draws 3; a
  // lord who kills a loyalist discards his hand and equipment; the killer of
  // a civilian draws 2.
  static void defaultDeathRewardAndPunish(const GameMode& mode, KillRewardActions& actions,
                                          const PlayerBase& victim, PlayerBase* killer);
  // The same player, a civilian on either side, lord with loyalist, rebel
  // with rebel chief, or equal roles.
  static bool defaultFriendEnemyJudge(const GameMode& mode, const PlayerBase& a,
                                      const PlayerBase& b);
};

}  // namespace qd
