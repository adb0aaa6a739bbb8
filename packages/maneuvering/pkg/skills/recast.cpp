// Recast: the special use of a card that lists it: the card goes to the
// discard pile and its user draws as many. Nobody holds it as a skill.
#include "packages/standard_cards/pkg/skills/card_rules.h"

namespace qd::maneuvering::recast {
namespace {

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  if (use.from && !use.cards.empty()) room.moves().recastCard(use.cards, *use.from);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "recast"});
  skel->addEffect("active",
                  ActiveSpec{.target_num = 0, .prompt = SkillPrompt("#recast"), .on_use = &onUse});
  return skel;
}

}  // namespace qd::maneuvering::recast
