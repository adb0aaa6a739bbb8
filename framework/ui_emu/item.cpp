#include "framework/ui_emu/item.h"

#include <fmt/format.h>

#include <array>
#include <span>

#include "framework/core/error.h"

namespace qd {

namespace {

struct KindInfo {
  std::string_view kind;
  // The data keys beyond "enabled" and "id".
  std::span<const std::string_view> extraKeys;
  bool startsEnabled;
};

constexpr std::array<std::string_view, 0> kNone{};
constexpr std::array<std::string_view, 1> kSelectable{"selected"};
constexpr std::array<std::string_view, 2> kCard{"selected", "card"};
constexpr std::array<std::string_view, 2> kPhoto{"selected", "state"};
constexpr std::array<std::string_view, 3> kInteraction{"spec", "skill_name", "refresh_data"};
constexpr std::array<std::string_view, 1> kSpecial{"skills"};

constexpr std::array<KindInfo, 8> kKinds{{
    {"Item", kNone, false},
    {"SelectableItem", kSelectable, false},
    {"CardItem", kCard, false},
    {"Photo", kPhoto, false},
    {"SkillButton", kSelectable, false},
    {"Button", kNone, false},
    {"Interaction", kInteraction, true},
    {"SpecialSkills", kSpecial, true},
}};

const KindInfo& kindInfo(std::string_view kind) {
  for (const KindInfo& info : kKinds)
    if (info.kind == kind) return info;
  throw Error(fmt::format("unknown UI element kind {}", kind));
}

}  // namespace

Item::Item(Scene& parent, std::string_view kind, Value id) : parent_(&parent), kind_(kind) {
  const KindInfo& info = kindInfo(kind);
  fields_.set("enabled", info.startsEnabled);
  fields_.set("id", std::move(id));
  for (std::string_view key : info.extraKeys) {
    if (key == "selected") fields_.set(key, false);
    if (key == "state") fields_.set(key, "normal");
    if (key == "skills") fields_.set(key, Value::list());
  }
}

Value Item::toData() const {
  const KindInfo& info = kindInfo(kind_);
  ValueMap data;
  data.set("enabled", fields_.get("enabled"));
  data.set("id", fields_.get("id"));
  for (std::string_view key : info.extraKeys) data.set(key, fields_.get(key));
  return Value(std::move(data));
}

bool Item::setData(const ValueMap& values) {
  bool changed = false;
  for (const auto& [key, value] : values) {
    const Value& old = fields_.get(key);
    bool same = (value.isList() || value.isMap()) ? old.sameAs(value) : old == value;
    if (!same) changed = true;
    fields_.set(key, value);
  }
  return changed;
}

}  // namespace qd
