// Value and ValueMap: access, copies, equality and the debug dump.
#include "framework/core/value.h"

#include <cmath>
#include <functional>
#include <unordered_map>

#include <fmt/format.h>

namespace qd {

namespace {

// Maps this small are searched linearly; larger ones get a hash index.
constexpr size_t kLinearMapLimit = 12;

[[noreturn]] void wrongKind(const char* wanted, ValueKind got) {
  throw Error(fmt::format("value is not {} (it is {})", wanted, kindName(got)));
}

void checkDepth(int depth) {
  if (depth > kMaxValueDepth) throw ValueDepthError();
}

}  // namespace

std::string_view kindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Nil: return "nil";
    case ValueKind::Bool: return "boolean";
    case ValueKind::Int: return "integer";
    case ValueKind::Number: return "number";
    case ValueKind::Text: return "text";
    case ValueKind::Bytes: return "bytes";
    case ValueKind::List: return "list";
    case ValueKind::Map: return "map";
    case ValueKind::Object: return "object";
  }
  return "?";
}

Value Object::cborContent() const { return Value(); }

std::string Object::toString() const { return fmt::format("object: {}", fmt::ptr(this)); }

Value MapKey::toValue() const { return isInt() ? Value(asInt()) : Value(asText()); }

std::string MapKey::toString() const { return isInt() ? std::to_string(asInt()) : asText(); }

size_t MapKey::hash() const {
  return isInt() ? std::hash<int64_t>{}(asInt()) : std::hash<std::string>{}(asText()) ^ 0x9e37;
}

// ---- Value ----

Value::Value(ValueList items) : v_(std::make_shared<ValueList>(std::move(items))) {}
Value::Value(ValueMap entries) : v_(std::make_shared<ValueMap>(std::move(entries))) {}
Value::Value(std::shared_ptr<Object> object) {
  if (object) v_ = std::move(object);
}

Value Value::bytes(std::string data) {
  Value v;
  v.v_ = Bytes{std::move(data)};
  return v;
}

Value Value::list(std::initializer_list<Value> items) { return Value(ValueList(items)); }

Value Value::map(std::initializer_list<std::pair<MapKey, Value>> entries) {
  ValueMap m;
  m.reserve(entries.size());
  for (const auto& [k, v] : entries) m.set(k, v);
  return Value(std::move(m));
}

Value Value::ref(Object* object) {
  if (!object) return Value();
  // Aliasing constructor with no control block: a handle that owns nothing.
  return Value(std::shared_ptr<Object>(std::shared_ptr<Object>(), object));
}

bool Value::asBool() const {
  if (!isBool()) wrongKind("a boolean", kind());
  return std::get<bool>(v_);
}

int64_t Value::asInt() const {
  if (isInt()) return std::get<int64_t>(v_);
  if (isNumber()) {
    double d = std::get<double>(v_);
    if (std::floor(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
      return static_cast<int64_t>(d);
    throw Error(fmt::format("number has no integer representation ({})", d));
  }
  wrongKind("an integer", kind());
}

double Value::asNumber() const {
  if (isNumber()) return std::get<double>(v_);
  if (isInt()) return static_cast<double>(std::get<int64_t>(v_));
  wrongKind("a number", kind());
}

const std::string& Value::asText() const {
  if (kind() == ValueKind::Text) return std::get<std::string>(v_);
  if (kind() == ValueKind::Bytes) return std::get<Bytes>(v_).data;
  wrongKind("a text", kind());
}

ValueList& Value::asList() const {
  if (!isList()) wrongKind("a list", kind());
  return *std::get<std::shared_ptr<ValueList>>(v_);
}

ValueMap& Value::asMap() const {
  if (!isMap()) wrongKind("a map", kind());
  return *std::get<std::shared_ptr<ValueMap>>(v_);
}

Object* Value::asObject() const { return objectHandle().get(); }

const std::shared_ptr<Object>& Value::objectHandle() const {
  if (!isObject()) wrongKind("an object", kind());
  return std::get<std::shared_ptr<Object>>(v_);
}

int64_t Value::intOr(int64_t fallback) const {
  if (isInt()) return std::get<int64_t>(v_);
  if (isNumber()) {
    double d = std::get<double>(v_);
    if (std::floor(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
      return static_cast<int64_t>(d);
  }
  return fallback;
}

double Value::numberOr(double fallback) const { return isNumeric() ? asNumber() : fallback; }

bool Value::boolOr(bool fallback) const { return isBool() ? std::get<bool>(v_) : fallback; }

std::string Value::textOr(std::string_view fallback) const {
  return isText() ? asText() : std::string(fallback);
}

Value Value::get(const MapKey& key) const {
  if (!isMap()) return Value();
  return asMap().get(key);
}

Value Value::at(size_t index) const {
  if (!isList()) return Value();
  const ValueList& l = asList();
  return index < l.size() ? l[index] : Value();
}

size_t Value::size() const {
  switch (kind()) {
    case ValueKind::List: return asList().size();
    case ValueKind::Map: return asMap().size();
    case ValueKind::Text:
    case ValueKind::Bytes: return asText().size();
    default: return 0;
  }
}

Value Value::copy() const {
  if (isList()) return Value(ValueList(asList()));
  if (isMap()) return Value(ValueMap(asMap()));
  return *this;
}

namespace {

Value deepCopyAt(const Value& v, int depth) {
  checkDepth(depth);
  if (v.isList()) {
    const ValueList& src = v.asList();
    ValueList out;
    out.reserve(src.size());
    for (const Value& e : src) out.push_back(deepCopyAt(e, depth + 1));
    return Value(std::move(out));
  }
  if (v.isMap()) {
    ValueMap out;
    out.reserve(v.asMap().size());
    for (const auto& [k, e] : v.asMap()) out.set(k, deepCopyAt(e, depth + 1));
    return Value(std::move(out));
  }
  return v;
}

bool equalAt(const Value& a, const Value& b, int depth) {
  checkDepth(depth);
  if (a.isNumeric() && b.isNumeric()) {
    if (a.isInt() && b.isInt()) return a.asInt() == b.asInt();
    return a.asNumber() == b.asNumber();
  }
  if (a.isText() && b.isText()) return a.asText() == b.asText();
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ValueKind::Nil: return true;
    case ValueKind::Bool: return a.asBool() == b.asBool();
    case ValueKind::Object: return a.asObject() == b.asObject();
    case ValueKind::List: {
      const ValueList& x = a.asList();
      const ValueList& y = b.asList();
      if (&x == &y) return true;
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (!equalAt(x[i], y[i], depth + 1)) return false;
      return true;
    }
    case ValueKind::Map: {
      const ValueMap& x = a.asMap();
      const ValueMap& y = b.asMap();
      if (&x == &y) return true;
      if (x.size() != y.size()) return false;
      for (const auto& [k, e] : x) {
        const Value* o = y.find(k);
        if (!o || !equalAt(e, *o, depth + 1)) return false;
      }
      return true;
    }
    default: return false;
  }
}

void dumpAt(const Value& v, std::string& out, int depth) {
  checkDepth(depth);
  switch (v.kind()) {
    case ValueKind::Nil: out += "nil"; break;
    case ValueKind::Bool: out += v.asBool() ? "true" : "false"; break;
    case ValueKind::Int: out += std::to_string(v.asInt()); break;
    case ValueKind::Number: out += fmt::format("{}", v.asNumber()); break;
    case ValueKind::Text: out += '"'; out += v.asText(); out += '"'; break;
    case ValueKind::Bytes:
      out += "h'";
      for (unsigned char c : v.asText()) out += fmt::format("{:02x}", c);
      out += '\'';
      break;
    case ValueKind::List: {
      out += '[';
      bool first = true;
      for (const Value& e : v.asList()) {
        if (!first) out += ", ";
        first = false;
        dumpAt(e, out, depth + 1);
      }
      out += ']';
      break;
    }
    case ValueKind::Map: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : v.asMap()) {
        if (!first) out += ", ";
        first = false;
        if (k.isInt()) out += k.toString();
        else { out += '"'; out += k.asText(); out += '"'; }
        out += ": ";
        dumpAt(e, out, depth + 1);
      }
      out += '}';
      break;
    }
    case ValueKind::Object: out += v.asObject()->toString(); break;
  }
}

}  // namespace

Value Value::deepCopy() const { return deepCopyAt(*this, 0); }

bool Value::sameAs(const Value& other) const {
  switch (kind()) {
    case ValueKind::List:
      return other.isList() && &asList() == &other.asList();
    case ValueKind::Map:
      return other.isMap() && &asMap() == &other.asMap();
    case ValueKind::Object:
      return other.isObject() && asObject() == other.asObject();
    default:
      return !other.isList() && !other.isMap() && !other.isObject() && *this == other;
  }
}

bool operator==(const Value& a, const Value& b) { return equalAt(a, b, 0); }

std::string Value::toDebugString() const {
  std::string out;
  dumpAt(*this, out, 0);
  return out;
}

// ---- ValueMap ----

struct ValueMap::Index {
  struct Hash {
    size_t operator()(const MapKey& k) const { return k.hash(); }
  };
  std::unordered_map<MapKey, size_t, Hash> positions;
};

ValueMap::ValueMap(std::initializer_list<Entry> entries) {
  entries_.reserve(entries.size());
  for (const auto& [k, v] : entries) set(k, v);
}

ValueMap::ValueMap(const ValueMap& other) : entries_(other.entries_) {
  if (other.index_) rebuildIndex();
}

ValueMap& ValueMap::operator=(const ValueMap& other) {
  if (this != &other) {
    entries_ = other.entries_;
    index_.reset();
    if (entries_.size() > kLinearMapLimit) rebuildIndex();
  }
  return *this;
}

ValueMap::ValueMap() = default;
ValueMap::ValueMap(ValueMap&&) noexcept = default;
ValueMap& ValueMap::operator=(ValueMap&&) noexcept = default;
ValueMap::~ValueMap() = default;

std::ptrdiff_t ValueMap::position(const MapKey& key) const {
  if (index_) {
    auto it = index_->positions.find(key);
    return it == index_->positions.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
  }
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].first == key) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

void ValueMap::rebuildIndex() {
  if (entries_.size() <= kLinearMapLimit) {
    index_.reset();
    return;
  }
  if (!index_) index_ = std::make_unique<Index>();
  index_->positions.clear();
  index_->positions.reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) index_->positions.emplace(entries_[i].first, i);
}

Value* ValueMap::find(const MapKey& key) {
  std::ptrdiff_t p = position(key);
  return p < 0 ? nullptr : &entries_[static_cast<size_t>(p)].second;
}

const Value* ValueMap::find(const MapKey& key) const {
  std::ptrdiff_t p = position(key);
  return p < 0 ? nullptr : &entries_[static_cast<size_t>(p)].second;
}

Value ValueMap::get(const MapKey& key) const {
  const Value* v = find(key);
  return v ? *v : Value();
}

void ValueMap::set(const MapKey& key, Value value) {
  if (value.isNil()) {
    erase(key);
    return;
  }
  if (Value* v = find(key)) {
    *v = std::move(value);
    return;
  }
  entries_.emplace_back(key, std::move(value));
  if (index_) index_->positions.emplace(key, entries_.size() - 1);
  else if (entries_.size() > kLinearMapLimit) rebuildIndex();
}

bool ValueMap::erase(const MapKey& key) {
  std::ptrdiff_t p = position(key);
  if (p < 0) return false;
  entries_.erase(entries_.begin() + p);
  if (index_) rebuildIndex();
  return true;
}

void ValueMap::clear() {
  entries_.clear();
  index_.reset();
}

}  // namespace qd
