// Handsome: the holder's draw phase draws one card more.
#include "packages/standard/pkg/skills/hero_second_lot.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::yingzi {
namespace {

bool onUse(const Skill&, TriggerCall& c) {
  PhaseData& phase = c.data<PhaseData>();
  phase.n = phase.n.value_or(0) + 1;
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "yingzi"});
  skel->addEffect(DrawNCards(), TriggerSpec{.anim_type = "drawcard", .on_use = &onUse});
  strategy::addInvoke(*skel, &strategy::alwaysInvoke);
  return skel;
}

}  // namespace qd::standard::yingzi
