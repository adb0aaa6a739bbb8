// Handing out cards at will: the chosen hand and equipment cards go to the
// targets in even runs, or onto the draw pile when nobody is chosen.
#include "packages/test/skills/debug_common.h"

namespace qd::test::test_rende {
namespace {

bool cardFilter(const Skill&, const Player& player, int id, std::span<const int>,
                std::span<const int64_t>) {
  const std::vector<int> own = player.getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip});
  return std::find(own.begin(), own.end(), id) != own.end();
}

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player* from = use.from;
  if (!from || use.cards.empty()) return;
  if (use.tos.empty()) {
    // One move: each card goes on top in turn, so the last chosen ends on top.
    room.moveCardTo(
        use.cards, CardArea::DrawPile, nullptr,
        {.reason = ReasonPut, .skillName = "test_rende", .visible = false, .proposer = from});
    return;
  }
  // Runs in selection order; the first (m mod n) targets get one card more.
  const size_t n = use.tos.size();
  const size_t m = use.cards.size();
  size_t next = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t count = m / n + (i < m % n ? 1 : 0);
    if (count == 0) continue;
    const std::span<const int> run(use.cards.data() + next, count);
    next += count;
    room.moveCardTo(
        run, CardArea::PlayerHand, use.tos[i],
        {.reason = ReasonGive, .skillName = "test_rende", .visible = false, .proposer = from});
  }
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  loadUnitTexts("test_rende");
  auto skel = CreateSkill({.name = "test_rende"});
  skel->addEffect("active", ActiveSpec{.anim_type = "support",
                                       .min_target_num = 0,
                                       .min_card_num = 1,
                                       .include_equip = true,
                                       .card_filter = &cardFilter,
                                       .target_filter = &anyOther,
                                       .prompt = SkillPrompt(std::string("#test_rende-active")),
                                       .on_use = &onUse});
  return skel;
}

}  // namespace qd::test::test_rende
