// EffectSkeleton: a skill as a package declares it, a named record of tags,
// limits and texts plus the effect specs that say what the skill does;
// installing the package turns each effect into one skill object. Also the
// skill's use limits per history scope and branch, and what gaining and
// losing the skill does. CreateSkill builds one from its SkillSpec.
#pragma once

#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/core/history_scope.h"
#include "framework/core/skill.h"
#include "framework/core/value.h"
#include "ovra/core/effect_specs.h"

namespace qd {

class EffectSkeleton;
class Player;
class RoomActions;
class TriggerEventClass;

// A limit of the whole skill: a whole number, or computed for the skeleton
// and the player, where none means no limit.
using SkeletonLimit =
    std::variant<int, std::function<std::optional<int>(const EffectSkeleton&, const Player&)>>;
// Branch name -> scope -> the most uses of that branch in that scope; a
// scope left out has no limit.
using BranchLimitTable = std::map<std::string, std::map<HistoryScope, int>, std::less<>>;
using BranchLimits = std::variant<BranchLimitTable, std::function<std::optional<BranchLimitTable>(
                                                        const EffectSkeleton&, const Player&)>>;

// The record a skill unit gives CreateSkill; only name is required.
struct SkillSpec {
  std::string name{};
  std::vector<std::string> tags{};
  std::optional<std::string> attached_equip{};
  std::vector<std::string> attached_kingdom{};
  // The skill handed to every other alive player while someone holds this.
  std::optional<std::string> attached_skill_name{};
  std::function<std::optional<std::string>(const EffectSkeleton&, const Player*,
                                           std::string_view lang)>
      dynamic_name{};
  // Stands in for the switch-state description entirely.
  std::function<std::optional<std::string>(const EffectSkeleton&, const Player*,
                                           std::string_view lang)>
      dynamic_desc{};
  // The player's private piles that belong to the skill: one name or several.
  std::variant<std::string, std::vector<std::string>> derived_piles{};
  std::optional<SkeletonLimit> max_phase_use_time{};
  std::optional<SkeletonLimit> max_turn_use_time{};
  std::optional<SkeletonLimit> max_round_use_time{};
  std::optional<SkeletonLimit> max_game_use_time{};
  std::optional<BranchLimits> max_branches_use_time{};
  bool mode_skill = false;
  std::vector<std::string> related_skills{};
  // Skills the room hooks in when a player gains this one.
  std::vector<std::string> add_skills{};
  Value extra{};
  std::optional<bool> mute{};
  std::optional<bool> no_indicate{};
  std::optional<std::string> anim_type{};
  Value audio_index{};
  std::optional<std::string> relate_to_place{};
};

// The key of an effect: the timing point a trigger effect hooks, or the
// name of an effect kind registered in the engine's skill_keys.
using EffectKey = std::variant<const TriggerEventClass*, std::string>;

struct EffectEntry {
  EffectKey key;
  SkillEffectAttribute attribute{};
  SkillEffectSpec spec{};
};

struct AuxEntry {
  std::string name;
  SkillEffectAttribute attribute{};
  ActiveSpec spec{};
};

// One strategy registration of the computer players: a strategy object or
// a reuse record, kept as given; the strategy layer files them by kind.
struct AiRegistration {
  std::string skill_name;
  std::any strategy;
};

// A self-test of the skill: it plays `self` in a prepared server room that
// has at least one further seat.
using SkillSelfTest = std::function<void(RoomActions& room, Player& self)>;

// Runs one self-test of the skeleton in a fresh room; the server layer
// installs it at start-up (the skill layer has no rooms that act). Without
// one, running a skill's self-test raises qd::Error.
using SkillSelfTestRunner = std::function<void(const EffectSkeleton&, const SkillSelfTest&)>;
void installSkillSelfTestRunner(SkillSelfTestRunner runner);
// Prepares the replies a seat of the self-test room gives to its next
// requests, in order; the runner's layer installs it with the runner.
// Without one, preparing replies raises qd::Error.
using SelfTestReplies = std::function<void(Player& seat, std::vector<Value> replies)>;
void installSelfTestReplies(SelfTestReplies prepare);
void prepareSelfTestReplies(Player& seat, std::vector<Value> replies);
// Files the skeleton's self-tests in selfTests(), under the skill's name
// (with " #" + position from the second on), each run by the installed
// runner.
void registerSelfTests(const EffectSkeleton& skeleton);

class EffectSkeleton : public SkillSkeleton {
 public:
  explicit EffectSkeleton(std::string name);
  ~EffectSkeleton() override;

  // ---- declaring ----

  // Queues an effect; the main effect is the first of the list. Gives this
  // skeleton, or null when the effect is refused (a second active, card or
  // view-as effect, logged at critical level). A kind that is not
  // registered raises qd::Error once the list is not empty.
  EffectSkeleton* addEffect(const TriggerEventClass& point, TriggerSpec spec,
                            SkillEffectAttribute attribute = {});
  template <typename Spec>
  EffectSkeleton* addEffect(std::string_view kind, Spec spec, SkillEffectAttribute attribute = {}) {
    return addEntry(EffectEntry{.key = std::string(kind),
                                .attribute = attribute,
                                .spec = SkillEffectSpec{.spec = std::move(spec)}});
  }
  // An active skill built with the skeleton under its own name; neither an
  // effect nor a related skill of the main one.
  EffectSkeleton* addAuxActiveSkill(std::string name, ActiveSpec spec,
                                    SkillEffectAttribute attribute = {});
  EffectSkeleton* addAI(std::any strategy);
  EffectSkeleton* addTest(SkillSelfTest test);
  // The hooks run after a player gained or lost the skill; a later call
  // replaces the earlier hook. `src` is nil when the caller gives none.
  void addAcquireEffect(std::function<void(const EffectSkeleton&, RoomActions&, Player&,
                                           bool is_start, const Value& src)>
                            fn);
  void addLoseEffect(
      std::function<void(const EffectSkeleton&, RoomActions&, Player&, bool is_death)> fn);

  // ---- installing ----

  Skill* createSkill() override;
  // Takes a skill an effect creator built into the skeleton's keeping.
  Skill* keep(std::unique_ptr<Skill> skill);
  std::vector<Skill*> createAuxSkills() override;

  // ---- gaining and losing ----

  // After the player gained the skill: the attached skill to every other
  // alive player, each add_skills entry the room has not hooked in, then
  // the acquire hook.
  void onAcquire(RoomActions& room, Player& player, bool is_start, const Value& src = {}) const;
  // After the player lost the skill: the attached skill taken back by the
  // owners left, the derived piles' cards to the discard pile in one move,
  // then the lose hook.
  void onLose(RoomActions& room, Player& player, bool is_death) const;

  // ---- texts ----

  std::optional<std::string> getDynamicName(const Player* player,
                                            std::string_view lang) const override;
  // dynamic_desc when declared, whatever the switch state; else, for a
  // "Switch" or "Rhyme" skill, the translation of ":" + name + "_yang" or
  // "_yin" by the player's state when it exists; else none.
  std::optional<std::string> getDynamicDescription(const Player* player,
                                                   std::string_view lang) const override;

  // ---- use limits (scope: the turn unless given) ----

  std::optional<int> getMaxUseTime(const Player& player,
                                   HistoryScope scope = HistoryScope::Turn) const;
  std::optional<int> getBranchMaxUseTime(const Player& player, std::string_view branch,
                                         HistoryScope scope = HistoryScope::Turn) const;
  // None without a limit; never below 0.
  std::optional<int> getRemainUseTime(const Player& player,
                                      HistoryScope scope = HistoryScope::Turn) const;
  // The branch test for every branch, then the scope's own limit.
  bool withinTimesLimit(const Player& player, HistoryScope scope = HistoryScope::Turn) const;
  // With a branch: that branch's uses below its limit. Without one: some
  // limited branch has uses left, or no branch is limited in the scope.
  bool withinBranchTimesLimit(const Player& player, std::optional<std::string_view> branch,
                              HistoryScope scope = HistoryScope::Turn) const;
  // The checks in front of an effect's use hooks that check_skill_limit
  // asks for: with branch limits but no scope limit, the branch test in the
  // scopes game, round, turn, phase; then each limited scope.
  bool withinSkillLimits(const Player& player) const;

  std::optional<SkeletonLimit>& maxUseTime(HistoryScope scope);
  const std::optional<SkeletonLimit>& maxUseTime(HistoryScope scope) const;

  std::optional<std::string> attached_skill_name;
  std::vector<std::string> add_skills;
  std::vector<std::string> derived_piles;
  Value extra;
  decltype(SkillSpec::dynamic_name) dynamicName;
  decltype(SkillSpec::dynamic_desc) dynamicDesc;
  std::optional<BranchLimits> max_branches_use_time;
  // The common fields a skeleton without effects passes to its plain skill.
  bool mute = false;
  bool no_indicate = false;
  std::string anim_type;
  Value audio_index;
  std::optional<std::string> relate_to_place;

  // The skill objects createSkill built, the main one first.
  std::vector<Skill*> effects;
  std::vector<EffectEntry> effect_spec_list;
  std::vector<AuxEntry> aux_spec_list;
  std::vector<AiRegistration> ai_strategies;
  std::vector<SkillSelfTest> tests;

 private:
  EffectSkeleton* addEntry(EffectEntry entry);
  // The priority of a key: 3 for a timing point, else the kind's.
  int priorityOf(const EffectKey& key) const;

  std::array<std::optional<SkeletonLimit>, 4> maxUseTime_{};
  std::function<void(const EffectSkeleton&, RoomActions&, Player&, bool, const Value&)> onAcquire_;
  std::function<void(const EffectSkeleton&, RoomActions&, Player&, bool)> onLose_;
};

// The skeleton of a spec: the keys copied, the common reader applied to it,
// and a game limit of 1 for a "Limited" or "Wake" skill that sets none. An
// empty name raises qd::Error.
std::unique_ptr<EffectSkeleton> CreateSkill(SkillSpec spec);

// The common keys of the skeleton's own spec, read onto the skeleton: mute,
// no_indicate, anim_type and audio_index copied; relate_to_place and
// dynamic_desc if present.
void readCommonSpecToSkill(EffectSkeleton& skeleton, const SkillSpec& spec);

// The generated name of the effect at `position` (from 1) of the kind:
// "#" + skeleton + "_" + position + "_" + suffix, the suffix "trig" for a
// timing point, "active" for "viewas", else the kind itself.
std::string effectName(const SkillSkeleton& skeleton, int position, const EffectKey& key);

}  // namespace qd
