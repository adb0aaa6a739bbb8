// The effect creators of the built-in kinds: one skill class per kind that
// answers each hook from the declaration when it gives one and from its base
// class otherwise, and the creators that build them.
#include "ovra/core/skill_creators.h"

#include <fmt/format.h>

#include "framework/core/config.h"
#include "framework/core/error.h"
#include "framework/server/trigger_event.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_readers.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/skill_type/typed_trigger_skill.h"
#include "ovra/core/skill_type/widget_specs.h"

namespace qd {
namespace {

// The scopes withinEffectLimits goes through, in this order; a scope left out here would never
// limit an effect.
constexpr HistoryScope kScopes[] = {HistoryScope::Phase, HistoryScope::Turn, HistoryScope::Round,
                                    HistoryScope::Game};

// Only an EffectSkeleton can keep effects. The creators call this last, with the finished skill
// still in a local unique_ptr, so a throw here frees that skill.
EffectSkeleton& effectSkeleton(SkillSkeleton& skeleton) {
  auto* skel = dynamic_cast<EffectSkeleton*>(&skeleton);
  if (!skel) throw Error(fmt::format("skill {}: effects need an EffectSkeleton", skeleton.name));
  return *skel;
}

// The record of the kind's type; another record raises qd::Error.
template <typename Spec>
const Spec& specOf(const SkillSkeleton& skeleton, int position, std::string_view kind,
                   const SkillEffectSpec& spec) {
  // The record carries its own type, and get gives null when that type is not Spec. Position and
  // kind serve only the error text, which tells the declaring skill which of its effects is
  // mismatched.
  const Spec* s = spec.get<Spec>();
  if (!s)
    throw Error(fmt::format("skill {}: effect {} of kind {} has a record of another kind",
                            skeleton.name, position, kind));
  return *s;
}

// The effect's generated name translates to the skill's name, in every
// language that names the skill.
void translateAsSkill(const SkillSkeleton& skeleton, const std::string& effect) {
  QdForWrite().translateLike(effect, skeleton.name);
}

// The prompt must be present, since it is dereferenced without a test; the callers handle an
// absent one with their base class first. A function is called with the current selection, while a
// fixed text is returned as it is, whatever is selected.
std::string promptOf(const std::optional<SkillPrompt>& prompt, const ButtonSkill& skill,
                     const Player& player, std::span<const int> cards,
                     std::span<const int64_t> targets, const Value& extra) {
  if (const auto* fn = std::get_if<1>(&*prompt)) return (*fn)(skill, player, cards, targets, extra);
  return std::get<std::string>(*prompt);
}

// ---- trigger ----

class SpecTriggerSkill final : public TypedTriggerSkill {
 public:
  // An effect counts as refresh-only when it has can_refresh and none of the five trigger-side
  // hooks. With can_refresh and on_refresh alone it is one; adding on_use makes it a normal
  // trigger again. trigger_times does not enter into this test.
  SpecTriggerSkill(std::string name, TriggerSpec spec, SkillEffectAttribute attribute, bool wake)
      : TypedTriggerSkill(std::move(name)),
        spec_(std::move(spec)),
        attribute_(attribute),
        wake_(wake),
        refreshOnly_(spec_.can_refresh && !spec_.can_trigger && !spec_.can_wake &&
                     !spec_.on_trigger && !spec_.on_cost && !spec_.on_use) {}

  // Without a refresh hook the dispatch never asks, at any seat.
  bool hasRefreshSteps() const override { return static_cast<bool>(spec_.can_refresh); }
  bool canRefresh(TriggerCall& call) const override {
    return spec_.can_refresh ? spec_.can_refresh(*this, call) : TypedTriggerSkill::canRefresh(call);
  }
  void refresh(TriggerCall& call) const override {
    // A declared on_refresh replaces the class's refresh entirely; the base version is not run
    // before or after it.
    if (spec_.on_refresh) {
      spec_.on_refresh(*this, call);
    } else {
      TypedTriggerSkill::refresh(call);
    }
  }
  int triggerableTimes(TriggerCall& call) const override {
    return spec_.trigger_times ? spec_.trigger_times(*this, call)
                               : TypedTriggerSkill::triggerableTimes(call);
  }
  // Times and triggerable below are the class's defaults without
  // trigger_times and can_trigger, and false with refresh steps alone.
  TriggerReach triggerReach() const override {
    // The order matters. A declared trigger_times can give a count at whichever seat it likes, so
    // it comes first, even before the refresh-only case. After that, only a declared can_trigger
    // may accept a seat other than the target's, so without one the narrower TargetSeat is enough.
    if (spec_.trigger_times) return TriggerReach::AnySeat;
    if (refreshOnly_) return TriggerReach::NoSeat;
    return spec_.can_trigger ? TriggerReach::AnySeat : TriggerReach::TargetSeat;
  }
  // Without can_trigger the class's test stands, with neither limit
  // checks nor the wake condition.
  bool triggerable(TriggerCall& call) const override {
    // Without this line a refresh-only effect, having no can_trigger, would fall through to the
    // class's test and could trigger with nothing declared to do.
    if (refreshOnly_) return false;
    if (!spec_.can_trigger) return TypedTriggerSkill::triggerable(call);
    // The limits come first, so a spent effect never runs its can_trigger hook. The wake condition
    // comes last and is asked only of skills tagged as wake skills; for the others !wake_ settles
    // it.
    return withinEffectLimits(*this, attribute_, call.player) && spec_.can_trigger(*this, call) &&
           (!wake_ || enableToWake(call));
  }
  // The class's two hooks, called directly.
  SeatAsk askAtSeat(TriggerCall& call, int count) const override {
    // The limit is taken once and used for both fields. With a limit of 1, a count of 0 runs
    // triggerable, while a count of 1 gives candidate false without running it, so the
    // declaration's test is spared once the times are used up.
    const int limit = triggerableTimes(call);
    return SeatAsk{.limit = limit, .candidate = count < limit && triggerable(call)};
  }
  bool trigger(TriggerCall& call) const override {
    return spec_.on_trigger ? spec_.on_trigger(*this, call) : TypedTriggerSkill::trigger(call);
  }
  bool cost(TriggerCall& call) const override {
    return spec_.on_cost ? spec_.on_cost(*this, call) : TypedTriggerSkill::cost(call);
  }
  bool effect(TriggerCall& call) const override {
    return spec_.on_use ? spec_.on_use(*this, call) : TypedTriggerSkill::effect(call);
  }
  bool canWake(TriggerCall& call) const override {
    // The condition reads as (wake_ && can_wake), so a can_wake declared on a skill without the
    // wake tag is ignored and the class answers.
    return wake_ && spec_.can_wake ? spec_.can_wake(*this, call) : TypedTriggerSkill::canWake(call);
  }

 private:
  TriggerSpec spec_;
  SkillEffectAttribute attribute_;
  bool wake_;
  // It must stay declared after spec_: members are initialised in declaration order, and the
  // constructor computes this one from the spec_ it has just filled.
  bool refreshOnly_;
};

// ---- status kinds ----

// Asks the declaration's hook when given, else the base class.
#define QD_SPEC_OR_BASE(key, base, ...) \
  (spec_.key ? spec_.key(*this, __VA_ARGS__) : base(__VA_ARGS__))

// The pattern of the status classes below: each override asks one hook of the record, passing the
// skill itself as the first argument, and an absent hook leaves that single question to the base
// class. Giving one hook therefore never changes the answers to the others.
class SpecDistanceSkill final : public DistanceSkill {
 public:
  SpecDistanceSkill(std::string name, DistanceSpec spec)
      : DistanceSkill(std::move(name)), spec_(std::move(spec)) {}
  int getCorrect(const Player& from, const Player& to, const Card* card) const override {
    // The base function is named with its class, so the fallback calls that version directly. An
    // unqualified name would dispatch back to this override and recurse without end.
    return QD_SPEC_OR_BASE(correct_func, DistanceSkill::getCorrect, from, to, card);
  }
  std::optional<int> getFixed(const Player& from, const Player& to,
                              const Card* card) const override {
    return QD_SPEC_OR_BASE(fixed_func, DistanceSkill::getFixed, from, to, card);
  }

 private:
  DistanceSpec spec_;
};

// The five questions are independent: a record with only prohibit_use still leaves targeting,
// responses, discards and pindian to the base class. No hook is required for this kind, so an
// empty record builds a skill that behaves as its base class.
class SpecProhibitSkill final : public ProhibitSkill {
 public:
  SpecProhibitSkill(std::string name, ProhibitSpec spec)
      : ProhibitSkill(std::move(name)), spec_(std::move(spec)) {}
  bool isProhibited(const Player* from, const Player& to, const Card& card) const override {
    // Here from is a pointer while to is a reference, so a hook has to allow for a prohibition
    // asked without a source player.
    return QD_SPEC_OR_BASE(is_prohibited, ProhibitSkill::isProhibited, from, to, card);
  }
  bool prohibitUse(const Player& player, const Card& card) const override {
    return QD_SPEC_OR_BASE(prohibit_use, ProhibitSkill::prohibitUse, player, card);
  }
  bool prohibitResponse(const Player& player, const Card& card) const override {
    return QD_SPEC_OR_BASE(prohibit_response, ProhibitSkill::prohibitResponse, player, card);
  }
  bool prohibitDiscard(const Player& player, const Card& card) const override {
    return QD_SPEC_OR_BASE(prohibit_discard, ProhibitSkill::prohibitDiscard, player, card);
  }
  bool prohibitPindian(const Player& from, const Player& to) const override {
    return QD_SPEC_OR_BASE(prohibit_pindian, ProhibitSkill::prohibitPindian, from, to);
  }

 private:
  ProhibitSpec spec_;
};

// attackRangeRequired guarantees at least one of the six hooks. The pairs within_func and
// without_func are asked separately, so declaring one says nothing about the other.
class SpecAttackRangeSkill final : public AttackRangeSkill {
 public:
  SpecAttackRangeSkill(std::string name, AttackRangeSpec spec)
      : AttackRangeSkill(std::move(name)), spec_(std::move(spec)) {}
  int getCorrect(const Player& from, const Player* to) const override {
    // The target comes as a pointer, unlike the source, so a hook must not take it for granted.
    return QD_SPEC_OR_BASE(correct_func, AttackRangeSkill::getCorrect, from, to);
  }
  std::optional<int> getFixed(const Player& from) const override {
    return QD_SPEC_OR_BASE(fixed_func, AttackRangeSkill::getFixed, from);
  }
  std::optional<int> getFinal(const Player& from) const override {
    return QD_SPEC_OR_BASE(final_func, AttackRangeSkill::getFinal, from);
  }
  bool withinAttackRange(const Player& from, const Player& to) const override {
    return QD_SPEC_OR_BASE(within_func, AttackRangeSkill::withinAttackRange, from, to);
  }
  bool withoutAttackRange(const Player& from, const Player& to) const override {
    return QD_SPEC_OR_BASE(without_func, AttackRangeSkill::withoutAttackRange, from, to);
  }
  std::optional<int> getVirtualWeaponAttackRange(const Player& player) const override {
    return QD_SPEC_OR_BASE(virtual_weapon_func, AttackRangeSkill::getVirtualWeaponAttackRange,
                           player);
  }

 private:
  AttackRangeSpec spec_;
};

// Three hooks, of which maxCardsRequired demands at least one. getFixed can return nullopt for "no
// fixed value", so a hook may fix the number for some players and leave it open for others.
class SpecMaxCardsSkill final : public MaxCardsSkill {
 public:
  SpecMaxCardsSkill(std::string name, MaxCardsSpec spec)
      : MaxCardsSkill(std::move(name)), spec_(std::move(spec)) {}
  std::optional<int> getFixed(const Player& player) const override {
    return QD_SPEC_OR_BASE(fixed_func, MaxCardsSkill::getFixed, player);
  }
  int getCorrect(const Player& player) const override {
    return QD_SPEC_OR_BASE(correct_func, MaxCardsSkill::getCorrect, player);
  }
  bool excludeFrom(const Player& player, const Card& card) const override {
    return QD_SPEC_OR_BASE(exclude_from, MaxCardsSkill::excludeFrom, player, card);
  }

 private:
  MaxCardsSpec spec_;
};

// The widest of the status kinds, with no required hook. Card and target arrive as pointers in the
// times checks, so those hooks must cope with a question asked without a particular card or
// target.
class SpecTargetModSkill final : public TargetModSkill {
 public:
  SpecTargetModSkill(std::string name, TargetModSpec spec)
      : TargetModSkill(std::move(name)), spec_(std::move(spec)) {}
  // The scope reaches the hook as a plain int, not as a HistoryScope, so a hook that compares it
  // with an enumerator has to convert one of them.
  bool bypassTimesCheck(const Player& player, const Skill& cardSkill, int scope, const Card* card,
                        const Player* to) const override {
    return QD_SPEC_OR_BASE(bypass_times, TargetModSkill::bypassTimesCheck, player, cardSkill, scope,
                           card, to);
  }
  int getResidueNum(const Player& player, const Skill& cardSkill, int scope, const Card* card,
                    const Player* to) const override {
    return QD_SPEC_OR_BASE(residue_func, TargetModSkill::getResidueNum, player, cardSkill, scope,
                           card, to);
  }
  std::optional<int> getFixedNum(const Player& player, const Skill& cardSkill, int scope,
                                 const Card* card, const Player* to) const override {
    return QD_SPEC_OR_BASE(fix_times_func, TargetModSkill::getFixedNum, player, cardSkill, scope,
                           card, to);
  }
  bool isRemoved(const Player& player) const override {
    return QD_SPEC_OR_BASE(remove_func, TargetModSkill::isRemoved, player);
  }
  // An absent value and an empty list are different answers here, and the hook's result is passed
  // on without merging them.
  std::optional<std::vector<int64_t>> getFixedTargets(const Player& player, const Skill& skill,
                                                      const Card& card,
                                                      const Value& extraData) const override {
    return QD_SPEC_OR_BASE(fix_target_func, TargetModSkill::getFixedTargets, player, skill, card,
                           extraData);
  }
  bool bypassDistancesCheck(const Player& player, const Skill& cardSkill, const Card* card,
                            const Player& to) const override {
    return QD_SPEC_OR_BASE(bypass_distances, TargetModSkill::bypassDistancesCheck, player,
                           cardSkill, card, to);
  }
  int getDistanceLimit(const Player& player, const Skill& cardSkill, const Card* card,
                       const Player& to) const override {
    return QD_SPEC_OR_BASE(distance_limit_func, TargetModSkill::getDistanceLimit, player, cardSkill,
                           card, to);
  }
  int getExtraTargetNum(const Player& player, const Skill& cardSkill,
                        const Card* card) const override {
    return QD_SPEC_OR_BASE(extra_target_func, TargetModSkill::getExtraTargetNum, player, cardSkill,
                           card);
  }
  Value getCardTip(const Player& player, int to_select, std::span<const int> selected,
                   std::span<Player* const> selected_targets, const Card* card, bool selectable,
                   const Value& extra_data) const override {
    return QD_SPEC_OR_BASE(card_tip_func, TargetModSkill::getCardTip, player, to_select, selected,
                           selected_targets, card, selectable, extra_data);
  }
  Value getTargetTip(const Player& player, const Player& to_select,
                     std::span<Player* const> selected, std::span<const int> selected_cards,
                     const Card* card, bool selectable, const Value& extra_data) const override {
    return QD_SPEC_OR_BASE(target_tip_func, TargetModSkill::getTargetTip, player, to_select,
                           selected, selected_cards, card, selectable, extra_data);
  }

 private:
  TargetModSpec spec_;
};

// The hooks are asked one by one, so a record that gives view_as without card_filter still has the
// base class decide which cards are filtered. Such hooks are usually declared together for that
// reason.
class SpecFilterSkill final : public FilterSkill {
 public:
  SpecFilterSkill(std::string name, FilterSpec spec)
      : FilterSkill(std::move(name)), spec_(std::move(spec)) {}
  // The optional lets a hook answer true, false or nothing, and it is passed on as given; turning
  // an absent answer into false would lose that third case.
  std::optional<bool> equipSkillFilter(const Skill& skill, const Player* player) const override {
    return QD_SPEC_OR_BASE(equip_skill_filter, FilterSkill::equipSkillFilter, skill, player);
  }
  bool cardFilter(const Card& card, const Player* player, bool isJudgeEvent) const override {
    return QD_SPEC_OR_BASE(card_filter, FilterSkill::cardFilter, card, player, isJudgeEvent);
  }
  std::shared_ptr<Card> viewAs(const Player* player, const Card& card) const override {
    return QD_SPEC_OR_BASE(view_as, FilterSkill::viewAs, player, card);
  }
  std::optional<std::string> cardSkillFilter(const Card& card,
                                             const Player* player) const override {
    return QD_SPEC_OR_BASE(card_skill_filter, FilterSkill::cardSkillFilter, card, player);
  }
  std::optional<std::string> cardPicFilter(const Card& card) const override {
    return QD_SPEC_OR_BASE(card_pic_filter, FilterSkill::cardPicFilter, card);
  }
  std::vector<int> handlyCardsFilter(const Player* player) const override {
    return QD_SPEC_OR_BASE(handly_cards, FilterSkill::handlyCardsFilter, player);
  }
  std::vector<std::string> skillFilter(const Player* player) const override {
    return QD_SPEC_OR_BASE(skill_filter, FilterSkill::skillFilter, player);
  }

 private:
  FilterSpec spec_;
};

class SpecInvaliditySkill final : public InvaliditySkill {
 public:
  SpecInvaliditySkill(std::string name, InvaliditySpec spec)
      : InvaliditySkill(std::move(name)), spec_(std::move(spec)) {
    // recheck_invalidity is a base class member, so it cannot stand in the initializer list and is
    // set in the body. It is read from spec_ because the parameter has been moved from by then; an
    // absent value counts as false.
    recheck_invalidity = spec_.recheck_invalidity.value_or(false);
  }
  bool getInvalidity(const Player* from, const Skill& skill) const override {
    return QD_SPEC_OR_BASE(invalidity_func, InvaliditySkill::getInvalidity, from, skill);
  }
  bool getInvalidityAttackRange(const Player& player, const Card& weapon) const override {
    return QD_SPEC_OR_BASE(invalidity_attackrange, InvaliditySkill::getInvalidityAttackRange,
                           player, weapon);
  }

 private:
  InvaliditySpec spec_;
};

// All three questions have a three-way answer: visible, not visible, or no value. A hook can thus
// decide for the cases it cares about and return nullopt for the rest.
class SpecVisibilitySkill final : public VisibilitySkill {
 public:
  SpecVisibilitySkill(std::string name, VisibilitySpec spec)
      : VisibilitySkill(std::move(name)), spec_(std::move(spec)) {}
  std::optional<bool> moveVisible(const Player* player, const MoveInfo& info,
                                  const MoveCardsData& move) const override {
    return QD_SPEC_OR_BASE(move_visible, VisibilitySkill::moveVisible, player, info, move);
  }
  std::optional<bool> cardVisible(const Player& player, const Card& card,
                                  bool toChoose) const override {
    return QD_SPEC_OR_BASE(card_visible, VisibilitySkill::cardVisible, player, card, toChoose);
  }
  std::optional<bool> roleVisible(const Player& player, const Player& target) const override {
    return QD_SPEC_OR_BASE(role_visible, VisibilitySkill::roleVisible, player, target);
  }

 private:
  VisibilitySpec spec_;
};

// The creator of a status kind: the class built from its record, refused
// when the record lacks every one of the kind's required functions.
template <typename SkillClass, typename Spec>
SkillCreator statusCreator(bool (*hasRequired)(const Spec&), const char* required) {
  // The lambda outlives this call, so it captures by value. For required only the pointer is
  // copied, which is why the text passed in must be a string literal or live as long as the
  // creator. The attribute parameter is unnamed: status skills apply no use limits.
  return [hasRequired, required](SkillSkeleton& skeleton, int position, std::string_view key,
                                 const SkillEffectAttribute&, const SkillEffectSpec& spec) {
    // The type check and the required-hook check both come before the translation is written, so a
    // refused record leaves no translated name behind.
    const Spec& s = specOf<Spec>(skeleton, position, key, spec);
    // A null test means that the kind has no required hooks; builtinSkillCreator passes null for
    // prohibit, targetmod, filter, invalidity and visibility.
    if (hasRequired && !hasRequired(s))
      throw Error(fmt::format("skill {}: the {} effect needs {}", skeleton.name, key, required));
    const std::string name = effectName(skeleton, position, std::string(key));
    // The skill takes its own copy of the record, so s is still intact for the reader on the next
    // line and the skill does not depend on the declaration afterwards.
    auto skill = std::make_unique<SkillClass>(name, s);
    readStatusSpecToSkill(*skill, s);
    translateAsSkill(skeleton, name);
    // Ownership passes to the skeleton here; the pointer returned is only a view of the kept
    // skill.
    return effectSkeleton(skeleton).keep(std::move(skill));
  };
}

// ---- active ----

class SpecActiveSkill final : public ActiveSkill {
 public:
  SpecActiveSkill(std::string name, ActiveSpec spec, SkillEffectAttribute attribute)
      : ActiveSkill(std::move(name)), spec_(std::move(spec)), attribute_(attribute) {}

  // Not while void for the player; then the limit checks; then the declaration's
  // test or the class's.
  bool canUse(const Player& player, const Card* card, const Value& extra_data) const override {
    // Both tests come before the declaration's hook, so can_use need not repeat them and cannot
    // override them. The hook gets only the player; card and extra_data go to the class's version
    // alone.
    if (!isEffectable(&player) || !withinEffectLimits(*this, attribute_, player)) return false;
    return spec_.can_use ? spec_.can_use(*this, player)
                         : ActiveSkill::canUse(player, card, extra_data);
  }
  bool cardFilter(const Player& player, int to_select, std::span<const int> selected,
                  std::span<const int64_t> selected_targets) const override {
    return spec_.card_filter
               ? spec_.card_filter(*this, player, to_select, selected, selected_targets)
               : ActiveSkill::cardFilter(player, to_select, selected, selected_targets);
  }
  bool feasible(const Player& player, std::span<const int64_t> selected,
                std::span<const int> selected_cards) const override {
    // The hook type has a place for a card, as the view-as kind uses it, but an active skill has
    // none to give. A feasible hook of an active skill must therefore accept a null card.
    return spec_.feasible ? spec_.feasible(*this, player, selected, selected_cards, nullptr)
                          : ActiveSkill::feasible(player, selected, selected_cards);
  }
  // A skill that names no target filter chooses no targets.
  std::optional<std::vector<int64_t>> fixTargets(const Player& player,
                                                 std::span<const int> selected_cards,
                                                 const Card* card,
                                                 const Value& extra_data) const override {
    // Three cases in order: a declared fix_targets decides alone; with no target filter the result
    // is a present but empty list, meaning the targets are settled as none; with a filter the
    // class answers. Returning nullopt in the second case would instead leave the targets open.
    if (spec_.fix_targets)
      return spec_.fix_targets(*this, player, selected_cards, card, extra_data);
    if (!spec_.target_filter) return std::vector<int64_t>{};
    return ActiveSkill::fixTargets(player, selected_cards, card, extra_data);
  }
  std::string prompt(const Player& player, std::span<const int> selected_cards,
                     std::span<const int64_t> selected_targets,
                     const Value& extra_data) const override {
    // This test also guards promptOf, which dereferences the optional.
    if (!spec_.prompt)
      return ActiveSkill::prompt(player, selected_cards, selected_targets, extra_data);
    return promptOf(spec_.prompt, *this, player, selected_cards, selected_targets, extra_data);
  }
  void onUse(RoomActions& room, SkillUseData& use) const override {
    // A declared on_use replaces the class's onUse completely, so whatever the base version does
    // has to be done by the hook if it is still wanted.
    if (spec_.on_use) {
      spec_.on_use(*this, room, use);
    } else {
      ActiveSkill::onUse(room, use);
    }
  }
  Value targetTip(const Player& player, const Player& to_select, std::span<const int64_t> selected,
                  std::span<const int> selected_cards, const Card* card, bool selectable,
                  const Value& extra_data) const override {
    return spec_.target_tip ? spec_.target_tip(*this, player, to_select, selected, selected_cards,
                                               card, selectable, extra_data)
                            : ActiveSkill::targetTip(player, to_select, selected, selected_cards,
                                                     card, selectable, extra_data);
  }
  void updateInteraction(const Player& player, std::span<const int> selected_cards,
                         std::span<const int64_t> selected_targets) const override {
    if (spec_.update_interaction) {
      // The hook expects extra data that this method is not given, so it is fetched from the skill
      // itself. refreshInteraction does the same.
      spec_.update_interaction(*this, player, selected_cards, selected_targets, extraData());
    } else {
      ActiveSkill::updateInteraction(player, selected_cards, selected_targets);
    }
  }
  Value refreshInteraction(const Player& player, std::span<const int> selected_cards,
                           std::span<const int64_t> selected_targets) const override {
    return spec_.refresh_interaction
               ? spec_.refresh_interaction(*this, player, selected_cards, selected_targets,
                                           extraData())
               : ActiveSkill::refreshInteraction(player, selected_cards, selected_targets);
  }

 private:
  ActiveSpec spec_;
  SkillEffectAttribute attribute_;
};

// ---- card ----

class SpecCardSkill final : public CardSkill {
 public:
  // Unlike the active and view-as classes this one takes no attribute, so check_effect_limit and
  // check_skill_limit have no influence on a card skill's canUse.
  SpecCardSkill(std::string name, CardSkillSpec spec)
      : CardSkill(std::move(name)), spec_(std::move(spec)) {
    // Read from spec_, as the parameter is already moved from at this point.
    distance_limit = spec_.distance_limit;
  }
  using CardSkill::canUse;
  using CardSkill::fixTargets;
  using CardSkill::modTargetFilter;
  using CardSkill::onUse;

  // An override hides every base overload of the same name. The using-declarations above bring the
  // others back, so a caller holding this class can still reach them.
  bool canUse(const Player& player, const Card& card, const Value& extraData) const override {
    return spec_.can_use ? spec_.can_use(*this, player, card, extraData)
                         : CardSkill::canUse(player, card, extraData);
  }
  bool modTargetFilter(const Player& player, const Player& to, std::span<const int64_t> selected,
                       const Card& card, const Value& extraData) const override {
    return spec_.mod_target_filter
               ? spec_.mod_target_filter(*this, player, to, selected, card, extraData)
               : CardSkill::modTargetFilter(player, to, selected, card, extraData);
  }
  std::optional<std::vector<int64_t>> fixTargets(const Player& player,
                                                 std::span<const int> selectedCards,
                                                 const Card& card,
                                                 const Value& extraData) const override {
    // The hook type takes a pointer because active and view-as skills share its form; here the
    // card is a reference, so the hook never sees null.
    return spec_.fix_targets ? spec_.fix_targets(*this, player, selectedCards, &card, extraData)
                             : CardSkill::fixTargets(player, selectedCards, card, extraData);
  }
  std::string prompt(const Player& player, std::span<const int> selected_cards,
                     std::span<const int64_t> selected_targets,
                     const Value& extra_data) const override {
    if (!spec_.prompt)
      return CardSkill::prompt(player, selected_cards, selected_targets, extra_data);
    return promptOf(spec_.prompt, *this, player, selected_cards, selected_targets, extra_data);
  }
  Value targetTip(const Player& player, const Player& to_select, std::span<const int64_t> selected,
                  std::span<const int> selected_cards, const Card* card, bool selectable,
                  const Value& extra_data) const override {
    return spec_.target_tip ? spec_.target_tip(*this, player, to_select, selected, selected_cards,
                                               card, selectable, extra_data)
                            : CardSkill::targetTip(player, to_select, selected, selected_cards,
                                                   card, selectable, extra_data);
  }
  // The stages of a card, from onUse to preEffect, each fall back on their own. A record that
  // declares only on_effect keeps the class's behaviour in the other stages.
  void onUse(RoomActions& room, CardUseData& use) const override {
    if (spec_.on_use) {
      spec_.on_use(*this, room, use);
    } else {
      CardSkill::onUse(room, use);
    }
  }
  void onAction(RoomActions& room, CardUseData& use, bool finished) const override {
    if (spec_.on_action) {
      spec_.on_action(*this, room, use, finished);
    } else {
      CardSkill::onAction(room, use, finished);
    }
  }
  // The hook's result replaces the class's answer rather than being combined with it, so a hook
  // that returns false unconditionally also discards a true the class would have given.
  bool aboutToEffect(RoomActions& room, CardEffectData& effect) const override {
    return spec_.about_to_effect ? spec_.about_to_effect(*this, room, effect)
                                 : CardSkill::aboutToEffect(room, effect);
  }
  void onEffect(RoomActions& room, CardEffectData& effect) const override {
    if (spec_.on_effect) {
      spec_.on_effect(*this, room, effect);
    } else {
      CardSkill::onEffect(room, effect);
    }
  }
  void onNullified(RoomActions& room, CardEffectData& effect) const override {
    if (spec_.on_nullified) {
      spec_.on_nullified(*this, room, effect);
    } else {
      CardSkill::onNullified(room, effect);
    }
  }
  // The hook for this stage is declared under a different name, offset_func; there is no
  // pre_effect key to look for in the record.
  void preEffect(RoomActions& room, CardEffectData& effect) const override {
    if (spec_.offset_func) {
      spec_.offset_func(*this, room, effect);
    } else {
      CardSkill::preEffect(room, effect);
    }
  }

 private:
  CardSkillSpec spec_;
};

// ---- view-as ----

class SpecViewAsSkill final : public ViewAsSkill {
 public:
  SpecViewAsSkill(std::string name, ViewAsSpec spec, SkillEffectAttribute attribute)
      : ViewAsSkill(std::move(name)), spec_(std::move(spec)), attribute_(attribute) {
    // The class's own pattern stays in place unless the declaration gives one; mute_card is copied
    // in any case.
    if (spec_.pattern) pattern = *spec_.pattern;
    mute_card = spec_.mute_card;
    // Everything about the second choice hangs on sub_cards: without it, an immediate_sub or
    // sub_prompt in the record is ignored and the class's values remain.
    if (spec_.sub_cards) {
      sub_data = *spec_.sub_cards;
      immediate_sub = spec_.immediate_sub.value_or(false);
      // The declared prompt reads the first choice; the offered cards and
      // the second choice's targets are not passed to it.
      if (const auto* text = spec_.sub_prompt ? std::get_if<std::string>(&*spec_.sub_prompt)
                                              : nullptr) {
        sub_prompt = *text;
      } else if (spec_.sub_prompt) {
        // The function is copied into the lambda, so the stored prompt does not refer back to
        // spec_. The wrapper is needed because sub_prompt takes seven arguments and the declared
        // function five.
        sub_prompt = [fn = std::get<1>(*spec_.sub_prompt)](
                         const Skill& skill, const Player& player, std::span<const int> cards,
                         std::span<const int64_t> targets, std::span<const Card* const>,
                         std::span<const int64_t>, const Value& extra) {
          return fn(skill, player, cards, targets, extra);
        };
      }
    }
  }
  using ViewAsSkill::feasible;
  using ViewAsSkill::onUse;

  std::shared_ptr<Card> viewAs(const Player& player, std::span<const int> cards,
                               std::span<const Card* const> sub_cards) const override {
    return spec_.view_as ? spec_.view_as(*this, player, cards, sub_cards)
                         : ViewAsSkill::viewAs(player, cards, sub_cards);
  }
  bool cardFilter(const Player& player, int to_select, std::span<const int> selected,
                  std::span<const int64_t> selected_targets) const override {
    return spec_.card_filter
               ? spec_.card_filter(*this, player, to_select, selected, selected_targets)
               : ViewAsSkill::cardFilter(player, to_select, selected, selected_targets);
  }
  std::optional<ViewAsPattern> filterPattern(const Player& player, std::string_view cardName,
                                             std::span<const int> selected) const override {
    // Three forms are handled: nothing declared goes to the class, a fixed pattern is returned
    // whatever the card name and selection, and a function is asked with both. The function is
    // fetched by its index in the variant, so the order of the alternatives matters.
    if (!spec_.filter_pattern) return ViewAsSkill::filterPattern(player, cardName, selected);
    if (const auto* fixed = std::get_if<ViewAsPattern>(&*spec_.filter_pattern)) return *fixed;
    return std::get<1>(*spec_.filter_pattern)(*this, player, cardName, selected);
  }
  // Targets chosen by a target filter are never fixed.
  std::optional<std::vector<int64_t>> fixTargets(const Player& player,
                                                 std::span<const int> selected_cards,
                                                 const Card* card,
                                                 const Value& extra_data) const override {
    // A declared fix_targets wins even beside a target filter. With a filter alone the nullopt
    // says that nothing is fixed, which is not the same as the empty list
    // SpecActiveSkill::fixTargets returns when a skill has no targets.
    if (spec_.fix_targets)
      return spec_.fix_targets(*this, player, selected_cards, card, extra_data);
    if (spec_.target_filter) return std::nullopt;
    return ViewAsSkill::fixTargets(player, selected_cards, card, extra_data);
  }
  // With a second choice and no feasible of its own: the number of chosen
  // cards within the skill's bounds.
  bool feasible(const Player& player, std::span<const int64_t> selected,
                std::span<const int> selected_cards, const Card* card) const override {
    if (spec_.feasible) return spec_.feasible(*this, player, selected, selected_cards, card);
    // Only the cards are counted; the chosen targets and the card are not looked at. With bounds 1
    // and 2, one or two chosen cards pass, while none or three fail. The cast to a signed type
    // keeps the comparison right should a bound be negative.
    if (spec_.sub_cards) {
      const auto n = static_cast<int64_t>(selected_cards.size());
      return n >= getMinCardNum(player) && n <= getMaxCardNum(player);
    }
    return ViewAsSkill::feasible(player, selected, selected_cards, card);
  }
  bool subCardFilter(const Player& player, const Card& to_select,
                     std::span<const Card* const> selected, std::span<const int> selected_cards,
                     const Value& extra_data) const override {
    // A sub_card_filter counts only when the record also declares sub_cards, matching the
    // constructor, which sets up the second choice under the same condition.
    return spec_.sub_cards && spec_.sub_card_filter
               ? spec_.sub_card_filter(*this, player, to_select, selected, selected_cards,
                                       extra_data)
               : ViewAsSkill::subCardFilter(player, to_select, selected, selected_cards,
                                            extra_data);
  }
  ViewAsUseResult onUse(RoomActions& room, const SkillUseData& use, std::shared_ptr<Card> card,
                        const Value& params) const override {
    // The card is moved in both branches, but only one of them runs, so it is handed over exactly
    // once. It must not be used after this statement.
    return spec_.on_use ? spec_.on_use(*this, room, use, std::move(card), params)
                        : ViewAsSkill::onUse(room, use, std::move(card), params);
  }
  // The limit checks, then the declaration's test, then effectiveness; without a
  // test of its own, the limit checks and the class's.
  bool enabledAtPlay(const Player& player) const override {
    // The limits are tested first, so a spent skill is refused without running any hook.
    // isEffectable is asked here only after a declared hook has agreed, whereas
    // SpecActiveSkill::canUse asks it before everything else.
    if (!withinEffectLimits(*this, attribute_, player)) return false;
    if (!spec_.enabled_at_play) return ViewAsSkill::enabledAtPlay(player);
    return spec_.enabled_at_play(*this, player) && isEffectable(&player);
  }
  bool enabledAtResponse(const Player& player, std::optional<bool> responding) const override {
    // The same three steps as for play. The responding flag may be absent, and the hook receives
    // it in that form, so it has to treat "not stated" apart from false.
    if (!withinEffectLimits(*this, attribute_, player)) return false;
    if (!spec_.enabled_at_response) return ViewAsSkill::enabledAtResponse(player, responding);
    return spec_.enabled_at_response(*this, player, responding) && isEffectable(&player);
  }
  bool enabledAtNullification(const Player& player, const CardEffectData* effect) const override {
    // The effect comes as a pointer, so a declared hook should be ready for a question asked
    // without a concrete effect. The limit checks apply to nullification just as they do to play
    // and response.
    if (!withinEffectLimits(*this, attribute_, player)) return false;
    if (!spec_.enabled_at_nullification) return ViewAsSkill::enabledAtNullification(player, effect);
    return spec_.enabled_at_nullification(*this, player, effect) && isEffectable(&player);
  }
  std::optional<std::string> beforeUse(Player& player, CardUseData& use) const override {
    // The optional text the hook returns is passed on untouched, so a hook with nothing to say
    // returns nullopt rather than an empty string.
    return spec_.before_use ? spec_.before_use(*this, player, use)
                            : ViewAsSkill::beforeUse(player, use);
  }
  void afterUse(Player& player, const CardUseData& use) const override {
    if (spec_.after_use) {
      spec_.after_use(*this, player, use);
    } else {
      ViewAsSkill::afterUse(player, use);
    }
  }
  void afterResponse(Player& player, const RespondCardData& response) const override {
    if (spec_.after_response) {
      spec_.after_response(*this, player, response);
    } else {
      ViewAsSkill::afterResponse(player, response);
    }
  }
  std::string prompt(const Player& player, std::span<const int> selected_cards,
                     std::span<const int64_t> selected_targets,
                     const Value& extra_data) const override {
    if (!spec_.prompt)
      return ViewAsSkill::prompt(player, selected_cards, selected_targets, extra_data);
    return promptOf(spec_.prompt, *this, player, selected_cards, selected_targets, extra_data);
  }
  void updateInteraction(const Player& player, std::span<const int> selected_cards,
                         std::span<const int64_t> selected_targets) const override {
    if (spec_.update_interaction) {
      spec_.update_interaction(*this, player, selected_cards, selected_targets, extraData());
    } else {
      ViewAsSkill::updateInteraction(player, selected_cards, selected_targets);
    }
  }
  Value refreshInteraction(const Player& player, std::span<const int> selected_cards,
                           std::span<const int64_t> selected_targets) const override {
    return spec_.refresh_interaction
               ? spec_.refresh_interaction(*this, player, selected_cards, selected_targets,
                                           extraData())
               : ViewAsSkill::refreshInteraction(player, selected_cards, selected_targets);
  }

 private:
  ViewAsSpec spec_;
  SkillEffectAttribute attribute_;
};

#undef QD_SPEC_OR_BASE

// One template serves the three button records because they name their interaction fields alike.
// It runs after the skill is constructed and writes to the skill's own members, not to the record.
template <typename Spec>
void readInteraction(ButtonSkill& skill, const Spec& spec) {
  // A declared interaction always wins. If there is none, but a helper, an update or a refresh
  // hook is given, the skill still needs an interaction for those to work on, so a placeholder
  // holding an empty map is set. With none of the four, the skill's interaction is left as it was.
  if (spec.interaction) {
    skill.interaction = spec.interaction;
  } else if (spec.interaction_helper || spec.update_interaction || spec.refresh_interaction) {
    skill.interaction = [](const Skill&, const Player&) { return UI::ToBeDecided(Value::map()); };
  }
  // This stands outside the branches, so a helper is stored both beside a declared interaction and
  // beside the placeholder.
  if (spec.interaction_helper) skill.interaction_helper = spec.interaction_helper;
}

Skill* createCardSkill(SkillSkeleton& skeleton, int position, std::string_view key,
                       const SkillEffectAttribute&, const SkillEffectSpec& spec) {
  // The record's type is checked before the name is made or translated, so a mismatch changes
  // nothing in the translations. The attribute parameter is unnamed because SpecCardSkill has no
  // limit checks to give it to.
  const CardSkillSpec& s = specOf<CardSkillSpec>(skeleton, position, key, spec);
  const std::string name = effectName(skeleton, position, std::string(key));
  auto skill = std::make_unique<SpecCardSkill>(name, s);
  readButtonSpecToSkill(*skill, s);
  translateAsSkill(skeleton, name);
  readInteraction(*skill, s);
  return effectSkeleton(skeleton).keep(std::move(skill));
}

Skill* createViewAsSkill(SkillSkeleton& skeleton, int position, std::string_view key,
                         const SkillEffectAttribute& attribute, const SkillEffectSpec& spec) {
  const ViewAsSpec& s = specOf<ViewAsSpec>(skeleton, position, key, spec);
  const std::string name = effectName(skeleton, position, std::string(key));
  // The attribute goes into the skill as well, since the three enabledAt tests read its limit
  // flags each time they are asked.
  auto skill = std::make_unique<SpecViewAsSkill>(name, s, attribute);
  readButtonSpecToSkill(*skill, s);
  translateAsSkill(skeleton, name);
  readInteraction(*skill, s);
  // Copied only when given, so an undeclared value leaves the class's own setting alone.
  if (s.handly_pile) skill->handly_pile = s.handly_pile;
  return effectSkeleton(skeleton).keep(std::move(skill));
}

// The required-hook tests only ask that one of the listed hooks exists. A distance record with
// fixed_func alone passes, and its getCorrect then comes from the base class. A hook newly added
// to a record has to be added to its test too, or a skill declaring only that hook is refused.
bool distanceRequired(const DistanceSpec& s) { return s.correct_func || s.fixed_func; }
bool attackRangeRequired(const AttackRangeSpec& s) {
  return s.correct_func || s.fixed_func || s.final_func || s.within_func || s.without_func ||
         s.virtual_weapon_func;
}
bool maxCardsRequired(const MaxCardsSpec& s) {
  return s.correct_func || s.fixed_func || s.exclude_from;
}

}  // namespace

// The two checks are switched on separately by the attribute, and with both off the answer is
// true. The first counts uses of this single effect, the second uses of the whole skill, so an
// effect can be stopped by the skill's limit while its own is not reached.
bool withinEffectLimits(const UsableSkill& effect, const SkillEffectAttribute& attribute,
                        const Player& player) {
  if (attribute.check_effect_limit) {
    // A scope without a maximum is skipped, and one exhausted scope is enough to refuse. With a
    // maximum for Turn only, withinTimesLimit is asked once, for Turn.
    for (HistoryScope scope : kScopes)
      if (effect.maxUseTime(scope) && !effect.withinTimesLimit(player, scope)) return false;
  }
  if (attribute.check_skill_limit) {
    // The cast gives null both for an effect without a skeleton and for one whose skeleton is of
    // another class. Neither has skill limits to ask, so both pass.
    const auto* skel = dynamic_cast<const EffectSkeleton*>(effect.skeleton);
    if (skel && !skel->withinSkillLimits(player)) return false;
  }
  return true;
}

// These three overloads open the file-local template to other code, one for each record type it is
// meant for.
void readInteractionToSkill(ButtonSkill& skill, const ActiveSpec& spec) {
  readInteraction(skill, spec);
}
void readInteractionToSkill(ButtonSkill& skill, const CardSkillSpec& spec) {
  readInteraction(skill, spec);
}
void readInteractionToSkill(ButtonSkill& skill, const ViewAsSpec& spec) {
  readInteraction(skill, spec);
}

Skill* createTriggerSkill(SkillSkeleton& skeleton, int position, const TriggerEventClass& point,
                          const SkillEffectAttribute& attribute, const SkillEffectSpec& spec) {
  // The event's name takes the place of the kind in the error text, as trigger effects are told
  // apart by their event and not by a key.
  const TriggerSpec& s = specOf<TriggerSpec>(skeleton, position, point.name(), spec);
  const std::string name = effectName(skeleton, position, &point);
  // The wake tag is read once, here. A tag added to the skeleton after this call does not turn the
  // existing effect into a wake effect.
  auto skill =
      std::make_unique<SpecTriggerSkill>(name, s, attribute, skeleton.hasTag(SkillTag::Wake));
  // Either source can mark the effect as delayed; a false in the record does not undo a true in
  // the attribute.
  skill->is_delay_effect = attribute.is_delay_effect || s.is_delay_effect.value_or(false);
  readUsableSpecToSkill(*skill, s);
  translateAsSkill(skeleton, name);
  // The hook keeps the address of the event class, so point must outlive the skill. A record
  // without a priority gets 1.
  skill->events.push_back(TriggerHook{.event = &point, .priority = s.priority.value_or(1)});
  // The flag is only ever raised here: a declared false is treated like an absent value and leaves
  // what the skill already has. late_refresh below differs, since there a declared false is
  // written.
  if (s.global.value_or(false)) skill->global = true;
  if (s.late_refresh) skill->late_refresh = *s.late_refresh;
  return effectSkeleton(skeleton).keep(std::move(skill));
}

Skill* createActiveSkill(SkillSkeleton& skeleton, int position, std::string_view key,
                         const SkillEffectAttribute& attribute, const SkillEffectSpec& spec) {
  const ActiveSpec& s = specOf<ActiveSpec>(skeleton, position, key, spec);
  const std::string name = effectName(skeleton, position, std::string(key));
  // The attribute is stored for SpecActiveSkill::canUse, which tests the limits on each call and
  // not just at creation.
  auto skill = std::make_unique<SpecActiveSkill>(name, s, attribute);
  readButtonSpecToSkill(*skill, s);
  translateAsSkill(skeleton, name);
  if (s.handly_pile) skill->handly_pile = s.handly_pile;
  readInteraction(*skill, s);
  return effectSkeleton(skeleton).keep(std::move(skill));
}

// The keys are matched exactly. Trigger effects have no key here, because createTriggerSkill needs
// an event class instead. An unknown key gives an empty creator, which the caller has to test for
// before calling it.
SkillCreator builtinSkillCreator(std::string_view key) {
  // The status kinds get a freshly built closure with their class, record type and required-hook
  // test bound in, while the last three keys name plain functions that already have the creator's
  // signature.
  if (key == "distance")
    return statusCreator<SpecDistanceSkill, DistanceSpec>(&distanceRequired,
                                                          "correct_func or fixed_func");
  if (key == "prohibit") return statusCreator<SpecProhibitSkill, ProhibitSpec>(nullptr, "");
  if (key == "atkrange")
    return statusCreator<SpecAttackRangeSkill, AttackRangeSpec>(&attackRangeRequired,
                                                                "one of its six functions");
  if (key == "maxcards")
    return statusCreator<SpecMaxCardsSkill, MaxCardsSpec>(
        &maxCardsRequired, "correct_func, fixed_func or exclude_from");
  if (key == "targetmod") return statusCreator<SpecTargetModSkill, TargetModSpec>(nullptr, "");
  if (key == "filter") return statusCreator<SpecFilterSkill, FilterSpec>(nullptr, "");
  if (key == "invalidity") return statusCreator<SpecInvaliditySkill, InvaliditySpec>(nullptr, "");
  if (key == "visibility") return statusCreator<SpecVisibilitySkill, VisibilitySpec>(nullptr, "");
  if (key == "active") return &createActiveSkill;
  if (key == "cardskill") return &createCardSkill;
  if (key == "viewas") return &createViewAsSkill;
  return {};
}

}  // namespace qd
