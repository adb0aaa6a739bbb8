// Self-injury: as often as he likes, the owner loses 1 hp; if he lives on,
// he draws 2 cards.
#include <string>

#include "packages/standard/pkg/skills/hero_common.h"

namespace qd::standard::kurou {
namespace {

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player& owner = *use.from;
  room.loseHp(owner, 1, "kurou");
  if (!owner.dead) room.drawCards(owner, 2, {.skillName = "kurou"});
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "kurou"});
  skel->addEffect(
      "active", ActiveSpec{.anim_type = "drawcard",
                           .target_num = 0,
                           .card_num = 0,
                           .card_filter = [](const Skill&, const Player&, int, std::span<const int>,
                                             std::span<const int64_t>) { return false; },
                           .prompt = SkillPrompt(std::string("#kurou-active")),
                           .on_use = &onUse});
  return skel;
}

}  // namespace qd::standard::kurou
