// The catalogue of timing points: every point of the ruleset by family, in
// declaration order, with the data it carries, and the points content adds
// at start-up. Each registered name belongs to one descriptor, since hooks
// are filed by descriptor.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace qd {

class TriggerEventClass;

// What a timing point carries: a record type's name ("DamageData"), "text",
// "none" or the like, and the record type's identity once the type exists
// (TriggerRecord::type()), else null.
struct DataShape {
  std::string_view name = "none";
  const void* recordType = nullptr;
};

// One family of timing points, its points in declaration order.
struct TimingFamily {
  // Null for points that derive from TriggerEvent itself.
  const TriggerEventClass* family = nullptr;
  DataShape data{};
  std::vector<const TriggerEventClass*> points{};
};

class TimingCatalogue {
 public:
  // The process's catalogue; the ruleset's families are in it from the
  // first call.
  static TimingCatalogue& instance();

  // Registers a descriptor made at run time (a content or custom point)
  // under its name. A name already registered raises qd::Error: two
  // descriptors of one name would split the hooks filed under it. Once
  // start-up has sealed the engine, every registration raises.
  void add(const TriggerEventClass& point, DataShape data = {});

  // The ruleset's families in declaration order.
  std::span<const TimingFamily> families() const { return families_; }
  // The points added at run time, in the order added.
  std::span<const TriggerEventClass* const> added() const { return added_; }
  // The registered descriptor of the name, for resolving names at load;
  // null when none.
  const TriggerEventClass* find(std::string_view name) const;
  // The data the registered point carries; null for a descriptor that is
  // not registered.
  const DataShape* dataOf(const TriggerEventClass& point) const;

 private:
  TimingCatalogue();
  struct Entry {
    const TriggerEventClass* point;
    DataShape data;
  };
  void enter(const TriggerEventClass& point, DataShape data);

  std::vector<TimingFamily> families_;
  std::vector<const TriggerEventClass*> added_;
  // By name id, for the one-name-one-descriptor rule and lookups.
  std::vector<Entry> byNameId_;
};

}  // namespace qd
