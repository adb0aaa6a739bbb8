// Axe: when the holder's slash is cancelled out, he may discard two cards
// (never a wielded axe) to make it take effect after all.
#include <fmt/format.h>

#include "ovra/core/extension.h"
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::standard_cards::axe {
namespace {

// Lets a cancelled slash go through at the price of two cards. canTrigger checks that the event
// concerns the holder's own slash on a living target, onCost lets him pick the cards and stores
// their ids as cost data, and onUse throws them and changes the effect record. Nothing is
// discarded before onUse, so declining in onCost leaves the game as it was.
bool canTrigger(const Skill& skill, TriggerCall& c) {
  const CardEffectData& effect = c.data<CardEffectRecord>();
  // The card count is a cheap first test that still includes the wielded axe. With the axe and one
  // hand card it gives 2 and passes, but allowedCards() then finds one card and onCost stops.
  return c.target == &c.player && effect.from == &c.player && c.player.hasSkill(skill) &&
         isSlash(effect.card.get()) && effect.to && !effect.to->dead() &&
         c.player.getCardIds("he").size() > 1;
}

// Hand and equipment cards he may discard, the wielded axes left out.
std::vector<int> allowedCards(const Player& player) {
  // Collected by id from the weapon slots, so an axe in hand is not among them and may be paid.
  std::vector<int> axes;
  for (const WeaponInSlot& w : weaponsInSlots(player))
    if (w.name == "axe") axes.push_back(w.id);
  std::vector<int> out;
  for (int id : player.getCardIds("he"))
    if (!contains(axes, id) && !player.prohibitDiscard(id)) out.push_back(id);
  return out;
}

// Gives false, with no cost stored, when fewer than two cards qualify or the player declines. The
// allowed ids go into the last field of the pattern: for cards 12 and 40 it ends in "|12,40",
// which keeps the wielded axe out of the choice.
bool onCost(const Skill& skill, TriggerCall& c) {
  const std::vector<int> allowed = allowedCards(c.player);
  if (allowed.size() < 2) return false;
  std::vector<std::string> ids;
  for (int id : allowed) ids.push_back(std::to_string(id));
  AskToDiscardParams params{
      .skill_name = skill.name,
      .prompt = fmt::format("#axe-invoke::{}", c.data<CardEffectRecord>().to->id()),
      .min_num = 2,
      .max_num = 2,
      .include_equip = true,
      .pattern = fmt::format(".|.|.|.|.|.|{}", fmt::join(ids, ",")),
      .cancelable = true,
      .skip = true};
  // This call just collects the choice; the discard itself is the throwCard in onUse. Declining
  // gives a list that is not of size 2.
  const std::vector<int> chosen = c.room.asks().askToDiscard(c.player, params);
  if (chosen.size() != 2) return false;
  Value cost = Value::list();
  for (int id : chosen) cost.asList().push_back(Value(int64_t{id}));
  // Stored under this skill, where onUse reads the ids back with getIdList.
  c.event.setCostData(skill, cost);
  return true;
}

bool onUse(const Skill& skill, TriggerCall& c) {
  const std::vector<int> ids = Card::getIdList(c.event.getCostData(skill));
  c.room.throwCard(ids, &c.player, {.skillName = skill.name, .thrower = &c.player});
  // A reference into the event's own record, so the two changes below reach the effect being
  // resolved; a copy would lose them.
  CardEffectData& effect = c.data<CardEffectRecord>();
  effect.isCancellOut = false;
  effect.disresponsive = true;
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  // attached_equip must be the kind's name and the skill name must equal the string in kinds(),
  // since these strings link the axe to this skill.
  auto skel = CreateSkill({.name = "#axe_skill", .attached_equip = "axe"});
  skel->addEffect(CardEffectCancelledOut(),
                  TriggerSpec{.can_trigger = &canTrigger, .on_cost = &onCost, .on_use = &onUse});
  return skel;
}

}  // namespace qd::standard_cards::axe
