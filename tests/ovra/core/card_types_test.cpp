// Tests of the card types and the card skeleton: class choice, spec
// readers, equip skills with their install and uninstall steps, weapon
// ranges and clones.
#include "ovra/core/card_types.h"

#include <gtest/gtest.h>

#include "ovra/core/card_skeleton.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/core/card_fixture.h"
#include "tests/ovra/core/room_actions_double.h"

namespace qd::testing {
namespace {

// Records what the install steps ask of the room; the equipment area is a
// list the test fills.
class FakeEquipRoom : public RoomActionsDouble {
 public:
  struct Call {
    std::vector<std::string> names;
    bool sendlog;
    bool no_trigger;
    // Memberwise equality lets a test compare the whole list of calls, order and options included,
    // in one check.
    friend bool operator==(const Call&, const Call&) = default;
  };
  void handleAddLoseSkills(Player&, std::span<const std::string> names,
                           const AddLoseSkillsOptions& options) override {
    // The names are copied, because a span does not own them and they need not outlive the call.
    calls.push_back({{names.begin(), names.end()}, options.sendlog, options.no_trigger});
  }
  std::vector<const Card*> getEquipCards(const Player&) const override { return equipped; }

  std::vector<Call> calls;
  std::vector<const Card*> equipped;
};

class CardTypes : public CardTest {
 protected:
  // Two copies of an equipment kind whose first skill is attached to the
  // kind and whose second is not.
  void addHorses() {
    attached = &engine.addSkill<TriggerSkill>("horse_skill");
    horseSkel.attached_equip = "horse";
    // The link runs from the skill to its skeleton and on to the attached_equip name "horse". The
    // second skill gets no such link, which is the whole difference between the two.
    attached->skeleton = &horseSkel;
    plain = &engine.addSkill<TriggerSkill>("plain_skill");
    auto skel = CreateCard({.name = "horse",
                            .sub_type = CardSubtype::SubtypeDefensiveRide,
                            .equip_skill = std::vector<Skill*>{attached, plain}});
    // The kind must be registered before cloneCard can find "horse" by name.
    engine.addKind(skel->createCardPrototype());
    first = std::dynamic_pointer_cast<EquipCard>(engine.cloneCard("horse", Suit::Spade, 5));
    second = std::dynamic_pointer_cast<EquipCard>(engine.cloneCard("horse", Suit::Heart, 5));
  }

  using Call = FakeEquipRoom::Call;
  // The attached skill holds a plain pointer to this skeleton, so it is a member rather than a
  // local of addHorses.
  SkillSkeleton horseSkel{"horse_skill"};
  Skill* attached = nullptr;
  Skill* plain = nullptr;
  std::shared_ptr<EquipCard> first, second;
  FakeEquipRoom actions;
  Player owner;
};

TEST_F(CardTypes, SkeletonChoosesTheClass) {
  struct Case {
    std::optional<CardType> type;
    std::optional<CardSubtype> sub;
    std::string_view className;  // empty: no prototype
    CardType wantType;
    CardSubtype wantSub;
  };
  using T = CardType;
  using S = CardSubtype;
  // An armour sub-type alone is enough to make the card equipment. A sub-type that does not suit a
  // basic or trick card is dropped, while equipment without a usable sub-type gives no card at
  // all.
  const Case kCases[] = {
      {T::TypeBasic, {}, "BasicCard", T::TypeBasic, S::SubtypeNone},
      {T::TypeBasic, S::SubtypeWeapon, "BasicCard", T::TypeBasic, S::SubtypeNone},
      {T::TypeTrick, {}, "TrickCard", T::TypeTrick, S::SubtypeNone},
      {T::TypeTrick, S::SubtypeWeapon, "TrickCard", T::TypeTrick, S::SubtypeNone},
      {T::TypeTrick, S::SubtypeDelayedTrick, "DelayedTrickCard", T::TypeTrick,
       S::SubtypeDelayedTrick},
      {T::TypeEquip, S::SubtypeWeapon, "Weapon", T::TypeEquip, S::SubtypeWeapon},
      {{}, S::SubtypeArmor, "armor", T::TypeEquip, S::SubtypeArmor},
      {T::TypeEquip, S::SubtypeDefensiveRide, "DefensiveRide", T::TypeEquip,
       S::SubtypeDefensiveRide},
      {T::TypeEquip, S::SubtypeOffensiveRide, "OffensiveRide", T::TypeEquip,
       S::SubtypeOffensiveRide},
      {T::TypeEquip, S::SubtypeTreasure, "Treasure", T::TypeEquip, S::SubtypeTreasure},
      {T::TypeEquip, {}, "", T::None, S::SubtypeNone},
      {T::TypeEquip, S::SubtypeDelayedTrick, "", T::None, S::SubtypeNone},
      {{}, {}, "", T::None, S::SubtypeNone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(fmt::format("type {} sub-type {}", c.type ? static_cast<int>(*c.type) : -1,
                             c.sub ? static_cast<int>(*c.sub) : -1));
    // Cleared for each row, so that an error logged by one row is not counted against the next.
    host.clearCaptured();
    CardSkeleton skel(CardSkelSpec{.name = "k", .type = c.type, .sub_type = c.sub});
    std::shared_ptr<Card> card = skel.createCardPrototype();
    if (c.className.empty()) {
      EXPECT_EQ(card, nullptr);
      EXPECT_EQ(host.logsAt(LogLevel::Critical),
                std::vector<std::string>{"unknown card type or sub_type!"});
      continue;
    }
    // Stops the test here on a null card, since the checks below dereference it.
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->className(), c.className);
    EXPECT_EQ(card->type, c.wantType);
    EXPECT_EQ(card->sub_type, c.wantSub);
    // Cloning must give back the same class; a clone made as a plain Card would lose what the
    // derived class adds.
    EXPECT_EQ(card->clone()->className(), c.className);
    EXPECT_TRUE(host.logs().empty());
  }
}

TEST_F(CardTypes, SkeletonReadsTheSpec) {
  CardSkill& defaultSkill = engine.addSkill("default_card_skill");
  CardSkill& defaultEquip = engine.addSkill("default_equip_skill");
  CardSkill& peachSkill = engine.addSkill("peach_skill");
  engine.addSkill<TriggerSkill>("not_a_card_skill");

  // The name is given as class_name here. It ends up in spec.name with its "&", and the card's
  // constructor then strips the sign and marks the card as derived.
  auto skel = CreateCard({.class_name = "&peach",
                          .suit = Suit::Heart,
                          .number = 3,
                          .type = CardType::TypeBasic,
                          .skill = "peach_skill",
                          .special_skills = std::vector<std::string>{"recast"},
                          .is_passive = true,
                          .extra_data = Value::map({{"k", 1}}),
                          .ui_name = "peach_ui"});
  std::shared_ptr<Card> peach = skel->createCardPrototype();
  EXPECT_EQ(skel->spec.name, "&peach");
  EXPECT_EQ(peach->name, "peach");
  EXPECT_TRUE(peach->is_derived);
  EXPECT_EQ(peach->suit, Suit::Heart);
  EXPECT_EQ(peach->number, 3);
  EXPECT_EQ(peach->skill, &peachSkill);
  EXPECT_EQ(peach->special_skills, std::vector<std::string>{"recast"});
  EXPECT_TRUE(peach->is_passive);
  EXPECT_FALSE(peach->is_damage_card);
  EXPECT_EQ(peach->extra_data.get("k"), Value(1));
  EXPECT_EQ(peach->ui_name, "peach_ui");

  // A skill name nobody registered is replaced by the default skill of the card's sort, with a
  // separate default for equipment.
  auto unnamedSkill = CreateCard({.name = "x", .type = CardType::TypeTrick, .skill = "nobody"});
  EXPECT_EQ(unnamedSkill->createCardPrototype()->skill, &defaultSkill);
  auto equip = CreateCard({.name = "e", .sub_type = CardSubtype::SubtypeArmor});
  EXPECT_EQ(equip->createCardPrototype()->skill, &defaultEquip);

  auto wrongSkill =
      CreateCard({.name = "x", .type = CardType::TypeBasic, .skill = "not_a_card_skill"});
  // A name that is registered but belongs to another sort of skill throws instead of falling back
  // to the default.
  EXPECT_THROW(wrongSkill->createCardPrototype(), Error);
  // Building the skeleton without a name works; the error comes when the prototype is created.
  auto nameless = CreateCard({.type = CardType::TypeBasic});
  EXPECT_THROW(nameless->createCardPrototype(), Error);
}

TEST_F(CardTypes, EquipSkillsFromTheSpec) {
  Skill& a = engine.addSkill<TriggerSkill>("a_skill");
  Skill& b = engine.addSkill<TriggerSkill>("b_skill");
  struct Case {
    std::string_view what;
    EquipSkillSpec spec;
    Skill* first;
    // No value and an empty list are different: without a usable skill the card's equip_skills
    // stays unset.
    std::optional<std::vector<Skill*>> all;
    std::vector<std::string> critical;
  };
  // A name, a skill and a list all end in the same two fields, with equip_skill holding the first
  // of the list. An unknown name is logged as critical, yet the card is still made, without a
  // skill.
  const Case kCases[] = {
      {"by name", std::string("a_skill"), &a, std::vector<Skill*>{&a}, {}},
      {"unknown name",
       std::string("gone_skill"),
       nullptr,
       std::nullopt,
       {"Equip gone_skill does not exist!"}},
      {"a skill", &b, &b, std::vector<Skill*>{&b}, {}},
      {"a list", std::vector<Skill*>{&b, &a}, &b, std::vector<Skill*>{&b, &a}, {}},
      {"none", std::monostate{}, nullptr, std::nullopt, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    host.clearCaptured();
    auto skel = CreateCard(
        {.name = "armour", .sub_type = CardSubtype::SubtypeArmor, .equip_skill = c.spec});
    auto card = std::dynamic_pointer_cast<EquipCard>(skel->createCardPrototype());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->equip_skill, c.first);
    EXPECT_EQ(card->equip_skills, c.all);
    EXPECT_EQ(host.logsAt(LogLevel::Critical), c.critical);
  }
}

TEST_F(CardTypes, GetEquipSkillsFallsBack) {
  Skill& a = engine.addSkill<TriggerSkill>("a_skill");
  Skill& b = engine.addSkill<TriggerSkill>("b_skill");
  PlayerBase& owner = *room.players()[0];
  Armor armour("armour");
  EXPECT_TRUE(armour.getEquipSkills(&owner).empty());
  armour.equip_skill = &a;
  EXPECT_EQ(armour.getEquipSkills(&owner), std::vector<Skill*>{&a});
  armour.equip_skills = std::vector<Skill*>{&a, &b};
  EXPECT_EQ(armour.getEquipSkills(&owner), (std::vector<Skill*>{&a, &b}));
  // The hook outranks both fields as long as it returns something. It gives {b} for the first
  // player and an empty list for the second, who therefore falls back to {a, b}.
  armour.dynamicEquipSkills = [&](const EquipCard&, const PlayerBase* p) {
    return p == &owner ? std::vector<Skill*>{&b} : std::vector<Skill*>{};
  };
  EXPECT_EQ(armour.getEquipSkills(&owner), std::vector<Skill*>{&b});
  EXPECT_EQ(armour.getEquipSkills(room.players()[1]), (std::vector<Skill*>{&a, &b}));
}

TEST_F(CardTypes, WeaponRange) {
  auto plain = CreateCard({.name = "sword", .sub_type = CardSubtype::SubtypeWeapon});
  auto sword = std::dynamic_pointer_cast<Weapon>(plain->createCardPrototype());
  ASSERT_NE(sword, nullptr);
  // A weapon whose spec gives no range gets 1.
  EXPECT_EQ(sword->attack_range, 1);

  int asked = 0;
  auto ranged = CreateCard({.name = "bow",
                            .sub_type = CardSubtype::SubtypeWeapon,
                            .attack_range = 5,
                            .dynamic_attack_range = [&](const Weapon&, const PlayerBase& p) {
                              ++asked;
                              // An empty answer falls back to the fixed range: player 1 gets 2 and
                              // player 2 gets 5.
                              return p.id() == 1 ? std::optional<int>(2) : std::nullopt;
                            }});
  auto bow = std::dynamic_pointer_cast<Weapon>(ranged->createCardPrototype());
  ASSERT_NE(bow, nullptr);
  EXPECT_EQ(bow->getAttackRange(room.players()[0]), 2);
  EXPECT_EQ(bow->getAttackRange(room.players()[1]), 5);
  EXPECT_EQ(bow->getAttackRange(), 5);
  // Three ranges were read but the hook ran twice, because a call without a player goes straight
  // to the fixed range.
  EXPECT_EQ(asked, 2);

  // A clone keeps the range and its hook.
  auto copy = std::dynamic_pointer_cast<Weapon>(bow->clone(Suit::Club, 4));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->attack_range, 5);
  EXPECT_EQ(copy->getAttackRange(room.players()[0]), 2);

  struct Voids : InvaliditySkill {
    using InvaliditySkill::InvaliditySkill;
    bool getInvalidityAttackRange(const Player& p, const Card& w) const override {
      // Both conditions must hold, so the later checks fail just for the second player with the
      // bow: the first player keeps the bow's range, and the second keeps the sword's.
      return p.id() == 2 && w.name == "bow";
    }
  } voids("voids");
  room.status[StatusSkillKind::Invalidity] = {&voids};
  // room.player counts from 0 whereas ids start at 1, so room.player(1) is the player with id 2.
  EXPECT_TRUE(bow->AvailableAttackRange(room.player(0)));
  EXPECT_FALSE(bow->AvailableAttackRange(room.player(1)));
  EXPECT_TRUE(sword->AvailableAttackRange(room.player(1)));
}

TEST_F(CardTypes, AttachedSkillStaysWhileOneOfItsNameRemains) {
  addHorses();
  // Installing makes two separate calls because the options differ: the attached skill is given
  // without a timing point, the plain one with it.
  first->onInstall(actions, owner);
  EXPECT_EQ(actions.calls,
            (std::vector<Call>{{{"horse_skill"}, false, true}, {{"plain_skill"}, false, false}}));

  // The first leaves while the second stays in the area.
  actions.calls.clear();
  // The area is set before the uninstall step runs, as if the first horse had already left it. The
  // step looks there for another card named "horse", finds the second one and keeps the attached
  // skill.
  actions.equipped = {second.get()};
  first->onUninstall(actions, owner);
  // A leading "-" asks the room to take the skill away. The plain skill goes at once, even though
  // the second horse carries it too.
  EXPECT_EQ(actions.calls, (std::vector<Call>{{{"-plain_skill"}, false, false}}));

  // The last one leaves: the attached skill goes without a timing point.
  actions.calls.clear();
  actions.equipped = {};
  second->onUninstall(actions, owner);
  EXPECT_EQ(actions.calls,
            (std::vector<Call>{{{"-horse_skill"}, false, true}, {{"-plain_skill"}, false, false}}));

  // Nothing to give or take: the room is not asked.
  actions.calls.clear();
  // This card has no skills, so both steps end without a call to the room, not with a call that
  // carries an empty list.
  Treasure empty("box");
  empty.onInstall(actions, owner);
  empty.onUninstall(actions, owner);
  EXPECT_TRUE(actions.calls.empty());
}

TEST_F(CardTypes, OwnStepsReplaceTheDefaultsAndSurviveClones) {
  addHorses();
  std::vector<std::string> steps;
  auto skel =
      CreateCard({.name = "shield",
                  .sub_type = CardSubtype::SubtypeArmor,
                  .equip_skill = plain,
                  .on_install =
                      [&](EquipCard& card, RoomActions& room, Player& p) {
                        // The hook replaces the default step completely. It calls defaultOnInstall
                        // itself, or the skill would not be given.
                        steps.push_back("install " + card.name);
                        card.defaultOnInstall(room, p);
                      },
                  .on_uninstall = [&](EquipCard& card, RoomActions&,
                                      Player&) { steps.push_back("uninstall " + card.name); }});
  std::shared_ptr<Card> proto = skel->createCardPrototype();
  // The steps are run on a clone, not on the prototype, to show that cloning carries the hooks and
  // the skill list along.
  auto copy = std::dynamic_pointer_cast<Armor>(proto->clone(Suit::Club, 2));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->equip_skills, std::vector<Skill*>{plain});
  copy->onInstall(actions, owner);
  copy->onUninstall(actions, owner);
  EXPECT_EQ(steps, (std::vector<std::string>{"install shield", "uninstall shield"}));
  // The uninstall hook does not call a default step, so nothing asks the room to take the skill
  // back and the install call is the one entry.
  EXPECT_EQ(actions.calls, (std::vector<Call>{{{"plain_skill"}, false, false}}));
}

}  // namespace
}  // namespace qd::testing
