// Nullification: never used of the player's own accord; used in answer to
// a trick's effect, it cancels that effect.
#include "packages/standard_cards/pkg/skills/card_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::nullification {
namespace {

// Not usable of one's own accord; used in answer to an ex_nihilo's effect,
// it cancels it. The nullification's own effect here admits no answer.
void selfTest(RoomActions& room, Player& self) {
  const Engine& engine = rulesetEngine();
  std::shared_ptr<Card> card = engine.cloneCard("nullification", Suit::Spade, 11);
  QD_CHECK(!self.canUse(*card));
  auto answered = makeRecord<CardEffectRecord>(CardEffectData{
      .from = &self, .card = engine.cloneCard("ex_nihilo", Suit::Heart, 7), .to = &self});
  CardUseData use{.from = &self, .card = card, .toCard = answered->card};
  use.responseToEvent = EffectRef(*answered);
  use.prohibitedCardNames.push_back("nullification");
  room.uses().useCard(use);
  QD_CHECK(answered->isCancellOut);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "nullification_skill"});
  skel->addEffect("cardskill", CardSkillSpec{.can_use = [](const Skill&, const Player&, const Card&,
                                                           const Value&) { return false; },
                                             .on_effect = &cancelAnswered});
  skel->addTest(&selfTest);
  strategy::addCardStrategy(*skel, {.keep_value = 3.9, .use_value = 8, .use_priority = 0});
  return skel;
}

}  // namespace qd::standard_cards::nullification
