// Shifting blame: aimed at by a slash, the owner may discard a card to pass
// the slash to another player within his attack range, not its user.
#include <vector>

#include "packages/standard/pkg/skills/hero_common.h"

namespace qd::standard::liuli {
namespace {

// The test is shared by canTrigger and onCost, so the skill is offered on the same terms as its
// target list is built. The last clause drops players the slash's user may not target with this
// card, for example an owner of kongcheng without hand cards.
bool isCandidate(const Player& owner, const AimData& aim, const Player& p) {
  return &p != aim.from && !p.dead() && owner.inMyAttackRange(p) &&
         !(aim.from && aim.from->isProhibited(p, *aim.card));
}

bool canTrigger(const Skill& skill, TriggerCall& c) {
  const AimData& aim = c.data<AimRecord>();
  if (aim.to != &c.player || !c.player.hasSkill(skill) || aim.cancelled) return false;
  // The name test precedes the candidate loop, which dereferences the card. A player with no cards
  // at all is turned away because he could not pay.
  if (!hero::trueNamed(aim.card.get(), "slash") || c.player.isNude()) return false;
  // One candidate suffices; without any, the owner is not asked.
  for (const Player* p : c.room.queries().getAlivePlayers())
    if (isCandidate(c.player, aim, *p)) return true;
  return false;
}

bool onCost(const Skill& skill, TriggerCall& c) {
  const AimData& aim = c.data<AimRecord>();
  AskToChooseCardsAndPlayersParams params{.skill_name = "liuli",
                                          .prompt = "#liuli-target",
                                          .min_num = 1,
                                          .max_num = 1,
                                          .min_card_num = 1,
                                          .max_card_num = 1,
                                          .pattern = ".",
                                          .will_throw = true,
                                          .cancelable = true};
  for (Player* p : c.room.queries().getAlivePlayers())
    if (isCandidate(c.player, aim, *p)) params.targets.push_back(p);
  const CardsAndPlayersAnswer answer = c.room.asks().askToChooseCardsAndPlayers(c.player, params);
  // Declining or an incomplete answer ends here, before any card has been discarded.
  if (answer.players.size() != 1 || answer.cards.size() != 1) return false;
  // The answer is stored as ids under this skill and read back by onUse; the discard itself waits
  // until then.
  c.event.setCostData(skill, Value::map({{"tos", hero::idList(answer.players.front()->id())},
                                         {"cards", hero::idList(answer.cards.front())}}));
  return true;
}

bool onUse(const Skill& skill, TriggerCall& c) {
  const Value cost = c.event.getCostData(skill);
  const std::vector<int> cards = Card::getIdList(cost.get("cards"));
  const Value& tos = cost.get("tos");
  // Anything but a single stored id leaves this null, and the slash then keeps its target although
  // the card is still thrown.
  Player* to =
      tos.isList() && tos.size() == 1 ? c.room.queries().getPlayerById(tos.at(0).asInt()) : nullptr;
  c.room.throwCard(cards, &c.player, {.skillName = "liuli", .thrower = &c.player});
  AimRecord& aim = c.data<AimRecord>();
  // The owner has to be removed as target first. If that does not succeed, nobody is added, so the
  // slash never gains an extra target instead of moving.
  if (to && aim.cancelCurrentTarget(c.room)) aim.addTarget(c.room, *to);
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "liuli"});
  // Announced without an animation kind.
  skel->addEffect(TargetConfirming(),
                  TriggerSpec{.can_trigger = &canTrigger, .on_cost = &onCost, .on_use = &onUse});
  return skel;
}

}  // namespace qd::standard::liuli
