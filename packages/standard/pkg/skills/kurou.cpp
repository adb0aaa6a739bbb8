// Self-injury: as often as he likes, the owner loses 1 hp; if he lives on,
// he draws 2 cards.
#include <string>

#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::kurou {
namespace {

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player& owner = *use.from;
  room.hp().loseHp(owner, 1, "kurou");
  if (!owner.dead()) room.drawCards(owner, 2, {.skillName = "kurou"});
}

// Worth the hp when the two cards make up for it.
Outcome<ActiveDecision> think(ActiveStrategy&, SmartAI& ai) {
  Player& self = ai.player();
  const double value = ai.getBenefitOfEvents([&self](AIGameLogic& logic) {
    (void)logic.hp().loseHp(self, 1, "kurou");
    logic.drawCards(self, 2, {.skillName = "kurou"});
  });
  return {.result = ActiveDecision{.cards = std::vector<int>{}, .targets = std::vector<Player*>{}},
          .value = value};
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "kurou"});
  skel->addEffect(
      "active", ActiveSpec{.anim_type = "drawcard",
                           .target_num = 0,
                           .card_num = 0,
                           .card_filter = [](const Skill&, const Player&, int, std::span<const int>,
                                             std::span<const int64_t>) { return false; },
                           .prompt = SkillPrompt(std::string("#kurou-active")),
                           .on_use = &onUse});
  skel->addAI(ai::newActiveStrategy({.think = &think}));
  return skel;
}

}  // namespace qd::standard::kurou
