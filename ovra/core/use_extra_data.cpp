// UseExtraData: the map form of the card-use request's extra data.
#include "ovra/core/use_extra_data.h"

#include <array>

namespace qd {
namespace {

// Entry i is the map key of the i-th pointer in idLists below, so the two orders must change
// together.
constexpr const char* kIdLists[] = {"must_targets", "include_targets", "exclusive_targets",
                                    "fix_targets"};
// Paired by position with flags below in the same way.
constexpr const char* kFlags[] = {"bypass_distances", "bypass_times", "extraUse", "not_passive",
                                  "playing"};

// A template, so that a const record gives pointers to const fields for toValue and a mutable one
// gives writable fields for fromValue. The pointers reach into r, which must outlive the array.
template <typename Record>
auto idLists(Record& r) {
  return std::array{&r.must_targets, &r.include_targets, &r.exclusive_targets, &r.fix_targets};
}
template <typename Record>
auto flags(Record& r) {
  return std::array{&r.bypass_distances, &r.bypass_times, &r.extraUse, &r.not_passive, &r.playing};
}

}  // namespace

Value UseExtraData::toValue() const {
  Value out = Value::map();
  ValueMap& m = out.asMap();
  const auto lists = idLists(*this);
  for (size_t i = 0; i < lists.size(); ++i) {
    // An absent list writes no key, while a present but empty one writes an empty list.
    if (!*lists[i]) continue;
    Value ids = Value::list();
    for (int64_t id : **lists[i]) ids.asList().push_back(Value(id));
    m.set(kIdLists[i], ids);
  }
  if (fix_user) m.set("fix_user", Value(*fix_user));
  const auto fs = flags(*this);
  // Tests presence, not the value: a flag set to false is still written.
  for (size_t i = 0; i < fs.size(); ++i)
    if (*fs[i]) m.set(kFlags[i], Value(**fs[i]));
  return out;
}

UseExtraData UseExtraData::fromValue(const Value& map) {
  UseExtraData out;
  if (!map.isMap()) return out;
  const auto lists = idLists(out);
  for (size_t i = 0; i < lists.size(); ++i) {
    const Value& v = map.get(kIdLists[i]);
    if (!v.isList()) continue;
    std::vector<int64_t> ids;
    // Elements that are not integers are dropped singly: 3, "x", 5 reads as 3, 5. A list left with
    // none is still present, but empty.
    for (const Value& e : v.asList())
      if (e.isInt()) ids.push_back(e.asInt());
    *lists[i] = std::move(ids);
  }
  if (const Value& user = map.get("fix_user"); user.isInt()) out.fix_user = user.asInt();
  const auto fs = flags(out);
  for (size_t i = 0; i < fs.size(); ++i) {
    const Value& v = map.get(kFlags[i]);
    if (v.isBool()) *fs[i] = v.asBool();
  }
  return out;
}

}  // namespace qd
