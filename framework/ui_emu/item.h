// The emulated elements of a request's screen: each item has a kind (its
// element kind, which is also its key in the change set), an id, and fields
// of which the kind's data keys are what the front-end is sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/value.h"

namespace qd {

class Scene;

class Item {
 public:
  // An item of one of the kinds "Item", "SelectableItem", "CardItem",
  // "Photo", "SkillButton", "Button", "Interaction" and "SpecialSkills" with
  // its initial fields; another kind raises qd::Error.
  Item(Scene& parent, std::string_view kind, Value id);
  // Makes this item what the constructor makes of the kind and id, in the
  // same scene, keeping the room its fields had.
  void reset(std::string_view kind, const Value& id);
  // Drops every field (and what they hold) while the item waits for reuse.
  void release();
  // Drops the fields that can hold a game's objects (lists, maps, objects
  // and every field without a slot), keeping ids, flags and texts, while the
  // item waits in a scene that is kept for reuse.
  void dropObjects();

  const std::string& kind() const;
  const Value& id() const { return slots_[kIdSlot]; }
  Scene& parent() const { return *parent_; }

  // A field's value, nil when absent.
  const Value& get(std::string_view key) const;
  bool enabled() const { return enabled_; }
  bool selected() const { return selected_; }

  // The kind's data keys and their values.
  Value toData() const;
  // Copies every key of `values` onto the item (also keys the data does not
  // carry); whether any value differed. Lists and maps compare by identity,
  // so a value carrying one always counts as a change.
  bool setData(const ValueMap& values);
  // The same for one key.
  bool setField(MapKeyView key, const Value& value);
  // The same for the flags every sweep over a scene sets.
  bool setEnabled(bool on) { return setFlagSlot(kEnabledSlot, enabled_, on); }
  bool setSelected(bool on) { return setFlagSlot(kSelectedSlot, selected_, on); }
  // setField("state", state), which every sweep over the photos sets.
  bool setState(const Value& state);

 private:
  // The fields every kind's data is made of have a slot each (nil when
  // absent), so that setting one looks up no map; any other key goes to
  // `others_`.
  static constexpr size_t kEnabledSlot = 0;
  static constexpr size_t kIdSlot = 1;
  static constexpr size_t kSelectedSlot = 2;
  static constexpr size_t kSlots = 9;
  // Stores a field in its slot; keeps the flags below in step.
  bool setSlot(size_t slot, const Value& value);
  // Every write of a slot goes through these, which keep `filled_` in step.
  void store(size_t slot, const Value& value);
  void clearSlot(size_t slot);
  // A flag's slot set to a boolean: one that holds a boolean already
  // compares with the flag kept beside it.
  bool setFlagSlot(size_t slot, bool& flag, bool on) {
    if (!slots_[slot].isBool()) return setSlot(slot, Value(on));
    // A boolean slot is a filled one already.
    if (flag == on) return false;
    slots_[slot] = Value(on);
    flag = on;
    return true;
  }

  Scene* parent_;
  uint8_t kind_ = 0;
  std::array<Value, kSlots> slots_;
  // A bit per slot that is not nil, so that a reset or a park visits only
  // those.
  uint16_t filled_ = 0;
  ValueMap others_;
  // The truth of the slots "enabled" and "selected", which every sweep over
  // a scene reads.
  bool enabled_ = false;
  bool selected_ = false;
};

}  // namespace qd
