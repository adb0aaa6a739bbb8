// The ordered skill list of the standard deck: one unit per skill, in the
// order the deck declares them.
#include "packages/standard_cards/pkg/skills/init.h"

#include <string>
#include <variant>

#include "ovra/core/extension.h"

namespace qd::standard_cards {

// Builds the skeletons of the deck's skills by walking one ordered table. The macro
// forward-declares a declare() function in a namespace per unit, so the units need no headers of
// their own and one source file can define several of them, as the horses do. Each table entry is
// either such a function, which is called, or a Pending record, which pendingSkeleton turns into a
// placeholder. The caller receives ownership of the finished skeletons.
#define QD_CARD_SKILL_UNIT(unit)             \
  namespace unit {                           \
  std::unique_ptr<EffectSkeleton> declare(); \
  }
// The order of these declarations has no effect on loading; default_card_skill stands earlier here
// than in the table. A unit declared and listed but defined nowhere fails at link time.
QD_CARD_SKILL_UNIT(slash)
QD_CARD_SKILL_UNIT(jink)
QD_CARD_SKILL_UNIT(peach)
QD_CARD_SKILL_UNIT(dismantlement)
QD_CARD_SKILL_UNIT(snatch)
QD_CARD_SKILL_UNIT(duel)
QD_CARD_SKILL_UNIT(collateral)
QD_CARD_SKILL_UNIT(ex_nihilo)
QD_CARD_SKILL_UNIT(nullification)
QD_CARD_SKILL_UNIT(savage_assault)
QD_CARD_SKILL_UNIT(archery_attack)
QD_CARD_SKILL_UNIT(god_salvation)
QD_CARD_SKILL_UNIT(amazing_grace)
QD_CARD_SKILL_UNIT(lightning)
QD_CARD_SKILL_UNIT(indulgence)
QD_CARD_SKILL_UNIT(default_card_skill)
QD_CARD_SKILL_UNIT(default_equip_skill)
QD_CARD_SKILL_UNIT(crossbow)
QD_CARD_SKILL_UNIT(qinggang_sword)
QD_CARD_SKILL_UNIT(ice_sword)
QD_CARD_SKILL_UNIT(double_swords)
QD_CARD_SKILL_UNIT(blade)
QD_CARD_SKILL_UNIT(spear)
QD_CARD_SKILL_UNIT(axe)
QD_CARD_SKILL_UNIT(halberd)
QD_CARD_SKILL_UNIT(kylin_bow)
QD_CARD_SKILL_UNIT(eight_diagram)
QD_CARD_SKILL_UNIT(nioh_shield)
QD_CARD_SKILL_UNIT(dilu)
QD_CARD_SKILL_UNIT(jueying)
QD_CARD_SKILL_UNIT(zhuahuangfeidian)
QD_CARD_SKILL_UNIT(chitu)
QD_CARD_SKILL_UNIT(dayuan)
QD_CARD_SKILL_UNIT(zixing)
QD_CARD_SKILL_UNIT(armor_invalidity)
#undef QD_CARD_SKILL_UNIT

namespace {

using Declare = std::unique_ptr<EffectSkeleton> (*)();
// A declared unit, or the name of a card skill (true) or an equipment
// skill (false) whose effects are still to come.
struct Pending {
  const char* name;
  bool cardSkill;
};
using Entry = std::variant<Declare, Pending>;

// A card skill gets a "cardskill" effect with a default CardSkillSpec, while an equipment skill
// comes back with its name and no effect at all.
std::unique_ptr<EffectSkeleton> pendingSkeleton(const Pending& p) {
  auto skel = CreateSkill({.name = p.name});
  if (p.cardSkill) skel->addEffect("cardskill", CardSkillSpec{});
  return skel;
}

}  // namespace

std::vector<std::unique_ptr<SkillSkeleton>> skillSkeletons() {
  // An entry's position here is its position in the result, so moving a line changes the load
  // order. A new unit needs both a declaration above and an entry here.
  const Entry entries[] = {
      &slash::declare,
      &jink::declare,
      &peach::declare,
      &dismantlement::declare,
      &snatch::declare,
      &duel::declare,
      &collateral::declare,
      &ex_nihilo::declare,
      &nullification::declare,
      &savage_assault::declare,
      &archery_attack::declare,
      &god_salvation::declare,
      &amazing_grace::declare,
      &lightning::declare,
      &indulgence::declare,
      &crossbow::declare,
      &qinggang_sword::declare,
      &ice_sword::declare,
      &double_swords::declare,
      &blade::declare,
      &spear::declare,
      &axe::declare,
      &halberd::declare,
      &kylin_bow::declare,
      &eight_diagram::declare,
      &nioh_shield::declare,
      &dilu::declare,
      &jueying::declare,
      &zhuahuangfeidian::declare,
      &chitu::declare,
      &dayuan::declare,
      &zixing::declare,
      &default_card_skill::declare,
      &default_equip_skill::declare,
      &armor_invalidity::declare,
  };
  std::vector<std::unique_ptr<SkillSkeleton>> skels;
  for (const Entry& e : entries) {
    // get_if gives null when the entry holds a Pending, so the std::get in the other branch cannot
    // throw.
    if (const Declare* declare = std::get_if<Declare>(&e)) {
      skels.push_back((*declare)());
    } else {
      skels.push_back(pendingSkeleton(std::get<Pending>(e)));
    }
  }
  return skels;
}

}  // namespace qd::standard_cards
