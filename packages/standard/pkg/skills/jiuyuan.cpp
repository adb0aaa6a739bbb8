// Rescue: the lord skill of sunquan. A peach that another Wu player gives
// him recovers one more hp.
#include "packages/standard/pkg/skills/hero_common.h"

namespace qd::standard::jiuyuan {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  if (!hero::ownPoint(skill, c)) return false;
  const RecoverData& recover = c.data<RecoverData>();
  const Player* by = recover.recoverBy;
  return hero::trueNamed(recover.card.get(), "peach") && by && by != &c.player &&
         by->kingdom() == "wu";
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "jiuyuan", .tags = {"Lord", "Compulsory"}});
  skel->addEffect(PreHpRecover(), TriggerSpec{.anim_type = "support",
                                              .can_trigger = &canTrigger,
                                              .on_use = [](const Skill&, TriggerCall& c) {
                                                c.data<RecoverData>().changeRecover(1);
                                                return false;
                                              }});
  return skel;
}

}  // namespace qd::standard::jiuyuan
