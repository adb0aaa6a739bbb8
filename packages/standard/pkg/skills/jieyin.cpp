// Marriage: once per phase the owner discards two hand cards; a wounded
// male player and then the owner, if wounded, each recover 1 hp.
#include <algorithm>
#include <string>
#include <vector>

#include "packages/standard/pkg/skills/hero_common.h"

namespace qd::standard::jieyin {
namespace {

void heal(RoomActions& room, Player& who, Player& by) {
  if (who.dead || !who.isWounded()) return;
  room.recover(makeRecord<RecoverData>(
      RecoverDataSpec{.who = &who, .num = 1, .recoverBy = &by, .skillName = "jieyin"}));
}

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player& owner = *use.from;
  room.throwCard(use.cards, &owner, {.skillName = "jieyin", .thrower = &owner});
  if (!use.tos.empty()) heal(room, *use.tos.front(), owner);
  heal(room, owner, owner);
}

bool cardFilter(const Skill&, const Player& player, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  if (selected.size() >= 2 || player.prohibitDiscard(id)) return false;
  const std::vector<int> hand = player.getCardIds(PlayerCardArea::Hand);
  return std::find(hand.begin(), hand.end(), id) != hand.end();
}

bool targetFilter(const Skill&, const Player& player, const Player& to,
                  std::span<const int64_t> selected, std::span<const int>, const Card*,
                  const Value&) {
  return selected.empty() && &to != &player && to.isWounded() && to.isMale();
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "jieyin"});
  skel->addEffect("active", ActiveSpec{.anim_type = "support",
                                       .max_phase_use_time = 1,
                                       .target_num = 1,
                                       .card_num = 2,
                                       .card_filter = &cardFilter,
                                       .target_filter = &targetFilter,
                                       .prompt = SkillPrompt(std::string("#jieyin-active")),
                                       .on_use = &onUse});
  return skel;
}

}  // namespace qd::standard::jieyin
