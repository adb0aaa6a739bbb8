// The effect creators: each builds the skill object of one effect of a
// skeleton from its spec, copying the keys with the skill readers and
// wrapping the use hooks with the limit checks its attribute asks for.
// The engine's built-in effect kinds carry them; the trigger creator serves
// every timing-point key.
#pragma once

#include <string_view>

#include "ovra/core/effect_specs.h"
#include "ovra/core/engine.h"

namespace qd {

class ButtonSkill;
class SkillSkeleton;
class TriggerEventClass;
class UsableSkill;

// The creator of a timing-point effect (suffix "trig").
Skill* createTriggerSkill(SkillSkeleton& skeleton, int position, const TriggerEventClass& point,
                          const SkillEffectAttribute& attribute, const SkillEffectSpec& spec);
// The creator of the "active" kind; the auxiliary skills use it too.
Skill* createActiveSkill(SkillSkeleton& skeleton, int position, std::string_view key,
                         const SkillEffectAttribute& attribute, const SkillEffectSpec& spec);

// The creator of a built-in kind ("distance" … "viewas"); empty for any
// other key.
SkillCreator builtinSkillCreator(std::string_view key);

// The limit checks in front of an effect's use hooks: with
// check_effect_limit the effect's own limit in each scope it limits, with
// check_skill_limit the skeleton's limits (EffectSkeleton::withinSkillLimits).
bool withinEffectLimits(const UsableSkill& effect, const SkillEffectAttribute& attribute,
                        const Player& player);

// The interaction of a button effect: the declaration's widget maker, else, when
// the declaration gives a helper or an update or refresh hook, a fresh
// "ToBeDecided" placeholder at every call; and the declaration's helper.
void readInteractionToSkill(ButtonSkill& skill, const ActiveSpec& spec);
void readInteractionToSkill(ButtonSkill& skill, const CardSkillSpec& spec);
void readInteractionToSkill(ButtonSkill& skill, const ViewAsSpec& spec);

}  // namespace qd
