// The card skill of every equipment card: usable while the user has a free,
// unsealed slot of the card's sub-type; the use-card executor puts the card
// into his equipment area.
#include "packages/standard_cards/pkg/skills/card_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::default_equip_skill {
namespace {

bool canUse(const Skill& skill, const Player& player, const Card& card, const Value& extra) {
  return util::CanUseToSelf(skill, player, card, extra);
}

// A held equipment of the sub-type does not bar the slot: it is replaced.
bool modTargetFilter(const Skill&, const Player&, const Player& to, std::span<const int64_t>,
                     const Card& card, const Value&) {
  return !to.getAvailableEquipSlots(card.sub_type).empty();
}

std::string prompt(const Skill&, const Player&, std::span<const int> selectedCards,
                   std::span<const int64_t>, const Value&) {
  if (selectedCards.empty()) return " ";
  const Card* card = rulesetEngine().getCardById(selectedCards[0]);
  return "#default_equip_skill:::" + (card ? card->name : std::string());
}

// A printed spear is usable while the weapon slot is free, not once it is
// sealed.
void selfTest(RoomActions&, Player& self) {
  AbstractRoom* room = self.room();
  QD_CHECK(room != nullptr);
  if (self.equipSlots().empty()) self.setEquipSlots({std::string(Player::WeaponSlot)});
  const Card& spear = room->cards().printCard("spear", Suit::Spade, 12);
  QD_CHECK(self.canUse(spear));
  std::vector<std::string> sealed = self.sealedSlots();
  sealed.emplace_back(Player::WeaponSlot);
  self.setSealedSlots(std::move(sealed));
  QD_CHECK(!self.canUse(spear));
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "default_equip_skill"});
  // No target filter: nobody is chosen. The card's fixed target is its user,
  // whom the use-to-self test checks with the slot rule above.
  skel->addEffect("cardskill", CardSkillSpec{.prompt = SkillPrompt(&prompt),
                                             .can_use = &canUse,
                                             .mod_target_filter = &modTargetFilter});
  skel->addTest(&selfTest);
  strategy::addCardStrategy(*skel, {.keep_value = 2.02, .use_value = 2.04, .use_priority = 4.1}, {}, [](CardSkillStrategy&, AIGameLogic&, CardUseData& use) {
    if (use.tos.empty() && use.from) use.addTarget(*use.from);
  });
  return skel;
}

}  // namespace qd::standard_cards::default_equip_skill
