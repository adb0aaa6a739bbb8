// Value: the free-form data of the game (settings, request data and replies,
// marks, tags, banners, stored states). Lists and maps are shared by reference;
// maps keep insertion order; live objects are held by identity.
#pragma once

#include <bit>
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

class MapKeyView;

// A map key: a whole number or a text.
class MapKey {
 public:
  MapKey(int v) : v_(int64_t{v}) {}  // NOLINT: keys convert implicitly
  MapKey(int64_t v) : v_(v) {}       // NOLINT
  MapKey(const char* s) : v_(std::string(s)) {}  // NOLINT
  MapKey(std::string s) : v_(std::move(s)) {}    // NOLINT
  MapKey(std::string_view s) : v_(std::string(s)) {}  // NOLINT
  explicit MapKey(MapKeyView key);
  // Whether this key and the view name the same key.
  bool equals(MapKeyView key) const;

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

// A map key that refers to its text instead of owning it: what lookups take,
// so that a lookup by a name of any length allocates nothing. The text must
// outlive the view.
class MapKeyView {
 public:
  MapKeyView(int v) : MapKeyView(int64_t{v}) {}  // NOLINT: keys convert implicitly
  MapKeyView(int64_t v) : data_(&kIntTag), n_(static_cast<uint64_t>(v)) {}  // NOLINT
  MapKeyView(const char* s) : MapKeyView(std::string_view(s)) {}            // NOLINT
  MapKeyView(std::string_view s) : data_(s.data()), n_(s.size()) {}         // NOLINT
  MapKeyView(const std::string& s) : data_(s.data()), n_(s.size()) {}       // NOLINT
  MapKeyView(const MapKey& k)                                               // NOLINT
      : MapKeyView(k.isInt() ? MapKeyView(k.asInt()) : MapKeyView(k.asText())) {}

  bool isInt() const { return data_ == &kIntTag; }
  bool isText() const { return !isInt(); }
  int64_t asInt() const { return static_cast<int64_t>(n_); }
  std::string_view asText() const { return {data_, n_}; }
  // Equal for a key and its view.
  size_t hash() const;

  friend bool operator==(MapKeyView a, MapKeyView b) {
    return a.isInt() == b.isInt() && (a.isInt() ? a.n_ == b.n_ : a.asText() == b.asText());
  }

 private:
  // Marks an integer key: no text starts at its address. Two words in all,
  // so a view travels in registers.
  static constexpr char kIntTag = 0;
  const char* data_;
  uint64_t n_;  // the text's length, or the integer
};

inline MapKey::MapKey(MapKeyView key) {
  if (key.isInt())
    v_.emplace<0>(key.asInt());
  else
    v_.emplace<1>(key.asText());
}

inline bool MapKey::equals(MapKeyView key) const {
  if (const std::string* s = std::get_if<1>(&v_))
    return key.isText() && std::string_view(*s) == key.asText();
  return key.isInt() && *std::get_if<0>(&v_) == key.asInt();
}

namespace detail {

// The reference count of a shared list or map. Plain, not atomic: one thread
// runs every room, and values never cross threads.
struct SharedCount {
  uint32_t refs = 1;
};

// A counted handle to a list or map; the count and its contents live in one
// allocation.
template <class T>
class SharedRef {
 public:
  explicit SharedRef(T contents);
  // A handle to new empty contents: a kept box when the pool holds one, with
  // the storage its last contents left, so filling it in place often
  // allocates nothing.
  static SharedRef makeEmpty();
  SharedRef(const SharedRef& o) noexcept : c_(o.c_) { ++c_->refs; }
  SharedRef(SharedRef&& o) noexcept : c_(std::exchange(o.c_, nullptr)) {}
  SharedRef& operator=(SharedRef o) noexcept {
    std::swap(c_, o.c_);
    return *this;
  }
  ~SharedRef() {
    if (c_ && --c_->refs == 0) destroy(c_);
  }
  T& get() const;

 private:
  explicit SharedRef(SharedCount* c) noexcept : c_(c) {}
  static void destroy(SharedCount* c) noexcept;
  SharedCount* c_;
};

}  // namespace detail

using ValueList = std::vector<Value>;
class ValueMap;

enum class ValueKind : uint8_t { Nil, Bool, Int, Number, Text, Bytes, List, Map, Object };

std::string_view kindName(ValueKind kind);

class Value {
 public:
  constexpr Value() noexcept : bits_(0) {}
  Value(const Value& other) { initFrom(other); }
  Value(Value&& other) noexcept { initFrom(std::move(other)); }
  // Copies before it lets go of the old contents, so that assigning a value
  // a member of itself (v = v.get("next")) is safe.
  Value& operator=(const Value& other) {
    if (this == &other) return *this;
    if (!holdsResource(kind_)) {
      initFrom(other);
    } else {
      Value copied(other);
      release();
      initFrom(std::move(copied));
    }
    return *this;
  }
  // Takes the other value before it lets go of the old contents, for the
  // same reason.
  Value& operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    if (!holdsResource(kind_)) {
      initFrom(std::move(other));
    } else {
      Value taken(std::move(other));
      release();
      initFrom(std::move(taken));
    }
    return *this;
  }
  ~Value() {
    if (holdsResource(kind_)) release();
  }
  Value(std::nullptr_t) : Value() {}              // NOLINT
  Value(bool b) : kind_(ValueKind::Bool), bits_(b ? 1 : 0) {}  // NOLINT
  Value(int i) : kind_(ValueKind::Int), bits_(static_cast<uint64_t>(int64_t{i})) {}  // NOLINT
  Value(long i) : kind_(ValueKind::Int), bits_(static_cast<uint64_t>(int64_t{i})) {}  // NOLINT
  Value(long long i) : kind_(ValueKind::Int), bits_(static_cast<uint64_t>(int64_t{i})) {}  // NOLINT
  Value(unsigned i) : kind_(ValueKind::Int), bits_(uint64_t{i}) {}  // NOLINT
  // Wraps past the largest integer, as the conversion to int64_t does.
  Value(unsigned long i) : kind_(ValueKind::Int), bits_(uint64_t{i}) {}  // NOLINT
  Value(double d) : kind_(ValueKind::Number), bits_(std::bit_cast<uint64_t>(d)) {}  // NOLINT
  Value(const char* s) : Value(std::string(s)) {}  // NOLINT
  Value(std::string s) : kind_(ValueKind::Text), text_(std::move(s)) {}  // NOLINT
  Value(std::string_view s) : Value(std::string(s)) {}  // NOLINT
  Value(ValueList items);                         // NOLINT: a new shared list
  Value(ValueMap entries);                        // NOLINT: a new shared map
  Value(std::shared_ptr<Object> object);          // NOLINT: owning handle
  // No value from a raw pointer: it would become the boolean true. A live
  // object goes in as a handle (Value::ref or a shared_ptr).
  template <class T>
  Value(T*) = delete;

  // A byte string ("data" texts holding CBOR, for instance): a text that the
  // codecs write as bytes.
  static Value bytes(std::string data);
  static Value list(std::initializer_list<Value> items = {});
  static Value map(std::initializer_list<std::pair<MapKey, Value>> entries = {});
  // A handle to an object owned elsewhere (a room's player or card); the
  // owner outlives every value that refers to it.
  static Value ref(Object* object);

  ValueKind kind() const { return kind_; }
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
  bool truthy() const { return !isNil() && !(isBool() && bits_ == 0); }
  explicit operator bool() const { return truthy(); }

  // Typed access; the wrong kind raises qd::Error.
  bool asBool() const { return isBool() ? bits_ != 0 : notOfKind<bool>("a boolean"); }
  // A real number with a whole value converts.
  int64_t asInt() const { return isInt() ? static_cast<int64_t>(bits_) : numberAsInt(); }
  double asNumber() const;  // an integer converts
  const std::string& asText() const {
    return isText() ? text_ : notOfKind<const std::string&>("a text");
  }
  ValueList& asList() const;
  ValueMap& asMap() const;
  Object* asObject() const;
  const std::shared_ptr<Object>& objectHandle() const;

  // Typed access with a fallback for the wrong kind (and for nil).
  int64_t intOr(int64_t fallback) const;
  double numberOr(double fallback) const;
  bool boolOr(bool fallback) const;
  std::string textOr(std::string_view fallback) const;

  // Map member, nil when absent or when this is not a map. The reference
  // is valid while the map holds the member; copy it to keep it longer.
  const Value& get(MapKeyView key) const;
  // List element by 0-based position, nil when out of range or not a list;
  // valid while the list keeps its length.
  const Value& at(size_t index) const;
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
  // Texts, byte strings, lists, maps and objects own something that their
  // copies share or duplicate; the other kinds are their bits alone.
  static constexpr bool holdsResource(ValueKind kind) { return kind >= ValueKind::Text; }
  // Constructs this value's contents from the other's; the old contents
  // (if any) must hold no resource.
  void initFrom(const Value& other);
  void initFrom(Value&& other) noexcept;
  // Ends the contents and leaves nil.
  void release() noexcept;
  // asInt for anything but an integer: a whole real number, else an error.
  int64_t numberAsInt() const;
  // Raises the wrong-kind error of a typed read.
  [[noreturn]] void raiseWrongKind(const char* wanted) const;
  template <class T>
  [[noreturn]] T notOfKind(const char* wanted) const {
    raiseWrongKind(wanted);
  }

  ValueKind kind_ = ValueKind::Nil;
  union {
    uint64_t bits_;  // a boolean (0 or 1), an integer, or a real number's bits
    std::string text_;  // a text or a byte string
    detail::SharedRef<ValueList> list_;
    detail::SharedRef<ValueMap> map_;
    std::shared_ptr<Object> object_;
  };
};

inline void Value::initFrom(const Value& other) {
  switch (other.kind_) {
    case ValueKind::Text:
    case ValueKind::Bytes: new (&text_) std::string(other.text_); break;
    case ValueKind::List: new (&list_) detail::SharedRef<ValueList>(other.list_); break;
    case ValueKind::Map: new (&map_) detail::SharedRef<ValueMap>(other.map_); break;
    case ValueKind::Object: new (&object_) std::shared_ptr<Object>(other.object_); break;
    default: bits_ = other.bits_; break;
  }
  kind_ = other.kind_;
}

inline void Value::initFrom(Value&& other) noexcept {
  switch (other.kind_) {
    case ValueKind::Text:
    case ValueKind::Bytes: new (&text_) std::string(std::move(other.text_)); break;
    case ValueKind::List: new (&list_) detail::SharedRef<ValueList>(std::move(other.list_)); break;
    case ValueKind::Map: new (&map_) detail::SharedRef<ValueMap>(std::move(other.map_)); break;
    case ValueKind::Object: new (&object_) std::shared_ptr<Object>(std::move(other.object_)); break;
    default: bits_ = other.bits_; break;
  }
  kind_ = other.kind_;
}

inline void Value::release() noexcept {
  switch (kind_) {
    case ValueKind::Text:
    case ValueKind::Bytes: text_.~basic_string(); break;
    case ValueKind::List: list_.~SharedRef(); break;
    case ValueKind::Map: map_.~SharedRef(); break;
    case ValueKind::Object: object_.~shared_ptr(); break;
    default: break;
  }
  kind_ = ValueKind::Nil;
  bits_ = 0;
}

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

  Value* find(MapKeyView key);
  const Value* find(MapKeyView key) const;
  bool contains(MapKeyView key) const { return find(key) != nullptr; }
  // The member, or nil; valid while the map holds it.
  const Value& get(MapKeyView key) const;
  // Sets or replaces the value; nil removes the key.
  void set(MapKeyView key, Value value);
  // Adds a key the map does not hold yet, without looking for it: for maps
  // built from distinct fixed keys, where a lookup per key would cost more
  // than the entry. A nil value adds nothing, as set() does.
  void append(MapKeyView key, Value value);
  // Removes the key; whether it was present.
  bool erase(MapKeyView key);
  void clear();
  void reserve(size_t n) { entries_.reserve(n); }

 private:
  struct Index;
  std::ptrdiff_t position(MapKeyView key) const;
  void rebuildIndex();

  std::vector<Entry> entries_;
  // Built once the map outgrows a linear scan; kept while it shrinks.
  std::unique_ptr<Index> index_;
};

}  // namespace qd
