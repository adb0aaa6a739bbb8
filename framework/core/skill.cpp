// Skill objects: defaults of the hooks the registries call.
#include "framework/core/skill.h"

#include "framework/core/engine_base.h"

namespace qd {

std::optional<std::string> SkillSkeleton::getDynamicName(const Player*, std::string_view) const {
  return std::nullopt;
}

Skill::Skill(std::string n) : name(std::move(n)), visible(name.empty() || name[0] != '#') {}

void Skill::addRelatedSkill(Skill* skill) {
  QD_CHECK(skill != nullptr);
  related_skills.push_back(skill);
  Qd().related_skills[name].push_back(skill);
}

bool Skill::isEffectable(const Player*) const { return true; }

std::string_view statusSkillKindName(StatusSkillKind kind) {
  switch (kind) {
    case StatusSkillKind::AttackRange:
      return "AttackRangeSkill";
    case StatusSkillKind::Distance:
      return "DistanceSkill";
    case StatusSkillKind::Filter:
      return "FilterSkill";
    case StatusSkillKind::Invalidity:
      return "InvaliditySkill";
    case StatusSkillKind::MaxCards:
      return "MaxCardsSkill";
    case StatusSkillKind::Prohibit:
      return "ProhibitSkill";
    case StatusSkillKind::TargetMod:
      return "TargetModSkill";
    case StatusSkillKind::Visibility:
      return "VisibilitySkill";
  }
  return "StatusSkill";
}

}  // namespace qd
