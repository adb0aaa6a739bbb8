// Record helpers over values: copies, the list-extending merge, and the kind
// test that table::removeOne applies to values.
#include "framework/core/table_helpers.h"

#include <fmt/format.h>

#include "framework/core/current_room.h"

namespace qd {

namespace {

enum class KindClass { Nil, Bool, Number, Text, Table };

KindClass kindClass(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Nil:
      return KindClass::Nil;
    case ValueKind::Bool:
      return KindClass::Bool;
    case ValueKind::Int:
    case ValueKind::Number:
      return KindClass::Number;
    case ValueKind::Text:
    case ValueKind::Bytes:
      return KindClass::Text;
    case ValueKind::List:
    case ValueKind::Map:
    case ValueKind::Object:
      return KindClass::Table;
  }
  return KindClass::Nil;
}

// Appends the list elements of a table value: a list's elements, or a map's
// values under the keys 1, 2, ... up to the first missing one.
void appendListElements(ValueList& to, const Value& from) {
  if (from.isList()) {
    const ValueList& src = from.asList();
    const size_t n = src.size();  // src may be `to` itself
    to.reserve(to.size() + n);
    for (size_t i = 0; i < n; ++i) to.push_back(src[i]);
    return;
  }
  if (from.isMap()) {
    const ValueMap& src = from.asMap();
    for (int64_t k = 1;; ++k) {
      const Value* v = src.find(k);
      if (!v) break;
      to.push_back(*v);
    }
    return;
  }
  to.push_back(from);
}

}  // namespace

bool sameKind(const Value& a, const Value& b) { return kindClass(a) == kindClass(b); }

namespace table::detail {

Rand& roomGenerator(const char* helper) {
  if (Rand* gen = currentRoomGenerator()) return *gen;
  throw Error(fmt::format("{} outside a room needs a generator", helper));
}

}  // namespace table::detail

namespace table {

Value clone(const Value& record) { return record.deepCopy(); }

Value cloneWithoutClass(const Value& record) { return record.deepCopy(); }

Value simpleClone(const Value& record) { return record.copy(); }

void assign(ValueMap& record, const ValueMap& source) {
  // By position: record may be source itself.
  for (size_t i = 0; i < source.size(); ++i) {
    const auto& [key, value] = source.entries()[i];
    const Value* held = record.find(key);
    if (held && held->truthy()) {
      if (!held->isList())
        throw Error(fmt::format("cannot extend the {} under key '{}': it is not a list",
                                kindName(held->kind()), key.toString()));
      appendListElements(held->asList(), value);
    } else {
      record.set(key, value);
    }
  }
}

void assign(const Value& record, const Value& source) { assign(record.asMap(), source.asMap()); }

bool empty(const Value& record) {
  if (record.isList()) return record.asList().empty();
  return record.asMap().empty();
}

}  // namespace table
}  // namespace qd
