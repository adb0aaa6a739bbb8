// Demonic talent: before any judgement takes effect, the owner may play a
// card he holds (or may count as held) in place of the judge card.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "packages/standard/pkg/skills/hero_common.h"

namespace qd::standard::guicai {
namespace {

// The judged player is not compared with the owner, so a judgement on anyone qualifies, his own
// included.
bool canTrigger(const Skill& skill, TriggerCall& c) {
  const Player& owner = c.player;
  if (!owner.hasSkill(skill)) return false;
  // A hand card counts; only an empty hand needs the longer look.
  return !owner.isKongcheng() || !owner.getHandlyIds().empty();
}

// Collects the cards the owner may play, asks for one of them and stores it as the cost. Returning
// false at any step leaves the judge card as it is.
bool onCost(const Skill& skill, TriggerCall& c) {
  Player& owner = c.player;
  const Engine& engine = rulesetEngine();
  const std::vector<int> hand = owner.getCardIds(PlayerCardArea::Hand);
  std::vector<std::string> ids;
  Value expand = Value::list();
  for (int id : owner.getHandlyIds()) {
    const Card* card = engine.getCardById(id);
    if (!card || owner.prohibitResponse(*card)) continue;
    ids.push_back(std::to_string(id));
    // Usable cards outside the hand are also listed apart, so that the request can offer them.
    // With usable ids 7 and 12 and only 7 in hand, the pattern ends in "7,12" and the expand list
    // holds 12.
    if (std::find(hand.begin(), hand.end(), id) == hand.end())
      expand.asList().push_back(Value(int64_t{id}));
  }
  // Without this test the id field of the pattern would be left blank when every card is
  // prohibited.
  if (ids.empty()) return false;
  const int64_t judged = c.target ? c.target->id() : 0;
  // The pattern lists exact ids, so equipment can be chosen only if its id was collected above.
  AskToCardsParams params{.skill_name = "guicai",
                          .prompt = fmt::format("#guicai-ask::{}", judged),
                          .min_num = 1,
                          .max_num = 1,
                          .include_equip = true,
                          .pattern = fmt::format(".|.|.|.|.|.|{}", fmt::join(ids, ",")),
                          .expand_pile = expand,
                          .cancelable = true};
  const std::vector<int> chosen = c.room.asks().askToCards(owner, params);
  if (chosen.size() != 1) return false;
  // The choice is kept under this skill's cost data, where onUse reads it back from the same
  // "cards" key.
  c.event.setCostData(skill, Value::map({{"cards", hero::idList(chosen.front())}}));
  return true;
}

bool onUse(const Skill& skill, TriggerCall& c) {
  const std::vector<int> ids = Card::getIdList(c.event.getCostData(skill).get("cards"));
  if (ids.empty()) return false;
  // The replacement works on the event's own judge record, so the judgement in progress carries on
  // with the new card.
  c.room.moves().changeJudge({.card = rulesetEngine().getCardById(ids.front()),
                              .player = &c.player,
                              .data = &c.data<JudgeData>(),
                              .skillName = "guicai",
                              .response = true});
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "guicai"});
  skel->addEffect(AskForRetrial(), TriggerSpec{.anim_type = "control",
                                               .can_trigger = &canTrigger,
                                               .on_cost = &onCost,
                                               .on_use = &onUse});
  return skel;
}

}  // namespace qd::standard::guicai
