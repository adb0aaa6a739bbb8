// Peach: one hp back, for a wounded user or, during a rescue, for the dying
// player the request fixes as its target.
#include <fmt/format.h>

#include "packages/standard_cards/pkg/skills/card_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::peach {
namespace {

bool canUse(const Skill& skill, const Player& player, const Card& card, const Value& extra) {
  return util::CanUseToSelf(skill, player, card, extra);
}

bool modTargetFilter(const Skill&, const Player&, const Player& to, std::span<const int64_t>,
                     const Card&, const Value&) {
  return to.isWounded();
}

std::string prompt(const Skill&, const Player&, std::span<const int>, std::span<const int64_t>,
                   const Value& extra) {
  if (flagOf(extra, "analepticRecover"))
    if (std::optional<int64_t> dying = firstIdOf(extra, "must_targets"))
      return fmt::format("#peach_dying::{}", *dying);
  return "#peach_skill";
}

void onEffect(const Skill&, RoomActions& room, CardEffectData& effect) {
  recoverTarget(room, effect, "peach_skill");
}

// Not usable at full hp in the play phase; once wounded, usable, and 2 of
// 4 becomes 3.
void selfTest(RoomActions& room, Player& self) {
  self.setHp(4), self.setMaxHp(self.hp());
  self.setPhase(Phase::Play);
  std::shared_ptr<Card> card = rulesetEngine().cloneCard("peach", Suit::Heart, 3);
  QD_CHECK(!self.canUse(*card));
  self.setHp(2);
  QD_CHECK(self.canUse(*card));
  CardUseData use{.from = &self, .card = card};
  use.addTarget(self);
  room.uses().useCard(use);
  QD_CHECK_EQ(self.hp(), 3);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "peach_skill"});
  skel->addEffect("cardskill", CardSkillSpec{.prompt = SkillPrompt(&prompt),
                                             .can_use = &canUse,
                                             .mod_target_filter = &modTargetFilter,
                                             .on_effect = &onEffect});
  skel->addTest(&selfTest);
  strategy::addCardStrategy(*skel, {.keep_value = 7, .use_value = 6, .use_priority = 0.9}, [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
    strategy::simulateRecover(logic, effect, /*woundedOnly=*/false);
  });
  return skel;
}

}  // namespace qd::standard_cards::peach
