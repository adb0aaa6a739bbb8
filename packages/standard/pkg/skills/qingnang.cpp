// Green satchel: once per phase, discard a hand card to have a wounded
// player (the holder too) recover 1 hp.
#include "packages/standard/pkg/skills/hero_second_lot.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::qingnang {
namespace {

// An active skill that trades one hand card for 1 hp, together with the strategy by which the AI
// plays it. The two filters limit what may be picked, and the use discards first and heals second.
// The strategy simulates those same two steps to choose a card and a target and to put a value on
// the use.
bool cardFilter(const Skill&, const Player& player, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  return selected.empty() && inHand(player, id) && !player.prohibitDiscard(id);
}

bool targetFilter(const Skill&, const Player&, const Player& to, std::span<const int64_t> selected,
                  std::span<const int>, const Card*, const Value&) {
  return selected.empty() && to.isWounded();
}

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player* from = use.from;
  if (!from || use.tos.empty()) return;
  Player* to = use.tos.front();
  room.throwCard(use.cards, from, {.skillName = "qingnang"});
  // The discard comes first, so the target's state is checked again before healing; if he is dead
  // or no longer wounded, the card is spent without effect.
  if (to->dead() || !to->isWounded()) return;
  room.hp().recover(makeRecord<RecoverData>(
      RecoverDataSpec{.who = to, .num = 1, .recoverBy = from, .skillName = "qingnang"}));
}

// The first cheap card for the hp of the target where that is worth most.
Outcome<ActiveDecision> think(ActiveStrategy&, SmartAI& ai) {
  Player& self = ai.player();
  const std::vector<int> enabled = ai.getEnabledCards();
  const std::vector<Player*> targets = ai.getEnabledTargets();
  if (enabled.empty() || targets.empty()) return {.result = std::nullopt, .value = -1000};
  // Takes the first card valued under 45 in the order given, not the cheapest: values 50, 44, 10
  // pick the 44.
  const auto cheap = std::find_if(enabled.begin(), enabled.end(),
                                  [&ai](int id) { return ai.getCardValue(id) < 45; });
  // With no card under 45 the AI gives up the skill, however much a heal would be worth.
  if (cheap == enabled.end()) return {.result = std::nullopt, .value = -1000};
  const int ids[] = {*cheap};
  // The discard is the same whoever is healed: simulated once.
  const double discard = ai.getBenefitOfEvents([&](AIGameLogic& logic) {
    logic.throwCard(ids, &self, {.skillName = "qingnang"});
  });
  Player* best = nullptr;
  double bestValue = 0;
  for (Player* to : targets) {
    // The shared discard value leaves the ranking of targets unchanged but makes the result a net
    // one: a discard of -30 and a heal of 80 give 50.
    const double value = discard + ai.getBenefitOfEvents([&](AIGameLogic& logic) {
      (void)logic.hp().recover(makeRecord<RecoverData>(
          RecoverDataSpec{.who = to, .num = 1, .recoverBy = &self, .skillName = "qingnang"}));
    });
    // The first target is accepted whatever its value, so best is set even when all values are
    // negative; on a tie the earlier target stays.
    if (!best || value > bestValue) {
      best = to;
      bestValue = value;
    }
  }
  return {.result = ActiveDecision{.cards = std::vector<int>{*cheap},
                                   .targets = std::vector<Player*>{best}},
          .value = bestValue};
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "qingnang"});
  // One use per phase, with exactly one card and one target, which is why the filters refuse a
  // second pick.
  skel->addEffect("active", ActiveSpec{.anim_type = "support",
                                       .max_phase_use_time = UseLimit(1),
                                       .target_num = 1,
                                       .card_num = 1,
                                       .card_filter = &cardFilter,
                                       .target_filter = &targetFilter,
                                       .prompt = SkillPrompt(std::string("#qingnang-active")),
                                       .on_use = &onUse});
  skel->addAI(ai::newActiveStrategy({.think = &think}));
  return skel;
}

}  // namespace qd::standard::qingnang
