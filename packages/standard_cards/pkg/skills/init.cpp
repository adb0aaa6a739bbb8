// The ordered skill list of the standard deck. The equipment carries its
// names here until its effects are declared: an equipment skill without
// effects does nothing.
#include "packages/standard_cards/pkg/skills/init.h"

#include <string>
#include <variant>

#include "ovra/core/extension.h"

namespace qd::standard_cards {

#define QD_CARD_SKILL_UNIT(unit)             \
  namespace unit {                           \
  std::unique_ptr<EffectSkeleton> declare(); \
  }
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

std::unique_ptr<EffectSkeleton> pendingSkeleton(const Pending& p) {
  auto skel = CreateSkill({.name = p.name});
  if (p.cardSkill) skel->addEffect("cardskill", CardSkillSpec{});
  return skel;
}

}  // namespace

std::vector<std::unique_ptr<SkillSkeleton>> skillSkeletons() {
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
      Pending{"#crossbow_skill", false},
      Pending{"#qinggang_sword_skill", false},
      Pending{"#ice_sword_skill", false},
      Pending{"#double_swords_skill", false},
      Pending{"#blade_skill", false},
      Pending{"spear_skill&", false},
      Pending{"#axe_skill", false},
      Pending{"#halberd_skill", false},
      Pending{"#kylin_bow_skill", false},
      Pending{"#eight_diagram_skill", false},
      Pending{"#nioh_shield_skill", false},
      Pending{"#dilu_skill", false},
      Pending{"#jueying_skill", false},
      Pending{"#zhuahuangfeidian_skill", false},
      Pending{"#chitu_skill", false},
      Pending{"#dayuan_skill", false},
      Pending{"#zixing_skill", false},
      &default_card_skill::declare,
      &default_equip_skill::declare,
      Pending{"armor_invalidity", false},
  };
  std::vector<std::unique_ptr<SkillSkeleton>> skels;
  for (const Entry& e : entries) {
    if (const Declare* declare = std::get_if<Declare>(&e)) {
      skels.push_back((*declare)());
    } else {
      skels.push_back(pendingSkeleton(std::get<Pending>(e)));
    }
  }
  return skels;
}

}  // namespace qd::standard_cards
