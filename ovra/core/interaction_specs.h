// The specs of the custom interactions that packages register with the
// ruleset engine by name: card-picking methods ("poxi"), mark displays, mini
// games, card and target tips, general-choosing rules; and custom game
// events. The registry reads only the names and fills the defaults.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class Card;
class GameEvent;
class PlayerBase;
class Skill;

// A prompt given as a text or as a function of the dialog's data.
template <class... Args>
using PromptField = std::variant<std::monostate, std::string, std::function<std::string(Args...)>>;

struct PoxiSpec {
  std::string name{};
  // Required: whether a card id may join the selection, and whether the
  // selection may be confirmed.
  std::function<bool(int to_select, std::span<const int> selected, const Value& data,
                     const Value& extra_data)>
      card_filter{};
  std::function<bool(std::span<const int> selected, const Value& data, const Value& extra_data)>
      feasible{};
  // Defaults to the selection it is given.
  std::function<std::vector<int>(std::span<const int> selected, const Value& data,
                                 const Value& extra_data)>
      post_select{};
  // Defaults to an empty choice.
  std::function<std::vector<int>(const Value& data, const Value& extra_data)> default_choice{};
  // Of (data, extra_data, selection).
  PromptField<const Value&, const Value&, std::span<const int>> prompt{};
};

struct QmlMarkSpec {
  std::string name{};
  // The UI component that shows the mark (a value), or a function of mark
  // name, value and owner giving one.
  std::variant<
      std::monostate, Value,
      std::function<Value(std::string_view name, const Value& value, const PlayerBase* player)>>
      qml{};
  // The text shown; "#hidden" hides the value.
  std::function<std::string(std::string_view name, const Value& value, const PlayerBase* player)>
      how_to_show{};
};

struct MiniGameSpec {
  std::string name{};
  std::variant<std::monostate, std::string,
               std::function<std::string(const PlayerBase& player, const Value& data)>>
      qml_path{};
  std::function<void(const PlayerBase& player, const Value& data)> update_func{};
  std::function<Value(const PlayerBase& player, const Value& data)> default_choice{};
  std::variant<std::monostate, Value,
               std::function<Value(const PlayerBase& player, const Value& data)>>
      model{};
  // Whether a player's reply is one the game can give for its data; absent:
  // any decoded reply. A refused reply takes the default.
  std::function<bool(const PlayerBase& player, const Value& data, const Value& reply)> validate{};
};

// A tip: a text, or a record {content, type "normal" or "warning"}.
struct CardTipSpec {
  std::string name{};
  std::function<Value(const Skill& skill, const PlayerBase& player, int to_select,
                      std::span<const int> selected, std::span<PlayerBase* const> selected_targets,
                      const Card* card, bool selectable, const Value& extra_data)>
      card_tip{};
};

struct TargetTipSpec {
  std::string name{};
  std::function<Value(const Skill& skill, const PlayerBase& player, const PlayerBase& to_select,
                      std::span<PlayerBase* const> selected, std::span<const int> selected_cards,
                      const Card* card, bool selectable, const Value& extra_data)>
      target_tip{};
};

struct ChooseGeneralSpec {
  std::string name{};
  // Required, over general names.
  std::function<bool(std::string_view to_select, std::span<const std::string> selected,
                     const Value& data, const Value& extra_data)>
      card_filter{};
  std::function<bool(std::span<const std::string> selected, const Value& data,
                     const Value& extra_data)>
      feasible{};
  // Defaults to an empty choice.
  std::function<std::vector<std::string>(const Value& data, const Value& extra_data)>
      default_choice{};
  // Of (data, extra_data).
  PromptField<const Value&, const Value&> prompt{};
};

// The steps of a custom game event; prepare answers true to cancel it.
using GameEventPrepare = std::function<bool(GameEvent& event)>;
using GameEventStep = std::function<void(GameEvent& event)>;

struct CustomEventRecord {
  std::string name;
  GameEventPrepare p;
  GameEventStep m;
  GameEventStep c;
  GameEventStep e;
};

}  // namespace qd
