// The runner of the skills' self-tests: each plays its scene in a server
// room on the self-test host, with a client in the same process.
#pragma once

#include "ovra/core/skill_skeleton.h"

namespace qd {

// A skill's self-test plays the first seat of a server room of two seats,
// seated in a ring, in the first seat's turn.
void runSkillSelfTest(const EffectSkeleton& skeleton, const SkillSelfTest& test);

}  // namespace qd
