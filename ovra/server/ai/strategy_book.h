// The strategy lists of the skill skeletons, filed by kind from what the
// skeletons registered, and the lookup of the strategy that answers for a
// skill with the lazy resolution of reuse markers. Strategy objects and
// lists are shared by every room and seat; a resolved marker is written
// back, so each is resolved at most once.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "ovra/core/strategy/base.h"

namespace qd {

class EffectSkeleton;
class SmartAI;

// The warnings of a failed reuse, at warning level.
void warnReuseLoop(std::string_view reuseKey);
void warnReuseNoKind();
void warnReuseFailed(const StrategyKind& kind, std::string_view reuseKey);

using StrategyEntry = std::variant<std::shared_ptr<AIStrategy>, AIReuseSpec>;

class StrategyBook {
 public:
  // The skeleton of the skill with that name, or null when the skill or
  // its skeleton is missing.
  using SkeletonFinder = std::function<const EffectSkeleton*(std::string_view skillName)>;
  // The markers being resolved in one lookup, by identity.
  using Chain = std::vector<const void*>;
  // The identity of a registration read as the type it held when filed;
  // null when it holds another now.
  using IdentityReader = const void* (*)(const std::any& held);

  // Finds skeletons through the engine's skills.
  StrategyBook();
  explicit StrategyBook(SkeletonFinder finder) : finder_(std::move(finder)) {}

  // The list of the kind on the named skill's skeleton, in registration
  // order (empty when none); null when the skill or skeleton is missing.
  std::vector<StrategyEntry>* listOf(std::string_view skillName, const StrategyKind& kind);

  // The most recently registered strategy of exactly that kind whose
  // matchContext accepts the asking computer player; markers met on the
  // way are resolved (replaced on success, removed on failure).
  AIStrategy* findStrategyOfSkill(const StrategyKind& kind, std::string_view skillName,
                                  const SmartAI& ai);

  // The strategy a whole-strategy marker borrows (the named skill's first
  // of the marker's kind), or null with the warnings of a failed reuse.
  std::shared_ptr<AIStrategy> resolveStrategy(const AIReuseSpec& marker, Chain& chain);

  // The value a field marker borrows from the first strategy of `kind` on
  // the named skill: its own, or empty for the kind's default. None on
  // failure.
  template <class S, class T>
  std::optional<Reusable<T>> resolveField(const AIReuseSpec& marker, const StrategyKind& kind,
                                          Reusable<T> S::*member, bool kindHasDefault,
                                          Chain& chain);

 private:
  using KindLists = std::vector<std::pair<const StrategyKind*, std::vector<StrategyEntry>>>;
  struct Filed {
    // The identities of the registrations filed; a skeleton whose
    // registrations differ (another skeleton at a freed address) is filed
    // again. The filed entries keep those identities alive.
    std::vector<const void*> registrations;
    // For every registration in the skeleton's order, its reader and
    // identity (null for one that filed nothing): the quick check that the
    // registrations are the same.
    std::vector<std::pair<IdentityReader, const void*>> read;
    KindLists lists;
  };
  Filed* filedOf(std::string_view skillName);

  SkeletonFinder finder_;
  std::unordered_map<const EffectSkeleton*, Filed> filed_;  // lookup only
  std::vector<StrategyEntry> none_;
};

// The process-wide book over the engine's skills.
StrategyBook& strategyBook();

// The book the asking computer player reads.
StrategyBook& strategyBookOf(const SmartAI& ai);

template <class S, class T>
std::optional<Reusable<T>> StrategyBook::resolveField(const AIReuseSpec& marker,
                                                      const StrategyKind& kind,
                                                      Reusable<T> S::*member, bool kindHasDefault,
                                                      Chain& chain) {
  for (const void* met : chain)
    if (met == marker.id()) {
      warnReuseLoop(marker._reuse_key);
      return std::nullopt;
    }
  chain.push_back(marker.id());
  struct Pop {
    Chain& chain;
    ~Pop() { chain.pop_back(); }
  } pop{chain};
  std::vector<StrategyEntry>* list = listOf(marker._reuse_key, kind);
  if (!list || list->empty()) return std::nullopt;
  // Keep the source alive: a deeper resolution may rewrite the list.
  std::shared_ptr<AIStrategy> first;
  if (auto* s = std::get_if<std::shared_ptr<AIStrategy>>(&list->front())) first = *s;
  S* source = dynamic_cast<S*>(first.get());
  if (!source || ((source->*member).empty() && !kindHasDefault)) {
    warnReuseFailed(kind, marker._reuse_key);
    return std::nullopt;
  }
  Reusable<T>& field = source->*member;
  if (const AIReuseSpec* inner = field.marker()) {
    const AIReuseSpec copy = *inner;
    std::optional<Reusable<T>> value = resolveField(copy, kind, member, kindHasDefault, chain);
    field = value ? *value : Reusable<T>{};
    return value;
  }
  return field;
}

// Reads a field of `self` after resolving a marker in it (written back:
// the value found, or empty when the borrowing failed). Null when the
// field is empty.
template <class S, class T>
const T* resolveField(const SmartAI& ai, S& self, Reusable<T> S::*member, bool kindHasDefault) {
  Reusable<T>& field = self.*member;
  if (const AIReuseSpec* marker = field.marker()) {
    const AIReuseSpec copy = *marker;
    StrategyBook::Chain chain;
    std::optional<Reusable<T>> value =
        strategyBookOf(ai).resolveField(copy, self.kind(), member, kindHasDefault, chain);
    field = value ? *value : Reusable<T>{};
  }
  return field.value();
}

// Calls a hook field: nothing when the strategy was made without it.
template <class R, class S>
Outcome<R> callHook(SmartAI& ai, S& self,
                    Reusable<std::function<Outcome<R>(S&, SmartAI&)>> S::*member) {
  const auto* fn = resolveField(ai, self, member, /*kindHasDefault=*/false);
  if (!fn) return {};
  return (*fn)(self, ai);
}

}  // namespace qd
