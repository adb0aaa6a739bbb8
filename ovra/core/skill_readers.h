// The skill readers: they copy the keys of an effect spec (effect_specs.h)
// onto a skill object. A key read "copied" is written even when the record
// lacks it, so the field becomes unset (an unset flag reads false); a key
// read "if present" leaves the field as it was. The one check left to run
// time, a main skill of the wrong class, raises qd::Error naming the key
// and the skill before anything is written.
#pragma once

#include <fmt/format.h>

#include <string>
#include <typeinfo>

#include "framework/core/error.h"
#include "framework/core/history_scope.h"
#include "framework/core/skill.h"
#include "ovra/core/skill_type/button_skill.h"

namespace qd {

namespace detail {

template <typename Required, typename Spec>
void checkMainSkill(const Spec& spec, const char* className) {
  if (spec.main_skill && !dynamic_cast<const Required*>(spec.main_skill)) {
    throw Error(fmt::format("main_skill of skill {} must be a {}, not {}", spec.name, className,
                            spec.main_skill->name));
  }
}

}  // namespace detail

// mute, no_indicate, anim_type and audio_index copied; relate_to_place and
// dynamic_desc if present.
template <typename Spec>
void readCommonSpecToSkill(Skill& skill, const Spec& spec) {
  skill.mute = spec.mute.value_or(false);
  skill.no_indicate = spec.no_indicate.value_or(false);
  skill.anim_type = spec.anim_type.value_or(std::string());
  skill.audio_index = spec.audio_index;
  if (spec.relate_to_place) skill.relate_to_place = spec.relate_to_place;
  if (spec.dynamic_desc) skill.dynamicDesc = spec.dynamic_desc;
}

// The common keys; main_skill (a usable skill) and history_branch copied;
// the four limits as a fresh list, one slot per scope; times if present.
template <typename Spec>
void readUsableSpecToSkill(UsableSkill& skill, const Spec& spec) {
  detail::checkMainSkill<UsableSkill>(spec, "UsableSkill");
  readCommonSpecToSkill(skill, spec);
  skill.main_skill = spec.main_skill;
  skill.maxUseTime(HistoryScope::Phase) = spec.max_phase_use_time;
  skill.maxUseTime(HistoryScope::Turn) = spec.max_turn_use_time;
  skill.maxUseTime(HistoryScope::Round) = spec.max_round_use_time;
  skill.maxUseTime(HistoryScope::Game) = spec.max_game_use_time;
  if (spec.times) skill.times = spec.times;
  skill.history_branch = spec.history_branch;
}

// The usable keys with a main skill that is a button skill; the six counts,
// target_filter and on_cost if present (so the bounds 0 and 999 and the
// unset exact counts stay); the piles, include_equip and card_tip copied;
// click_count always a flag.
template <typename Spec>
void readButtonSpecToSkill(ButtonSkill& skill, const Spec& spec) {
  detail::checkMainSkill<ButtonSkill>(spec, "ButtonSkill");
  readUsableSpecToSkill(skill, spec);
  if (spec.target_num) skill.target_num = spec.target_num;
  if (spec.min_target_num) skill.min_target_num = *spec.min_target_num;
  if (spec.max_target_num) skill.max_target_num = *spec.max_target_num;
  if (spec.card_num) skill.card_num = spec.card_num;
  if (spec.min_card_num) skill.min_card_num = *spec.min_card_num;
  if (spec.max_card_num) skill.max_card_num = *spec.max_card_num;
  skill.expand_pile = spec.expand_pile;
  skill.visible_pile = spec.visible_pile;
  skill.include_equip = spec.include_equip;
  skill.click_count = spec.click_count.value_or(false);
  skill.cardTipHook = spec.card_tip;
  if (spec.target_filter) skill.targetFilterHook = spec.target_filter;
  if (spec.on_cost) skill.onCostHook = spec.on_cost;
}

// The common keys; global set only when the record gives true.
template <typename Spec>
void readStatusSpecToSkill(Skill& skill, const Spec& spec) {
  readCommonSpecToSkill(skill, spec);
  if (spec.global.value_or(false)) skill.global = true;
}

}  // namespace qd
