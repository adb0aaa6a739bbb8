// Marriage: once per phase the owner discards two hand cards; a wounded
// male player and then the owner, if wounded, each recover 1 hp.
#include <algorithm>
#include <string>
#include <vector>

#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::jieyin {
namespace {

// Tests the player at the moment of healing, since the discard or an earlier recovery may have
// changed his state since he was chosen.
void heal(RoomActions& room, Player& who, Player& by) {
  if (who.dead() || !who.isWounded()) return;
  room.hp().recover(makeRecord<RecoverData>(
      RecoverDataSpec{.who = &who, .num = 1, .recoverBy = &by, .skillName = "jieyin"}));
}

// The discard comes first as the price, then the target's recovery, then the owner's. An unwounded
// owner still pays and heals the target.
void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player& owner = *use.from;
  room.throwCard(use.cards, &owner, {.skillName = "jieyin", .thrower = &owner});
  if (!use.tos.empty()) heal(room, *use.tos.front(), owner);
  heal(room, owner, owner);
}

bool cardFilter(const Skill&, const Player& player, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  // Refuses a third card and any card the owner is not allowed to discard; the hand lookup below
  // then keeps equipment out.
  if (selected.size() >= 2 || player.prohibitDiscard(id)) return false;
  const std::vector<int> hand = player.getCardIds(PlayerCardArea::Hand);
  return std::find(hand.begin(), hand.end(), id) != hand.end();
}

bool targetFilter(const Skill&, const Player& player, const Player& to,
                  std::span<const int64_t> selected, std::span<const int>, const Card*,
                  const Value&) {
  // The owner can't be the target; his own recovery comes from onUse.
  return selected.empty() && &to != &player && to.isWounded() && to.isMale();
}

// Two cheap hand cards for the target's hp (and the owner's) where that
// is worth most.
Outcome<ActiveDecision> think(ActiveStrategy&, SmartAI& ai) {
  Player& self = ai.player();
  const std::vector<int> enabled = ai.getEnabledCards();
  const std::vector<Player*> targets = ai.getEnabledTargets();
  if (enabled.size() <= 1 || targets.empty()) return {.result = std::nullopt, .value = -1000};
  std::vector<int> cards;
  for (int id : enabled) {
    // Takes the first two cards valued under 45 in the order offered, not the two cheapest. Values
    // 50, 30, 40, 10 give the cards worth 30 and 40.
    if (ai.getCardValue(id) >= 45) continue;
    cards.push_back(id);
    if (cards.size() == 2) break;
  }
  // Fewer than two cheap cards: nothing to offer.
  if (cards.size() < 2) return {.result = std::nullopt, .value = -1000};
  Player* best = nullptr;
  double bestValue = 0;
  for (Player* to : targets) {
    // Plays out the whole use for each target, discard included, so its cost is weighed against
    // the recoveries.
    const double value = ai.getBenefitOfEvents([&](AIGameLogic& logic) {
      logic.throwCard(cards, &self, {.skillName = "jieyin", .thrower = &self});
      (void)logic.hp().recover(makeRecord<RecoverData>(
          RecoverDataSpec{.who = to, .num = 1, .recoverBy = &self, .skillName = "jieyin"}));
      // The target was already filtered as wounded, but the owner needs his own test, as in heal.
      if (self.isWounded())
        (void)logic.hp().recover(makeRecord<RecoverData>(
            RecoverDataSpec{.who = &self, .num = 1, .recoverBy = &self, .skillName = "jieyin"}));
    });
    // The first target is taken whatever its value, so a negative best can be returned; the caller
    // sees it in the outcome's value.
    if (!best || value > bestValue) {
      best = to;
      bestValue = value;
    }
  }
  return {.result = ActiveDecision{.cards = std::move(cards), .targets = std::vector<Player*>{best}},
          .value = bestValue};
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "jieyin"});
  // The card and target counts match the filters' limits of two and one, and think returns the
  // same numbers.
  skel->addEffect("active", ActiveSpec{.anim_type = "support",
                                       .max_phase_use_time = 1,
                                       .target_num = 1,
                                       .card_num = 2,
                                       .card_filter = &cardFilter,
                                       .target_filter = &targetFilter,
                                       .prompt = SkillPrompt(std::string("#jieyin-active")),
                                       .on_use = &onUse});
  skel->addAI(ai::newActiveStrategy({.think = &think}));
  return skel;
}

}  // namespace qd::standard::jieyin
