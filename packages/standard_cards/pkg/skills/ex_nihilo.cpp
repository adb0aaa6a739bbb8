// Ex nihilo: the user draws 2 cards.
#include "packages/standard_cards/pkg/skills/card_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::ex_nihilo {
namespace {

// The card is used on oneself without choosing a target, and the effect draws for effect.to,
// whoever that is by then. The self-test runs a whole use through the room, and the AI strategy
// repeats the draw on its simulated state.
void onEffect(const Skill&, RoomActions& room, CardEffectData& effect) {
  if (!effect.to || effect.to->dead()) return;
  room.drawCards(*effect.to, 2, {.skillName = "ex_nihilo_skill"});
}

// Used on oneself, it leaves two more cards in hand. Its effect here admits
// no nullification.
void selfTest(RoomActions& room, Player& self) {
  // The pile has to be dealt before the use, or the draw could find no cards.
  dealDrawPile(self);
  std::shared_ptr<Card> card = rulesetEngine().cloneCard("ex_nihilo", Suit::Heart, 7);
  QD_CHECK(self.canUse(*card));
  // The cloned card is never in the hand, so playing it takes nothing away: a hand of 4 must end
  // at 6, not 5.
  const size_t before = self.getCardIds(PlayerCardArea::Hand).size();
  CardUseData use{.from = &self, .card = card};
  use.addTarget(self);
  use.prohibitedCardNames.push_back("nullification");
  room.uses().useCard(use);
  QD_CHECK_EQ(self.getCardIds(PlayerCardArea::Hand).size(), before + 2);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "ex_nihilo_skill"});
  // With no target filter given, usability rests on the use-to-self test, and the target rule
  // accepts every player.
  skel->addEffect("cardskill",
                  CardSkillSpec{.prompt = SkillPrompt("#ex_nihilo_skill"),
                                .can_use =
                                    [](const Skill& skill, const Player& player, const Card& card,
                                       const Value& extra) {
                                      return util::CanUseToSelf(skill, player, card, extra);
                                    },
                                .mod_target_filter = [](const Skill&, const Player&, const Player&,
                                                        std::span<const int64_t>, const Card&,
                                                        const Value&) { return true; },
                                .on_effect = &onEffect});
  skel->addTest(&selfTest);
  strategy::addCardStrategy(*skel, {.keep_value = 3.9, .use_value = 10, .use_priority = 9.3}, [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
    // The count of 2 is written separately from the one in onEffect, so a change to either has to
    // be made in both.
    if (effect.to) logic.drawCards(*effect.to, 2, {.skillName = "ex_nihilo_skill"});
  });
  return skel;
}

}  // namespace qd::standard_cards::ex_nihilo
