// CreateGameMode: the game mode a content package declares as a flat
// GameModeSpec with the content language's keys. The package adds the mode
// it gets to itself; the engine registers it when the package is installed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/game_mode.h"
#include "framework/core/value.h"

namespace qd {

class Engine;

struct GameModeSpec {
  // Required.
  std::string name{};
  // Both required unless playerNums is given, whose first and last entries
  // then replace them.
  std::optional<int> minPlayer{};
  std::optional<int> maxPlayer{};
  // Ascending; the only seat counts the default feasibility accepts.
  std::optional<std::vector<int>> playerNums{};
  std::optional<int> minComp{};
  std::optional<int> maxComp{};
  // The rule skill's name.
  std::optional<std::string> rule{};
  LogicFactory logic{};
  std::optional<PackageFilter> whitelist{};
  std::optional<PackageFilter> blacklist{};
  Value ui_settings{};
  // The family the mode belongs to; its own name when absent.
  std::optional<std::string> main_mode{};
  // The rules, in the order the creator installs them; absent keeps the
  // default rule.
  decltype(GameModeRules::winner_getter) winner_getter{};
  decltype(GameModeRules::surrender_func) surrender_func{};
  decltype(GameModeRules::is_counted) is_counted{};
  decltype(GameModeRules::feasible) feasible{};
  decltype(GameModeRules::get_adjusted) get_adjusted{};
  decltype(GameModeRules::reward_punish) reward_punish{};
  decltype(GameModeRules::build_draw_pile) build_draw_pile{};
  decltype(GameModeRules::friend_enemy_judge) friend_enemy_judge{};
};

// Checks the record (a name; both limits or a non-empty playerNums) and
// raises qd::Error naming the key and the mode before anything changes.
// Then writes playerNums' ends into the record's limits, builds the mode
// (seats clamped to 1 … 10) with the record's fields and rules, and appends
// its name to the engine's list of its main mode. The mode belongs to the
// default board game.
std::unique_ptr<GameMode> CreateGameMode(Engine& engine, GameModeSpec& spec);
// The same on the ruleset engine while it is being set up.
std::unique_ptr<GameMode> CreateGameMode(GameModeSpec& spec);

}  // namespace qd
