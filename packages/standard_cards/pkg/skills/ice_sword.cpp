// Ice sword: instead of the slash's damage the holder discards up to two
// cards of the damaged player's hand and equipment.
#include "packages/standard_cards/pkg/skills/equip_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::ice_sword {
namespace {

// Trades the damage of the holder's slash for cards of the player it would hit. canTrigger admits
// only a slash the holder used himself against someone who still has cards. onUse cancels the
// damage and then lets the holder pick cards one at a time. For an AI holder, shouldInvoke decides
// by simulating both outcomes and comparing their benefit.
bool canTrigger(const Skill& skill, TriggerCall& c) {
  const DamageData& damage = c.data<DamageData>();
  return c.target == &c.player && damage.from == &c.player && c.player.hasSkill(skill) &&
         damage.by_user && isSlash(damage.card.get()) && damage.to && !damage.to->isNude();
}

bool onUse(const Skill& skill, TriggerCall& c) {
  DamageData& damage = c.data<DamageData>();
  // Comes before any card is chosen, so the damage stays prevented even when the loop below ends
  // early.
  damage.preventDamage();
  Player* to = damage.to;
  // The conditions are tested anew each round because the first throw can change them: a target
  // with one card loses it in round 0, and round 1 stops at isNude().
  for (int i = 0; i < 2; ++i) {
    if (c.player.dead() || !to || to->dead() || to->isNude()) break;
    const int id = c.room.asks().askToChooseCard(
        c.player, {.target = to, .flag = Value("he"), .skill_name = skill.name});
    if (id <= 0) break;
    c.room.throwCard(std::vector<int>{id}, to, {.skillName = skill.name, .thrower = &c.player});
  }
  return true;
}

// Throwing up to two of the damaged player's cards must be worth more, by
// a tenth, than the damage itself.
std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  const DamageData* damage = strategy::resolving<DamageData>(ai);
  if (!damage || !damage->to) return false;
  Player& to = *damage->to;
  AIAskToChooseCardsParams params{.cards = strategy::handAndEquip(to),
                                  .skill_name = "#ice_sword_skill"};
  const int n = static_cast<int>(std::min<size_t>(2, params.cards.size()));
  // Set after params is built because the bounds depend on its card count: one card gives n = 1,
  // five give n = 2, and min = max asks for exactly n.
  params.data = {.min = n,
                 .max = n,
                 .toArea = CardArea::DiscardPile,
                 .reason = ReasonDiscard,
                 .proposer = &ai.player()};
  const std::vector<int> chosen = ai.askToChooseCards(params).chosen;
  const double discard = ai.getBenefitOfEvents([&](AIGameLogic& logic) {
    logic.throwCard(chosen, &to, {.skillName = "#ice_sword_skill", .thrower = &ai.player()});
  });
  const double hurt = ai.getBenefitOfEvents([&](AIGameLogic& logic) {
    (void)logic.hp().damage(makeRecord<DamageData>(DamageDataSpec{.from = damage->from,
                                                                  .to = &to,
                                                                  .damage = damage->damage,
                                                                  .card = damage->card,
                                                                  .damageType = damage->damageType,
                                                                  .skillName = damage->skillName}));
  });
  // The factor weighs the discard side: 100 against 105 gives 110 > 105 and invokes. A negative
  // discard value is pushed lower instead.
  return 1.1 * discard > hurt;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "#ice_sword_skill", .attached_equip = "ice_sword"});
  skel->addEffect(DetermineDamageCaused(),
                  TriggerSpec{.can_trigger = &canTrigger, .on_use = &onUse});
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::standard_cards::ice_sword
