// The elemental slashes' card skill: the slash's own use test, target
// filter and range rule run for the elemental skill, so that its limit is
// counted on the true name "slash" together with the plain slash's.
#include "packages/maneuvering/pkg/skills/elemental_slash.h"

#include <fmt/format.h>

#include <string>

#include "packages/standard_cards/pkg/skills/slash_rules.h"

namespace qd::maneuvering {

std::unique_ptr<EffectSkeleton> elementalSlashSkill(std::string_view kind, int nature) {
  const std::string skillName = fmt::format("{}_skill", kind);
  auto skel = CreateSkill({.name = skillName});
  skel->addEffect(
      "cardskill",
      CardSkillSpec{
          .max_phase_use_time = 1,
          .target_num = 1,
          .target_filter = &standard_cards::slash::targetFilter,
          .prompt = SkillPrompt([kind = std::string(kind)](const Skill& skill, const Player& player,
                                                           std::span<const int> selectedCards,
                                                           std::span<const int64_t>, const Value&) {
            return standard_cards::slash::kindPrompt(kind, skill, player, selectedCards);
          }),
          .can_use = &standard_cards::slash::canUse,
          .mod_target_filter = &standard_cards::slash::modTargetFilter,
          .on_effect = [nature, skillName](const Skill&, RoomActions& room,
                                           CardEffectData& effect) {
            if (!effect.to || effect.to->dead()) return;
            RecordRef<DamageData> damage =
                standard_cards::cardDamage(effect.from, *effect.to, effect.card, skillName);
            damage->damageType = nature;
            room.hp().damage(damage);
          }});
  return skel;
}

}  // namespace qd::maneuvering
