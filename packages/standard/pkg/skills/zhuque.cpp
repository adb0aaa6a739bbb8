// The vermilion bird's emblem: once, a discarded non-basic card deals 1
// damage to any living player; a rebel it kills earns his killer nothing.
#include "packages/standard/pkg/skills/option_rules.h"

namespace qd::standard::zhuque {
namespace {

// This name also marks the damage dealt by burn, and killedRebel recognises the emblem's kills by
// comparing against it.
constexpr std::string_view kName = "zhuque_emblem&";

// The empty-selection test limits the cost to one card, and an id that resolves to no card is
// refused before its type is read.
bool nonBasicDiscardable(const Skill&, const Player& player, int id, std::span<const int> selected,
                         std::span<const int64_t>) {
  const Card* card = rulesetEngine().getCardById(id);
  return selected.empty() && card && card->type != CardType::TypeBasic &&
         !player.prohibitDiscard(id);
}

// The user is not excluded, so the holder may choose himself.
bool oneLivingPlayer(const Skill&, const Player&, const Player& to,
                     std::span<const int64_t> selected, std::span<const int>, const Card*,
                     const Value&) {
  return selected.empty() && !to.dead();
}

void burn(const Skill&, RoomActions& room, SkillUseData& use) {
  Player& from = *use.from;
  // The emblem is spent before the discard and the damage, so effects set off by either find it
  // already gone, and it stays spent even if no damage follows.
  options::loseSilently(room, from, kName);
  room.throwCard(use.cards, &from, {.skillName = std::string(kName), .thrower = &from});
  // The discard may have set off effects that killed the target; the card and the emblem are then
  // gone without any damage.
  if (use.tos.empty() || use.tos.front()->dead()) return;
  room.hp().damage(makeRecord<DamageData>(
      DamageDataSpec{.from = &from, .to = use.tos.front(), .skillName = std::string(kName)}));
}

// At the victim's burial, before the reward: a rebel killed by the emblem's
// damage gives his killer nothing.
bool killedRebel(const Skill&, TriggerCall& c) {
  // Ownership of the skill is not tested, since burn has removed it before the victim dies. The
  // killer and the skill name on the damage identify the case, and a death without damage never
  // matches.
  const DeathData& d = c.data<DeathData>();
  return d.killer == &c.player && d.who && options::isRebelRole(d.who->role()) && d.damage &&
         d.damage->skillName == kName;
}

void noReward(const Skill&, TriggerCall& c) {
  DeathData& d = c.data<DeathData>();
  // A map is created only when there is none, so entries that others have stored in extra_data
  // survive.
  if (!d.extra_data.isMap()) d.extra_data = Value::map();
  d.extra_data.asMap().set("skip_reward_punish", true);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = options::modeSkill(kName);
  skel->addEffect("active", ActiveSpec{.anim_type = "offensive",
                                       .target_num = 1,
                                       .card_num = 1,
                                       .card_filter = &nonBasicDiscardable,
                                       .target_filter = &oneLivingPlayer,
                                       .prompt = SkillPrompt(std::string("#zhuque_emblem&")),
                                       .on_use = &burn});
  // The mark is set through the refresh callbacks, so the killer is not asked about it.
  skel->addEffect(BuryVictim(), TriggerSpec{.can_refresh = &killedRebel, .on_refresh = &noReward});
  skel->addEffect(TurnEnd(), options::emblemLapse(std::string(kName)));
  return skel;
}

}  // namespace qd::standard::zhuque
