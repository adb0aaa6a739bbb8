// Bare-chested: the owner may draw one card fewer in his draw phase; then,
// for the rest of that turn, his slashes and duels deal 1 more damage.
#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::luoyi {
namespace {

bool canDrawFewer(const Skill& skill, TriggerCall& c) {
  return hero::ownPoint(skill, c) && c.data<PhaseData>().n.value_or(0) > 0;
}

bool drawFewer(const Skill&, TriggerCall& c) {
  PhaseData& draw = c.data<PhaseData>();
  draw.n = draw.n.value_or(0) - 1;
  return false;
}

// Read from the turn's use count, so it holds after the skill is lost.
bool canAdd(const Skill&, TriggerCall& c) {
  const DamageData& damage = c.data<DamageData>();
  if (damage.from != &c.player || !damage.by_user) return false;
  const Card* card = damage.card.get();
  if (!card || (card->trueName != "slash" && card->name != "duel")) return false;
  return c.player.usedSkillTimes("luoyi", HistoryScope::Turn) > 0;
}

bool add(const Skill&, TriggerCall& c) {
  c.data<DamageData>().changeDamage(c.room, 1);
  return false;
}

// Drawing one card less pays only with a slash or a duel at hand.
std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  for (int id : ai.player().getHandlyIds()) {
    const Card* card = rulesetEngine().getCardById(id);
    if (card && (card->trueName == "slash" || card->name == "duel")) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "luoyi"});
  skel->addEffect(
      DrawNCards(),
      TriggerSpec{.anim_type = "offensive", .can_trigger = &canDrawFewer, .on_use = &drawFewer});
  skel->addEffect(DamageCaused(),
                  TriggerSpec{.anim_type = "offensive", .can_trigger = &canAdd, .on_use = &add},
                  {.is_delay_effect = true});
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::standard::luoyi
