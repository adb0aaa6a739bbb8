// The records content fills to declare the effects of a skill: one flat
// struct per kind whose fields are the content language's snake_case keys,
// so a package writes `ActiveSpec{.name = "x", .card_num = 1, …}`. Every
// field is absent by default (an empty optional or function). The keys that
// several kinds share are spelled once, in the macros below, and expanded
// into each struct in the same order, so designated initialisers follow one
// order everywhere. The skill readers (skill_readers.h) copy the keys onto
// the skill objects; the effect creators read the rest.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/core/skill.h"
#include "framework/core/value.h"
#include "ovra/core/card_presets.h"
#include "ovra/core/skill_type/button_skill.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/typed_trigger_skill.h"

namespace qd {

class Card;
class Player;
class RoomActions;
struct MoveInfo;
struct MoveCardsData;

// A text, or one computed for (skill, player, selected card ids, selected
// target ids, extra data).
using SkillPrompt =
    std::variant<std::string,
                 std::function<std::string(const Skill&, const Player&, std::span<const int>,
                                           std::span<const int64_t>, const Value&)>>;

// The hook shapes shared by several keys; each takes the skill first.
using SelectionHook = std::function<void(const Skill&, const Player&, std::span<const int>,
                                         std::span<const int64_t>, const Value&)>;
using SelectionValueHook = std::function<Value(const Skill&, const Player&, std::span<const int>,
                                               std::span<const int64_t>, const Value&)>;
using TargetTipHook =
    std::function<Value(const Skill&, const Player&, const Player&, std::span<const int64_t>,
                        std::span<const int>, const Card*, bool, const Value&)>;
using FixTargetsHook = std::function<std::optional<std::vector<int64_t>>(
    const Skill&, const Player&, std::span<const int>, const Card*, const Value&)>;
using TriggerHookFn = std::function<bool(const Skill&, TriggerCall&)>;

// The keys of every skill spec.
#define QD_COMMON_SPEC_KEYS                                                                \
  std::string name{};                                                                      \
  std::optional<bool> mute{};                                                              \
  std::optional<bool> no_indicate{};                                                       \
  std::optional<std::string> anim_type{};                                                  \
  std::optional<bool> global{};                                                            \
  std::function<std::optional<std::string>(const Skill&, const Player*, std::string_view)> \
      dynamic_desc{};                                                                      \
  Value audio_index{};                                                                     \
  Value extra{};                                                                           \
  std::optional<std::string> relate_to_place{};

// The keys of every usable effect (trigger, active, card, view-as).
#define QD_USABLE_SPEC_KEYS                      \
  Skill* main_skill = nullptr;                   \
  std::optional<UseLimit> max_phase_use_time{};  \
  std::optional<UseLimit> max_turn_use_time{};   \
  std::optional<UseLimit> max_round_use_time{};  \
  std::optional<UseLimit> max_game_use_time{};   \
  std::optional<HistoryBranch> history_branch{}; \
  std::optional<SkillNumber> times{};

// The keys of every button effect (active, card, view-as) that no kind
// gives another shape.
#define QD_BUTTON_SPEC_KEYS                                                  \
  std::optional<SkillNumber> min_target_num{};                               \
  std::optional<SkillNumber> max_target_num{};                               \
  std::optional<SkillNumber> target_num{};                                   \
  std::optional<SkillNumber> min_card_num{};                                 \
  std::optional<SkillNumber> max_card_num{};                                 \
  std::optional<SkillNumber> card_num{};                                     \
  std::optional<PileSource> expand_pile{};                                   \
  std::optional<PileSource> visible_pile{};                                  \
  std::optional<bool> handly_pile{};                                         \
  std::optional<bool> click_count{};                                         \
  std::optional<bool> include_equip{};                                       \
  InteractionMaker interaction{};                                            \
  InteractionHelper interaction_helper{};                                    \
  SelectionHook update_interaction{};                                        \
  SelectionValueHook refresh_interaction{};                                  \
  std::function<bool(const Skill&, const Player&, int, std::span<const int>, \
                     std::span<const int64_t>)>                              \
      card_filter{};                                                         \
  decltype(ButtonSkill::targetFilterHook) target_filter{};                   \
  decltype(ButtonSkill::onCostHook) on_cost{};                               \
  std::optional<SkillPrompt> prompt{};                                       \
  decltype(ButtonSkill::cardTipHook) card_tip{};

// A trigger effect: the timing points it hooks and its conditions and steps.
struct TriggerSpec {
  QD_COMMON_SPEC_KEYS
  QD_USABLE_SPEC_KEYS
  std::optional<bool> is_delay_effect{};
  TriggerHookFn can_trigger{};
  TriggerHookFn can_wake{};
  TriggerHookFn on_trigger{};
  TriggerHookFn on_cost{};
  TriggerHookFn on_use{};
  TriggerHookFn can_refresh{};
  std::function<void(const Skill&, TriggerCall&)> on_refresh{};
  std::optional<bool> late_refresh{};
  std::function<int(const Skill&, TriggerCall&)> trigger_times{};
  // The priority at the timing point; 1 when absent.
  std::optional<double> priority{};
};

// A skill button used of the player's own accord.
struct ActiveSpec {
  QD_COMMON_SPEC_KEYS
  QD_USABLE_SPEC_KEYS
  QD_BUTTON_SPEC_KEYS
  std::function<bool(const Skill&, const Player&, std::span<const int64_t>, std::span<const int>,
                     const Card*)>
      feasible{};
  std::function<void(const Skill&, RoomActions&, SkillUseData&)> on_use{};
  std::function<bool(const Skill&, const Player&)> can_use{};
  TargetTipHook target_tip{};
  FixTargetsHook fix_targets{};
};

// The skill of a card. Its card_filter, feasible, handly_pile,
// update_interaction and refresh_interaction are not read: the card
// skill's own rules apply.
struct CardSkillSpec {
  QD_COMMON_SPEC_KEYS
  QD_USABLE_SPEC_KEYS
  QD_BUTTON_SPEC_KEYS
  std::function<bool(const Skill&, const Player&, std::span<const int64_t>, std::span<const int>,
                     const Card*)>
      feasible{};
  std::function<bool(const Skill&, const Player&, const Card&, const Value&)> can_use{};
  TargetTipHook target_tip{};
  FixTargetsHook fix_targets{};
  std::optional<int> distance_limit{};
  std::function<bool(const Skill&, const Player&, const Player&, std::span<const int64_t>,
                     const Card&, const Value&)>
      mod_target_filter{};
  std::function<void(const Skill&, RoomActions&, CardUseData&)> on_use{};
  std::function<void(const Skill&, RoomActions&, CardUseData&, bool finished)> on_action{};
  std::function<bool(const Skill&, RoomActions&, CardEffectData&)> about_to_effect{};
  std::function<void(const Skill&, RoomActions&, CardEffectData&)> on_effect{};
  std::function<void(const Skill&, RoomActions&, CardEffectData&)> on_nullified{};
  std::function<void(const Skill&, RoomActions&, CardEffectData&)> offset_func{};
};

// The cards a view-as skill offers after OK: names, or computed for (skill,
// player, selected card ids, the widget's value).
using SubCardSource =
    std::variant<std::vector<std::string>,
                 std::function<std::vector<std::shared_ptr<Card>>(
                     const Skill&, const Player&, std::span<const int>, const Value&)>>;

// A view-as pattern, or one computed for (skill, player, card name,
// selected card ids).
using FilterPatternSource =
    std::variant<ViewAsPattern,
                 std::function<std::optional<ViewAsPattern>(
                     const Skill&, const Player&, std::string_view, std::span<const int>)>>;

// A skill that turns chosen cards into another card.
struct ViewAsSpec {
  QD_COMMON_SPEC_KEYS
  QD_USABLE_SPEC_KEYS
  QD_BUTTON_SPEC_KEYS
  std::function<bool(const Skill&, const Player&, std::span<const int64_t>, std::span<const int>,
                     const Card*)>
      feasible{};
  FixTargetsHook fix_targets{};
  // Required.
  std::function<std::shared_ptr<Card>(const Skill&, const Player&, std::span<const int>,
                                      std::span<const Card* const>)>
      view_as{};
  std::optional<std::string> pattern{};
  std::optional<FilterPatternSource> filter_pattern{};
  std::function<bool(const Skill&, const Player&)> enabled_at_play{};
  std::function<bool(const Skill&, const Player&, std::optional<bool> response)>
      enabled_at_response{};
  std::function<bool(const Skill&, const Player&, const CardEffectData*)>
      enabled_at_nullification{};
  std::function<std::optional<std::string>(const Skill&, Player&, CardUseData&)> before_use{};
  std::function<void(const Skill&, Player&, const CardUseData&)> after_use{};
  std::function<void(const Skill&, Player&, const RespondCardData&)> after_response{};
  std::optional<SubCardSource> sub_cards{};
  std::function<bool(const Skill&, const Player&, const Card&, std::span<const Card* const>,
                     std::span<const int>, const Value&)>
      sub_card_filter{};
  std::optional<SkillPrompt> sub_prompt{};
  std::optional<bool> immediate_sub{};
  std::optional<bool> mute_card{};
  std::function<ViewAsUseResult(const Skill&, RoomActions&, const SkillUseData&,
                                std::shared_ptr<Card>, const Value&)>
      on_use{};
};

// A status skill of no particular kind: the common keys only.
struct StatusSkillSpec {
  QD_COMMON_SPEC_KEYS
};

struct DistanceSpec {
  QD_COMMON_SPEC_KEYS
  std::function<int(const Skill&, const Player&, const Player&, const Card*)> correct_func{};
  std::function<std::optional<int>(const Skill&, const Player&, const Player&, const Card*)>
      fixed_func{};
};

struct ProhibitSpec {
  QD_COMMON_SPEC_KEYS
  std::function<bool(const Skill&, const Player*, const Player&, const Card&)> is_prohibited{};
  std::function<bool(const Skill&, const Player&, const Card&)> prohibit_use{};
  std::function<bool(const Skill&, const Player&, const Card&)> prohibit_response{};
  std::function<bool(const Skill&, const Player&, const Card&)> prohibit_discard{};
  std::function<bool(const Skill&, const Player&, const Player&)> prohibit_pindian{};
};

struct AttackRangeSpec {
  QD_COMMON_SPEC_KEYS
  std::function<int(const Skill&, const Player&, const Player*)> correct_func{};
  std::function<std::optional<int>(const Skill&, const Player&)> fixed_func{};
  std::function<std::optional<int>(const Skill&, const Player&)> final_func{};
  std::function<bool(const Skill&, const Player&, const Player&)> within_func{};
  std::function<bool(const Skill&, const Player&, const Player&)> without_func{};
  std::function<std::optional<int>(const Skill&, const Player&)> virtual_weapon_func{};
};

struct MaxCardsSpec {
  QD_COMMON_SPEC_KEYS
  std::function<int(const Skill&, const Player&)> correct_func{};
  std::function<std::optional<int>(const Skill&, const Player&)> fixed_func{};
  std::function<bool(const Skill&, const Player&, const Card&)> exclude_from{};
};

// The card skill asked about comes after the player; scope is a history
// scope number.
struct TargetModSpec {
  QD_COMMON_SPEC_KEYS
  std::function<bool(const Skill&, const Player&, const Skill&, int, const Card*, const Player*)>
      bypass_times{};
  std::function<int(const Skill&, const Player&, const Skill&, int, const Card*, const Player*)>
      residue_func{};
  std::function<std::optional<int>(const Skill&, const Player&, const Skill&, int, const Card*,
                                   const Player*)>
      fix_times_func{};
  std::function<std::optional<std::vector<int64_t>>(const Skill&, const Player&, const Skill&,
                                                    const Card&, const Value&)>
      fix_target_func{};
  std::function<bool(const Skill&, const Player&, const Skill&, const Card*, const Player&)>
      bypass_distances{};
  std::function<int(const Skill&, const Player&, const Skill&, const Card*, const Player&)>
      distance_limit_func{};
  std::function<int(const Skill&, const Player&, const Skill&, const Card*)> extra_target_func{};
  std::function<Value(const Skill&, const Player&, int, std::span<const int>,
                      std::span<Player* const>, const Card*, bool, const Value&)>
      card_tip_func{};
  std::function<Value(const Skill&, const Player&, const Player&, std::span<Player* const>,
                      std::span<const int>, const Card*, bool, const Value&)>
      target_tip_func{};
  std::function<bool(const Skill&, const Player&)> remove_func{};
};

struct FilterSpec {
  QD_COMMON_SPEC_KEYS
  std::function<bool(const Skill&, const Card&, const Player*, bool isJudgeEvent)> card_filter{};
  std::function<std::shared_ptr<Card>(const Skill&, const Player*, const Card&)> view_as{};
  std::function<std::optional<bool>(const Skill&, const Skill&, const Player*)>
      equip_skill_filter{};
  std::function<std::vector<int>(const Skill&, const Player*)> handly_cards{};
  std::function<std::optional<std::string>(const Skill&, const Card&, const Player*)>
      card_skill_filter{};
  std::function<std::vector<std::string>(const Skill&, const Player*)> skill_filter{};
  std::function<std::optional<std::string>(const Skill&, const Card&)> card_pic_filter{};
};

struct InvaliditySpec {
  QD_COMMON_SPEC_KEYS
  std::function<bool(const Skill&, const Player*, const Skill&)> invalidity_func{};
  std::function<bool(const Skill&, const Player&, const Card&)> invalidity_attackrange{};
  std::optional<bool> recheck_invalidity{};
};

struct VisibilitySpec {
  QD_COMMON_SPEC_KEYS
  std::function<std::optional<bool>(const Skill&, const Player&, const Card&, bool toChoose)>
      card_visible{};
  std::function<std::optional<bool>(const Skill&, const Player*, const MoveInfo&,
                                    const MoveCardsData&)>
      move_visible{};
  std::function<std::optional<bool>(const Skill&, const Player&, const Player&)> role_visible{};
};

#undef QD_COMMON_SPEC_KEYS
#undef QD_USABLE_SPEC_KEYS
#undef QD_BUTTON_SPEC_KEYS

// The declaration of one effect of a skeleton, for the one creator signature: a
// built-in kind, or the record of a kind content added with
// Engine::addSkillType (held as a std::any of the content's own struct).
struct SkillEffectSpec {
  std::variant<TriggerSpec, ActiveSpec, CardSkillSpec, ViewAsSpec, StatusSkillSpec, DistanceSpec,
               ProhibitSpec, AttackRangeSpec, MaxCardsSpec, TargetModSpec, FilterSpec,
               InvaliditySpec, VisibilitySpec, std::any>
      spec{};

  // The built-in record of kind T, or null when the record holds another.
  template <typename T>
  const T* get() const {
    return std::get_if<T>(&spec);
  }
  // The added kind's record of type T, or null.
  template <typename T>
  const T* custom() const {
    const std::any* any = std::get_if<std::any>(&spec);
    return any ? std::any_cast<T>(any) : nullptr;
  }
};

// How a skeleton's effect is attached: whether its use checks the effect's
// and the skill's limits.
struct SkillEffectAttribute {
  bool check_effect_limit = false;
  bool check_skill_limit = false;
  bool is_delay_effect = false;
};

}  // namespace qd
