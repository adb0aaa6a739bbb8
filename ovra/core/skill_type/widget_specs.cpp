// The widget-spec builders and the checks of reported widget values.
#include "ovra/core/skill_type/widget_specs.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "framework/core/error.h"

namespace qd::UI {
namespace {

// Hands back a reference into the spec's own map, so whatever a builder sets lands in the record
// its caller passed. The builder name serves only the error text.
ValueMap& fields(const Value& spec, std::string_view builder) {
  if (!spec.isMap()) throw Error(std::string(builder) + ": the spec must be a map");
  return spec.asMap();
}

// Sets the key when it is unset.
void byDefault(ValueMap& m, std::string_view key, Value value) {
  // Presence decides, not truthiness: a false the spec gave stays false.
  if (!m.contains(key)) m.set(key, std::move(value));
}

// A key that must hold a list: anything else is replaced by a new empty
// list. Each spec gets its own, so writing to one spec's list reaches no
// other spec.
const Value& listField(ValueMap& m, std::string_view key) {
  // The second lookup is needed because set may just have replaced the entry.
  if (!m.get(key).isList()) m.set(key, Value::list());
  return m.get(key);
}

bool isTextAmong(const Value& v, const Value& list) {
  if (!v.isText() || !list.isList()) return false;
  const ValueList& items = list.asList();
  return std::any_of(items.begin(), items.end(), [&](const Value& item) {
    return item.isText() && item.asText() == v.asText();
  });
}

// Distinct texts, each among `list`, as many as [least, most].
bool distinctTextsAmong(const Value& v, const Value& list, int64_t least, int64_t most) {
  if (!v.isList()) return false;
  const ValueList& picked = v.asList();
  const auto n = static_cast<int64_t>(picked.size());
  // The count is checked first, so a list of the wrong length is refused before any text is
  // compared.
  if (n < least || n > most) return false;
  for (size_t i = 0; i < picked.size(); ++i) {
    // This must precede the inner loop: it proves item i is a text, as earlier rounds did for each
    // item j, so asText is valid on both.
    if (!isTextAmong(picked[i], list)) return false;
    for (size_t j = 0; j < i; ++j)
      if (picked[j].asText() == picked[i].asText()) return false;
  }
  return true;
}

}  // namespace

Value ComboBox(Value spec) {
  ValueMap& m = fields(spec, "ComboBox");
  const Value choices = listField(m, "choices");
  byDefault(m, "default", choices.at(0));
  byDefault(m, "detailed", false);
  // A list the spec gave under all_choices is kept, but acceptsValue consults choices alone.
  byDefault(m, "all_choices", choices);
  m.set("type", "combo");
  return spec;
}

Value Spin(Value spec) {
  ValueMap& m = fields(spec, "Spin");
  const Value& from = m.get("from");
  const Value& to = m.get("to");
  // An unset bound fails here too, before anything is written to the spec. Equal bounds pass and
  // leave a single acceptable value.
  if (!from.isNumeric() || !to.isNumeric()) throw Error("Spin: from and to must be numbers");
  if (from.asNumber() > to.asNumber()) throw Error("Spin: from is greater than to");
  byDefault(m, "default", from);
  m.set("type", "spin");
  return spec;
}

Value CardNameBox(Value spec) {
  ValueMap& m = fields(spec, "CardNameBox");
  const Value choices = listField(m, "choices");
  byDefault(m, "all_choices", choices);
  byDefault(m, "default", choices.at(0));
  m.set("type", "cardname");
  return spec;
}

Value CheckBox(Value spec) {
  ValueMap& m = fields(spec, "CheckBox");
  const Value choices = listField(m, "choices");
  byDefault(m, "all_choices", choices);
  byDefault(m, "detailed", false);
  byDefault(m, "cancelable", false);
  m.set("type", "checkbox");
  return spec;
}

Value OptionBox(Value spec) {
  ValueMap& m = fields(spec, "OptionBox");
  // Since the type is stamped below, passing the same record through this builder twice raises;
  // the other builders can be run again on theirs.
  if (m.contains("type")) throw Error("can't define type first!");
  const Value options = listField(m, "options");
  byDefault(m, "all_options", options);
  byDefault(m, "direct_send", false);
  // A truthy direct_send overrides even an explicit single = false.
  if (!m.contains("single") || m.get("direct_send").truthy()) m.set("single", true);
  byDefault(m, "min_num", 1);
  byDefault(m, "max_num", 1);
  const Value& least = m.get("min_num");
  const Value& most = m.get("max_num");
  // With min_num 3 and max_num unset, max_num first defaults to 1 and is then raised to 3. The
  // limits are left alone if either is not numeric.
  if (least.isNumeric() && most.isNumeric() && most.asNumber() < least.asNumber())
    m.set("max_num", Value(least));
  m.set("type", "optionbox");
  return spec;
}

Value ExpandItems(Value spec) {
  fields(spec, "ExpandItems").set("type", "expandItems");
  return spec;
}

Value ToBeDecided(Value spec) {
  fields(spec, "ToBeDecided").set("type", "ToBeDecided");
  return spec;
}

bool acceptsValue(const Value& spec, const Value& value) {
  const std::string type = spec.get("type").textOr("");
  if (type == "combo" || type == "cardname") return isTextAmong(value, spec.get("choices"));
  if (type == "spin") {
    const Value& from = spec.get("from");
    const Value& to = spec.get("to");
    if (!value.isInt() || !from.isNumeric() || !to.isNumeric()) return false;
    // Compared as doubles because the bounds may be fractional: from 0.5 to 3 accepts 1, 2 and 3
    // but not 0.
    const auto v = static_cast<double>(value.asInt());
    return v >= from.asNumber() && v <= to.asNumber();
  }
  if (type == "optionbox") {
    const Value& options = spec.get("options");
    if (spec.get("single").boolOr(true)) return isTextAmong(value, options);
    // With options a, b, c and limits 1 to 2, the list [a, b] passes, while [a, a], [] and a bare
    // text a are refused.
    return distinctTextsAmong(value, options, spec.get("min_num").intOr(1),
                              spec.get("max_num").intOr(1));
  }
  if (type == "checkbox") {
    const Value& choices = spec.get("choices");
    // The lower limit of 0 lets a player tick nothing: an empty list is accepted.
    return distinctTextsAmong(value, choices, 0, static_cast<int64_t>(choices.size()));
  }
  // Specs from ExpandItems and ToBeDecided end here, so no value is accepted for them.
  return false;
}

}  // namespace qd::UI
