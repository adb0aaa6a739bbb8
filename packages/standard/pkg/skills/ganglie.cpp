// Unyielding: after taking damage the owner judges; unless a heart, the
// source discards two hand cards or takes 1 damage from him.
#include "packages/standard/pkg/skills/hero_common.h"

namespace qd::standard::ganglie {
namespace {

bool onUse(const Skill&, TriggerCall& c) {
  Player& owner = c.player;
  Player* from = c.data<DamageData>().from;
  // The source is only pointed at here. The judgement below is held even when there is no source
  // or he is dead.
  if (from && !from->dead()) {
    const int64_t to[] = {from->id()};
    c.room.media().doIndicate(owner.id(), to);
  }
  auto judge = makeRecord<JudgeData>(
      JudgeDataSpec{.who = &owner, .pattern = Value(".|.|^heart"), .reason = "ganglie"});
  c.room.moves().judge(judge);
  // The pattern matches every suit but heart, so a spade goes on and a heart ends the skill. The
  // source is tested again because he may have died during the judgement.
  if (!judge->matchPattern() || !from || from->dead()) return false;
  AskToDiscardParams discard{.skill_name = "ganglie",
                             .min_num = 2,
                             .max_num = 2,
                             .include_equip = false,
                             .cancelable = true};
  // A non-empty result means the two cards were discarded, which spares him the damage; an empty
  // one leads to it.
  if (!c.room.asks().askToDiscard(*from, discard).empty()) return false;
  c.room.hp().damage(makeRecord<DamageData>(
      DamageDataSpec{.from = &owner, .to = from, .damage = 1, .skillName = "ganglie"}));
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "ganglie"});
  skel->addEffect(Damaged(), TriggerSpec{.anim_type = "masochism", .on_use = &onUse});
  return skel;
}

}  // namespace qd::standard::ganglie
