// Bequeathed strategy: for each point of damage, the holder looks at the
// top two cards of the draw pile and hands them out face down, keeping
// what he does not give away.
#include "packages/standard/pkg/skills/hero_second_lot.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::yiji {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  return c.target == &c.player && c.player.hasSkill(skill) && c.data<DamageData>().to == &c.player;
}

int pointsOfDamage(const Skill&, TriggerCall& c) {
  return std::max(c.data<DamageData>().damage, 1);
}

void give(RoomActions& room, Player& holder, std::span<const int> ids, Player& to) {
  room.moveCardTo(
      ids, CardArea::PlayerHand, &to,
      {.reason = ReasonGive, .skillName = "yiji", .visible = false, .proposer = &holder});
}

bool onUse(const Skill&, TriggerCall& c) {
  Player& holder = c.player;
  std::vector<int> rest = c.room.queries().getNCards(2);
  // A holder who dies while handing out leaves the rest on the pile.
  while (!holder.dead() && !rest.empty()) {
    AskToChooseCardsAndPlayersParams ask{.skill_name = "yiji",
                                         .prompt = "#yiji-give",
                                         .min_num = 1,
                                         .max_num = 1,
                                         .min_card_num = 1,
                                         .max_card_num = static_cast<int>(rest.size()),
                                         .pattern = idPattern(rest),
                                         .expand_pile = idList(rest),
                                         .cancelable = true};
    for (Player* p : c.room.queries().getAlivePlayers()) ask.targets.push_back(p);
    const CardsAndPlayersAnswer answer = c.room.asks().askToChooseCardsAndPlayers(holder, ask);
    // Only cards still to hand out count; anything else is a refusal.
    std::vector<int> chosen;
    for (int id : answer.cards)
      if (holdsId(rest, id) && !holdsId(chosen, id)) chosen.push_back(id);
    Player* to = answer.players.empty() ? nullptr : answer.players.front();
    if (!answer.answered || chosen.empty() || !to) {
      give(c.room, holder, rest, holder);
      break;
    }
    std::erase_if(rest, [&](int id) { return holdsId(chosen, id); });
    give(c.room, holder, chosen, *to);
  }
  return false;
}

// Worth it when the top two cards of the pile are worth having.
std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  return ai.getBenefitOfEvents([&](AIGameLogic& logic) {
    const std::vector<int> top = logic.queries().getNCards(2);
    logic.moveCardTo(top, CardArea::PlayerHand, &ai.player(),
                     {.reason = ReasonGive, .skillName = "yiji"});
  }) > 0;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "yiji"});
  skel->addEffect(
      Damaged(),
      TriggerSpec{.can_trigger = &canTrigger, .on_use = &onUse, .trigger_times = &pointsOfDamage});
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::standard::yiji
