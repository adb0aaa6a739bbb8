/*
 * Turns a flat mode declaration into a GameMode in one pass: checks that may throw, then limits,
 * then fields and rules, and last the name's entry in the engine. The caller owns the returned
 * mode; the engine's list receives just its name.
 */
#include "ovra/core/game_mode_creator.h"

#include <fmt/format.h>

#include <utility>

#include "framework/core/error.h"
#include "ovra/core/engine.h"

namespace qd {

std::unique_ptr<GameMode> CreateGameMode(Engine& engine, GameModeSpec& spec) {
  if (spec.name.empty()) throw Error("name of a game mode must be a non-empty text");
  const bool listed = spec.playerNums && !spec.playerNums->empty();
  if (!listed && !(spec.minPlayer && spec.maxPlayer)) {
    throw Error(fmt::format("game mode {} needs minPlayer and maxPlayer, or a non-empty playerNums",
                            spec.name));
  }
  // The ends are taken without sorting, so the list must already ascend: {2, 4, 8} gives limits 2
  // and 8, overwriting those in the caller's record.
  if (listed) {
    spec.minPlayer = spec.playerNums->front();
    spec.maxPlayer = spec.playerNums->back();
  }

  auto mode = std::make_unique<GameMode>(spec.name, *spec.minPlayer, *spec.maxPlayer);
  mode->playerNums = spec.playerNums;
  mode->minComp = spec.minComp.value_or(0);
  mode->maxComp = spec.maxComp.value_or(-1);
  mode->whitelist = spec.whitelist;
  mode->blacklist = spec.blacklist;
  mode->rule = spec.rule;
  mode->logic = spec.logic;
  mode->ui_settings = spec.ui_settings;
  mode->main_mode = spec.main_mode.value_or(spec.name);

  GameModeRules& rules = mode->rules;
  // An empty function is skipped, because assigning it would erase the default rule.
  if (spec.winner_getter) rules.winner_getter = spec.winner_getter;
  if (spec.surrender_func) rules.surrender_func = spec.surrender_func;
  if (spec.is_counted) rules.is_counted = spec.is_counted;
  if (spec.feasible) rules.feasible = spec.feasible;
  if (spec.get_adjusted) rules.get_adjusted = spec.get_adjusted;
  if (spec.reward_punish) rules.reward_punish = spec.reward_punish;
  if (spec.build_draw_pile) rules.build_draw_pile = spec.build_draw_pile;
  if (spec.friend_enemy_judge) rules.friend_enemy_judge = spec.friend_enemy_judge;

  // Indexing creates the family's list on first use. Coming last, it leaves no name behind when an
  // earlier step throws.
  engine.main_mode_list[mode->main_mode].push_back(mode->name);
  return mode;
}

std::unique_ptr<GameMode> CreateGameMode(GameModeSpec& spec) {
  return CreateGameMode(rulesetEngineForWrite(), spec);
}

}  // namespace qd
