// TriggerData: the base of the records a timing point carries (DamageData,
// UseCardData, MoveCardsData …), shared by reference between the caller, the
// game event, its history and every hooked skill; records made from a spec
// struct; and the checked accessor through which a hook reaches the record
// as its own type.
#pragma once

#include <fmt/format.h>

#include <memory>
#include <string_view>
#include <utility>

#include "framework/core/error.h"
#include "framework/core/record_pool.h"
#include "framework/core/value.h"

namespace qd {

// A record travels in a timing point's and a game event's data as an owning
// handle to the object, so whoever holds it keeps it alive.
class TriggerData : public Object {
 public:
  // The record type's name, for messages: "DamageData".
  virtual std::string_view recordName() const = 0;

  // A free slot in which skills and executors leave information for later
  // hooks; nil by default.
  Value extra_data{};
  // Fields that content adds to a record of the ruleset's type, by name.
  ValueMap fields{};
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

// A record that is its caller's field struct (`Spec::kRecordName` naming
// it) with the record base added, so callers fill it with designated
// initialisers and hooks read the very same fields.
template <typename Spec>
class PlainRecord final : public TriggerRecord<PlainRecord<Spec>>, public Spec {
 public:
  static constexpr std::string_view kRecordName = Spec::kRecordName;
  explicit PlainRecord(Spec spec) : Spec(std::move(spec)) {}
};

// A shared handle to a record: caller, event, history and skills hold the
// one record; a field holding another record holds such a handle.
template <typename T>
using RecordRef = std::shared_ptr<T>;

// A new record of type T built from the caller's field struct, on the heap
// or in a game's pool (GameLogic::recordPool()).
template <typename T, typename Spec>
RecordRef<T> makeRecord(Spec&& spec) {
  return std::make_shared<T>(std::forward<Spec>(spec));
}
template <typename T, typename Spec>
RecordRef<T> makeRecord(RecordPool& pool, Spec&& spec) {
  return std::allocate_shared<T>(RecordAllocator<T>(pool), std::forward<Spec>(spec));
}

// The owning value handle a record travels as.
template <typename T>
Value recordValue(const RecordRef<T>& record) {
  return Value(std::static_pointer_cast<Object>(record));
}

// The record of type T that `data` holds, or null when it holds anything
// else: for code that serves data of several shapes.
template <typename T>
T* recordOf(const Value& data) {
  Object* object = data.isObject() ? data.asObject() : nullptr;
  return object && object->recordType() == T::type() ? static_cast<T*>(object) : nullptr;
}

// The record of type T that `data` holds. Anything else raises qd::Error
// naming what was asked for and what the data holds.
template <typename T>
T& triggerData(const Value& data) {
  if (T* record = recordOf<T>(data)) return *record;
  Object* object = data.isObject() ? data.asObject() : nullptr;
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
