// The base of the computer players' strategies as content makes them: kind
// descriptors, the reuse marker that borrows another skill's strategy or
// field, fields that may hold such a marker until the first lookup
// resolves it, and the reply a strategy's decision becomes. The lookup
// that resolves markers belongs to the computer player.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "framework/core/value.h"

namespace qd {

class AIStrategy;
class SmartAI;

// A strategy kind. Kinds compare by identity: a subclass never counts as
// its base.
struct StrategyKind {
  // The registered class name, "AI.InvokeStrategy" …
  std::string_view name;
  // Null for the base.
  const StrategyKind* parent;
  // A strategy of the kind with its defaults.
  std::shared_ptr<AIStrategy> (*make)();
};

// Borrows the strategy of another skill (with a kind) or one field of it
// (without one: the field's own kind). Copies share one identity, by which
// a resolution in progress recognises a marker met again.
struct AIReuseSpec {
  bool _reuse = true;
  std::string _reuse_key;
  const StrategyKind* _reuse_type = nullptr;
  std::shared_ptr<const int> identity = std::make_shared<const int>(0);

  const void* id() const { return identity.get(); }
};

// A hook's or think's answer: the result ("absent" differs from an empty
// list) and the value beside it.
template <class T>
struct Outcome {
  std::optional<T> result{};
  std::optional<double> value{};
};

// What makeReply gives: the reply (nil for none) and its value.
struct StrategyReply {
  Value reply;
  double value = 0;
};

namespace detail {
template <class T>
bool absentValue(const T&) {
  return false;
}
template <class R, class... A>
bool absentValue(const std::function<R(A...)>& fn) {
  return !fn;
}
}  // namespace detail

// A field copied from a spec: a value, a marker standing for it until the
// first lookup resolves it, or empty (the kind's default; for a hook
// without one, nothing). An empty function counts as empty.
template <class T>
class Reusable {
 public:
  Reusable() = default;
  Reusable(AIReuseSpec marker) : state_(std::move(marker)) {}  // NOLINT: a spec field
  template <class U>
  requires std::constructible_from<T, U&&> &&(!std::same_as<std::remove_cvref_t<U>, AIReuseSpec>)&&(
      !std::same_as<std::remove_cvref_t<U>, Reusable>)Reusable(U&& value) {  // NOLINT: a spec field
    T v(std::forward<U>(value));
    if (!detail::absentValue(v)) state_ = std::move(v);
  }

  bool empty() const { return std::holds_alternative<std::monostate>(state_); }
  const T* value() const { return std::get_if<T>(&state_); }
  const AIReuseSpec* marker() const { return std::get_if<AIReuseSpec>(&state_); }

 private:
  std::variant<std::monostate, T, AIReuseSpec> state_;
};

class AIStrategy {
 public:
  static const StrategyKind& klass();
  virtual ~AIStrategy() = default;
  virtual const StrategyKind& kind() const { return klass(); }

  // Whether the strategy applies to the asking computer player's request;
  // true for every kind.
  virtual bool matchContext(const SmartAI& ai) const;
  // The kind's decision converted to a reply, with its value (0 when the
  // decision carries none). The base decides nothing: no reply, 0.
  virtual StrategyReply makeReply(SmartAI& ai);

  // The skeleton the strategy was registered on.
  std::string skill_name;
};

// Kind descriptor boilerplate of a strategy class.
#define QD_STRATEGY_KIND(Class)       \
 public:                              \
  using Self = Class;                 \
  static const StrategyKind& klass(); \
  const StrategyKind& kind() const override { return Self::klass(); }

}  // namespace qd
