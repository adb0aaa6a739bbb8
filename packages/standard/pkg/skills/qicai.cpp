// Wisdom: every trick the holder uses, delayed ones included, ignores the
// distance limit.
#include <fmt/format.h>

#include <cstdio>

#include "packages/standard/pkg/skills/hero_second_lot.h"

namespace qd::standard::qicai {
namespace {

bool bypassDistances(const Skill& skill, const Player& player, const Skill&, const Card* card,
                     const Player&) {
  return card && card->type == CardType::TypeTrick && player.hasSkill(skill);
}

bool canTarget(const Player& self, const Player& to, const Card& card) {
  const CardSkill* cardSkill = card.getSkill(&self);
  return cardSkill && cardSkill->targetFilter(self, to, {}, {}, card, Value());
}

// Each other seat behind a defensive horse is out of reach of a supply
// shortage until the holder gains the skill; then every one is in reach.
void supplyShortageReachesEveryone(RoomActions& room, Player& self) {
  if (!rulesetEngine().hasCardKind("supply_shortage")) {
    // The test room logs to its own host: the skip goes to the standard
    // error, where the self-test run is read.
    fmt::print(stderr, "qicai self-test skipped: the card supply_shortage is not registered\n");
    return;
  }
  AbstractRoom* abstract = self.room();
  QD_CHECK(abstract != nullptr);
  const std::shared_ptr<Card> card = rulesetEngine().cloneCard("supply_shortage", Suit::Club, 4);
  const auto others = room.queries().getOtherPlayers(self);
  for (Player* other : others) {
    other->setEquipSlots({std::string(Player::DefensiveRideSlot)});
    const int horse = abstract->cards().printCard("dilu", Suit::Club, 5).id;
    room.moves().moveCardIntoEquip(*other, {Value(int64_t{horse})});
    QD_CHECK(self.distanceTo(*other) > 1);
    QD_CHECK(!canTarget(self, *other, *card));
  }
  room.board().handleAddLoseSkills(self, "qicai");
  QD_CHECK(self.hasSkill("qicai"));
  for (Player* other : others) QD_CHECK(canTarget(self, *other, *card));
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "qicai", .tags = {"Compulsory"}});
  skel->addEffect("targetmod", TargetModSpec{.bypass_distances = &bypassDistances});
  skel->addTest(&supplyShortageReachesEveryone);
  return skel;
}

}  // namespace qd::standard::qicai
