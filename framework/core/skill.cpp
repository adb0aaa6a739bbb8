// Skill objects: defaults of the hooks the registries call.
#include "framework/core/skill.h"

#include "framework/core/engine_base.h"
#include "framework/core/player_base.h"
#include "framework/server/trigger_event.h"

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

bool Skill::isPlayerSkill(const PlayerBase&, PlayerSkillQuery) const {
  if (!skeleton || skeleton->attached_equip) return false;
  if (name.ends_with('&')) return false;
  return name != "recast";
}

TriggerSkill::TriggerSkill(std::string name, const TriggerEventClass& event, double priority)
    : Skill(std::move(name)) {
  events.push_back(TriggerHook{.event = &event, .priority = priority});
}

bool TriggerSkill::canRefresh(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const {
  return false;
}

void TriggerSkill::refresh(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const {}

int TriggerSkill::triggerableTimes(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const {
  return 1;
}

bool TriggerSkill::triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& player,
                               Value&) const {
  return target == &player && (global || player.holdsSkill(*this));
}

bool TriggerSkill::trigger(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                           Value& data) const {
  event.setSkillData(*this, "cancel_cost", false);
  if (cost(event, target, player, data)) return effect(event, target, player, data);
  event.setSkillData(*this, "cancel_cost", true);
  return false;
}

bool TriggerSkill::cost(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const { return true; }

bool TriggerSkill::effect(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const { return false; }

std::optional<std::string> FilterSkill::cardSkillFilter(const Card&, const PlayerBase*) const {
  return std::nullopt;
}

std::optional<std::string> FilterSkill::cardPicFilter(const Card&) const { return std::nullopt; }

bool InvaliditySkill::getInvalidityAttackRange(const PlayerBase&, const Card&) const {
  return false;
}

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
