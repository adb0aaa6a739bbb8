// The small common vocabulary: constant functions, read-only records,
// converters between the game's numeric constants and their texts, mapper
// functions for the table helpers, printf, a value switch, a plain stack
// and the file wrapper over the host.
#pragma once

#include <fmt/printf.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/core/engine_base.h"
#include "framework/core/value.h"
#include "framework/host/host_services.h"

namespace qd {

class PlayerBase;

namespace Util {

inline void DummyFunc() {}
inline bool TrueFunc() { return true; }
inline bool FalseFunc() { return false; }

// A read-only view of a map: lookups read the map, every write raises. The
// view holds no keys of its own, so it counts as empty.
class ReadOnlyTable {
 public:
  Value get(const MapKey& key) const { return target_.get(key); }
  [[noreturn]] void set(const MapKey& key, const Value& value) const;
  size_t size() const { return 0; }

 private:
  friend ReadOnlyTable lockTable(Value t);
  friend const ReadOnlyTable& DummyTable();
  ReadOnlyTable(Value target, const char* refusal)
      : target_(std::move(target)), refusal_(refusal) {}

  Value target_;
  const char* refusal_;
};

// The one shared empty record; writing raises "Cannot assign to dummy
// table". The default wherever an optional record is absent.
const ReadOnlyTable& DummyTable();
// A read-only view of t; writing raises "Cannot assign to locked table".
ReadOnlyTable lockTable(Value t);

// A map with each element of the list (integers or texts) as a key and true
// as its value.
Value array2hash(const Value& list);

// Whether the value travels as a tagged CBOR item (a live object).
bool isCborObject(const Value& v);

// Equipment sub-types 3 to 7 and their slot names ("WeaponSlot" ...), both
// ways; anything else gives nullopt.
std::optional<std::string_view> convertSubtypeAndEquipSlot(int subtype);
std::optional<int> convertSubtypeAndEquipSlot(std::string_view slot);

// The first of "spade", "heart", "club", "diamond" found in the text gives
// its suit (1, 3, 2, 4); none gives the no-suit constant 5.
int getSuitFromString(std::string_view text);

// Move-reason texts and constants. A text not in the table gives
// ReasonJustMove; a constant not in it (ReasonPrey, ReasonExchange) nullopt.
int moveReasonMapper(std::string_view text);
std::optional<std::string_view> moveReasonMapper(int reason);

// Phase constants 1 to 9 and their texts. A constant not in the table gives
// nullopt; a text not in it gives -1.
std::optional<std::string_view> PhaseStrMapper(int phase);
int PhaseStrMapper(std::string_view text);

namespace detail {
template <typename T>
decltype(auto) deref(const T& o) {
  if constexpr (requires { *o; }) {
    return *o;
  } else {
    return (o);
  }
}
}  // namespace detail

// An object's id; objects by reference or by pointer, with an `id` field or
// an `id()` query.
inline constexpr auto IdMapper = [](const auto& object) {
  const auto& o = detail::deref(object);
  if constexpr (requires { o.id(); }) {
    return o.id();
  } else {
    return o.id;
  }
};
// An object's name, likewise.
inline constexpr auto NameMapper = [](const auto& object) {
  const auto& o = detail::deref(object);
  if constexpr (requires { o.name(); }) {
    return o.name();
  } else {
    return o.name;
  }
};

// The player of an id in the current room; null without a room.
PlayerBase* Id2PlayerMapper(int64_t id);

// The skill registered under a name, or null.
Skill* Name2SkillMapper(std::string_view name);
std::string TranslateMapper(std::string_view text);

}  // namespace Util

// Prints the printf-formatted text through the host, as one line. The format
// is a C string (or std::string) so that the C library's printf, which
// argument-dependent lookup also finds, never wins or ties.
template <typename... Args>
void printf(const char* format, const Args&... args) {
  hostServices().print(fmt::sprintf(format, args...));
}
template <typename... Args>
void printf(const std::string& format, const Args&... args) {
  hostServices().print(fmt::sprintf(format, args...));
}

using SwitchCases = std::vector<std::pair<Value, std::function<Value()>>>;
// Calls the case whose key equals the value, else the case "default", and
// gives its result; nil when neither exists.
Value switchOn(const Value& value, const SwitchCases& cases);

// Prints "%s.%s = %d" for each name with its position from 1: a developer
// aid for writing enumeration constants.
void CreateEnum(std::string_view record, const std::vector<std::string>& names);

// A plain stack whose fields are read directly: t holds the items bottom
// first, p is the height, so the top is t[p - 1].
template <typename T>
class Stack {
 public:
  std::vector<T> t;
  int p = 0;

  void push(T item) {
    t.push_back(std::move(item));
    ++p;
  }
  bool isEmpty() const { return p == 0; }
  std::optional<T> pop() {
    if (p == 0) return std::nullopt;
    std::optional<T> item(std::move(t.back()));
    t.pop_back();
    --p;
    return item;
  }
};

// The host's file services; the start-up and the scheduler step out of the
// framework's own folder with pwd and cd.
namespace FileIO {
std::string pwd();
// The entries of a folder; the working directory without a path.
std::vector<std::string> ls(std::string_view path = ".");
void cd(std::string_view path);
bool exists(std::string_view path);
bool isDir(std::string_view path);
}  // namespace FileIO

}  // namespace qd
