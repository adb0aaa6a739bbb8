// Value and ValueMap: access, copies, equality and the debug dump.
#include "framework/core/value.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <functional>

namespace qd {

namespace {

// Maps this small are searched linearly; larger ones get a hash index.
constexpr size_t kLinearMapLimit = 12;

[[noreturn]] void wrongKind(const char* wanted, ValueKind got) {
  throw Error(fmt::format("value is not {} (it is {})", wanted, kindName(got)));
}

// The root is depth 0 and a depth equal to kMaxValueDepth still passes. This bound is what ends
// the recursive walks below on a list or map that contains itself.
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
  // Reached only by a number outside the enumeration, for instance one cast from a bad integer.
  return "?";
}

Value Object::cborContent() const { return Value(); }

// The default text is the address, so it tells two live objects apart but differs from run to run.
std::string Object::toString() const { return fmt::format("object: {}", fmt::ptr(this)); }

Value MapKey::toValue() const { return isInt() ? Value(asInt()) : Value(asText()); }

std::string MapKey::toString() const { return isInt() ? std::to_string(asInt()) : asText(); }

// Goes through the view so that a stored key and a view of the same key hash alike.
size_t MapKey::hash() const { return MapKeyView(*this).hash(); }

size_t MapKeyView::hash() const {
  // The XOR binds tighter than the conditional, so it applies to text hashes only; integers keep
  // their plain hash.
  return isInt() ? std::hash<int64_t>{}(asInt()) : std::hash<std::string_view>{}(asText()) ^ 0x9e37;
}

// ---- shared lists and maps ----

namespace detail {

// The count is the base class, so SharedRef can hold a bare SharedCount* and cast back to the box
// when it needs the contents.
template <class T>
struct SharedBox : SharedCount {
  explicit SharedBox(T contents) : value(std::move(contents)) {}
  T value;
};

// Freed boxes kept for reuse, so that short-lived lists and maps (an empty
// table mark read, a record built for one call) cost no allocation once the
// first ones exist. Trivially destructible, so values destroyed at exit may
// still return boxes; the boxes it holds at exit stay reachable from it.
template <class T>
struct BoxPool {
  static constexpr size_t kCapacity = 64;
  SharedBox<T>* boxes[kCapacity];
  size_t count = 0;
};

// One pool per content type. Constant initialisation means it is ready before any dynamic
// initialiser of another source file creates a list or map.
template <class T>
BoxPool<T>& boxPool() {
  static constinit BoxPool<T> pool{};
  return pool;
}

// Contents larger than this are freed with their box rather than kept.
constexpr size_t kKeptCapacity = 32;

// clear() keeps the capacity for the next user of the box, while swapping with a temporary gives
// it back. A list that once grew to a capacity of 100 therefore does not pin that memory in the
// pool.
void emptyForReuse(ValueList& list) {
  if (list.capacity() > kKeptCapacity)
    ValueList().swap(list);
  else
    list.clear();
}
void emptyForReuse(ValueMap& map) {
  if (map.entries().capacity() > kKeptCapacity)
    map = ValueMap();
  else
    map.clear();
}

size_t storageOf(const ValueList& list) { return list.capacity(); }
size_t storageOf(const ValueMap& map) { return map.entries().capacity(); }

// Takes the last pooled box if there is one, else allocates. A pooled box was emptied by
// destroy(), so its value is empty but may still own storage.
template <class T>
SharedRef<T>::SharedRef(T contents) {
  BoxPool<T>& pool = boxPool<T>();
  if (pool.count == 0) {
    c_ = new SharedBox<T>(std::move(contents));
    return;
  }
  SharedBox<T>* box = pool.boxes[--pool.count];
  // The count fell to zero when the box was released, so it has to start again for the new owner.
  box->refs = 1;
  // Empty contents with less room than the kept box's leave its storage in
  // place, so that a list or map made empty and then filled reuses it.
  if (!contents.empty() || storageOf(contents) > storageOf(box->value))
    box->value = std::move(contents);
  c_ = box;
}

// Unlike the constructor above it builds no temporary contents when a pooled box is at hand, and
// the storage kept in that box stays usable.
template <class T>
SharedRef<T> SharedRef<T>::makeEmpty() {
  BoxPool<T>& pool = boxPool<T>();
  if (pool.count == 0) return SharedRef(new SharedBox<T>(T()));
  SharedBox<T>* box = pool.boxes[--pool.count];
  box->refs = 1;
  return SharedRef(static_cast<SharedCount*>(box));
}

template <class T>
T& SharedRef<T>::get() const {
  return static_cast<SharedBox<T>*>(c_)->value;
}

// Runs when the last reference is gone. The box goes back to the pool, or is deleted when 64 are
// already waiting there.
template <class T>
void SharedRef<T>::destroy(SharedCount* c) noexcept {
  auto* box = static_cast<SharedBox<T>*>(c);
  // Emptied first: dropping the contents may free inner lists and maps into
  // the pool.
  emptyForReuse(box->value);
  // The count is read only after the emptying, which may itself have pushed inner boxes into this
  // same pool.
  BoxPool<T>& pool = boxPool<T>();
  if (pool.count == BoxPool<T>::kCapacity)
    delete box;
  else
    pool.boxes[pool.count++] = box;
}

// The member templates are defined in this source file, so these two instantiations are what other
// source files link against; a further content type needs its own line.
template class SharedRef<ValueList>;
template class SharedRef<ValueMap>;

}  // namespace detail

// ---- Value ----

namespace {
// What get and at answer for a missing member: constant, never destroyed
// before a reader.
constinit const Value kNil{};
}  // namespace

Value::Value(ValueList items)
    : kind_(ValueKind::List), list_(detail::SharedRef<ValueList>(std::move(items))) {}
Value::Value(ValueMap entries)
    : kind_(ValueKind::Map), map_(detail::SharedRef<ValueMap>(std::move(entries))) {}
// A null handle becomes nil, so a value of kind Object made here holds a real pointer. The handle
// is built in raw union storage by placement new, since nothing lives there to assign to.
Value::Value(std::shared_ptr<Object> object) : Value() {
  if (!object) return;
  new (&object_) std::shared_ptr<Object>(std::move(object));
  kind_ = ValueKind::Object;
}

Value Value::bytes(std::string data) {
  // Bytes share the storage of text and differ only in the kind, so the value is built as text and
  // relabelled.
  Value v(std::move(data));
  v.kind_ = ValueKind::Bytes;
  return v;
}

Value Value::list(std::initializer_list<Value> items) {
  Value v;
  new (&v.list_) detail::SharedRef<ValueList>(detail::SharedRef<ValueList>::makeEmpty());
  // The kind is set only after the handle exists. If the allocation above throws, `v` is still nil
  // and its destructor does not touch an unbuilt handle.
  v.kind_ = ValueKind::List;
  v.list_.get().assign(items);
  return v;
}

// Entries go through set in order, so a later duplicate replaces the earlier value and a nil value
// removes the key: {"a", 1} followed by {"a", nil} leaves an empty map.
Value Value::map(std::initializer_list<std::pair<MapKey, Value>> entries) {
  Value out;
  new (&out.map_) detail::SharedRef<ValueMap>(detail::SharedRef<ValueMap>::makeEmpty());
  out.kind_ = ValueKind::Map;
  ValueMap& m = out.map_.get();
  m.reserve(entries.size());
  for (const auto& [k, v] : entries) m.set(k, v);
  return out;
}

// The caller must keep the object alive for as long as any copy of the value is used; copies of
// the handle do not own it either.
Value Value::ref(Object* object) {
  if (!object) return Value();
  // Aliasing constructor with no control block: a handle that owns nothing.
  return Value(std::shared_ptr<Object>(std::shared_ptr<Object>(), object));
}

void Value::raiseWrongKind(const char* wanted) const { wrongKind(wanted, kind()); }

int64_t Value::numberAsInt() const {
  if (isNumber()) {
    double d = std::bit_cast<double>(bits_);
    // The bounds are -2^63 and 2^63. The lower one is included because it fits int64_t, the upper
    // one excluded because it would overflow in the cast. NaN fails the floor test and infinities
    // fail the range. 3.0 gives 3, while 3.5 raises.
    if (std::floor(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
      return static_cast<int64_t>(d);
    throw Error(fmt::format("number has no integer representation ({})", d));
  }
  wrongKind("an integer", kind());
}

double Value::asNumber() const {
  if (isNumber()) return std::bit_cast<double>(bits_);
  if (isInt()) return static_cast<double>(static_cast<int64_t>(bits_));
  wrongKind("a number", kind());
}

// Const for the handle only: the list itself is returned for writing, and a change is seen through
// every value that shares it. Use copy() first for a private one.
ValueList& Value::asList() const {
  if (!isList()) wrongKind("a list", kind());
  return list_.get();
}

ValueMap& Value::asMap() const {
  if (!isMap()) wrongKind("a map", kind());
  return map_.get();
}

// The raw pointer carries no ownership, so it is good only while some handle keeps the object
// alive.
Object* Value::asObject() const { return objectHandle().get(); }

const std::shared_ptr<Object>& Value::objectHandle() const {
  if (!isObject()) wrongKind("an object", kind());
  return object_;
}

// The lenient twin of numberAsInt, with the same range test: 3.0 gives 3, while 3.5, a text or nil
// gives the fallback.
int64_t Value::intOr(int64_t fallback) const {
  if (isInt()) return static_cast<int64_t>(bits_);
  if (isNumber()) {
    double d = std::bit_cast<double>(bits_);
    if (std::floor(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
      return static_cast<int64_t>(d);
  }
  return fallback;
}

double Value::numberOr(double fallback) const { return isNumeric() ? asNumber() : fallback; }

bool Value::boolOr(bool fallback) const { return isBool() ? bits_ != 0 : fallback; }

std::string Value::textOr(std::string_view fallback) const {
  return isText() ? asText() : std::string(fallback);
}

// Never raises: a value that is no map answers nil just like a missing key, so lookups can be
// chained. The reference points into the map or to kNil, and an entry's reference lasts only until
// the map changes.
const Value& Value::get(MapKeyView key) const {
  if (!isMap()) return kNil;
  return asMap().get(key);
}

const Value& Value::at(size_t index) const {
  if (!isList()) return kNil;
  const ValueList& l = asList();
  return index < l.size() ? l[index] : kNil;
}

// Counts bytes for text, not characters; nil, scalars and objects have size 0.
size_t Value::size() const {
  switch (kind()) {
    case ValueKind::List: return asList().size();
    case ValueKind::Map: return asMap().size();
    case ValueKind::Text:
    case ValueKind::Bytes: return asText().size();
    default: return 0;
  }
}

// Copies one level: the result has its own list or map, but inner lists, maps and objects stay
// shared with the source. Scalars and objects are simply assigned.
Value Value::copy() const {
  Value out;
  if (isList()) {
    new (&out.list_) detail::SharedRef<ValueList>(detail::SharedRef<ValueList>::makeEmpty());
    out.kind_ = ValueKind::List;
    out.list_.get() = asList();
  } else if (isMap()) {
    new (&out.map_) detail::SharedRef<ValueMap>(detail::SharedRef<ValueMap>::makeEmpty());
    out.kind_ = ValueKind::Map;
    out.map_.get() = asMap();
  } else {
    out = *this;
  }
  return out;
}

namespace {

// Rebuilds lists and maps all the way down, but objects keep their identity. An inner list reached
// by two paths becomes two separate lists in the copy.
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
  // Integers and numbers compare across kinds, so Int 2 equals Number 2.0. This has to come before
  // the test for equal kinds, which would refuse the pair.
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
      // Two handles to one list are equal without a walk, which also spares a self-containing list
      // the depth limit at this point.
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
      // Compares by key, not by position, so insertion order does not matter. With equal sizes and
      // unique keys, finding each key of x in y is enough.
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
    // The text goes in unescaped, quotes included, so the dump is for reading and not for parsing
    // back.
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
        // Integer keys are bare and text keys quoted, so that 1 and "1" stay distinct in the dump.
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

// Identity for lists, maps and objects, equality for the rest. Two separate lists [1] and [1] are
// equal under == but not the same here, whereas Int 2 and Number 2.0 are.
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

bool operator==(const Value& a, const Value& b) {
  // Most comparisons are of two scalars of one kind (a screen field against
  // its new value, a mark against a number): no depth count for them.
  if (a.kind() == b.kind()) {
    switch (a.kind()) {
      case ValueKind::Nil: return true;
      case ValueKind::Bool: return a.asBool() == b.asBool();
      case ValueKind::Int: return a.asInt() == b.asInt();
      case ValueKind::Text: return a.asText() == b.asText();
      default: break;
    }
  }
  return equalAt(a, b, 0);
}

std::string Value::toDebugString() const {
  std::string out;
  dumpAt(*this, out, 0);
  return out;
}

// ---- ValueMap ----

// An open-addressing table of entry positions (linear probing), sized to a
// power of two at least twice the entries. Keys stay in the entries only.
struct ValueMap::Index {
  // Entry position + 1; 0 marks an empty slot.
  std::vector<uint32_t> slots;
};

namespace {

using Slots = std::vector<uint32_t>;

// The mask replaces a modulo and works only because the table's size is a power of two: 32 slots
// give the mask 31.
size_t homeSlot(const Slots& slots, MapKeyView key) { return key.hash() & (slots.size() - 1); }

std::ptrdiff_t indexFind(const Slots& slots, const std::vector<ValueMap::Entry>& entries,
                         MapKeyView key) {
  const size_t mask = slots.size() - 1;
  // Ends without a counter because at least half of the slots are empty, so a probe run always
  // meets a 0.
  for (size_t i = homeSlot(slots, key);; i = (i + 1) & mask) {
    const uint32_t s = slots[i];
    if (s == 0) return -1;
    if (entries[s - 1].first.equals(key)) return static_cast<std::ptrdiff_t>(s - 1);
  }
}

// The entry must already be in `entries`, as its key is read from there. Neither duplicates nor
// free room are checked; append sees to both.
void indexInsert(Slots& slots, const std::vector<ValueMap::Entry>& entries, size_t position) {
  const size_t mask = slots.size() - 1;
  size_t i = homeSlot(slots, entries[position].first);
  while (slots[i] != 0) i = (i + 1) & mask;
  slots[i] = static_cast<uint32_t>(position + 1);
}

void indexFill(Slots& slots, const std::vector<ValueMap::Entry>& entries) {
  // 13 entries give bit_ceil(26) = 32 slots, and 17 give bit_ceil(34) = 64. assign also wipes all
  // old positions, so this serves for growing as well as for a first build.
  slots.assign(std::max<size_t>(32, std::bit_ceil(entries.size() * 2)), 0);
  for (size_t i = 0; i < entries.size(); ++i) indexInsert(slots, entries, i);
}

// Takes the entry at `position` out of the table (before the entry itself is
// erased): its slot is emptied, later members of its probe run move back so
// that every lookup still reaches them, and the positions after it shift
// down by one. No rehash and no allocation.
void indexErase(Slots& slots, const std::vector<ValueMap::Entry>& entries, size_t position) {
  const size_t mask = slots.size() - 1;
  size_t hole = homeSlot(slots, entries[position].first);
  while (slots[hole] != position + 1) hole = (hole + 1) & mask;
  // Walks the rest of the probe run up to the first empty slot. Simply zeroing the hole would cut
  // the run, and indexFind would then miss members stored behind it.
  for (size_t j = (hole + 1) & mask; slots[j] != 0; j = (j + 1) & mask) {
    const size_t home = homeSlot(slots, entries[slots[j] - 1].first);
    // Whether `home` lies cyclically in (hole, j]: then the entry stays.
    const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    // Around the end of a 32-slot table, with hole 30 and j 1: an entry whose home is 31 stays,
    // since its probe never crosses the hole, while one whose home is 30 moves back into slot 30.
    if (stays) continue;
    slots[hole] = slots[j];
    hole = j;
  }
  slots[hole] = 0;
  // Erasing position 4 moves entry 5 to 4, so a slot holding 6 must become 5. The comparison is
  // with position + 1 because slots store positions plus one.
  for (uint32_t& s : slots)
    if (s > position + 1) --s;
}

}  // namespace

ValueMap::ValueMap(std::initializer_list<Entry> entries) {
  entries_.reserve(entries.size());
  for (const auto& [k, v] : entries) set(k, v);
}

// The index holds positions rather than pointers, so a plain copy of it fits the copied entries
// without rehashing.
ValueMap::ValueMap(const ValueMap& other) : entries_(other.entries_) {
  if (other.index_) index_ = std::make_unique<Index>(*other.index_);
}

ValueMap& ValueMap::operator=(const ValueMap& other) {
  if (this != &other) {
    entries_ = other.entries_;
    index_ = other.index_ ? std::make_unique<Index>(*other.index_) : nullptr;
  }
  return *this;
}

// Defaulted here rather than in the header, because destroying the owned Index needs its complete
// type, which only this source file has.
ValueMap::ValueMap() = default;
ValueMap::ValueMap(ValueMap&&) noexcept = default;
ValueMap& ValueMap::operator=(ValueMap&&) noexcept = default;
ValueMap::~ValueMap() = default;

// The one lookup behind find, set, append's check and erase. It relies on the index, when present,
// matching the entries exactly.
std::ptrdiff_t ValueMap::position(MapKeyView key) const {
  if (index_) return indexFind(index_->slots, entries_, key);
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].first.equals(key)) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

void ValueMap::rebuildIndex() {
  // 12 entries or fewer need no index; the 13th brings it into being.
  if (entries_.size() <= kLinearMapLimit) {
    index_.reset();
    return;
  }
  if (!index_) index_ = std::make_unique<Index>();
  indexFill(index_->slots, entries_);
}

// The pointer leads into the entry vector, so any append or erase may invalidate it.
Value* ValueMap::find(MapKeyView key) {
  std::ptrdiff_t p = position(key);
  return p < 0 ? nullptr : &entries_[static_cast<size_t>(p)].second;
}

const Value* ValueMap::find(MapKeyView key) const {
  std::ptrdiff_t p = position(key);
  return p < 0 ? nullptr : &entries_[static_cast<size_t>(p)].second;
}

const Value& ValueMap::get(MapKeyView key) const {
  const Value* v = find(key);
  return v ? *v : kNil;
}

// Setting nil means removing, so the map stores no nil through here. An existing key keeps its
// place in the order; a new one goes to the end.
void ValueMap::set(MapKeyView key, Value value) {
  if (value.isNil()) {
    erase(key);
    return;
  }
  if (Value* v = find(key)) {
    *v = std::move(value);
    return;
  }
  append(key, std::move(value));
}

// For a key known to be absent, this saves the search that set makes. A duplicate would leave two
// entries, of which lookups reach just one.
void ValueMap::append(MapKeyView key, Value value) {
  if (value.isNil()) return;
  QD_DCHECK(position(key) < 0);
  // Comes before the index work, which reads the key from the entries and uses the new size.
  entries_.emplace_back(MapKey(key), std::move(value));
  if (!index_) {
    // A table of 32 slots takes entries up to 16, since 16 * 2 does not exceed 32; the 17th has it
    // refilled at 64, which keeps it at most half full.
    if (entries_.size() > kLinearMapLimit) rebuildIndex();
  } else if (entries_.size() * 2 > index_->slots.size()) {
    indexFill(index_->slots, entries_);
  } else {
    indexInsert(index_->slots, entries_, entries_.size() - 1);
  }
}

bool ValueMap::erase(MapKeyView key) {
  std::ptrdiff_t p = position(key);
  if (p < 0) return false;
  // The index stays while the map shrinks, so that a mark set and removed
  // again on a large map never rebuilds it.
  if (index_) indexErase(index_->slots, entries_, static_cast<size_t>(p));
  // The later entries move down by one, so insertion order survives at a cost that grows with the
  // number of entries behind the erased one.
  entries_.erase(entries_.begin() + p);
  return true;
}

// Drops the index with the entries, as its positions would be stale; the entry vector keeps its
// capacity, on which the reuse of pooled boxes relies.
void ValueMap::clear() {
  entries_.clear();
  index_.reset();
}

}  // namespace qd
