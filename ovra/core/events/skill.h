// Timing points of skill effects and of skill gain or loss, with their
// family and the plain record of a gain or loss.
#pragma once

#include <string_view>

#include "framework/core/trigger_data.h"

namespace qd {

class Player;
class Skill;
class TriggerEventClass;

struct SkillModifyDataSpec {
  static constexpr std::string_view kRecordName = "SkillModifyData";
  Player* who = nullptr;
  const Skill* skill = nullptr;
};
using SkillModifyData = PlainRecord<SkillModifyDataSpec>;

// The family of qd.SkillEffect, qd.AfterSkillEffect.
const TriggerEventClass& SkillEffectEvent();
const TriggerEventClass& SkillEffect();
const TriggerEventClass& AfterSkillEffect();
const TriggerEventClass& EventLoseSkill();
const TriggerEventClass& EventAcquireSkill();

}  // namespace qd
