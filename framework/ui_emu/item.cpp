#include "framework/ui_emu/item.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <span>

#include "framework/core/error.h"

namespace qd {

namespace {

// The field names that have a slot, in slot order.
constexpr std::array<std::string_view, 9> kSlotNames{
    "enabled", "id", "selected", "card", "state", "spec", "skill_name", "refresh_data", "skills"};
enum Slot : uint8_t {
  kEnabled,
  kId,
  kSelected,
  kCard,
  kState,
  kSpec,
  kSkillName,
  kRefreshData,
  kSkills,
};

// The slot of a field name, or -1 for a name without one. The names differ
// in length but for "card" and "spec", so the length picks the candidate,
// and a compare with a literal of that length is a load or two.
int slotOf(std::string_view name) {
  switch (name.size()) {
    case 2: return name == "id" ? kId : -1;
    case 4: return name == "card" ? kCard : name == "spec" ? kSpec : -1;
    case 5: return name == "state" ? kState : -1;
    case 6: return name == "skills" ? kSkills : -1;
    case 7: return name == "enabled" ? kEnabled : -1;
    case 8: return name == "selected" ? kSelected : -1;
    case 10: return name == "skill_name" ? kSkillName : -1;
    case 12: return name == "refresh_data" ? kRefreshData : -1;
    default: return -1;
  }
}

struct KindInfo {
  std::string_view kind;
  // The data keys beyond "enabled" and "id", as slots.
  std::span<const Slot> extraKeys;
  bool startsEnabled;
  // The slots a reset leaves to be compared rather than cleared.
  unsigned keptSlots;
};

constexpr unsigned kPlain = 1u << kEnabled | 1u << kId;
constexpr unsigned kWithSelected = kPlain | 1u << kSelected;
constexpr unsigned kWithState = kWithSelected | 1u << kState;

constexpr std::array<Slot, 0> kNone{};
constexpr std::array<Slot, 1> kSelectable{kSelected};
constexpr std::array<Slot, 2> kCardKeys{kSelected, kCard};
constexpr std::array<Slot, 2> kPhoto{kSelected, kState};
constexpr std::array<Slot, 3> kInteraction{kSpec, kSkillName, kRefreshData};
constexpr std::array<Slot, 1> kSpecial{kSkills};

constexpr std::array<KindInfo, 8> kKinds{{
    {"Item", kNone, false, kPlain},
    {"SelectableItem", kSelectable, false, kWithSelected},
    {"CardItem", kCardKeys, false, kWithSelected},
    {"Photo", kPhoto, false, kWithState},
    {"SkillButton", kSelectable, false, kWithSelected},
    {"Button", kNone, false, kPlain},
    {"Interaction", kInteraction, true, kPlain},
    {"SpecialSkills", kSpecial, true, kPlain},
}};

size_t kindIndex(std::string_view kind) {
  for (size_t k = 0; k < kKinds.size(); ++k)
    if (kKinds[k].kind == kind) return k;
  throw Error(fmt::format("unknown UI element kind {}", kind));
}

// The kinds' names as the texts kind() returns.
const std::array<std::string, kKinds.size()> kKindNames = [] {
  std::array<std::string, kKinds.size()> names;
  for (size_t k = 0; k < kKinds.size(); ++k) names[k] = std::string(kKinds[k].kind);
  return names;
}();

const Value kFalse(false);
const Value kTrue(true);
const Value kNormal("normal");

}  // namespace

Item::Item(Scene& parent, std::string_view kind, Value id) : parent_(&parent) {
  reset(kind, id);
}

const std::string& Item::kind() const { return kKindNames[kind_]; }

namespace {

// Whether a slot holds the very value, of the same kind: an item reused in
// place keeps such a value instead of taking a copy.
bool holds(const Value& slot, const Value& value) {
  if (slot.kind() != value.kind()) return false;
  if (value.isInt()) return slot.asInt() == value.asInt();
  if (value.isText()) return slot.asText() == value.asText();
  return value.isNil();
}

// Calls `visit` with each slot whose bit is set, lowest first.
template <class Visit>
void forEachBit(unsigned bits, Visit&& visit) {
  while (bits != 0) {
    const int slot = std::countr_zero(bits);
    bits &= bits - 1;
    visit(static_cast<size_t>(slot));
  }
}

}  // namespace

void Item::store(size_t slot, const Value& value) {
  slots_[slot] = value;
  if (value.isNil())
    filled_ = static_cast<uint16_t>(filled_ & ~(1u << slot));
  else
    filled_ = static_cast<uint16_t>(filled_ | (1u << slot));
}

void Item::clearSlot(size_t slot) {
  slots_[slot] = Value();
  filled_ = static_cast<uint16_t>(filled_ & ~(1u << slot));
}

void Item::reset(std::string_view kind, const Value& id) {
  // An item is mostly reset to the kind it had.
  const size_t k = kKinds[kind_].kind == kind ? kind_ : kindIndex(kind);
  const KindInfo& info = kKinds[k];
  kind_ = static_cast<uint8_t>(k);
  // Each slot takes its first value; one that holds it already is left as
  // it is, so that an item reset in place for the same id costs little.
  // Only the kept slots start with a value other than nil (the skills' list
  // is new each time).
  forEachBit(filled_ & ~info.keptSlots, [&](size_t slot) { clearSlot(slot); });
  if (!others_.empty()) others_.clear();
  const bool startsEnabled = info.startsEnabled;
  if (!slots_[kEnabled].isBool() || slots_[kEnabled].truthy() != startsEnabled)
    store(kEnabled, startsEnabled ? kTrue : kFalse);
  if (!holds(slots_[kId], id)) store(kId, id);
  enabled_ = startsEnabled;
  selected_ = false;
  for (Slot key : info.extraKeys) {
    if (key == kSelected && (!slots_[kSelected].isBool() || slots_[kSelected].truthy()))
      store(kSelected, kFalse);
    if (key == kState && !holds(slots_[kState], kNormal)) store(kState, kNormal);
    // A new list each time: a copy would share one.
    if (key == kSkills) store(kSkills, Value::list());
  }
}

void Item::release() {
  forEachBit(filled_, [&](size_t slot) { slots_[slot] = Value(); });
  filled_ = 0;
  if (!others_.empty()) others_.clear();
  enabled_ = selected_ = false;
}

void Item::dropObjects() {
  forEachBit(filled_, [&](size_t slot) {
    const Value& value = slots_[slot];
    if (value.isList() || value.isMap() || value.isObject()) clearSlot(slot);
  });
  if (!others_.empty()) others_.clear();
}

const Value& Item::get(std::string_view key) const {
  const int slot = slotOf(key);
  return slot >= 0 ? slots_[slot] : others_.get(key);
}

Value Item::toData() const {
  const KindInfo& info = kKinds[kind_];
  ValueMap data;
  data.reserve(info.extraKeys.size() + 2);
  // Nil fields stay out, as absent ones do.
  data.append(kSlotNames[kEnabled], slots_[kEnabled]);
  data.append(kSlotNames[kId], slots_[kId]);
  for (Slot key : info.extraKeys) data.append(kSlotNames[key], slots_[key]);
  return Value(std::move(data));
}

bool Item::setData(const ValueMap& values) {
  bool changed = false;
  for (const auto& [key, value] : values)
    if (setField(key, value)) changed = true;
  return changed;
}

bool Item::setField(MapKeyView key, const Value& value) {
  if (key.isText())
    if (const int slot = slotOf(key.asText()); slot >= 0) return setSlot(slot, value);
  Value* old = others_.find(key);
  if (old == nullptr) {
    others_.set(key, value);
    return !value.isNil();
  }
  const bool same = (value.isList() || value.isMap()) ? old->sameAs(value) : *old == value;
  if (!same) *old = value;
  return !same;
}

bool Item::setState(const Value& state) {
  static_assert(kEnabledSlot == kEnabled && kIdSlot == kId && kSelectedSlot == kSelected);
  return setSlot(kState, state);
}

bool Item::setSlot(size_t slot, const Value& value) {
  Value& old = slots_[slot];
  // An absent field is a nil slot: setting nil there changes nothing, as
  // with a key that was never set.
  // Flags and states are most of what a sweep sets: two booleans or two
  // texts compare at once.
  const bool same = value.isBool() && old.isBool()   ? value.truthy() == old.truthy()
                    : value.isText() && old.isText() ? value.asText() == old.asText()
                    : (value.isList() || value.isMap()) ? old.sameAs(value)
                                                         : old == value;
  if (same) return false;
  store(slot, value);
  if (slot == kEnabled) enabled_ = value.truthy();
  if (slot == kSelected) selected_ = value.truthy();
  return true;
}

}  // namespace qd
