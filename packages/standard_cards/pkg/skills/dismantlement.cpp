// Dismantlement: the user discards one card of another player's hand,
// equipment or judge area.
#include "packages/standard_cards/pkg/skills/card_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::dismantlement {
namespace {

// The filter admits another player who has at least one card in some area, and the effect lets the
// user pick one card there and throws it. takeTargetCard does the choosing and leaves the id in
// the effect's extra data under "dismantlement_card" before the card is thrown. The AI strategy
// follows the same two steps on its simulated state.
bool modTargetFilter(const Skill&, const Player& player, const Player& to, std::span<const int64_t>,
                     const Card&, const Value&) {
  return &to != &player && !to.isAllNude();
}

void onEffect(const Skill&, RoomActions& room, CardEffectData& effect) {
  const int id = takeTargetCard(room, effect, "dismantlement_skill", "dismantlement_card");
  // The target may have died or lost his last card since he was chosen; the pick then yields 0 and
  // nothing is thrown.
  if (id <= 0) return;
  const int ids[] = {id};
  room.throwCard(ids, effect.to, {.skillName = "dismantlement_skill", .thrower = effect.from});
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "dismantlement_skill"});
  skel->addEffect("cardskill", CardSkillSpec{.target_num = 1,
                                             .target_filter = &defaultTargetFilter,
                                             .prompt = SkillPrompt("#dismantlement_skill"),
                                             .mod_target_filter = &modTargetFilter,
                                             .on_effect = &onEffect});
  strategy::addCardStrategy(
      *skel, {.keep_value = 3.44, .use_value = 5.6, .use_priority = 4.4},
      [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
        // The pick is weighed as a move to the discard pile, matching the throw below; an id of 0
        // ends the simulation without a change.
        const int id = strategy::pickTargetCard(logic, effect, CardArea::DiscardPile, nullptr,
                                                ReasonDiscard, "dismantlement_skill");
        if (!id) return;
        const int ids[] = {id};
        logic.throwCard(ids, effect.to, {.skillName = "dismantlement_skill", .thrower = effect.from});
      });
  return skel;
}

}  // namespace qd::standard_cards::dismantlement
