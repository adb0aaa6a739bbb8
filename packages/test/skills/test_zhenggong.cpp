// Going first: as round 1 starts, every holder gains an extra turn at the
// front of the room's queue, so the last to trigger plays first.
#include "ovra/core/extension.h"
#include "packages/test/skills/debug_common.h"

namespace qd::test::test_zhenggong {
namespace {

// Whoever the round's first player: each holder is asked.
bool inRoundOne(const Skill& skill, TriggerCall& c) {
  if (!c.player.hasSkill(skill)) return false;
  const Value count = c.room.state().roomBase().getBanner("RoundCount");
  return count.isInt() && count.asInt() == 1;
}

bool gainTurn(const Skill&, TriggerCall& c) {
  c.room.flow().gainAnExtraTurn(c.player, "test_zhenggong");
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  loadUnitTexts("test_zhenggong");
  auto skel = CreateSkill({.name = "test_zhenggong", .tags = {"Compulsory"}});
  skel->addEffect(
      RoundStart(),
      TriggerSpec{.anim_type = "negative", .can_trigger = &inRoundOne, .on_use = &gainTurn});
  return skel;
}

}  // namespace qd::test::test_zhenggong
