// List and record helpers used throughout the rules, events and computer
// players: callback passes, searches and removals by value equality, random
// picks, slices, weight-ordered iteration, and the record copies and merge.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/value.h"
#include "framework/lib/rand.h"

namespace qd {

// Kind test of table::removeOne for values: integers and reals are one kind
// (number), texts and byte strings one kind (text), and lists, maps and live
// objects one kind (table), as a live object is a record of its class.
bool sameKind(const Value& a, const Value& b);

namespace table {

// A generator for the random helpers: random() gives a real in [0, 1),
// random(m) a whole number uniformly from 1 ... m.
template <class G>
concept Generator = requires(G& g, int64_t m) {
  { g.random() } -> std::convertible_to<double>;
  { g.random(m) } -> std::convertible_to<int64_t>;
};

namespace detail {

// Hides qd::sameKind from ordinary lookup below, so that only an overload
// found by argument-dependent lookup (the type's own kind test) is used and
// other types do not convert to Value to reach it.
void sameKind() = delete;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Inner = T;
};

// Whether a callback result counts as holding: neither none nor false.
template <class R>
bool holds(const R& r) {
  if constexpr (std::is_same_v<R, Value>)
    return r.truthy();
  else if constexpr (IsOptional<R>::value)
    return r.has_value() && holds(*r);
  else
    return static_cast<bool>(r);
}

// Callbacks get (element, 1-based position, list); one may take just the
// element, or the element and its position.
template <class Fn, class T>
decltype(auto) call(Fn& fn, const T& element, int64_t position, const std::vector<T>& list) {
  if constexpr (std::is_invocable_v<Fn&, const T&, int64_t, const std::vector<T>&>)
    return fn(element, position, list);
  else if constexpr (std::is_invocable_v<Fn&, const T&, int64_t>)
    return fn(element, position);
  else
    return fn(element);
}

// Value equality: for values, scalars compare by value (1 equals 1.0, a text
// equals a byte string of the same bytes) and lists, maps and objects by
// identity; other types by their operator==.
template <class T, class U>
bool equal(const T& a, const U& b) {
  if constexpr (std::is_same_v<T, Value>) {
    if constexpr (std::is_same_v<U, Value>)
      return a.sameAs(b);
    else
      return a.sameAs(Value(b));
  } else {
    return a == b;
  }
}

// Kind test: a type's own sameKind(a, b) when it has one, else one kind.
template <class T>
bool kindMatches(const T& a, const T& b) {
  if constexpr (requires {
                  { sameKind(a, b) } -> std::convertible_to<bool>;
                })
    return sameKind(a, b);
  else
    return true;
}

}  // namespace detail

// ---- Callback passes ----

// The callback helpers call fn(element, position, list) with positions from
// 1; fn must not change the length of the list it is given.

template <class T, class Fn>
void forEach(const std::vector<T>& list, Fn fn) {
  for (size_t i = 0; i < list.size(); ++i)
    detail::call(fn, list[i], static_cast<int64_t>(i + 1), list);
}

// True when fn holds for every element (so for an empty list); stops at the
// first element where it fails.
template <class T, class Fn>
bool every(const std::vector<T>& list, Fn fn) {
  for (size_t i = 0; i < list.size(); ++i)
    if (!detail::holds(detail::call(fn, list[i], static_cast<int64_t>(i + 1), list))) return false;
  return true;
}

// Position (from 1) of the first element for which fn holds, or -1.
template <class T, class Fn>
int64_t findIndex(const std::vector<T>& list, Fn fn) {
  for (size_t i = 0; i < list.size(); ++i)
    if (detail::holds(detail::call(fn, list[i], static_cast<int64_t>(i + 1), list)))
      return static_cast<int64_t>(i + 1);
  return -1;
}

// The first element for which fn holds.
template <class T, class Fn>
std::optional<T> find(const std::vector<T>& list, Fn fn) {
  int64_t pos = findIndex(list, std::move(fn));
  if (pos < 0) return std::nullopt;
  return list[static_cast<size_t>(pos - 1)];
}

template <class T, class Fn>
std::vector<T> filter(const std::vector<T>& list, Fn fn) {
  std::vector<T> out;
  for (size_t i = 0; i < list.size(); ++i)
    if (detail::holds(detail::call(fn, list[i], static_cast<int64_t>(i + 1), list)))
      out.push_back(list[i]);
  return out;
}

// fn's results in order. A result that is none adds nothing, so later results
// move up: nil for a Value result, nullopt for a std::optional<U> result (the
// list then holds U). Any other result type is kept whole.
template <class T, class Fn>
auto map(const std::vector<T>& list, Fn fn) {
  using R = std::decay_t<decltype(detail::call(fn, list.front(), int64_t{1}, list))>;
  if constexpr (detail::IsOptional<R>::value) {
    std::vector<typename detail::IsOptional<R>::Inner> out;
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      R r = detail::call(fn, list[i], static_cast<int64_t>(i + 1), list);
      if (r) out.push_back(std::move(*r));
    }
    return out;
  } else {
    std::vector<R> out;
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      R r = detail::call(fn, list[i], static_cast<int64_t>(i + 1), list);
      if constexpr (std::is_same_v<R, Value>) {
        if (r.isNil()) continue;
      }
      out.push_back(std::move(r));
    }
    return out;
  }
}

// The fold: for each element in order the running result becomes
// fn(running result, element, previous element), the previous element being
// nullptr for the first. An empty list gives init. fn may leave out the third
// argument.
template <class T, class Acc, class Fn>
Acc reduce(const std::vector<T>& list, Acc init, Fn fn) {
  Acc acc = std::move(init);
  const T* prev = nullptr;
  for (size_t i = 0; i < list.size(); ++i) {
    if constexpr (std::is_invocable_v<Fn&, Acc, const T&, const T*>)
      acc = fn(std::move(acc), list[i], prev);
    else
      acc = fn(std::move(acc), list[i]);
    prev = &list[i];
  }
  return acc;
}

// ---- Searches, insertions and removals ----

template <class T>
std::vector<T> reverse(const std::vector<T>& list) {
  return std::vector<T>(list.rbegin(), list.rend());
}

template <class T, class U>
bool contains(const std::vector<T>& list, const U& value) {
  for (const T& e : list)
    if (detail::equal(e, value)) return true;
  return false;
}

// The first position from `from` on (positions from 1) whose element equals
// value, or -1.
template <class T, class U>
int64_t indexOf(const std::vector<T>& list, const U& value, int64_t from = 1) {
  for (int64_t i = std::max<int64_t>(from, 1); i <= static_cast<int64_t>(list.size()); ++i)
    if (detail::equal(list[static_cast<size_t>(i - 1)], value)) return i;
  return -1;
}

// Appends other's elements in order; other may be the list itself (its
// elements are then appended once).
template <class T>
void insertTable(std::vector<T>& list, const std::vector<T>& other) {
  const size_t n = other.size();
  list.reserve(list.size() + n);
  for (size_t i = 0; i < n; ++i) list.push_back(other[i]);
}

// Removes the first element that equals value. Gives false at once, without
// searching, when the list is empty or its first element is of another kind
// than value: a list that begins with a text never gives up a number.
template <class T>
bool removeOne(std::vector<T>& list, const std::type_identity_t<T>& value) {
  if (list.empty() || !detail::kindMatches(list.front(), value)) return false;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (detail::equal(*it, value)) {
      list.erase(it);
      return true;
    }
  }
  return false;
}

// Removes each of values once by the removeOne rule; gives the values that
// were removed, in the order of values.
template <class T>
std::vector<T> removeTable(std::vector<T>& list, const std::vector<T>& values) {
  std::vector<T> removed;
  if (list.empty() || values.empty()) return removed;
  // Removing a list from itself would shift the values under the loop.
  const std::vector<T> own = &list == &values ? values : std::vector<T>();
  const std::vector<T>& from = &list == &values ? own : values;
  for (const T& v : from)
    if (removeOne(list, v)) removed.push_back(v);
  return removed;
}

// Appends value unless the list contains it; whether it appended.
template <class T>
bool insertIfNeed(std::vector<T>& list, const std::type_identity_t<T>& value) {
  if (contains(list, value)) return false;
  list.push_back(value);
  return true;
}

template <class T>
void insertTableIfNeed(std::vector<T>& list, const std::vector<T>& other) {
  const size_t n = other.size();
  for (size_t i = 0; i < n; ++i) insertIfNeed(list, other[i]);
}

// All elements of the lists, in argument order.
template <class T, class... Rest>
requires(std::same_as<Rest, std::vector<T>>&&...) std::vector<T> connect(
    const std::vector<T>& first, const Rest&... rest) {
  std::vector<T> out;
  out.reserve((first.size() + ... + rest.size()));
  insertTable(out, first);
  (insertTable(out, rest), ...);
  return out;
}

// As connect, skipping every element already in the result (the first
// occurrence is kept).
template <class T, class... Rest>
requires(std::same_as<Rest, std::vector<T>>&&...) std::vector<T> connectIfNeed(
    const std::vector<T>& first, const Rest&... rest) {
  std::vector<T> out;
  insertTableIfNeed(out, first);
  (insertTableIfNeed(out, rest), ...);
  return out;
}

// Whether the lists hold the same elements with the same counts, in any
// order: each element of list is taken from a copy of other by removeOne, so
// through its kind test lists that mix kinds can differ although they hold
// the same elements ((1, "t") against ("t", 1) is false).
template <class T>
bool isEqual(const std::vector<T>& list, const std::vector<T>& other) {
  if (list.size() != other.size()) return false;
  std::vector<T> rest = other;
  for (const T& e : list)
    if (!removeOne(rest, e)) return false;
  return rest.empty();
}

// Whether some element of other is an element of list by identity: values
// compare scalars by value and lists, maps and objects by identity, other
// types by their operator==.
template <class T>
bool hasIntersection(const std::vector<T>& list, const std::vector<T>& other) {
  for (const T& e : other)
    if (contains(list, e)) return true;
  return false;
}

// The elements from position begin up to, not including, position end
// (positions from 1). A position of 0 or less counts from the end: -1 is the
// last element and 0 is one past it, so an end of 0 (the default) runs to the
// end of the list and a begin of 0 starts past it.
template <class T>
std::vector<T> slice(const std::vector<T>& list, int64_t begin = 1, int64_t end = 0) {
  const int64_t len = static_cast<int64_t>(list.size());
  if (begin <= 0) begin = len + 1 + begin;
  if (end <= 0) end = len + 1 + end;
  if (begin >= end) return {};
  const int64_t first = std::max<int64_t>(begin, 1);
  const int64_t last = std::min<int64_t>(end - 1, len);
  if (first > last) return {};
  return std::vector<T>(list.begin() + (first - 1), list.begin() + last);
}

// ---- Random helpers ----

// Shuffles in place. Two elements take one real draw and swap when it is
// below 0.5; other lengths swap, for i from the length down to 2, the i-th
// element with a drawn j-th (1 <= j <= i). The two-element case draws a real,
// not a whole number, and the game's random sequence depends on it.
template <class T, Generator Gen>
void shuffle(std::vector<T>& list, Gen& gen) {
  using std::swap;
  if (list.size() == 2) {
    if (gen.random() < 0.5) swap(list[0], list[1]);
    return;
  }
  for (size_t i = list.size(); i >= 2; --i) {
    const auto j = static_cast<size_t>(gen.random(static_cast<int64_t>(i)));
    swap(list[i - 1], list[j - 1]);
  }
}

// One element drawn uniformly; nullopt for an empty list (which draws nothing).
template <class T, Generator Gen>
std::optional<T> random(const std::vector<T>& list, Gen& gen) {
  if (list.empty()) return std::nullopt;
  const auto i = static_cast<size_t>(gen.random(static_cast<int64_t>(list.size())));
  return list[i - 1];
}

// Up to n distinct picks in the order drawn: each draw takes the i-th of the
// elements left (1 <= i <= their count), and the rest close the gap. The list
// itself is not changed; n of 0 or less gives an empty list.
template <class T, Generator Gen>
std::vector<T> random(const std::vector<T>& list, int64_t n, Gen& gen) {
  std::vector<T> out;
  if (list.empty() || n <= 0) return out;
  std::vector<T> rest = list;
  out.reserve(static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(rest.size()))));
  for (; n > 0 && !rest.empty(); --n) {
    const auto i = static_cast<size_t>(gen.random(static_cast<int64_t>(rest.size())));
    out.push_back(std::move(rest[i - 1]));
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i - 1));
  }
  return out;
}

namespace detail {
// The current room's generator; raises qd::Error, naming `helper`, when
// there is no room with one: outside a room the caller passes a generator.
Rand& roomGenerator(const char* helper);
}  // namespace detail

// The same three helpers on the current room's generator, as content calls
// them inside a game, so that the game replays from the room's seed. Outside
// a room with a generator they raise: pass one (globalRandom() for the
// process-wide one).
template <class T>
void shuffle(std::vector<T>& list) {
  shuffle(list, detail::roomGenerator("table::shuffle"));
}
template <class T>
std::optional<T> random(const std::vector<T>& list) {
  return random(list, detail::roomGenerator("table::random"));
}
template <class T>
std::vector<T> random(const std::vector<T>& list, int64_t n) {
  return random(list, n, detail::roomGenerator("table::random"));
}

// ---- Weight-ordered iteration ----

enum class WeightOrder {
  // Greatest weight first; ties go to the earliest element.
  HeaviestFirst,
  // Smallest weight first; ties go to the latest element.
  LightestFirst,
};

// An iteration over a copy of a list in order of weight, without sorting it:
// each step scans the elements left (quadratic overall), for loops that
// usually stop after the first few. Iterate once:
//   for (const auto& [element, weight] : table::sortedPairs(list, weightOf)) ...
template <class T, class W>
class SortedPairs {
 public:
  struct Item {
    T element;
    W weight;
  };

  class Iterator {
   public:
    using value_type = Item;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    explicit Iterator(SortedPairs* owner) : owner_(owner) {}
    const Item& operator*() const { return *owner_->current_; }
    const Item* operator->() const { return &*owner_->current_; }
    Iterator& operator++() {
      owner_->advance();
      return *this;
    }
    void operator++(int) { owner_->advance(); }
    friend bool operator==(const Iterator& it, std::default_sentinel_t) { return it.done(); }

   private:
    bool done() const { return !owner_->current_; }

    SortedPairs* owner_ = nullptr;
  };

  SortedPairs(std::vector<T> items, std::vector<W> weights, WeightOrder order)
      : items_(std::move(items)), weights_(std::move(weights)), order_(order) {}

  // The next element and its weight, taken out of the iteration; nullopt when
  // none is left.
  std::optional<Item> next() {
    advance();
    return std::move(current_);
  }

  Iterator begin() {
    advance();
    return Iterator(this);
  }
  std::default_sentinel_t end() const { return {}; }

 private:
  void advance() {
    if (items_.empty()) {
      current_.reset();
      return;
    }
    size_t best = 0;
    for (size_t i = 1; i < items_.size(); ++i) {
      const bool heavier = weights_[i] > weights_[best];
      if (order_ == WeightOrder::HeaviestFirst ? heavier : !heavier) best = i;
    }
    current_.emplace(Item{std::move(items_[best]), weights_[best]});
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(best));
    weights_.erase(weights_.begin() + static_cast<std::ptrdiff_t>(best));
  }

  std::vector<T> items_;
  std::vector<W> weights_;
  WeightOrder order_;
  std::optional<Item> current_;
};

namespace detail {

// A weight as a number: a Value weight must be numeric and is read as a real.
template <class R>
auto weightNumber(R&& r) {
  using D = std::decay_t<R>;
  if constexpr (std::is_same_v<D, Value>) {
    return r.asNumber();
  } else {
    static_assert(std::is_arithmetic_v<D>, "a weight must be a number");
    return static_cast<D>(r);
  }
}

struct ElementWeight {
  template <class T>
  auto operator()(const T& e) const {
    return weightNumber(e);
  }
};

}  // namespace detail

// Each element's weight is computed once, in order, before the first step.
template <class T, class WeightFn>
requires std::is_invocable_v<WeightFn&, const T&>
auto sortedPairs(const std::vector<T>& list, WeightFn weightOf,
                 WeightOrder order = WeightOrder::HeaviestFirst) {
  using W = decltype(detail::weightNumber(weightOf(list.front())));
  std::vector<W> weights;
  weights.reserve(list.size());
  for (const T& e : list) weights.push_back(detail::weightNumber(weightOf(e)));
  return SortedPairs<T, W>(list, std::move(weights), order);
}

// Weighted by the elements themselves (numbers or numeric values).
template <class T>
auto sortedPairs(const std::vector<T>& list, WeightOrder order = WeightOrder::HeaviestFirst) {
  return sortedPairs(list, detail::ElementWeight{}, order);
}

// ---- Records (values) ----

// Deep copy of a record's lists and maps; a table met twice is copied twice,
// and a cycle raises ValueDepthError. Live objects stay shared: values have no
// classes to strip, so clone and cloneWithoutClass are one copy.
Value clone(const Value& record);
Value cloneWithoutClass(const Value& record);
// One-level copy: every key and value, inner lists and maps shared.
Value simpleClone(const Value& record);

// Merges source into record: where record holds a value under a key of
// source (none and false do not count), that value is a list and is extended
// by source's list elements, or by source's value itself when that is not a
// list or map; otherwise record's key is set to source's value itself, so a
// list stored this way is shared with source. Extending a value that is not a
// list raises qd::Error.
void assign(ValueMap& record, const ValueMap& source);
void assign(const Value& record, const Value& source);

// Whether a list or map has no entry at all.
bool empty(const Value& record);

}  // namespace table
}  // namespace qd
