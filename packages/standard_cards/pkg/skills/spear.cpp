// Spear: any two cards not in the equipment area serve as a slash, to use
// or to play.
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::standard_cards::spear {
namespace {

// With none or one card selected another may join; at two every further card is refused. Equipped
// cards are refused by id at any point.
bool cardFilter(const Skill&, const Player& player, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  return selected.size() < 2 && !contains(player.getCardIds(PlayerCardArea::Equip), id);
}

std::shared_ptr<Card> viewAs(const Skill&, const Player&, std::span<const int> cards,
                             std::span<const Card* const>) {
  // Until exactly two cards are chosen there is no slash to offer, so a partial selection gives
  // null.
  if (cards.size() != 2) return nullptr;
  // The slash is made without a suit or number of its own; the two chosen cards are attached to it
  // as subcards.
  std::shared_ptr<Card> slash = rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt);
  slash->addSubcards(cards);
  slash->setSkillName("spear");
  return slash;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  // The skill's name ends in "&" and differs from the equipment's name "spear", which is also the
  // name viewAs puts on the slash.
  auto skel = CreateSkill({.name = "spear_skill&", .attached_equip = "spear"});
  skel->addEffect("viewas", ViewAsSpec{.handly_pile = true,
                                       .card_filter = &cardFilter,
                                       .prompt = SkillPrompt(std::string("#spear_skill&")),
                                       .view_as = &viewAs,
                                       .pattern = "slash",
                                       .mute_card = false});
  return skel;
}

}  // namespace qd::standard_cards::spear
