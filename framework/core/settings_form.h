// Settings forms: the builders of groups and rows (switches, choice lists,
// spinners, text entries) bound to settings keys, and their evaluation
// against the settings being edited into plain data for the UI front-end.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/value.h"

namespace qd {

// A function field of a form: called with the settings being edited
// (playerNum, timeout, gameMode, _game, _mode) and giving the field's value.
using SettingsFn = std::function<Value(const Value& settings)>;

// A function held in a form node. It does not travel; evaluated forms hold
// its results instead.
class SettingsFunction : public Object {
 public:
  explicit SettingsFunction(SettingsFn fn) : fn_(std::move(fn)) {}
  Value operator()(const Value& settings) const { return fn_(settings); }
  std::string toString() const override { return "settings function"; }

 private:
  SettingsFn fn_;
};

// A field given as a constant or as a function of the settings; empty when
// not given.
class FormField {
 public:
  FormField() = default;
  // clang-format off
  template <typename F>
    requires std::is_invocable_r_v<Value, const F&, const Value&>
  FormField(F fn)  // NOLINT: fields convert implicitly
      : v_(std::make_shared<SettingsFunction>(SettingsFn(std::move(fn)))) {}
  template <typename T>
    requires(!std::is_invocable_v<const T&, const Value&> && std::is_constructible_v<Value, T>)
  FormField(T&& v)  // NOLINT
      : v_(Value(std::forward<T>(v))) {}
  // clang-format on

  // The constant, a SettingsFunction object, or nil when not given.
  const Value& value() const { return v_; }

 private:
  Value v_;
};

// Further named fields of a node, kept as they are. Names beginning "_" stay
// on the declared node but out of evaluated copies.
using FormExtraFields = std::vector<std::pair<std::string, FormField>>;

struct PreferenceGroupSpec {
  FormField title{};
  FormField subTitle{};  // absent: the front-end shows "help: " and the title
  FormExtraFields extra{};
};

struct SwitchRowSpec {
  FormField title{};
  FormField subTitle{};
  std::string _settingsKey{};
  FormField enabled{};
  SettingsFn value{};  // the value to show, when given
  FormExtraFields extra{};
};

struct ComboRowSpec {
  FormField title{};
  FormField subTitle{};
  std::string _settingsKey{};
  FormField enabled{};
  SettingsFn value{};
  FormField model{};  // the list of choice texts (translation keys)
  FormExtraFields extra{};
};

struct SpinRowSpec {
  FormField title{};
  FormField subTitle{};
  std::string _settingsKey{};
  FormField enabled{};
  SettingsFn value{};
  FormField from{};
  FormField to{};
  FormExtraFields extra{};
};

struct EntryRowSpec {
  FormField title{};
  FormField subTitle{};
  std::string _settingsKey{};
  FormField enabled{};
  SettingsFn value{};
  FormExtraFields extra{};
};

// An extra page that a package adds to the UI.
struct PageButtonSpec {
  std::string name{};     // the page's title key
  std::string iconUrl{};  // the address of its icon
  bool popup = false;     // shown as a pop-up
  Value qml{};            // the page's component {uri, name, url, prop, model}
};

// The builders. A node is a map: "_qml" {uri "Qd.Widgets", name}, its
// fields, "_children" (the child nodes in order) and "_needcopy" true when
// it or a descendant holds a function field. Forms are declared once and
// shared by every room.
namespace W {

Value PreferenceGroup(PreferenceGroupSpec spec, std::vector<Value> children = {});
Value SwitchRow(SwitchRowSpec spec);
Value ComboRow(ComboRowSpec spec);
Value SpinRow(SpinRowSpec spec);
Value EntryRow(EntryRowSpec spec);

// Evaluates a form (one node or a list of nodes) against the settings: a
// node without functions comes back as itself, any other as a fresh copy
// whose function fields hold their results for the settings (children
// evaluated, fields named "_…" other than the node's own left out). The
// form itself never changes. Raises ValueDepthError past the depth limit.
Value toQmlData(const Value& form, const Value& settings);

}  // namespace W

}  // namespace qd
