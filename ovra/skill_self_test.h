// The runner of the skills' self-tests: each plays its scene in a server
// room on the self-test host, with a client in the same process.
#pragma once

#include <vector>

#include "framework/core/value.h"
#include "ovra/core/skill_skeleton.h"

namespace qd {

// A skill's self-test plays the first seat of a server room of two seats,
// seated in a ring, in the first seat's turn.
void runSkillSelfTest(const EffectSkeleton& skeleton, const SkillSelfTest& test);
// Queues the replies the seat's next requests get, in order, on the
// self-test host.
void setSelfTestReplies(Player& seat, std::vector<Value> replies);

}  // namespace qd
