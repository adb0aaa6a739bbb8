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

// A strategy held by a pointer to its base or to one of the kinds.
template <class... Kinds>
std::shared_ptr<AIStrategy> strategyIn(const std::any& held) {
  if (const auto* s = std::any_cast<std::shared_ptr<AIStrategy>>(&held)) return *s;
  std::shared_ptr<AIStrategy> found;
  ((found = found ? found : [&]() -> std::shared_ptr<AIStrategy> {
     const auto* s = std::any_cast<std::shared_ptr<Kinds>>(&held);
     return s ? *s : nullptr;
   }()),
   ...);
  return found;
}

// A registration content may file: a strategy, or a marker with a kind.
std::optional<std::pair<const StrategyKind*, StrategyEntry>> fileable(const AiRegistration& reg) {
  if (std::shared_ptr<AIStrategy> s =
          strategyIn<ActiveStrategy, CardSkillStrategy, DiscardStrategy, ChoosePlayersStrategy,
                     CardsStrategy, ViewCardsStrategy, ViewCardsAndChoiceStrategy,
                     ChooseCardsAndChoiceStrategy, ChooseCardsAndPlayersStrategy, YijiStrategy,
                     ChooseGeneralStrategy, ChooseKingdomStrategy, ChooseCardStrategy, PoxiStrategy,
                     ChooseCardsStrategy, ChoiceStrategy, ChoicesStrategy, JointChoiceStrategy,
                     JointCardsStrategy, InvokeStrategy, ArrangeCardsStrategy, ExchangeStrategy,
                     NumberStrategy, AGStrategy, MoveBoardStrategy>(reg.strategy))
    return std::pair{&s->kind(), StrategyEntry{s}};
  if (const auto* m = std::any_cast<AIReuseSpec>(&reg.strategy); m && m->_reuse_type)
    return std::pair{m->_reuse_type, StrategyEntry{*m}};
  return std::nullopt;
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
  auto [it, fresh] = filed_.try_emplace(skeleton);
  Filed& filed = it->second;
  if (!fresh) {
    // Unchanged registrations keep what earlier lookups wrote back.
    size_t n = 0;
    bool same = true;
    for (const AiRegistration& reg : skeleton->ai_strategies)
      if (auto entry = fileable(reg))
        same = same && n < filed.registrations.size() &&
               filed.registrations[n++] == identityOf(entry->second);
    if (same && n == filed.registrations.size()) return &filed;
  }
  filed.registrations.clear();
  filed.lists.clear();
  for (const AiRegistration& reg : skeleton->ai_strategies) {
    auto entry = fileable(reg);
    if (!entry) continue;
    auto& [kind, value] = *entry;
    filed.registrations.push_back(identityOf(value));
    if (auto* s = std::get_if<std::shared_ptr<AIStrategy>>(&value))
      (*s)->skill_name = reg.skill_name;
    auto list = std::find_if(filed.lists.begin(), filed.lists.end(),
                             [k = kind](const auto& l) { return l.first == k; });
    if (list == filed.lists.end()) {
      filed.lists.emplace_back(kind, std::vector<StrategyEntry>{});
      list = std::prev(filed.lists.end());
    }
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
  none_.clear();
  return &none_;
}

AIStrategy* StrategyBook::findStrategyOfSkill(const StrategyKind& kind, std::string_view skillName,
                                              const SmartAI& ai) {
  std::vector<StrategyEntry>* list = listOf(skillName, kind);
  if (!list) return nullptr;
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
      Chain chain;
      candidate = resolveStrategy(*marker, chain);
      auto at = findEntry(*list, marker->id());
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

std::shared_ptr<AIStrategy> StrategyBook::resolveStrategy(const AIReuseSpec& marker, Chain& chain) {
  if (std::find(chain.begin(), chain.end(), marker.id()) != chain.end()) {
    warnReuseLoop(marker._reuse_key);
    return nullptr;
  }
  chain.push_back(marker.id());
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
  std::vector<StrategyEntry>* list = listOf(marker._reuse_key, *marker._reuse_type);
  if (list->empty()) {
    warnReuseFailed(*marker._reuse_type, marker._reuse_key);
    return nullptr;
  }
  if (const auto* inner = std::get_if<AIReuseSpec>(&list->front())) {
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
