// Blade: when the holder's slash is cancelled out, he may slash the same
// target again at once, beyond distance and the use limit, uncounted.
#include <fmt/format.h>

#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::standard_cards::blade {
namespace {

// Offers a further slash at a target whose slash was just cancelled out. canTrigger checks that
// the slash was the holder's own and that the target lives, onCost asks for the new slash and
// stores the finished use as cost data, and onUse carries it out. Unlike the axe, it leaves the
// cancelled effect untouched and starts a separate card use, which can be cancelled in turn and so
// lead here again.
bool canTrigger(const Skill& skill, TriggerCall& c) {
  const CardEffectData& effect = c.data<CardEffectRecord>();
  return c.target == &c.player && effect.from == &c.player && c.player.hasSkill(skill) &&
         isSlash(effect.card.get()) && effect.to && !effect.to->dead();
}

bool onCost(const Skill& skill, TriggerCall& c) {
  const Player* to = c.data<CardEffectRecord>().to;
  // The same one-element list serves as both must_targets and exclusive_targets, which ties the
  // new slash to the player who escaped the last one.
  const Value only = Value::list({Value(to->id())});
  // Asking and using are kept apart: the answer is a prepared use that has not happened yet. The
  // target id stands in the first prompt field because the text for #blade_slash names him with
  // %src.
  RecordRef<CardUseRecord> use =
      c.room.asks().askToUseCard(c.player, {.skill_name = "slash",
                                            .pattern = "slash",
                                            .prompt = fmt::format("#blade_slash:{}", to->id()),
                                            .cancelable = true,
                                            .extra_data = Value::map({{"must_targets", only},
                                                                      {"exclusive_targets", only},
                                                                      {"bypass_distances", true},
                                                                      {"bypass_times", true}})});
  // A null reference means that no slash was given, so the skill ends without a cost.
  if (!use) return false;
  // Set before the use is stored, so that onUse runs it as an extra one.
  use->extraUse = true;
  // Wraps the whole use record as a Value, where the axe stores a list of ids; onUse must unwrap
  // it as the same record type.
  c.event.setCostData(skill, recordValue(use));
  return true;
}

bool onUse(const Skill& skill, TriggerCall& c) {
  // recordOf gives a pointer that is tested first, so cost data without a use record leads to no
  // card use.
  if (auto* use = recordOf<CardUseRecord>(c.event.getCostData(skill))) c.room.uses().useCard(*use);
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "#blade_skill", .attached_equip = "blade"});
  // Hooks the same event as the axe. The three functions pass data on only through the event, by
  // its record and cost data, and keep no state of their own.
  skel->addEffect(CardEffectCancelledOut(),
                  TriggerSpec{.can_trigger = &canTrigger, .on_cost = &onCost, .on_use = &onUse});
  return skel;
}

}  // namespace qd::standard_cards::blade
