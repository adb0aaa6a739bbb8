// Taking over other seats: each target, in order, is taken over by the
// user's own connection, or given up when the user controls it already.
#include "packages/test/skills/debug_common.h"

namespace qd::test::control {
namespace {

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player* user = use.from;
  if (!user) return;
  for (Player* to : use.tos) {
    if (room.queries().isControlling(*user, *to))
      room.seats().uncontrol(*user, *to);
    else
      room.seats().control(*user, *to);
  }
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  loadUnitTexts("control");
  auto skel = CreateSkill({.name = "control"});
  skel->addEffect("active", ActiveSpec{.anim_type = "control",
                                       .min_target_num = 1,
                                       .card_num = 0,
                                       .target_filter = &anyOther,
                                       .on_use = &onUse});
  return skel;
}

}  // namespace qd::test::control
