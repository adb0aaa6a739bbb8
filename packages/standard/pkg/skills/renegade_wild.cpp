// The renegade gone wild: a renegade who pre-lit it may show himself as the
// wild role, with a token and the skills Soaring, Domineering and the wild
// draw.
#include <string>
#include <vector>

#include "packages/standard/pkg/skills/option_rules.h"

namespace qd::standard::renegade_wild {
namespace {

constexpr std::string_view kName = "renegade_wild&";

bool mayGoWild(const Skill&, TriggerCall& c) {
  return c.player.hasSkill(kName) && c.player.role() == "renegade";
}

// Idle moments of his own play phase.
bool mayGoWildInOwnPlay(const Skill& skill, TriggerCall& c) {
  return c.target == &c.player && mayGoWild(skill, c);
}

bool ask(const Skill&, TriggerCall& c) {
  return c.room.asks().askToSkillInvoke(
      c.player, {.skill_name = std::string(kName), .prompt = "#renegade_wild&"});
}

bool goWild(const Skill&, TriggerCall& c) {
  Player& p = c.player;
  c.room.board().addPlayerMark(p, "@!!m_role_wild", 1);
  c.room.board().changeRole(p, "wild", true);
  c.room.board().setPlayerProperty(p, "role_shown", Value(true));
  const std::vector<std::string> gained{"m_feiyang", "m_bahu", "m_role_wild_draw&"};
  c.room.board().handleAddLoseSkills(p, gained, {.sendlog = false, .no_trigger = true});
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = options::modeSkill(kName);
  skel->addEffect(
      TurnEnd(),
      TriggerSpec{
          .anim_type = "big", .can_trigger = &mayGoWild, .on_cost = &ask, .on_use = &goWild});
  skel->addEffect(BeforePlayCard(), TriggerSpec{.anim_type = "big",
                                                .can_trigger = &mayGoWildInOwnPlay,
                                                .on_cost = &ask,
                                                .on_use = &goWild});
  skel->addEffect(AfterPropertyChange(),
                  options::fakeSkillFollowsRole(std::string(kName), "renegade"));
  return skel;
}

}  // namespace qd::standard::renegade_wild
