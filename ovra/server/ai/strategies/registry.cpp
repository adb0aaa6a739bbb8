// The registry's table of kinds and the reuse marker.
#include "ovra/server/ai/strategies/registry.h"

#include <array>

namespace qd::ai {

namespace {
#define QD_ENTRY(Kind) \
  RegistryEntry { #Kind, &Kind::klass(), "new" #Kind }
const std::array<RegistryEntry, 24>& entries() {
  static const std::array<RegistryEntry, 24> kEntries{
      QD_ENTRY(ActiveStrategy),
      QD_ENTRY(CardSkillStrategy),
      QD_ENTRY(DiscardStrategy),
      QD_ENTRY(ChoosePlayersStrategy),
      QD_ENTRY(CardsStrategy),
      QD_ENTRY(ViewCardsStrategy),
      QD_ENTRY(ViewCardsAndChoiceStrategy),
      QD_ENTRY(ChooseCardsAndChoiceStrategy),
      QD_ENTRY(ChooseCardsAndPlayersStrategy),
      QD_ENTRY(YijiStrategy),
      QD_ENTRY(ChooseGeneralStrategy),
      QD_ENTRY(ChooseKingdomStrategy),
      QD_ENTRY(ChooseCardStrategy),
      QD_ENTRY(PoxiStrategy),
      QD_ENTRY(ChooseCardsStrategy),
      QD_ENTRY(ChoiceStrategy),
      QD_ENTRY(ChoicesStrategy),
      QD_ENTRY(JointChoiceStrategy),
      QD_ENTRY(JointCardsStrategy),
      QD_ENTRY(InvokeStrategy),
      QD_ENTRY(ArrangeCardsStrategy),
      QD_ENTRY(ExchangeStrategy),
      QD_ENTRY(NumberStrategy),
      QD_ENTRY(AGStrategy),
  };
  return kEntries;
}
#undef QD_ENTRY
}  // namespace

std::span<const RegistryEntry> registry() { return entries(); }

const StrategyKind* kindOf(std::string_view key) {
  for (const RegistryEntry& e : entries())
    if (e.key == key) return e.kind;
  return nullptr;
}

AIReuseSpec reuse(std::string name, const StrategyKind* kind) {
  return AIReuseSpec{._reuse_key = std::move(name), ._reuse_type = kind};
}

}  // namespace qd::ai
