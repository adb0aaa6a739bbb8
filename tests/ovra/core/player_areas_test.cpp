// A player's card areas: adding and removing ids, reading areas by number
// and by letters, private piles, virtual cards in the equip and judge areas,
// equipment and delayed tricks, slots and sealing.
#include "ovra/core/player.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/core/room_fixture.h"

namespace qd::testing {
namespace {

using CardAreas = RoomTest;

// A removed id takes its own entry if there is one, otherwise one -1, the placeholder for a card
// whose id is not known. When neither is left, the call raises.
TEST_F(CardAreas, RemovingTakesEachIdOrAPlaceholderAndRefusesTheRest) {
  struct Case {
    const char* name;
    Ids hand, remove;
    std::optional<Ids> after;  // nullopt: raises, the hand unchanged
  };
  // In "placeholder", 5 is not in {-1, 7}, so it uses up the -1 and 7 stays. In "exact first" only
  // the first 7 goes, which leaves {8, 7}.
  const Case kCases[] = {
      {"placeholder", {-1, 7}, {5}, Ids{7}},
      {"exact first", {7, 8, 7}, {7}, Ids{8, 7}},
      {"all", {7, 8}, {8, 7}, Ids{}},
      {"two placeholders", {-1, 3, -1}, {5, 6}, Ids{3}},
      {"missing id", {7, 8}, {5}, std::nullopt},
      {"empty hand", {}, {5}, std::nullopt},
      {"more ids than cards", {7, 8}, {7, 8, 9}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Player p;
    p.addCards(PlayerCardArea::Hand, c.hand);
    // This asks whether a result is given, not whether it is empty: the row "all" expects an empty
    // hand and must not raise.
    if (c.after) {
      p.removeCards(PlayerCardArea::Hand, c.remove);
      EXPECT_EQ(p.getCardIds(PlayerCardArea::Hand), *c.after);
    } else {
      EXPECT_THROW(p.removeCards(PlayerCardArea::Hand, c.remove), Error);
      // Refusal is all or nothing. For {7, 8} minus {7, 8, 9} the first two ids could be taken,
      // yet they must still be there after the error.
      EXPECT_EQ(p.getCardIds(PlayerCardArea::Hand), c.hand);
    }
  }

  Player p;
  // The special area is a set of named piles, so adding to it without a name is refused, as is an
  // area number such as 5.
  EXPECT_THROW(p.addCards(PlayerCardArea::Special, Ids{1}), Error);
  EXPECT_THROW(p.addCards(static_cast<PlayerCardArea>(5), Ids{1}), Error);
  EXPECT_THROW(p.removeCards(PlayerCardArea::Special, Ids{1}, "never"), Error);
  // Removing no ids from an unknown pile is allowed, and it does not create the pile.
  p.removeCards(PlayerCardArea::Special, Ids{}, "never");
  EXPECT_EQ(p.findPile("never"), nullptr);
}

TEST_F(CardAreas, ReadsAreasInTheGivenOrderAndLettersInFixedOrder) {
  Player p;
  p.addCards(PlayerCardArea::Hand, Ids{1, 2});
  p.addCards(PlayerCardArea::Equip, Ids{6});
  p.addCards(PlayerCardArea::Judge, Ids{5});
  p.addCards(PlayerCardArea::Special, Ids{9, 10}, "star");

  // Without arguments the areas come as hand, equip, judge. The pile "star" is left out.
  EXPECT_EQ(p.getCardIds(), (Ids{1, 2, 6, 5}));
  EXPECT_EQ(p.getCardIds("je"), (Ids{6, 5}));
  EXPECT_EQ(p.getCardIds("ej"), (Ids{6, 5}));
  // An unknown letter adds nothing and raises no error.
  EXPECT_EQ(p.getCardIds("x"), Ids{});
  EXPECT_EQ(p.getCardIds({PlayerCardArea::Judge, PlayerCardArea::Hand}), (Ids{5, 1, 2}));
  EXPECT_EQ(p.getCardIds({PlayerCardArea::Special, PlayerCardArea::Hand}, "star"),
            (Ids{9, 10, 1, 2}));
  // Reading the special area without a pile name gives an empty list, whereas adding there without
  // one raises.
  EXPECT_EQ(p.getCardIds(PlayerCardArea::Special), Ids{});
  EXPECT_EQ(p.getPileNameOfId(10), "star");
  EXPECT_EQ(p.getPileNameOfId(1), std::nullopt);

  // Reading a pile that does not exist does not create it; a pile that was
  // read is a copy.
  EXPECT_EQ(p.getCardIds(PlayerCardArea::Special, "moon"), Ids{});
  EXPECT_EQ(p.getPile("moon"), Ids{});
  EXPECT_EQ(p.findPile("moon"), nullptr);
  Ids copy = p.getPile("star");
  copy.push_back(3);
  EXPECT_EQ(p.getPile("star"), (Ids{9, 10}));

  // An emptied pile stays.
  p.removeCards(PlayerCardArea::Special, Ids{9, 10}, "star");
  ASSERT_NE(p.findPile("star"), nullptr);
  EXPECT_TRUE(p.findPile("star")->empty());

  // The three checks widen step by step: hand only, then hand and equipment, then the judge area
  // too. Emptying the areas in that order turns exactly one answer at a time.
  EXPECT_FALSE(p.isKongcheng());
  p.removeCards(PlayerCardArea::Hand, Ids{1, 2});
  EXPECT_TRUE(p.isKongcheng());
  EXPECT_FALSE(p.isNude());
  p.removeCards(PlayerCardArea::Equip, Ids{6});
  EXPECT_TRUE(p.isNude());
  EXPECT_FALSE(p.isAllNude());
  p.removeCards(PlayerCardArea::Judge, Ids{5});
  EXPECT_TRUE(p.isAllNude());
}

TEST_F(CardAreas, VirtualCardsCountFirstInTheEquipAndJudgeAreas) {
  Player& p = player(1);
  // The crossbow (6) stands as the sub-card of a virtual armour.
  p.addCards(PlayerCardArea::Equip, Ids{6, 7});
  std::shared_ptr<Card> armour = engine.cloneCard("eight_diagram", std::nullopt, std::nullopt);
  armour->addSubcard(6);
  p.addVirtualEquip(armour);
  // Adding the same virtual card again changes nothing, so the size stays 1.
  p.addVirtualEquip(armour);
  EXPECT_EQ(p.virtual_equips().size(), 1u);

  // A virtual equip is reported by the id of its sub-card. While the armour covers 6, that id
  // answers for the armour slot and 7 is the only weapon.
  EXPECT_EQ(p.getEquipment(CardSubtype::SubtypeArmor), 6);
  EXPECT_EQ(p.getEquipment(CardSubtype::SubtypeWeapon), 7);
  EXPECT_EQ(p.getEquipments(CardSubtype::SubtypeWeapon), Ids{7});
  EXPECT_EQ(p.getEquipments(), (Ids{6, 7}));
  std::vector<const Card*> cards = p.getEquipCards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0], armour.get());
  EXPECT_EQ(cards[1], engine.getCardById(7));
  EXPECT_EQ(p.getEquipment(CardSubtype::SubtypeTreasure), std::nullopt);

  std::shared_ptr<Card> withId = engine.cloneCard("blade", std::nullopt, std::nullopt);
  // A card that carries an id of its own is refused as a virtual equip.
  withId->id = 7;
  EXPECT_THROW(p.addVirtualEquip(withId), Error);
  // Card 7 lies in the equip area but no virtual card covers it, so there is nothing to remove and
  // the answer is null.
  EXPECT_EQ(p.removeVirtualEquip(7), nullptr);
  EXPECT_EQ(p.removeVirtualEquip(6), armour);
  // With the cover gone 6 is a weapon again, and it is found before 7 because it comes first in
  // the area.
  EXPECT_EQ(p.getEquipment(CardSubtype::SubtypeWeapon), 6);

  // Delayed tricks: the full name for hasDelayedTrick, the true name for
  // getDelayedTrickCards.
  p.addCards(PlayerCardArea::Judge, Ids{12, 5});
  EXPECT_TRUE(p.hasDelayedTrick("ex__lightning"));
  EXPECT_FALSE(p.hasDelayedTrick("lightning"));
  ASSERT_EQ(p.getDelayedTrickCards("lightning").size(), 1u);
  EXPECT_EQ(p.getDelayedTrickCards("lightning")[0]->id, 12);
  EXPECT_TRUE(p.getDelayedTrickCards("ex__lightning").empty());
  EXPECT_EQ(p.getDelayedTrickCards().size(), 2u);
}

TEST_F(CardAreas, SealedSlotsTakeOneSlotEach) {
  const std::vector<std::string> twoWeapons = {"WeaponSlot",        "WeaponSlot",
                                               "ArmorSlot",         "OffensiveRideSlot",
                                               "DefensiveRideSlot", "TreasureSlot"};
  struct Case {
    const char* name;
    std::vector<std::string> sealed;
    Ids equipped;
    size_t availableWeapons;
    bool emptyWeaponSlot;
  };
  // A weapon slot is empty when more slots are available than weapons equipped. With one of two
  // sealed, 2 - 1 = 1 is left, and a single weapon fills it.
  const Case kCases[] = {
      {"nothing sealed, one weapon", {}, {6}, 2, true},
      {"one sealed, one weapon", {"WeaponSlot"}, {6}, 1, false},
      {"one sealed, none equipped", {"WeaponSlot"}, {}, 1, true},
      {"both sealed", {"WeaponSlot", "WeaponSlot"}, {}, 0, false},
      {"two weapons", {}, {6, 7}, 2, false},
      {"hand sealed", {"HandSlot"}, {6}, 2, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Player& p = player(1);
    // All rows work on the same player, so the slots, seals and equipment are each set anew;
    // anything left from the row before would change the counts.
    p.setEquipSlots(twoWeapons);
    p.setSealedSlots(c.sealed);
    p.areaCards(PlayerCardArea::Equip) = c.equipped;
    EXPECT_EQ(p.getAvailableEquipSlots(CardSubtype::SubtypeWeapon).size(), c.availableWeapons);
    EXPECT_EQ(p.hasEmptyEquipSlot(CardSubtype::SubtypeWeapon), c.emptyWeaponSlot);
  }

  Player& p = player(1);
  // The list replaces the former seals. "HandSlot" is not an equip slot, so only the armor slot is
  // lost and five of six remain.
  p.setSealedSlots({"HandSlot", "ArmorSlot"});
  EXPECT_TRUE(p.isHandAreaSealed());
  EXPECT_FALSE(p.isJudgeAreaSealed());
  EXPECT_EQ(p.getAvailableEquipSlots(),
            (std::vector<std::string>{"WeaponSlot", "WeaponSlot", "OffensiveRideSlot",
                                      "DefensiveRideSlot", "TreasureSlot"}));
  EXPECT_TRUE(p.getAvailableEquipSlots(CardSubtype::SubtypeDelayedTrick).empty());
  // No armor is equipped here, so the answer comes from the seal alone.
  EXPECT_FALSE(p.hasEmptyEquipSlot(CardSubtype::SubtypeArmor));
}

// Lets every player use the cards of their pile "stash" as hand cards.
class StashFilter : public FilterSkill {
 public:
  using FilterSkill::FilterSkill;
  // A player without the pile "stash" simply gets no extra cards, since reading a missing pile
  // gives an empty list.
  std::vector<int> handlyCardsFilter(const Player* player) const override {
    return player->getPile("stash");
  }
};

TEST_F(CardAreas, HandlyIdsAddWhatFilterSkillsAllowOnce) {
  Player& p = player(1);
  p.addCards(PlayerCardArea::Hand, Ids{1, 2});
  // Id 2 lies in both the hand and the pile on purpose, to show that the combined list names it
  // once.
  p.addCards(PlayerCardArea::Special, Ids{2, 9}, "stash");
  EXPECT_EQ(p.getHandlyIds(), (Ids{1, 2}));
  EXPECT_EQ(p.getHandlyIds(/*include_hand=*/false), Ids{});

  StashFilter stash("stash_filter");
  room->addStatusSkill(&stash);
  EXPECT_EQ(p.getHandlyIds(), (Ids{1, 2, 9}));
  // Without the hand there is nothing for 2 to repeat, so the pile's {2, 9} comes back whole.
  EXPECT_EQ(p.getHandlyIds(/*include_hand=*/false), (Ids{2, 9}));
}

}  // namespace
}  // namespace qd::testing
