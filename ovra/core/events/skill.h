// Timing points of skill effects and of skill gain or loss, with their
// family and the plain record of a gain or loss.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "framework/core/trigger_data.h"

namespace qd {

class Player;
class Skill;
class TriggerEventClass;
struct SkillUseData;

// One skill taking effect: the user (none for a card effect without one),
// the skill, the effect itself and its use data, and the outcome hooks and
// the effect leave.
struct SkillEffectDataSpec {
  static constexpr std::string_view kRecordName = "SkillEffectData";
  Player* who = nullptr;
  const Skill* skill = nullptr;
  // The effect; its answer ends the firing a trigger skill acts at.
  std::function<bool()> skill_cb{};
  // The caller's use data, read and completed in place (switch state,
  // history branch); never null once the executor runs.
  SkillUseData* skill_data = nullptr;
  // Set by a hook at qd.SkillEffect: the effect does not run.
  bool prevented = false;
  // What the effect answered; unset when it did not run or raised.
  std::optional<bool> trigger_break{};
};
using SkillEffectData = PlainRecord<SkillEffectDataSpec>;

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
