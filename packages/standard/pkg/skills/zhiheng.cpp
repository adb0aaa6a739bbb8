// Balance of power: once per phase, discard any cards and draw as many.
#include "packages/standard/pkg/skills/hero_second_lot.h"

namespace qd::standard::zhiheng {
namespace {

int ownCount(const Skill&, const Player& player) {
  return player.getHandcardNum() +
         static_cast<int>(player.getCardIds(PlayerCardArea::Equip).size());
}

bool cardFilter(const Skill&, const Player& player, int id, std::span<const int>,
                std::span<const int64_t>) {
  return !player.prohibitDiscard(id);
}

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player* from = use.from;
  if (!from || use.cards.empty()) return;
  room.throwCard(use.cards, from, {.skillName = "zhiheng"});
  if (from->dead) return;
  room.drawCards(*from, static_cast<int>(use.cards.size()), {.skillName = "zhiheng"});
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "zhiheng"});
  skel->addEffect("active", ActiveSpec{.anim_type = "drawcard",
                                       .max_phase_use_time = UseLimit(1),
                                       .min_card_num = 1,
                                       .max_card_num = &ownCount,
                                       .card_filter = &cardFilter,
                                       .prompt = SkillPrompt(std::string("#zhiheng-active")),
                                       .on_use = &onUse});
  return skel;
}

}  // namespace qd::standard::zhiheng
