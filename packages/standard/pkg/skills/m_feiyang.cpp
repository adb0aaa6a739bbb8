// Soaring, the wild role's skill: at his judge phase he may discard two
// hand cards to discard one card of his judge area.
#include <vector>

#include "packages/standard/pkg/skills/option_rules.h"

namespace qd::standard::m_feiyang {
namespace {

// Runs in three steps: the condition checks that both the price and something to remove exist, the
// cost step lets the player pick two hand cards, and the effect throws them and then clears one
// judge card. The picked ids travel between the last two steps as cost data on the event.
constexpr std::string_view kName = "m_feiyang";

bool atOwnJudgePhase(const Skill& skill, TriggerCall& c) {
  const Player& p = c.player;
  return c.target == &p && p.hasSkill(skill) && p.phase() == Phase::Judge &&
         p.getCardIds(PlayerCardArea::Hand).size() >= 2 &&
         !p.getCardIds(PlayerCardArea::Judge).empty();
}

// The two hand cards are chosen here and thrown by the effect.
bool chooseTwo(const Skill& skill, TriggerCall& c) {
  AskToDiscardParams ask{.skill_name = std::string(kName),
                         .prompt = "#m_feiyang-invoke",
                         .min_num = 2,
                         .max_num = 2,
                         .include_equip = false,
                         .cancelable = true,
                         .skip = true};
  const std::vector<int> chosen = c.room.asks().askToDiscard(c.player, ask);
  // A cancelled request yields no pair, and returning false here declines the skill before
  // anything is thrown.
  if (chosen.size() != 2) return false;
  Value ids = Value::list();
  for (int id : chosen) ids.asList().push_back(Value(int64_t{id}));
  // The effect reads this list back under the same skill and the same "cards" key, so both must
  // change together.
  c.event.setCostData(skill, Value::map({{"cards", ids}}));
  return true;
}

bool discardAndClear(const Skill& skill, TriggerCall& c) {
  Player& p = c.player;
  std::vector<int> cost;
  for (const Value& v : c.event.getCostData(skill).get("cards").asList())
    cost.push_back(static_cast<int>(v.asInt()));
  const ThrowCardOptions how{.skillName = std::string(kName), .thrower = &p};
  c.room.throwCard(cost, &p, how);
  std::vector<int> judged = p.getCardIds(PlayerCardArea::Judge);
  // The judge area is read only after the throw, and the owner's death or an area emptied
  // meanwhile ends the effect with the price paid.
  if (p.dead() || judged.empty()) return false;
  int picked = judged.front();
  // A lone judge card is taken without asking; with two or more the player picks.
  if (judged.size() > 1)
    picked = c.room.asks().askToChooseCard(
        p, {.target = &p, .flag = Value("j"), .skill_name = std::string(kName)});
  c.room.throwCard(std::vector<int>{picked}, &p, how);
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = options::modeSkill(kName);
  skel->addEffect(EventPhaseStart(), TriggerSpec{.anim_type = "control",
                                                 .can_trigger = &atOwnJudgePhase,
                                                 .on_cost = &chooseTwo,
                                                 .on_use = &discardAndClear});
  return skel;
}

}  // namespace qd::standard::m_feiyang
