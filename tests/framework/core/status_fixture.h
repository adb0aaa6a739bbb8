// A status skill filed under a chosen kind: the framework knows status skills
// only by kind, so its tests need none of the ruleset's kinds.
#pragma once

#include "framework/core/skill.h"

namespace qd::testing {

template <StatusSkillKind K>
class KindSkill : public StatusSkill {
 public:
  using StatusSkill::StatusSkill;
  StatusSkillKind kind() const override { return K; }
};

}  // namespace qd::testing
