// Stargazing: at the start of his start phase the owner looks at the top
// min(5, living players) cards of the draw pile and puts them back on top
// or at the bottom in any order.
#include <algorithm>

#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::guanxing {
namespace {

bool onUse(const Skill&, TriggerCall& c) {
  const int alive = static_cast<int>(c.room.queries().getAlivePlayers().size());
  AskToGuanxingParams params{.cards = c.room.queries().getNCards(std::min(5, alive)),
                             .skill_name = "guanxing"};
  c.room.asks().askToGuanxing(c.player, params);
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "guanxing"});
  skel->addEffect(EventPhaseStart(), TriggerSpec{.anim_type = "control",
                                                 .can_trigger =
                                                     [](const Skill& skill, TriggerCall& c) {
                                                       return hero::ownPhase(skill, c,
                                                                             Phase::Start);
                                                     },
                                                 .on_use = &onUse});
  strategy::addInvoke(*skel, &strategy::alwaysInvoke);
  return skel;
}

}  // namespace qd::standard::guanxing
