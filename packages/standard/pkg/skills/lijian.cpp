// Seed of animosity: once per phase the owner discards a card, and the
// second of two chosen male players duels the first; no nullification may
// answer that duel.
#include <string>

#include "packages/standard/pkg/skills/hero_common.h"

namespace qd::standard::lijian {
namespace {

bool cardFilter(const Skill&, const Player& player, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  // Requiring an empty selection caps the choice at one card, and cards he may not discard are
  // refused here because onUse throws the chosen one.
  return selected.empty() && !player.prohibitDiscard(id);
}

// The second chosen must be able to use a duel on the first.
bool targetFilter(const Skill&, const Player& player, const Player& to,
                  std::span<const int64_t> selected, std::span<const int>, const Card*,
                  const Value&) {
  if (&to == &player || !to.isMale() || selected.size() >= 2) return false;
  // The first male is accepted without asking whether anybody could duel him; that is tested when
  // the second is picked.
  if (selected.empty()) return true;
  const AbstractRoom* room = player.room();
  const Player* first = room ? room->playerById(selected.front()) : nullptr;
  if (!first || first == &to) return false;
  // The direction matters: if player 3 is chosen and then player 5, it is 5 who must be able to
  // use a duel on 3, just as onUse later builds it.
  return to.canUseTo(*hero::virtualCard("duel", "lijian"), *first);
}

Value targetTip(const Skill&, const Player&, const Player& to, std::span<const int64_t> selected,
                std::span<const int>, const Card*, bool selectable, const Value&) {
  // This comes before the selectable test because targetFilter rejects a player who is already the
  // first choice, and he would otherwise lose his tip.
  if (!selected.empty() && selected.front() == to.id()) return Value("lijian_tip_1");
  if (!selectable) return Value();
  return Value(selected.empty() ? "lijian_tip_1" : "lijian_tip_2");
}

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player& owner = *use.from;
  // The cost is paid before anything else is checked, so the card stays discarded even when no
  // duel follows.
  room.throwCard(use.cards, &owner, {.skillName = "lijian", .thrower = &owner});
  if (use.tos.size() != 2) return;
  Player& first = *use.tos[0];
  Player& second = *use.tos[1];
  // Checked after the discard, since effects set off by it may have killed either player.
  if (first.dead() || second.dead()) return;
  CardUseData duel{.from = &second, .card = hero::virtualCard("duel", "lijian")};
  duel.addTarget(first);
  // The ban travels with the use data, so it has to be in place before useCard runs.
  duel.prohibitedCardNames.push_back("nullification");
  room.uses().useCard(duel);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "lijian"});
  // The counts of two targets and one card agree with the limits in the two filters and with the
  // size check in onUse.
  skel->addEffect("active", ActiveSpec{.anim_type = "offensive",
                                       .max_phase_use_time = 1,
                                       .target_num = 2,
                                       .card_num = 1,
                                       .card_filter = &cardFilter,
                                       .target_filter = &targetFilter,
                                       .prompt = SkillPrompt(std::string("#lijian-active")),
                                       .on_use = &onUse,
                                       .target_tip = &targetTip});
  return skel;
}

}  // namespace qd::standard::lijian
