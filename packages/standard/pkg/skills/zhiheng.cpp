// Balance of power: once per phase, discard any cards and draw as many.
#include "packages/standard/pkg/skills/hero_second_lot.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::zhiheng {
namespace {

// The upper limit follows the cards held at the moment: four in hand and two equipped allow up to
// six.
int ownCount(const Skill&, const Player& player) {
  return player.getHandcardNum() +
         static_cast<int>(player.getCardIds(PlayerCardArea::Equip).size());
}

// The current selection is not looked at, because the number of cards is bounded by min_card_num
// and ownCount instead.
bool cardFilter(const Skill&, const Player& player, int id, std::span<const int>,
                std::span<const int64_t>) {
  return !player.prohibitDiscard(id);
}

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player* from = use.from;
  if (!from || use.cards.empty()) return;
  room.throwCard(use.cards, from, {.skillName = "zhiheng"});
  // Losing cards can set off other effects, so the holder may be dead by now and must not draw.
  if (from->dead()) return;
  // The draw is counted from the cards chosen for the use: three chosen give three new ones.
  room.drawCards(*from, static_cast<int>(use.cards.size()), {.skillName = "zhiheng"});
}

// Every cheap card for as many new ones.
Outcome<ActiveDecision> think(ActiveStrategy&, SmartAI& ai) {
  Player& self = ai.player();
  std::vector<int> cards;
  // The limit is strict: a card valued 44 is given up, one valued 45 is kept.
  for (int id : ai.getEnabledCards())
    if (ai.getCardValue(id) < 45) cards.push_back(id);
  // No card is no use of the skill: an empty selection is no valid reply.
  if (cards.empty()) return {.result = std::nullopt, .value = -1000};
  // The trial runs discard and draw in the same order as onUse. It captures cards by reference, so
  // the list may be moved into the decision only after this call has returned.
  const double value = ai.getBenefitOfEvents([&](AIGameLogic& logic) {
    logic.throwCard(cards, &self, {.skillName = "zhiheng", .thrower = &self});
    logic.drawCards(self, static_cast<int>(cards.size()), {.skillName = "zhiheng"});
  });
  return {.result = ActiveDecision{.cards = std::move(cards), .targets = std::vector<Player*>{}},
          .value = value};
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "zhiheng"});
  skel->addEffect("active", ActiveSpec{.anim_type = "drawcard",
                                       .max_phase_use_time = UseLimit(1),
                                       .min_card_num = 1,
                                       .max_card_num = &ownCount,
                                       .card_filter = &cardFilter,
                                       .prompt = SkillPrompt(std::string("#zhiheng-active")),
                                       .on_use = &onUse});
  skel->addAI(ai::newActiveStrategy({.think = &think}));
  return skel;
}

}  // namespace qd::standard::zhiheng
