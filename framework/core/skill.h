// The skill objects as the framework's registries see them: a skill effect
// with its name, owning package, related effects and skeleton; the trigger
// kind; and the eight status kinds, each filed under its own kind. The skill
// classes of the ruleset derive from these and add their hooks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class PackageBase;
class Player;

// A named skill made of ordered effects; the skill objects it creates point
// back to it.
class SkillSkeleton {
 public:
  explicit SkillSkeleton(std::string name) : name(std::move(name)) {}
  virtual ~SkillSkeleton() = default;

  // The translation key the skill is shown under for the player now, or
  // nullopt to show its name.
  virtual std::optional<std::string> getDynamicName(const Player* player,
                                                    std::string_view lang) const;

  std::string name;
  std::vector<std::string> tags;
};

// A skill effect object. The engine keys skills by name; a name may not
// contain ":".
class Skill : public Object {
 public:
  explicit Skill(std::string name);

  std::string toString() const override { return name; }

  // The skeleton that built the skill, or null.
  SkillSkeleton* getSkeleton() const { return skeleton; }
  // Appends to related_skills and to the engine's related_skills under this
  // skill's name.
  void addRelatedSkill(Skill* skill);
  // Whether the skill takes effect for the player now.
  virtual bool isEffectable(const Player* player) const;

  std::string name;
  // The package that claimed the skill, or null while none has.
  PackageBase* package = nullptr;
  // The skill acts for every seat, whoever owns it.
  bool global = false;
  // False for names beginning "#" (hidden effects).
  bool visible = true;
  // The further effect objects of the same skill, in order; not owned.
  std::vector<Skill*> related_skills;
  SkillSkeleton* skeleton = nullptr;
};

// A skill effect that hooks one timing point.
class TriggerSkill : public Skill {
 public:
  using Skill::Skill;

  double priority = 1;
  // Its refresh step runs after the effects.
  bool late_refresh = false;
};

// The eight status kinds; rooms keep one list of status skills per kind, in
// this order.
enum class StatusSkillKind : uint8_t {
  AttackRange,
  Distance,
  Filter,
  Invalidity,
  MaxCards,
  Prohibit,
  TargetMod,
  Visibility,
};

std::string_view statusSkillKindName(StatusSkillKind kind);

// A skill that answers the rule queries of its kind.
class StatusSkill : public Skill {
 public:
  using Skill::Skill;
  virtual StatusSkillKind kind() const = 0;
};

#define QD_STATUS_SKILL_KIND_(Class, Kind)                              \
  class Class : public StatusSkill {                                    \
   public:                                                              \
    using StatusSkill::StatusSkill;                                     \
    StatusSkillKind kind() const override { return StatusSkillKind::Kind; } \
  };
QD_STATUS_SKILL_KIND_(AttackRangeSkill, AttackRange)
QD_STATUS_SKILL_KIND_(DistanceSkill, Distance)
QD_STATUS_SKILL_KIND_(FilterSkill, Filter)
QD_STATUS_SKILL_KIND_(InvaliditySkill, Invalidity)
QD_STATUS_SKILL_KIND_(MaxCardsSkill, MaxCards)
QD_STATUS_SKILL_KIND_(ProhibitSkill, Prohibit)
QD_STATUS_SKILL_KIND_(TargetModSkill, TargetMod)
QD_STATUS_SKILL_KIND_(VisibilitySkill, Visibility)
#undef QD_STATUS_SKILL_KIND_

}  // namespace qd
