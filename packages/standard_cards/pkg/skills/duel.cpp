// Duel: the target and the user play slashes in turn, the target first,
// until one of them fails; he takes 1 damage from the other.
#include <fmt/format.h>

#include "packages/standard_cards/pkg/skills/card_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::duel {
namespace {

bool modTargetFilter(const Skill&, const Player& player, const Player& to, std::span<const int64_t>,
                     const Card&, const Value&) {
  return &to != &player;
}

// Whether the responder played every slash the effect asks of him.
bool playsAllSlashes(RoomActions& room, CardEffectData& effect, Player& responder) {
  const int times = effect.getResponseTimes(&responder);
  for (int i = 1; i <= times; ++i) {
    AskToUseCardParams params{.skill_name = "slash", .pattern = "slash", .event_data = &effect};
    if (times > 1) params.prompt = fmt::format("#AskForResponseMultiCard:::slash:{}:{}", i, times);
    std::optional<RespondCardData> response = room.asks().askToResponse(responder, params);
    if (!response) return false;
    room.uses().responseCard(*response);
  }
  return true;
}

void onEffect(const Skill&, RoomActions& room, CardEffectData& effect) {
  if (!effect.from || !effect.to) return;
  Player* responders[] = {effect.to, effect.from};
  int turn = 0;
  while (!responders[turn]->dead() && playsAllSlashes(room, effect, *responders[turn])) turn ^= 1;
  // A turn that passed to a dead responder damages nobody.
  Player* loser = responders[turn];
  if (loser->dead()) return;
  room.hp().damage(cardDamage(responders[turn ^ 1], *loser, effect.card, "duel_skill"));
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "duel_skill"});
  skel->addEffect("cardskill", CardSkillSpec{.target_num = 1,
                                             .target_filter = &defaultTargetFilter,
                                             .prompt = SkillPrompt("#duel_skill"),
                                             .mod_target_filter = &modTargetFilter,
                                             .on_effect = &onEffect});
  strategy::addCardStrategy(*skel, {.keep_value = 3.42, .use_value = 3.7, .use_priority = 2.9}, [](CardSkillStrategy&, AIGameLogic& logic, CardEffectData& effect) {
    strategy::simulateDamage(logic, effect, "duel_skill", static_cast<int>(kNormalDamage),
                             /*withCard=*/false);
  });
  return skel;
}

}  // namespace qd::standard_cards::duel
