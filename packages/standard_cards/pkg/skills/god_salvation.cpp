// God salvation: every wounded player recovers 1 hp, the user included.
#include "packages/standard_cards/pkg/skills/trick_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::god_salvation {
namespace {

// An unwounded target is passed over before any nullification is asked.
bool aboutToEffect(const Skill&, RoomActions&, CardEffectData& effect) {
  return !effect.to || !effect.to->isWounded();
}

void onEffect(const Skill&, RoomActions& room, CardEffectData& effect) {
  recoverTarget(room, effect, "god_salvation_skill");
}

// Usable with nobody wounded; a wounded user and other seat both recover
// 1. The use admits no nullification.
void selfTest(RoomActions& room, Player& self) {
  std::shared_ptr<Card> card = rulesetEngine().cloneCard("god_salvation", Suit::Heart, 1);
  for (Player* p : room.queries().getAlivePlayers()) p->setHp(4), p->setMaxHp(p->hp());
  QD_CHECK(self.canUse(*card));
  for (Player* p : room.queries().getAlivePlayers()) p->setHp(3);
  CardUseData use{.from = &self, .card = card};
  use.prohibitedCardNames.push_back("nullification");
  room.uses().useCard(use);
  for (Player* p : room.queries().getAlivePlayers()) QD_CHECK_EQ(p->hp(), 4);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "god_salvation_skill"});
  skel->addEffect("cardskill", CardSkillSpec{.prompt = SkillPrompt("#god_salvation_skill"),
                                             .can_use = &fixedTargetCanUse,
                                             .mod_target_filter = &anyTarget,
                                             .about_to_effect = &aboutToEffect,
                                             .on_effect = &onEffect});
  skel->addTest(&selfTest);
  strategy::addCardStrategy(*skel, {.keep_value = 3.32, .use_value = 2, .use_priority = 1.1}, [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
    strategy::simulateRecover(logic, effect, /*woundedOnly=*/true);
  });
  return skel;
}

}  // namespace qd::standard_cards::god_salvation
