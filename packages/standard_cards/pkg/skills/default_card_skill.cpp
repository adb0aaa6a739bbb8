// The card skill of every kind without one of its own: a use declared
// without a target targets its user.
#include "packages/standard_cards/pkg/skills/card_rules.h"

namespace qd::standard_cards::default_card_skill {

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "default_card_skill"});
  skel->addEffect("cardskill",
                  CardSkillSpec{.on_use = [](const Skill&, RoomActions&, CardUseData& use) {
                    if (use.tos.empty() && use.from) use.addTarget(*use.from);
                  }});
  return skel;
}

}  // namespace qd::standard_cards::default_card_skill
