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

// A kind's initial fields with the id 0 in its place: an item is made by
// copying them, cheaper than building the map key by key. Lists are left
// out, since a copy would share them.
const ValueMap& initialFields(const KindInfo& info) {
  static const std::array<ValueMap, kKinds.size()> kFields = [] {
    std::array<ValueMap, kKinds.size()> fields;
    for (size_t k = 0; k < kKinds.size(); ++k) {
      ValueMap& map = fields[k];
      map.append("enabled", kKinds[k].startsEnabled);
      map.append("id", 0);
      for (std::string_view key : kKinds[k].extraKeys) {
        if (key == "selected") map.append(key, false);
        if (key == "state") map.append(key, "normal");
      }
    }
    return fields;
  }();
  return kFields[static_cast<size_t>(&info - kKinds.data())];
}

}  // namespace

Item::Item(Scene& parent, std::string_view kind, Value id) : parent_(&parent) {
  reset(kind, std::move(id));
}

void Item::reset(std::string_view kind, Value id) {
  const KindInfo& info = kindInfo(kind);
  kind_ = kind;
  // Room for the data keys and one more (a card item's object).
  fields_.reserve(info.extraKeys.size() + 3);
  fields_ = initialFields(info);
  enabled_ = info.startsEnabled;
  selected_ = false;
  id_ = id;
  if (id.isNil())
    fields_.erase("id");
  else
    *fields_.find("id") = std::move(id);
  for (std::string_view key : info.extraKeys)
    if (key == "skills") fields_.append(key, Value::list());
}

void Item::release() {
  fields_.clear();
  id_ = Value();
  enabled_ = selected_ = false;
}

Value Item::toData() const {
  const KindInfo& info = kindInfo(kind_);
  ValueMap data;
  data.reserve(info.extraKeys.size() + 2);
  data.set("enabled", fields_.get("enabled"));
  data.set("id", fields_.get("id"));
  for (std::string_view key : info.extraKeys) data.set(key, fields_.get(key));
  return Value(std::move(data));
}

bool Item::setData(const ValueMap& values) {
  bool changed = false;
  for (const auto& [key, value] : values)
    if (setField(key, value)) changed = true;
  return changed;
}

bool Item::setField(MapKeyView key, const Value& value) {
  Value* old = fields_.find(key);
  if (old == nullptr) {
    fields_.set(key, value);
    fieldChanged(key, value);
    return !value.isNil();
  }
  const bool same = (value.isList() || value.isMap()) ? old->sameAs(value) : *old == value;
  if (!same) {
    *old = value;
    fieldChanged(key, value);
  }
  return !same;
}

void Item::fieldChanged(MapKeyView key, const Value& value) {
  if (!key.isText()) return;
  const std::string_view name = key.asText();
  if (name == "id") {
    id_ = value;
  } else if (name == "enabled") {
    enabled_ = value.truthy();
  } else if (name == "selected") {
    selected_ = value.truthy();
  }
}

}  // namespace qd
