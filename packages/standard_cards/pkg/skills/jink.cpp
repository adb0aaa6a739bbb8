// Jink: never used of the player's own accord; used in answer, it cancels
// the effect it answers (above all a slash's).
#include "packages/standard_cards/pkg/skills/card_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::jink {
namespace {

// Not usable in the play phase, and a jink that answers nothing changes
// nothing.
void selfTest(RoomActions& room, Player& self) {
  self.setHp(4), self.setMaxHp(self.hp());
  self.setPhase(Phase::Play);
  std::shared_ptr<Card> card = rulesetEngine().cloneCard("jink", Suit::Heart, 2);
  QD_CHECK(!self.canUse(*card));
  CardUseData use{.from = &self, .card = card};
  room.uses().useCard(use);
  QD_CHECK_EQ(self.hp(), 4);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "jink_skill"});
  skel->addEffect("cardskill", CardSkillSpec{.can_use = [](const Skill&, const Player&, const Card&,
                                                           const Value&) { return false; },
                                             .on_effect = &cancelAnswered});
  skel->addTest(&selfTest);
  strategy::addCardStrategy(*skel, {.keep_value = 5.2, .use_value = 8.9, .use_priority = 0});
  return skel;
}

}  // namespace qd::standard_cards::jink
