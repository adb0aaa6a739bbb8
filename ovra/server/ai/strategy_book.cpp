// Filing the skeletons' registrations by kind, the lookup from the latest
// registration, and whole-strategy reuse.
#include "ovra/server/ai/strategy_book.h"

#include <algorithm>
#include <any>

#include "framework/core/engine_base.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/server/ai/dashboard_ai.h"
#include "ovra/server/ai/strategies/registry.h"

namespace qd {

namespace {

// Files what skill skeletons registered into lists per kind and answers lookups from them,
// resolving reuse markers on the way. Each lookup goes through filedOf, which first checks that
// the skeleton's registrations are still the ones filed and rebuilds the lists if not.
// findStrategyOfSkill walks a list from the latest registration back, while a reuse marker borrows
// the first one. Resolved markers are written back into the shared lists, so the code finds
// entries again by identity and not by position.
const EffectSkeleton* engineSkeleton(std::string_view skillName) {
  const EngineBase* engine = currentEngine();
  if (!engine) return nullptr;
  auto it = engine->skills.find(skillName);
  if (it == engine->skills.end() || !it->second) return nullptr;
  return dynamic_cast<const EffectSkeleton*>(it->second->getSkeleton());
}

const void* identityOf(const StrategyEntry& entry) {
  if (const auto* s = std::get_if<std::shared_ptr<AIStrategy>>(&entry)) return s->get();
  return std::get<AIReuseSpec>(entry).id();
}

// The identity of a registration that holds a strategy by a pointer to T,
// null when it holds something else now.
template <class T>
const void* heldStrategy(const std::any& held) {
  // The cast to the base comes before the pointer turns untyped, so the address equals the one
  // identityOf reads from a pointer to the base.
  const auto* s = std::any_cast<std::shared_ptr<T>>(&held);
  return s ? static_cast<const AIStrategy*>(s->get()) : nullptr;
}

const void* heldMarker(const std::any& held) {
  const auto* m = std::any_cast<AIReuseSpec>(&held);
  // A marker that has lost its kind reads as null, in step with fileable, which would no longer
  // accept it.
  return m && m->_reuse_type ? m->id() : nullptr;
}

// A registration content may file: a strategy, or a marker with a kind,
// with the reader of its identity for the type it holds.
struct Fileable {
  const StrategyKind* kind;
  StrategyEntry entry;
  StrategyBook::IdentityReader identity;
};

// A strategy held by a pointer to its base or to one of the kinds.
template <class... Kinds>
std::optional<Fileable> strategyIn(const std::any& held) {
  std::optional<Fileable> found;
  // any_cast matches the exact type held, so a shared_ptr to a kind is not found through a
  // shared_ptr to the base. Each kind has to be tried by name, and one absent from the list in
  // fileable is not filed.
  auto tryKind = [&]<class K>() {
    if (found) return;
    const auto* s = std::any_cast<std::shared_ptr<K>>(&held);
    if (s && *s) {
      std::shared_ptr<AIStrategy> strategy = *s;
      // The list is chosen by what the object reports, not by the pointer type: a ChoiceStrategy
      // held through a base pointer is still filed as a ChoiceStrategy.
      const StrategyKind* kind = &strategy->kind();
      found = Fileable{kind, StrategyEntry{std::move(strategy)}, &heldStrategy<K>};
    }
  };
  tryKind.template operator()<AIStrategy>();
  (tryKind.template operator()<Kinds>(), ...);
  return found;
}

std::optional<Fileable> fileable(const AiRegistration& reg) {
  if (auto found =
          strategyIn<ActiveStrategy, CardSkillStrategy, DiscardStrategy, ChoosePlayersStrategy,
                     CardsStrategy, ViewCardsStrategy, ViewCardsAndChoiceStrategy,
                     ChooseCardsAndChoiceStrategy, ChooseCardsAndPlayersStrategy, YijiStrategy,
                     ChooseGeneralStrategy, ChooseKingdomStrategy, ChooseCardStrategy, PoxiStrategy,
                     ChooseCardsStrategy, ChoiceStrategy, ChoicesStrategy, JointChoiceStrategy,
                     JointCardsStrategy, InvokeStrategy, ArrangeCardsStrategy, ExchangeStrategy,
                     NumberStrategy, AGStrategy, MoveBoardStrategy>(reg.strategy))
    return found;
  if (const auto* m = std::any_cast<AIReuseSpec>(&reg.strategy); m && m->_reuse_type)
    return Fileable{m->_reuse_type, StrategyEntry{*m}, &heldMarker};
  return std::nullopt;
}

// Whether the skeleton's registrations are, one by one, those filed: each
// read by the reader of the type it held then (a registration that filed
// nothing is asked again).
bool sameRegistrations(const std::vector<AiRegistration>& regs,
                       const std::vector<std::pair<StrategyBook::IdentityReader, const void*>>& seen) {
  if (regs.size() != seen.size()) return false;
  for (size_t i = 0; i < regs.size(); ++i) {
    const auto& [read, id] = seen[i];
    // With no reader the entry filed nothing last time, so it counts as changed once it has become
    // fileable.
    if (read ? read(regs[i].strategy) != id : fileable(regs[i]).has_value()) return false;
  }
  return true;
}

std::vector<StrategyEntry>::iterator findEntry(std::vector<StrategyEntry>& list, const void* id) {
  return std::find_if(list.begin(), list.end(),
                      [id](const StrategyEntry& e) { return identityOf(e) == id; });
}

}  // namespace

StrategyBook::StrategyBook() : finder_(&engineSkeleton) {}

StrategyBook::Filed* StrategyBook::filedOf(std::string_view skillName) {
  const EffectSkeleton* skeleton = finder_(skillName);
  if (!skeleton) return nullptr;
  // The map is keyed by the skeleton's address, so an entry found here may belong to older
  // registrations and is checked before use.
  auto [it, fresh] = filed_.try_emplace(skeleton);
  Filed& filed = it->second;
  if (!fresh) {
    // Unchanged registrations keep what earlier lookups wrote back. Most
    // lookups find every registration where it was; the walk by identity
    // alone decides the rest.
    if (sameRegistrations(skeleton->ai_strategies, filed.read)) return &filed;
    // Compares the fileable registrations alone. If one that files nothing was added, the quick
    // check fails on the size, but the identities still agree and the lists are kept.
    size_t n = 0;
    bool same = true;
    for (const AiRegistration& reg : skeleton->ai_strategies)
      if (auto entry = fileable(reg))
        same = same && n < filed.registrations.size() &&
               filed.registrations[n++] == identityOf(entry->entry);
    // The count matters too: with three filed and only the first two left, every comparison
    // succeeds but n stops at 2, and the skeleton is filed again.
    if (same && n == filed.registrations.size()) {
      // The lists stay, but the readers are taken anew, so that the quick check succeeds next
      // time.
      filed.read.clear();
      for (const AiRegistration& reg : skeleton->ai_strategies) {
        auto entry = fileable(reg);
        filed.read.emplace_back(entry ? entry->identity : nullptr,
                                entry ? identityOf(entry->entry) : nullptr);
      }
      return &filed;
    }
  }
  // From here everything is filed anew, which also drops the markers resolved earlier.
  filed.registrations.clear();
  filed.read.clear();
  filed.lists.clear();
  for (const AiRegistration& reg : skeleton->ai_strategies) {
    auto entry = fileable(reg);
    if (!entry) {
      filed.read.emplace_back(nullptr, nullptr);
      continue;
    }
    auto& [kind, value, identity] = *entry;
    filed.registrations.push_back(identityOf(value));
    filed.read.emplace_back(identity, filed.registrations.back());
    // Stamps the strategy with the name it was registered under. A marker has no such field, and
    // the strategy it later resolves to keeps the name from its own skeleton.
    if (auto* s = std::get_if<std::shared_ptr<AIStrategy>>(&value))
      (*s)->skill_name = reg.skill_name;
    auto list = std::find_if(filed.lists.begin(), filed.lists.end(),
                             [k = kind](const auto& l) { return l.first == k; });
    if (list == filed.lists.end()) {
      filed.lists.emplace_back(kind, std::vector<StrategyEntry>{});
      list = std::prev(filed.lists.end());
    }
    // Moves the entry away, so its identity and skill name must be dealt with before this.
    list->second.push_back(std::move(value));
  }
  return &filed;
}

std::vector<StrategyEntry>* StrategyBook::listOf(std::string_view skillName,
                                                 const StrategyKind& kind) {
  Filed* filed = filedOf(skillName);
  if (!filed) return nullptr;
  for (auto& [k, list] : filed->lists)
    if (k == &kind) return &list;
  // One shared empty list stands for every kind without entries; it is cleared in case a caller
  // put something in it.
  none_.clear();
  return &none_;
}

AIStrategy* StrategyBook::findStrategyOfSkill(const StrategyKind& kind, std::string_view skillName,
                                              const SmartAI& ai) {
  std::vector<StrategyEntry>* list = listOf(skillName, kind);
  if (!list) return nullptr;
  // With no marker in the list nothing will be rewritten, so it can be walked in place without a
  // copy. An empty list also counts as resolved and gives null.
  const bool resolved = std::none_of(list->begin(), list->end(), [](const StrategyEntry& e) {
    return std::holds_alternative<AIReuseSpec>(e);
  });
  if (resolved) {
    for (auto entry = list->rbegin(); entry != list->rend(); ++entry) {
      const auto& s = std::get<std::shared_ptr<AIStrategy>>(*entry);
      if (s->matchContext(ai)) return s.get();
    }
    return nullptr;
  }
  // A snapshot: resolving a marker may rewrite this list.
  const std::vector<StrategyEntry> walk = *list;
  for (auto entry = walk.rbegin(); entry != walk.rend(); ++entry) {
    std::shared_ptr<AIStrategy> candidate;
    if (const auto* marker = std::get_if<AIReuseSpec>(&*entry)) {
      // Each marker starts with its own chain, so one already tried in this walk is not mistaken
      // for a loop.
      Chain chain;
      candidate = resolveStrategy(*marker, chain);
      auto at = findEntry(*list, marker->id());
      // The marker may be gone by now. If A borrows from B and B from A, resolving A's marker
      // meets it again through B, and the inner call erases it from A's list before control
      // returns here.
      if (at != list->end()) {
        if (candidate) {
          *at = candidate;
        } else {
          list->erase(at);
        }
      }
    } else {
      candidate = std::get<std::shared_ptr<AIStrategy>>(*entry);
    }
    if (candidate && candidate->matchContext(ai)) return candidate.get();
  }
  return nullptr;
}

// Follows markers until a strategy turns up and returns that same object, not a copy, so borrower
// and lender share its state. The chain holds the markers now being resolved; meeting one again
// ends in a warning and null.
std::shared_ptr<AIStrategy> StrategyBook::resolveStrategy(const AIReuseSpec& marker, Chain& chain) {
  if (std::find(chain.begin(), chain.end(), marker.id()) != chain.end()) {
    warnReuseLoop(marker._reuse_key);
    return nullptr;
  }
  chain.push_back(marker.id());
  // Takes the marker off the chain on every way out, early returns included.
  struct Pop {
    Chain& chain;
    ~Pop() { chain.pop_back(); }
  } pop{chain};
  Filed* filed = filedOf(marker._reuse_key);
  if (!filed) return nullptr;
  if (!marker._reuse_type) {
    warnReuseNoKind();
    return nullptr;
  }
  // Not null here, since filedOf has just found the skeleton under the same name.
  std::vector<StrategyEntry>* list = listOf(marker._reuse_key, *marker._reuse_type);
  if (list->empty()) {
    warnReuseFailed(*marker._reuse_type, marker._reuse_key);
    return nullptr;
  }
  if (const auto* inner = std::get_if<AIReuseSpec>(&list->front())) {
    // Copied because the write-back below replaces or erases the entry that inner points into; the
    // copy's id still has to find that entry.
    const AIReuseSpec copy = *inner;
    std::shared_ptr<AIStrategy> found = resolveStrategy(copy, chain);
    auto at = findEntry(*list, copy.id());
    if (at != list->end()) {
      if (found) {
        *at = found;
      } else {
        list->erase(at);
      }
    }
    return found;
  }
  return std::get<std::shared_ptr<AIStrategy>>(list->front());
}

StrategyBook& strategyBook() {
  static StrategyBook book;
  return book;
}

StrategyBook& strategyBookOf(const SmartAI& ai) { return ai.book(); }

}  // namespace qd
