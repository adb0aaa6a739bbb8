// The settings forms' rows read by name, and their help text.
#include "app/mode_settings.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "framework/core/settings_form.h"
#include "ovra/core/engine.h"

namespace qd::app {

namespace {

// Flattens the settings forms of a game mode and its board game into rows, and uses them to check
// NAME=VALUE texts, to find set rows that a form disables, and to write the help. The forms are
// evaluated for a seat count and given settings, and eachRow walks the resulting trees.
// settingFields turns the rows into the list readSettings checks against; the map readSettings
// returns can then go to disabledSettings, which evaluates the forms anew with it.
constexpr std::string_view kModePage = "_mode";
constexpr std::string_view kGamePage = "_game";

// What the form's functions read: the seat count, the mode and the pages.
Value formSettings(const GameMode& mode, int seats, const ValueMap& settings) {
  // A page that is not a map is passed as an empty one, so that both page keys hold a map, which
  // disabledSettings needs for its lookups.
  const auto page = [&](std::string_view name) {
    const Value& v = settings.get(name);
    return v.isMap() ? v : Value::map();
  };
  return Value::map({{"playerNum", seats},
                     {"gameMode", mode.name},
                     {std::string(kGamePage), page(kGamePage)},
                     {std::string(kModePage), page(kModePage)}});
}

// Calls `visit` on every row of an evaluated form, in order.
template <typename Visit>
void eachRow(const Value& node, const Visit& visit) {
  // The walk goes depth first, a row before its children. A map without a key is a mere container:
  // it is not visited, but its children are. Anything that is neither list nor map ends the
  // descent.
  if (node.isList()) {
    for (size_t i = 0; i < node.size(); ++i) eachRow(node.at(i), visit);
    return;
  }
  if (!node.isMap()) return;
  if (node.get("_settingsKey").isText() && !node.get("_settingsKey").asText().empty()) visit(node);
  eachRow(node.get("_children"), visit);
}

// The evaluated forms: the mode's page first, then the board game's.
std::vector<std::pair<bool, Value>> forms(const Engine& engine, const GameMode& mode, int seats,
                                          const ValueMap& settings) {
  const Value param = formSettings(mode, seats, settings);
  // The flag is true for the mode's page. The order matters, since settingFields keeps the first
  // row of a key.
  std::vector<std::pair<bool, Value>> out;
  if (!mode.ui_settings.isNil()) out.emplace_back(true, W::toQmlData(mode.ui_settings, param));
  const Value game = engine.getBoardGame(mode.name).ui_settings;
  if (!game.isNil()) out.emplace_back(false, W::toQmlData(game, param));
  return out;
}

// The match is exact: "True" or an empty text gives nullopt, which readSettings refuses, not
// false.
std::optional<bool> readSwitch(std::string_view text) {
  for (std::string_view on : {"true", "on", "yes", "1"})
    if (text == on) return true;
  for (std::string_view off : {"false", "off", "no", "0"})
    if (text == off) return false;
  return std::nullopt;
}

std::string describe(const SettingField& f) {
  switch (f.kind) {
    case SettingField::Kind::Switch:
      return "true or false";
    case SettingField::Kind::Choice:
      return "one of " + fmt::format("{}", fmt::join(f.choices, ", "));
    case SettingField::Kind::Number:
      return fmt::format("{} to {}", f.from, f.to);
    case SettingField::Kind::Text:
      return "a text";
  }
  return {};
}

}  // namespace

std::vector<SettingField> settingFields(const Engine& engine, const GameMode& mode, int seats) {
  std::vector<SettingField> fields;
  for (const auto& [modePage, form] : forms(engine, mode, seats, {})) {
    eachRow(form, [&, modePage = modePage](const Value& row) {
      SettingField f;
      f.key = row.get("_settingsKey").asText();
      f.modePage = modePage;
      // The component decides the kind; a row with another name, or none, stays a switch.
      const std::string component = row.get("_qml").get("name").textOr("");
      if (component == "TranslatedComboRow") {
        f.kind = SettingField::Kind::Choice;
        const Value model = row.get("model");
        for (size_t i = 0; model.isList() && i < model.size(); ++i)
          f.choices.push_back(model.at(i).textOr(""));
      } else if (component == "SpinRow") {
        f.kind = SettingField::Kind::Number;
        f.from = row.get("from").intOr(0);
        // Without an upper bound the row allows a single number: from 3 alone means 3 to 3.
        f.to = row.get("to").intOr(f.from);
      } else if (component == "EntryRow") {
        f.kind = SettingField::Kind::Text;
      }
      // The mode's row wins over a board-game row of the same key.
      if (std::none_of(fields.begin(), fields.end(),
                       [&](const SettingField& e) { return e.key == f.key; }))
        fields.push_back(std::move(f));
    });
  }
  return fields;
}

std::variant<ValueMap, std::string> readSettings(const std::vector<SettingField>& fields,
                                                 const std::vector<std::string>& texts,
                                                 std::vector<std::string>& notes) {
  Value modeValues = Value::map();
  Value gameValues = Value::map();
  for (const std::string& text : texts) {
    // The first equals sign splits the text, so a=b=c sets a to "b=c". An empty name is refused
    // here, while an empty value is left to the row's kind to judge.
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
      return fmt::format("--set {}: give it as NAME=VALUE", text);
    const std::string name = text.substr(0, eq);
    const std::string given = text.substr(eq + 1);
    auto field = std::find_if(fields.begin(), fields.end(),
                              [&](const SettingField& f) { return f.key == name; });
    if (field == fields.end()) {
      std::vector<std::string> names;
      for (const SettingField& f : fields) names.push_back(f.key);
      return fmt::format("--set {}: there is no setting {} (settings: {})", text, name,
                         fmt::join(names, ", "));
    }
    Value value;
    switch (field->kind) {
      case SettingField::Kind::Switch: {
        const std::optional<bool> on = readSwitch(given);
        if (!on) return fmt::format("--set {}: {} takes {}", text, name, describe(*field));
        value = Value(*on);
        break;
      }
      case SettingField::Kind::Choice:
        if (std::find(field->choices.begin(), field->choices.end(), given) == field->choices.end())
          return fmt::format("--set {}: {} takes {}", text, name, describe(*field));
        value = Value(given);
        break;
      case SettingField::Kind::Number: {
        int64_t n = 0;
        const char* end = given.data() + given.size();
        // The whole text must be one number: "12x", "+5", an empty value and a number beyond 64
        // bits are all refused, not cut short.
        const auto [at, ec] = std::from_chars(given.data(), end, n);
        if (ec != std::errc() || at != end)
          return fmt::format("--set {}: {} takes a whole number, {}", text, name, describe(*field));
        // std::clamp needs a lower bound not above the upper one, hence the max. With bounds 1 to
        // 5, 9 becomes 5 and leaves a note; with 5 to 2, the only value is 5.
        const int64_t clamped = std::clamp(n, field->from, std::max(field->from, field->to));
        if (clamped != n) notes.push_back(fmt::format("--set {}: {} is {}", text, name, clamped));
        value = Value(clamped);
        break;
      }
      case SettingField::Kind::Text:
        value = Value(given);
        break;
    }
    (field->modePage ? modeValues : gameValues).asMap().set(name, value);
  }
  ValueMap settings;
  if (modeValues.size() > 0) settings.set(std::string(kModePage), modeValues);
  if (gameValues.size() > 0) settings.set(std::string(kGamePage), gameValues);
  return settings;
}

std::vector<std::string> disabledSettings(const Engine& engine, const GameMode& mode, int seats,
                                          const ValueMap& settings) {
  std::vector<std::string> keys;
  const Value param = formSettings(mode, seats, settings);
  // The forms are evaluated with the settings filled in, so a row's state may depend on what other
  // rows were set to.
  for (const auto& [modePage, form] : forms(engine, mode, seats, settings)) {
    const Value page = param.get(modePage ? kModePage : kGamePage);
    eachRow(form, [&](const Value& row) {
      const std::string key = row.get("_settingsKey").asText();
      const Value enabled = row.get("enabled");
      // Only keys set on the form's own page count, and a row that does not say whether it is
      // enabled passes as enabled.
      if (!page.get(key).isNil() && !enabled.isNil() && !enabled.truthy()) keys.push_back(key);
    });
  }
  return keys;
}

std::string modesHelp(const Engine& engine) {
  std::string text = "Game modes (--mode) and their settings (--set NAME=VALUE):\n";
  std::vector<std::string> boardGames;
  // Board-game rows gather in a text of their own, so that they follow all the modes.
  std::string boardText;
  for (const auto& [name, mode] : engine.game_modes) {
    if (!mode) continue;
    text += fmt::format("  {} ({} to {} seats)\n", name, mode->minPlayer, mode->maxPlayer);
    const std::string boardGame = engine.getBoardGame(name).name;
    // Worked out before the name is added, so it stays true for this mode's rows below. Of two
    // modes sharing a board game, the first writes the heading and the shared rows, the second
    // just its own.
    const bool newBoardGame =
        std::find(boardGames.begin(), boardGames.end(), boardGame) == boardGames.end();
    if (newBoardGame) {
      boardGames.push_back(boardGame);
      boardText += fmt::format("Settings of every mode of the board game {}:\n", boardGame);
    }
    // The rows shown are those for the mode's largest seat count; at other counts the form may
    // differ.
    for (const SettingField& f : settingFields(engine, *mode, mode->maxPlayer)) {
      if (f.modePage) {
        text += fmt::format("    {}: {}\n", f.key, describe(f));
      } else if (newBoardGame) {
        boardText += fmt::format("    {}: {}\n", f.key, describe(f));
      }
    }
  }
  return text + boardText;
}

}  // namespace qd::app
