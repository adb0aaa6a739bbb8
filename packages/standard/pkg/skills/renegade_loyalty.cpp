// The renegade's turn to loyalty: with more than four alive and a loyalist
// or the lord already dead, a renegade who pre-lit it may become a loyalist,
// his role still hidden.
#include "packages/standard/pkg/skills/option_rules.h"

namespace qd::standard::renegade_loyalty {
namespace {

constexpr std::string_view kName = "renegade_loyalty&";

bool mayTurn(const Skill&, TriggerCall& c) {
  const Player& p = c.player;
  if (!p.hasSkill(kName) || p.role() != "renegade" ||
      c.room.queries().getAlivePlayers().size() <= 4)
    return false;
  for (const Player* other : c.room.state().cardPlayers())
    if (other->dead() && (other->role() == "loyalist" || other->role() == "lord")) return true;
  return false;
}

// Idle moments of his own play phase.
bool mayTurnInOwnPlay(const Skill& skill, TriggerCall& c) {
  return c.target == &c.player && mayTurn(skill, c);
}

bool ask(const Skill&, TriggerCall& c) {
  return c.room.asks().askToSkillInvoke(
      c.player, {.skill_name = std::string(kName), .prompt = "#renegade_loyalty&"});
}

bool turnLoyal(const Skill&, TriggerCall& c) {
  c.room.media().doAnimate("SuperLightBox",
                           Value::map({{"data", Value::map({
                                                    {"text", "#RenegadeChooseLoyalty"},
                                                    {"bgColor", "transparent"},
                                                    {"contentAreaColor", "gray"},
                                                    {"contentAreaSize", 0.3},
                                                })}}));
  // The default pause and its two fades.
  c.room.media().delay(2000 + 2 * 500);
  c.room.board().changeRole(c.player, "loyalist");
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = options::modeSkill(kName);
  skel->addEffect(TurnEnd(),
                  TriggerSpec{.can_trigger = &mayTurn, .on_cost = &ask, .on_use = &turnLoyal});
  skel->addEffect(
      BeforePlayCard(),
      TriggerSpec{.can_trigger = &mayTurnInOwnPlay, .on_cost = &ask, .on_use = &turnLoyal});
  skel->addEffect(AfterPropertyChange(),
                  options::fakeSkillFollowsRole(std::string(kName), "renegade"));
  return skel;
}

}  // namespace qd::standard::renegade_loyalty
