// Vine: plain slashes, savage assaults and archery attacks take no effect
// on the holder; fire damage to him grows by 1. Both are told by the vine's
// own sound and picture rather than the usual announcement.
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::maneuvering::vine {
namespace {

void showVine(RoomActions& room, const Player& holder, std::string_view media) {
  room.media().broadcastPlaySound(fmt::format("./packages/maneuvering/audio/card/{}", media));
  room.media().setEmotion(holder, fmt::format("./packages/maneuvering/image/anim/{}", media));
}

// By exact name: elemental slashes get through.
bool stopsCard(const Card* card) {
  return card && (card->name == "slash" || card->name == "savage_assault" ||
                  card->name == "archery_attack");
}

bool canStop(const Skill& skill, TriggerCall& c) {
  const CardEffectData& effect = c.data<CardEffectRecord>();
  return effect.to == &c.player && c.player.hasSkill(skill) && stopsCard(effect.card.get());
}

bool stop(const Skill&, TriggerCall& c) {
  showVine(c.room, c.player, "vine");
  c.data<CardEffectRecord>().nullified = true;
  return false;
}

bool canBurn(const Skill& skill, TriggerCall& c) {
  const DamageData& damage = c.data<DamageData>();
  return c.target == &c.player && damage.to == &c.player && c.player.hasSkill(skill) &&
         damage.damageType == kFireDamage;
}

bool burn(const Skill&, TriggerCall& c) {
  showVine(c.room, c.player, "vineburn");
  c.data<DamageData>().changeDamage(c.room, 1);
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill(
      {.name = "#vine_skill", .tags = {"Compulsory"}, .attached_equip = "vine", .mute = true});
  skel->addEffect(PreCardEffect(),
                  TriggerSpec{.mute = true, .can_trigger = &canStop, .on_use = &stop});
  skel->addEffect(DamageInflicted(),
                  TriggerSpec{.mute = true, .can_trigger = &canBurn, .on_use = &burn});
  return skel;
}

}  // namespace qd::maneuvering::vine
