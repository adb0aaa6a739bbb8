// Surprise raid: a black card of the hand or the equipment area serves as
// a dismantlement, in the play phase and when a card is to be used (not
// played out).
#include "packages/standard/pkg/skills/hero_second_lot.h"

namespace qd::standard::qixi {
namespace {

bool cardFilter(const Skill&, const Player&, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  return selected.empty() && hasColor(id, Color::Black);
}

bool enabledAtResponse(const Skill&, const Player&, std::optional<bool> responding) {
  return !responding.value_or(false);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "qixi"});
  ViewAsSpec spec = oneCardViewAs("qixi", "dismantlement", "control", &cardFilter);
  spec.enabled_at_response = &enabledAtResponse;
  skel->addEffect("viewas", std::move(spec));
  return skel;
}

}  // namespace qd::standard::qixi
