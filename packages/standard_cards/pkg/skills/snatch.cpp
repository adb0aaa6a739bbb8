// Snatch: the user takes one card of the hand, equipment or judge area of a
// player at distance 1, face down.
#include "packages/standard_cards/pkg/skills/card_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::snatch {
namespace {

// The user and a target with nothing in hand, equipment or judge area are refused first, so
// bypass_distances lifts the distance test only. The false passed to withinDistanceLimit asks for
// plain distance, where the slash's filter passes true for the attack range.
bool modTargetFilter(const Skill& skill, const Player& player, const Player& to,
                     std::span<const int64_t>, const Card& card, const Value& extra) {
  if (&to == &player || to.isAllNude()) return false;
  return flagOf(extra, "bypass_distances") ||
         cardSkill(skill).withinDistanceLimit(player, false, card, &to);
}

void onEffect(const Skill&, RoomActions& room, CardEffectData& effect) {
  const int id = takeTargetCard(room, effect, "snatch_skill", "snatch_card");
  // No id above 0 means no card was taken, and the effect ends without a move.
  if (id <= 0) return;
  const int ids[] = {id};
  // The move is made with visible false, so the card goes over face down, with the user as both
  // receiver and proposer.
  room.obtainCard(*effect.from, ids,
                  {.visible = false,
                   .reason = ReasonPrey,
                   .proposer = effect.from,
                   .skillName = "snatch_skill"});
}

// A snatch on the other seat, whose only card is card 1, puts card 1 into
// the user's hand. Its effect here admits no nullification.
void selfTest(RoomActions& room, Player& self) {
  // The last checks compare the user's whole hand with {1}, so he must hold nothing else by then.
  dealDrawPile(self);
  Player* other = room.queries().getOtherPlayers(self)[0];
  const int ids[] = {1};
  // The card has to be moved before the target filter is asked: modTargetFilter refuses a target
  // with no card in any area.
  room.obtainCard(*other, ids);
  std::shared_ptr<Card> card = rulesetEngine().cloneCard("snatch", Suit::Spade, 3);
  QD_CHECK(card->getSkill(&self)->targetFilter(self, *other, {}, {}, *card, Value()));
  CardUseData use{.from = &self, .card = card};
  use.addTarget(*other);
  use.prohibitedCardNames.push_back("nullification");
  room.uses().useCard(use);
  // Both ends are checked: the hand must be exactly card 1, and the other seat must be left with
  // no card in any area.
  QD_CHECK(self.getCardIds(PlayerCardArea::Hand) == std::vector<int>{1});
  QD_CHECK(other->isAllNude());
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "snatch_skill"});
  // The distance_limit of 1 is what modTargetFilter tests through withinDistanceLimit, unless
  // bypass_distances is set.
  skel->addEffect("cardskill", CardSkillSpec{.target_num = 1,
                                             .target_filter = &defaultTargetFilter,
                                             .prompt = SkillPrompt("#snatch_skill"),
                                             .distance_limit = 1,
                                             .mod_target_filter = &modTargetFilter,
                                             .on_effect = &onEffect});
  skel->addTest(&selfTest);
  strategy::addCardStrategy(
      *skel, {.keep_value = 3.46, .use_value = 9, .use_priority = 4.3},
      [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
        // The user is dereferenced as the receiver below, so a simulated effect without one ends
        // here.
        if (!effect.from) return;
        const int id = strategy::pickTargetCard(logic, effect, CardArea::PlayerHand, effect.from,
                                                ReasonPrey, "snatch_skill");
        // pickTargetCard gives 0 for a missing target, a target without cards or an empty choice;
        // none of these leaves a card to move.
        if (!id) return;
        const int ids[] = {id};
        // The simulated move carries the same visibility, reason, proposer and skill name as
        // onEffect, so a change to one belongs in the other too.
        logic.obtainCard(*effect.from, ids,
                         {.visible = false, .reason = ReasonPrey, .proposer = effect.from,
                          .skillName = "snatch_skill"});
      });
  return skel;
}

}  // namespace qd::standard_cards::snatch
