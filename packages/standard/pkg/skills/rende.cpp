// Benevolence: give any hand cards to another player, face down; the give
// that brings the phase's total to two or more heals the holder once.
#include "packages/standard/pkg/skills/hero_second_lot.h"

namespace qd::standard::rende {
namespace {

// The cards given in the current phase; hidden, cleared as the phase ends.
constexpr std::string_view kGivenMark = "_rende_cards-phase";

int handCount(const Skill&, const Player& player) { return player.getHandcardNum(); }

bool cardFilter(const Skill&, const Player& player, int id, std::span<const int>,
                std::span<const int64_t>) {
  return inHand(player, id);
}

bool targetFilter(const Skill&, const Player& player, const Player& to,
                  std::span<const int64_t> selected, std::span<const int>, const Card*,
                  const Value&) {
  return selected.empty() && &to != &player;
}

void onUse(const Skill&, RoomActions& room, SkillUseData& use) {
  Player* from = use.from;
  if (!from || use.tos.empty() || use.cards.empty()) return;
  const int64_t before = from->getMark(kGivenMark).intOr(0);
  room.moveCardTo(use.cards, CardArea::PlayerHand, use.tos.front(),
                  {.reason = ReasonGive, .skillName = "rende", .visible = false, .proposer = from});
  const int64_t after = before + static_cast<int64_t>(use.cards.size());
  room.board().setPlayerMarkForOwner(*from, kGivenMark, Value(after));
  if (before >= 2 || after < 2 || from->dead() || !from->isWounded()) return;
  room.hp().recover(makeRecord<RecoverData>(
      RecoverDataSpec{.who = from, .num = 1, .recoverBy = from, .skillName = "rende"}));
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "rende"});
  skel->addEffect("active", ActiveSpec{.anim_type = "support",
                                       .target_num = 1,
                                       .min_card_num = 1,
                                       .max_card_num = &handCount,
                                       .card_filter = &cardFilter,
                                       .target_filter = &targetFilter,
                                       .prompt = SkillPrompt(std::string("#rende-active")),
                                       .on_use = &onUse});
  return skel;
}

}  // namespace qd::standard::rende
