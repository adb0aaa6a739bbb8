// The settings a game on this machine is given by name: the rows of the game
// mode's settings form and of its board game's, read from NAME=VALUE texts
// and checked as the server checks a room's settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/core/value.h"

namespace qd {
class Engine;
class GameMode;
}  // namespace qd

namespace qd::app {

// One row of a settings form.
struct SettingField {
  enum class Kind { Switch, Choice, Number, Text };
  std::string key;
  Kind kind = Kind::Switch;
  // The mode's own page ("_mode") or the board game's ("_game").
  bool modePage = true;
  std::vector<std::string> choices;  // Choice
  int64_t from = 0, to = 0;          // Number
};

// The rows of the mode's form, then those of its board game's, as they are
// for a room of `seats`.
std::vector<SettingField> settingFields(const Engine& engine, const GameMode& mode, int seats);

// What the settings hold after the NAME=VALUE texts, in order (a later one
// for the same name wins): {"_mode": …, "_game": …} with only the pages
// set; or the message for the first text that is refused. A number is
// clamped into its row's bounds (with a note in `notes`), a choice must be
// one of its row's, a switch reads true/false, on/off, yes/no or 1/0.
std::variant<ValueMap, std::string> readSettings(const std::vector<SettingField>& fields,
                                                 const std::vector<std::string>& texts,
                                                 std::vector<std::string>& notes);

// The rows whose form disables them for these settings (they are set all
// the same: the rules read them as stored).
std::vector<std::string> disabledSettings(const Engine& engine, const GameMode& mode, int seats,
                                          const ValueMap& settings);

// The help text: every game mode with its seat range and the rows of its
// form, then the board game's rows.
std::string modesHelp(const Engine& engine);

}  // namespace qd::app
