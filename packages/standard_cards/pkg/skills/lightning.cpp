// Lightning: placed in the user's own judge area; in its holder's judge
// phase a spade 2 to 9 strikes him for 3 damage, anything else passes it on
// to the next player who may receive it.
#include "packages/standard_cards/pkg/skills/trick_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::lightning {
namespace {

bool canUse(const Skill& skill, const Player& player, const Card& card, const Value& extra) {
  return util::CanUseToSelf(skill, player, card, extra);
}

// The first player after the holder, removed seats counted, who may
// receive the card; the holder himself when the walk comes back to him
// and he may; null when nobody may.
Player* nextReceiver(const RoomActions& room, Player& holder, const Card& card) {
  Player* p = &holder;
  // A walk from a seat no longer in the ring may never come back to it.
  for (size_t steps = room.state().cardPlayers().size(); steps > 0; --steps) {
    p = p->getNextAlive({.ignoreRemoved = true});
    if (!p || p == &holder) break;
    if (!p->isProhibitedTarget(card)) return p;
  }
  return holder.isProhibitedTarget(card) ? nullptr : &holder;
}

void passOn(const Skill&, RoomActions& room, CardEffectData& effect) {
  if (!effect.card || !effect.to) return;
  const Card& card = *effect.card;
  const CardArea processing[] = {CardArea::Processing};
  std::vector<int> ids = room.queries().getSubcardsByRule(card, processing);
  if (ids.empty()) return;
  Player* receiver = nextReceiver(room, *effect.to, card);
  if (!receiver) {
    room.moveCardTo(ids, CardArea::DiscardPile, nullptr, {.reason = ReasonPut});
    return;
  }
  CardsMoveInfo put{.ids = std::move(ids),
                    .to = receiver,
                    .toArea = CardArea::PlayerJudge,
                    .moveReason = ReasonPut};
  if (card.isVirtual()) put.virtualEquip = effect.card;
  std::vector<CardsMoveInfo> moves;
  moves.push_back(std::move(put));
  room.moves().moveCards(std::move(moves));
}

void onEffect(const Skill& skill, RoomActions& room, CardEffectData& effect) {
  if (!effect.to) return;
  if (!judgeHolder(room, effect, "lightning", ".|2~9|spade")) return passOn(skill, room, effect);
  // Thunder damage only where a package has registered that nature.
  const int64_t nature =
      rulesetEngine().getDamageNature(int64_t{kThunderDamage}) ? kThunderDamage : kNormalDamage;
  room.hp().damage(makeRecord<DamageData>(DamageDataSpec{.to = effect.to,
                                                         .damage = 3,
                                                         .card = effect.card,
                                                         .damageType = static_cast<int>(nature),
                                                         .skillName = "lightning_skill"}));
  if (effect.card) discardFromProcessing(room, *effect.card, ReasonUse);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "lightning_skill"});
  skel->addEffect("cardskill", CardSkillSpec{.prompt = SkillPrompt("#lightning_skill"),
                                             .can_use = &canUse,
                                             .mod_target_filter = &anyTarget,
                                             .on_effect = &onEffect,
                                             .on_nullified = &passOn});
  strategy::addCardStrategy(*skel, {.keep_value = -1, .use_value = 0, .use_priority = 0});
  return skel;
}

}  // namespace qd::standard_cards::lightning
