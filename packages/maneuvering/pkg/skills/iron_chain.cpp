// Iron chain: one or two players, the user among them if he likes, each
// chained or, when chained already, set free. It may be recast instead.
#include "packages/standard_cards/pkg/skills/trick_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::maneuvering::iron_chain {
namespace {

void onEffect(const Skill&, RoomActions& room, CardEffectData& effect) {
  if (Player* to = effect.to; to && !to->dead()) room.hp().setChainState(*to, !to->chained());
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "iron_chain_skill"});
  skel->addEffect("cardskill", CardSkillSpec{.min_target_num = 1,
                                             .max_target_num = 2,
                                             .target_filter = &standard_cards::defaultTargetFilter,
                                             .prompt = SkillPrompt("#iron_chain_skill"),
                                             .mod_target_filter = &standard_cards::anyTarget,
                                             .on_effect = &onEffect});
  strategy::addCardStrategy(*skel, {.keep_value = 3.34, .use_value = 5.4, .use_priority = 9.1},
                            [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
                              if (effect.to)
                                logic.setPlayerProperty(*effect.to, "chained",
                                                        Value(!effect.to->chained()));
                            });
  return skel;
}

}  // namespace qd::maneuvering::iron_chain
