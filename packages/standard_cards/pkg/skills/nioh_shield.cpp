// Nioh shield: black slashes take no effect on its holder; a colourless
// slash gets through.
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::standard_cards::nioh_shield {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  const CardEffectData& effect = c.data<CardEffectRecord>();
  return effect.to == &c.player && c.player.hasSkill(skill) && isSlash(effect.card.get()) &&
         effect.card->color == Color::Black;
}

bool onUse(const Skill&, TriggerCall& c) {
  c.data<CardEffectRecord>().nullified = true;
  return false;
}

// A slash of that suit from the other seat; how much hp it cost.
int slashCost(RoomActions& room, Player& self, Suit suit) {
  Player* other = room.queries().getOtherPlayers(self)[0];
  const int before = self.hp();
  CardUseData use{.from = other, .card = rulesetEngine().cloneCard("slash", suit, 7)};
  use.addTarget(self);
  use.unoffsetableList.push_back(&self);
  room.uses().useCard(use);
  return before - self.hp();
}

// A black slash deals no damage to the holder, a red one does.
void blocksBlackOnly(RoomActions& room, Player& self) {
  self.setHp(4), self.setMaxHp(self.hp());
  equipPrinted(room, self, "nioh_shield", Suit::Club, 2);
  QD_CHECK(self.hasSkill("#nioh_shield_skill"));
  QD_CHECK_EQ(slashCost(room, self, Suit::Spade), 0);
  QD_CHECK_EQ(slashCost(room, self, Suit::Heart), 1);
}

// The shield's condition in the card-pattern language: black slashes match
// ".|.|black", red and colourless ones do not.
void blackInPatterns(RoomActions&, Player&) {
  Engine& engine = const_cast<Engine&>(rulesetEngine());
  const std::shared_ptr<Card> black = engine.cloneCard("slash", Suit::Club, 3);
  const std::shared_ptr<Card> red = engine.cloneCard("slash", Suit::Diamond, 3);
  const std::shared_ptr<Card> none = engine.cloneCard("slash", std::nullopt, std::nullopt);
  QD_CHECK(black->matchPattern("slash|.|spade,club"));
  QD_CHECK(black->matchPattern(".|.|black"));
  QD_CHECK(!red->matchPattern(".|.|black"));
  QD_CHECK(!none->matchPattern(".|.|black"));
  QD_CHECK(none->color != Color::Black);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill(
      {.name = "#nioh_shield_skill", .tags = {"Compulsory"}, .attached_equip = "nioh_shield"});
  skel->addEffect(PreCardEffect(), TriggerSpec{.can_trigger = &canTrigger, .on_use = &onUse});
  skel->addTest(&blocksBlackOnly);
  skel->addTest(&blackInPatterns);
  return skel;
}

}  // namespace qd::standard_cards::nioh_shield
