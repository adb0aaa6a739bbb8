// Sudden strike: in place of his draw, the holder takes one hand card from
// each of one or two other players, face down.
#include "packages/standard/pkg/skills/hero_second_lot.h"

namespace qd::standard::tuxi {
namespace {

bool hasHand(const Player& p) { return !p.dead && !p.isKongcheng(); }

bool canTrigger(const Skill& skill, TriggerCall& c) {
  if (c.target != &c.player || !c.player.hasSkill(skill)) return false;
  const PhaseData& phase = c.data<PhaseData>();
  if (phase.phase != Phase::Draw || phase.phase_end.value_or(false)) return false;
  for (Player* other : c.room.getOtherPlayers(c.player))
    if (hasHand(*other)) return true;
  return false;
}

// The chosen players, in action order, become the cost's targets.
bool onCost(const Skill& skill, TriggerCall& c) {
  AskToChoosePlayersParams ask{
      .skill_name = "tuxi", .prompt = "#tuxi-ask", .min_num = 1, .max_num = 2, .cancelable = true};
  for (Player* other : c.room.getOtherPlayers(c.player))
    if (hasHand(*other)) ask.targets.push_back(other);
  std::vector<Player*> chosen = c.room.askToChoosePlayers(c.player, ask);
  if (chosen.empty()) return false;
  c.room.sortByAction(chosen);
  Value tos = Value::list();
  for (const Player* p : chosen) tos.asList().push_back(Value(p->id));
  c.event.setCostData(skill, Value::map({{"tos", std::move(tos)}}));
  return true;
}

bool onUse(const Skill& skill, TriggerCall& c) {
  c.data<PhaseData>().phase_end = true;
  const Value tos = c.event.getCostData(skill).get("tos");
  if (!tos.isList()) return false;
  for (const Value& id : tos.asList()) {
    if (c.player.dead) break;
    Player* from = id.isNumeric() ? c.room.getPlayerById(id.asInt()) : nullptr;
    if (!from || !hasHand(*from)) continue;
    const int card = c.room.askToChooseCard(
        c.player, {.target = from, .flag = Value("h"), .skill_name = "tuxi"});
    if (card <= 0) continue;
    const int ids[] = {card};
    c.room.obtainCard(c.player, ids, {.visible = false, .reason = ReasonPrey, .skillName = "tuxi"});
  }
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "tuxi"});
  skel->addEffect(EventPhaseStart(), TriggerSpec{.anim_type = "control",
                                                 .can_trigger = &canTrigger,
                                                 .on_cost = &onCost,
                                                 .on_use = &onUse});
  return skel;
}

}  // namespace qd::standard::tuxi
