// TriggerData: the base of the records a timing point carries (DamageData,
// UseCardData, MoveCardsData …), shared by reference between the game event
// and every hooked skill, and the checked accessor through which a hook
// reaches the record as its own type.
#pragma once

#include <fmt/format.h>

#include <string_view>

#include "framework/core/error.h"
#include "framework/core/value.h"

namespace qd {

// A record travels in a timing point's data as a handle to the object.
class TriggerData : public Object {
 public:
  // The record type's name, for messages: "DamageData".
  virtual std::string_view recordName() const = 0;
};

// The base of each concrete record type: gives the type its identity, so
// that the accessor compares one pointer instead of asking the run-time
// type. `Self::kRecordName` names the type.
template <typename Self>
class TriggerRecord : public TriggerData {
 public:
  static const void* type() { return &kIdentity; }
  const void* recordType() const final { return &kIdentity; }
  std::string_view recordName() const final { return Self::kRecordName; }

 private:
  static constexpr char kIdentity = 0;
};

// The record of type T that `data` holds. Anything else raises qd::Error
// naming what was asked for and what the data holds.
template <typename T>
T& triggerData(const Value& data) {
  Object* object = data.isObject() ? data.asObject() : nullptr;
  if (object && object->recordType() == T::type()) return static_cast<T&>(*object);
  std::string_view held = "nothing";
  // The failing path may ask the run-time type.
  if (const auto* record = dynamic_cast<const TriggerData*>(object)) {
    held = record->recordName();
  } else if (object) {
    held = "another object";
  } else if (!data.isNil()) {
    held = "a plain value";
  }
  throw Error(fmt::format("the timing point's data is {}, not {}", held, T::kRecordName));
}

}  // namespace qd
