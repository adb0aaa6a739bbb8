// The timing-class descriptors of the skill module.
#include "ovra/core/events/skill.h"

#include "ovra/core/events/timing_class.h"

namespace qd {

// Defines the skill descriptors, each built on first call. The two effect points share
// SkillEffectEvent as parent, while losing and acquiring a skill derive straight from
// TriggerEvent.
QD_TIMING_CLASS(SkillEffectEvent, "SkillEffectEvent", TriggerEvent::klass())
QD_TIMING_CLASS(SkillEffect, "qd.SkillEffect", SkillEffectEvent())
QD_TIMING_CLASS(AfterSkillEffect, "qd.AfterSkillEffect", SkillEffectEvent())
QD_TIMING_CLASS(EventLoseSkill, "qd.EventLoseSkill", TriggerEvent::klass())
QD_TIMING_CLASS(EventAcquireSkill, "qd.EventAcquireSkill", TriggerEvent::klass())

}  // namespace qd
