// Sow dissension: once per phase the owner has another player name a suit
// and take one of his hand cards; a card of another suit costs that player
// 1 damage.
#include <string>

#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::fanjian {
namespace {

// The card changes hands whatever its suit; only the damage depends on the named one. The target
// may die along the way, so that is tested again after the choice and after the move.
void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player& owner = *use.from;
  if (use.tos.empty()) return;
  Player& to = *use.tos.front();
  // The answer is compared as plain text further down, so these keys must keep the form "log_"
  // plus the suit's name.
  const std::string named =
      room.asks().askToChoice(to, {.choices = {"log_spade", "log_heart", "log_club", "log_diamond"},
                                   .skill_name = "fanjian",
                                   .cancelable = false});
  // With an empty hand there is nothing to take: the use ends here.
  if (owner.isKongcheng() || to.dead()) return;
  const int id = room.asks().askToChooseCard(
      to, {.target = &owner, .flag = Value("h"), .skill_name = "fanjian"});
  const Card* card = id > 0 ? rulesetEngine().getCardById(id) : nullptr;
  if (!card) return;
  const int ids[] = {id};
  room.obtainCard(to, ids,
                  {.visible = true, .reason = ReasonPrey, .proposer = &to, .skillName = "fanjian"});
  // If "log_heart" was named and a spade is taken, "log_spade" differs and the damage follows; a
  // heart gives equal texts and ends the use here.
  const std::string suit = "log_" + std::string(suitString(card->suit));
  if (suit == named || to.dead()) return;
  room.hp().damage(makeRecord<DamageData>(
      DamageDataSpec{.from = &owner, .to = &to, .damage = 1, .skillName = "fanjian"}));
}

// The target who, on average over the owner's hand, gains least by the
// card he takes and loses most by the damage.
Outcome<ActiveDecision> think(ActiveStrategy&, SmartAI& ai) {
  Player& self = ai.player();
  const std::vector<int> hand = self.getCardIds(PlayerCardArea::Hand);
  const std::vector<Player*> targets = ai.getEnabledTargets();
  if (hand.empty() || targets.empty()) return {.result = std::nullopt, .value = -1000};
  size_t precious = 0;
  for (int id : hand)
    if (ai.getCardValue(id) >= 45) ++precious;
  // Gives up when at least four fifths of the hand is worth 45 or more: 4 of 5 cards stops (20 >=
  // 20), 3 of 4 goes on (15 < 16).
  if (precious * 5 >= hand.size() * 4) return {.result = std::nullopt, .value = -1000};
  Player* best = nullptr;
  double bestValue = 0;
  for (Player* to : targets) {
    double gifts = 0;
    for (int id : hand) {
      const int ids[] = {id};
      // Each hand card is tried as a gift on its own, and the sum is divided by the hand size
      // below, because the owner does not control which card is taken.
      gifts += ai.getBenefitOfEvents([&](AIGameLogic& logic) {
        logic.obtainCard(*to, ids,
                         {.visible = true, .reason = ReasonGive, .skillName = "fanjian"});
      });
    }
    const double value =
        gifts / static_cast<double>(hand.size()) + ai.getBenefitOfEvents([&](AIGameLogic& logic) {
          (void)logic.hp().damage(makeRecord<DamageData>(
              DamageDataSpec{.from = &self, .to = to, .damage = 1, .skillName = "fanjian"}));
        });
    // The first target is accepted even at a negative value, so best is never null after the loop.
    // With -30 and then -10, the second replaces the first.
    if (!best || value > bestValue) {
      best = to;
      bestValue = value;
    }
  }
  return {.result = ActiveDecision{.cards = std::vector<int>{}, .targets = std::vector<Player*>{best}},
          .value = bestValue};
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "fanjian"});
  // No card is selected up front: the filter refuses them all and card_num is 0, as the target
  // picks the card during the use.
  skel->addEffect(
      "active",
      ActiveSpec{
          .anim_type = "offensive",
          .max_phase_use_time = 1,
          .target_num = 1,
          .card_num = 0,
          .card_filter = [](const Skill&, const Player&, int, std::span<const int>,
                            std::span<const int64_t>) { return false; },
          .target_filter = [](const Skill&, const Player& player, const Player& to,
                              std::span<const int64_t> selected, std::span<const int>, const Card*,
                              const Value&) { return selected.empty() && &to != &player; },
          .prompt = SkillPrompt(std::string("#fanjian-active")),
          .on_use = &onUse});
  skel->addAI(ai::newActiveStrategy({.think = &think}));
  return skel;
}

}  // namespace qd::standard::fanjian
