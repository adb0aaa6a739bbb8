// The neutral skill rules and the installed rules the skills forward to.
#include "framework/core/skill_rules.h"

#include "framework/core/error.h"

namespace qd {
namespace {

// Borrowed and never deleted here, so an installed object must outlive its installation.
const SkillRules* gInstalled = nullptr;

}  // namespace

const SkillRules& skillRules() {
  // Built on the first call, so a lookup made during static initialisation still finds a complete
  // object.
  static const SkillRules neutral;
  return gInstalled ? *gInstalled : neutral;
}

const SkillRules* installSkillRules(const SkillRules* rules) {
  // Null when nothing was installed; handing that null back later restores the neutral rules.
  const SkillRules* previous = gInstalled;
  gInstalled = rules;
  return previous;
}

bool SkillRules::hasTag(const Skill& skill, SkillTag tag, bool, const Player*) const {
  return skill.skeleton && skill.skeleton->hasTag(tag);
}

bool SkillRules::isEquipmentSkill(const Skill& skill, const Player*) const {
  return skill.skeleton && skill.skeleton->attached_equip.has_value();
}

bool SkillRules::isEffectable(const Skill&, const Player*) const { return true; }

bool SkillRules::isPlayerSkill(const Skill& skill, const PlayerBase&,
                               PlayerSkillQuery query) const {
  // The skeleton test must come first, as the mode flag below is read through it. The equipment
  // question goes through the skill rather than this class's own method, so the installed rules
  // answer it.
  if (!skill.skeleton || skill.isEquipmentSkill()) return false;
  if (skill.name.ends_with('&') || skill.name == "recast") return false;
  return query.includeModeSkill || !skill.skeleton->mode_skill;
}

std::optional<std::string> SkillRules::getDynamicDescription(const Skill&, const Player*,
                                                             std::string_view) const {
  return std::nullopt;
}

Value SkillRules::extraData(const Skill&) const { return Value::map(); }

void SkillRules::setExtraData(const Skill& skill, Value) const {
  throw Error("Skill " + skill.name + " has no request to keep extra data for");
}

Value SkillRules::costData(const Skill&, const Player*) const { return Value(); }

void SkillRules::setCostData(const Skill& skill, const Player*, Value) const {
  throw Error("Skill " + skill.name + " has no room to keep cost data in");
}

std::optional<int> SkillRules::getMaxUseTime(const UsableSkill& skill, const Player& player,
                                             HistoryScope scope, const Card*, const Player*) const {
  // No limit for the scope gives nullopt, which differs from a limit of 0. A limit is either a
  // fixed number, returned as it is, or a callable that works the number out from the skill and
  // player on each query. The card and the target play no part here.
  const std::optional<UseLimit>& limit = skill.maxUseTime(scope);
  if (!limit) return std::nullopt;
  if (const int* n = std::get_if<int>(&*limit)) return *n;
  return std::get<1>(*limit)(skill, player);
}

bool SkillRules::withinTimesLimit(const UsableSkill&, const Player&, HistoryScope, const Card*,
                                  std::optional<std::string_view>, const Player*) const {
  return true;
}

}  // namespace qd
