// Value: the free-form data of the game (settings, request data and replies,
// marks, tags, banners, stored states). Lists and maps are shared by reference;
// maps keep insertion order; live objects are held by identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "framework/core/error.h"

namespace qd {

// Every recursive routine on values (copy, compare, encode, decode, print)
// stops with ValueDepthError past this depth, so no input can overflow a stack.
inline constexpr int kMaxValueDepth = 256;

class Value;

// Raised by a recursive routine that meets a value nested deeper than
// kMaxValueDepth (a cycle included).
class ValueDepthError : public Error {
 public:
  ValueDepthError() : Error("value nested too deeply") {}
};

// A live object of the game (player, card, skill, general, or a content-defined
// record) that values hold by identity. It travels in CBOR as a tagged item.
class Object {
 public:
  virtual ~Object() = default;
  // CBOR tag of the wire form (33001-33005), or 0 when the object does not
  // travel; then it is written as nil.
  virtual uint64_t cborTag() const { return 0; }
  // Content of the tagged wire form.
  virtual Value cborContent() const;
  // Text form in logs and dumps.
  virtual std::string toString() const;
  // The identity of the object's record type, for checked casts that need
  // no run-time type lookup; null for objects that are no such record.
  virtual const void* recordType() const { return nullptr; }
};

// A map key: a whole number or a text.
class MapKey {
 public:
  MapKey(int v) : v_(int64_t{v}) {}  // NOLINT: keys convert implicitly
  MapKey(int64_t v) : v_(v) {}       // NOLINT
  MapKey(const char* s) : v_(std::string(s)) {}  // NOLINT
  MapKey(std::string s) : v_(std::move(s)) {}    // NOLINT
  MapKey(std::string_view s) : v_(std::string(s)) {}  // NOLINT

  bool isInt() const { return v_.index() == 0; }
  bool isText() const { return v_.index() == 1; }
  int64_t asInt() const { return std::get<0>(v_); }
  const std::string& asText() const { return std::get<1>(v_); }
  // The key as a value (an integer or a text).
  Value toValue() const;
  std::string toString() const;

  friend bool operator==(const MapKey& a, const MapKey& b) { return a.v_ == b.v_; }
  size_t hash() const;

 private:
  std::variant<int64_t, std::string> v_;
};

using ValueList = std::vector<Value>;
class ValueMap;

enum class ValueKind : uint8_t { Nil, Bool, Int, Number, Text, Bytes, List, Map, Object };

std::string_view kindName(ValueKind kind);

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}                        // NOLINT
  Value(bool b) : v_(b) {}                        // NOLINT
  Value(int i) : v_(int64_t{i}) {}                // NOLINT
  Value(long i) : v_(int64_t{i}) {}               // NOLINT
  Value(long long i) : v_(int64_t{i}) {}          // NOLINT
  Value(unsigned i) : v_(int64_t{i}) {}           // NOLINT
  Value(unsigned long i) : v_(static_cast<int64_t>(i)) {}  // NOLINT
  Value(double d) : v_(d) {}                      // NOLINT
  Value(const char* s) : v_(std::string(s)) {}    // NOLINT
  Value(std::string s) : v_(std::move(s)) {}      // NOLINT
  Value(std::string_view s) : v_(std::string(s)) {}  // NOLINT
  Value(ValueList items);                         // NOLINT: a new shared list
  Value(ValueMap entries);                        // NOLINT: a new shared map
  Value(std::shared_ptr<Object> object);          // NOLINT: owning handle

  // A byte string ("data" texts holding CBOR, for instance): a text that the
  // codecs write as bytes.
  static Value bytes(std::string data);
  static Value list(std::initializer_list<Value> items = {});
  static Value map(std::initializer_list<std::pair<MapKey, Value>> entries = {});
  // A handle to an object owned elsewhere (a room's player or card); the
  // owner outlives every value that refers to it.
  static Value ref(Object* object);

  ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
  bool isNil() const { return kind() == ValueKind::Nil; }
  bool isBool() const { return kind() == ValueKind::Bool; }
  bool isInt() const { return kind() == ValueKind::Int; }
  bool isNumber() const { return kind() == ValueKind::Number; }
  // An integer or a real number.
  bool isNumeric() const { return isInt() || isNumber(); }
  // A text or a byte string.
  bool isText() const { return kind() == ValueKind::Text || kind() == ValueKind::Bytes; }
  bool isBytes() const { return kind() == ValueKind::Bytes; }
  bool isList() const { return kind() == ValueKind::List; }
  bool isMap() const { return kind() == ValueKind::Map; }
  bool isObject() const { return kind() == ValueKind::Object; }
  // Anything but nil and false counts as true, as conditions in content do.
  bool truthy() const { return !isNil() && !(isBool() && !std::get<1>(v_)); }
  explicit operator bool() const { return truthy(); }

  // Typed access; the wrong kind raises qd::Error.
  bool asBool() const;
  int64_t asInt() const;  // a real number with a whole value converts
  double asNumber() const;  // an integer converts
  const std::string& asText() const;
  ValueList& asList() const;
  ValueMap& asMap() const;
  Object* asObject() const;
  const std::shared_ptr<Object>& objectHandle() const;

  // Typed access with a fallback for the wrong kind (and for nil).
  int64_t intOr(int64_t fallback) const;
  double numberOr(double fallback) const;
  bool boolOr(bool fallback) const;
  std::string textOr(std::string_view fallback) const;

  // Map member, nil when absent or when this is not a map.
  Value get(const MapKey& key) const;
  // List element by 0-based position, nil when out of range or not a list.
  Value at(size_t index) const;
  // Number of list elements or map entries, byte length of a text, else 0.
  size_t size() const;

  // One-level copy: a new list or map holding the same elements (inner lists
  // and maps shared); other values are returned as they are.
  Value copy() const;
  // Deep copy of lists and maps; objects stay shared.
  Value deepCopy() const;

  // Identity: the same list, map or object; scalars by value.
  bool sameAs(const Value& other) const;

  // Deep structural equality; integers and reals compare by numeric value,
  // objects by identity, texts and byte strings by their bytes.
  friend bool operator==(const Value& a, const Value& b);
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

  // Readable one-line dump (JSON-like; objects by their text form).
  std::string toDebugString() const;

 private:
  struct Bytes {
    std::string data;
  };
  using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, Bytes,
                               std::shared_ptr<ValueList>, std::shared_ptr<ValueMap>,
                               std::shared_ptr<Object>>;
  Storage v_;
};

// An insertion-ordered map from integer or text keys to values. Setting a key
// to nil removes it, so a present key never holds nil.
class ValueMap {
 public:
  using Entry = std::pair<MapKey, Value>;

  ValueMap();
  ValueMap(std::initializer_list<Entry> entries);
  ValueMap(const ValueMap& other);
  ValueMap& operator=(const ValueMap& other);
  ValueMap(ValueMap&&) noexcept;
  ValueMap& operator=(ValueMap&&) noexcept;
  ~ValueMap();

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const std::vector<Entry>& entries() const { return entries_; }

  Value* find(const MapKey& key);
  const Value* find(const MapKey& key) const;
  bool contains(const MapKey& key) const { return find(key) != nullptr; }
  Value get(const MapKey& key) const;
  // Sets or replaces the value; nil removes the key.
  void set(const MapKey& key, Value value);
  // Removes the key; whether it was present.
  bool erase(const MapKey& key);
  void clear();
  void reserve(size_t n) { entries_.reserve(n); }

 private:
  struct Index;
  std::ptrdiff_t position(const MapKey& key) const;
  void rebuildIndex();

  std::vector<Entry> entries_;
  // Built once the map outgrows a linear scan.
  std::unique_ptr<Index> index_;
};

}  // namespace qd
