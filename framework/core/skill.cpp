// Skill objects: defaults of the hooks the registries call.
#include "framework/core/skill.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/core/package_base.h"
#include "framework/core/player_base.h"
#include "framework/server/trigger_event.h"

namespace qd {

SkillSkeleton::SkillSkeleton(std::string n) : name(std::move(n)) {}
SkillSkeleton::~SkillSkeleton() = default;

std::optional<std::string> SkillSkeleton::getDynamicName(const Player*, std::string_view) const {
  return std::nullopt;
}

std::optional<std::string> SkillSkeleton::getDynamicDescription(const Player*,
                                                                std::string_view) const {
  return std::nullopt;
}

Skill* SkillSkeleton::createSkill() { return own(std::make_unique<Skill>(name)); }

std::vector<Skill*> SkillSkeleton::createAuxSkills() { return {}; }

bool SkillSkeleton::hasTag(std::string_view tag) const {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

Skill* SkillSkeleton::own(std::unique_ptr<Skill> skill) {
  skill->skeleton = this;
  ownedSkills_.push_back(std::move(skill));
  return ownedSkills_.back().get();
}

namespace {

std::string trueNameOf(const std::string& name) {
  const size_t cut = name.rfind("__");
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

}  // namespace

int evalSkillNumber(const SkillNumber& number, const Skill& skill, const Player& player) {
  if (const int* n = std::get_if<int>(&number)) return *n;
  return std::get<1>(number)(skill, player);
}

PackageBase& Skill::placeholderPackage() {
  static PackageBase* placeholder = [] {
    static PackageBase p{""};
    p.extensionName = "standard";
    return &p;
  }();
  return *placeholder;
}

Skill::Skill(std::string n)
    : name(std::move(n)),
      trueName(trueNameOf(name)),
      package(&placeholderPackage()),
      visible(name.empty() || name[0] != '#') {}

std::string Skill::toString() const { return fmt::format("<Skill {}>", name); }

std::string Skill::toUIString() const { return Qd().translate(name); }

Value Skill::toQml() const {
  Value prop = Value::map({{"isActive", false}, {"origName", name}, {"name", toUIString()}});
  return Value::map({
      {"uri", "SennOvra.Components"},
      {"name", "SkillButton"},
      {"model", Value::map({{"uri", "SennOvra.Models"}, {"name", "SkillModel"}, {"prop", prop}})},
  });
}

int Skill::getTimes(const Player& player) const {
  return times ? evalSkillNumber(*times, *this, player) : -1;
}

std::optional<UseLimit>& UsableSkill::maxUseTime(HistoryScope scope) {
  const int i = static_cast<int>(scope);
  QD_CHECK(i >= 1 && i <= 4);
  return maxUseTime_[static_cast<size_t>(i - 1)];
}

const std::optional<UseLimit>& UsableSkill::maxUseTime(HistoryScope scope) const {
  return const_cast<UsableSkill*>(this)->maxUseTime(scope);
}

StatusSkill::StatusSkill(std::string n) : Skill(std::move(n)) { global = false; }

void Skill::addRelatedSkill(Skill* skill) {
  QD_CHECK(skill != nullptr);
  related_skills.push_back(skill);
  Qd().related_skills[name].push_back(skill);
}

bool FilterSkill::cardFilter(const Card&, const PlayerBase*, bool) const { return false; }

std::shared_ptr<Card> FilterSkill::viewAs(const PlayerBase*, const Card&) const { return nullptr; }
TriggerSkill::TriggerSkill(std::string name) : UsableSkill(std::move(name)) { global = false; }

TriggerSkill::TriggerSkill(std::string name, const TriggerEventClass& event, double priority)
    : TriggerSkill(std::move(name)) {
  events.push_back(TriggerHook{.event = &event, .priority = priority});
}

bool TriggerSkill::canRefresh(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const {
  return false;
}

void TriggerSkill::refresh(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const {}

int TriggerSkill::triggerableTimes(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const {
  return 1;
}

bool TriggerSkill::triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& player,
                               Value&) const {
  return target == &player && (isGlobal() || player.holdsSkill(*this));
}

bool TriggerSkill::trigger(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                           Value& data) const {
  event.setSkillData(*this, "cancel_cost", false);
  if (cost(event, target, player, data)) return effect(event, target, player, data);
  event.setSkillData(*this, "cancel_cost", true);
  return false;
}

bool TriggerSkill::cost(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const { return true; }

bool TriggerSkill::effect(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const { return false; }

std::optional<std::string> FilterSkill::cardSkillFilter(const Card&, const PlayerBase*) const {
  return std::nullopt;
}

std::optional<std::string> FilterSkill::cardPicFilter(const Card&) const { return std::nullopt; }

std::vector<int> FilterSkill::handlyCardsFilter(const PlayerBase*) const { return {}; }

bool InvaliditySkill::getInvalidity(const Player*, const Skill&) const { return false; }

std::optional<bool> FilterSkill::equipSkillFilter(const Skill&, const Player*) const {
  return std::nullopt;
}

bool InvaliditySkill::getInvalidityAttackRange(const PlayerBase&, const Card&) const {
  return false;
}

std::vector<std::string> FilterSkill::skillFilter(const PlayerBase*) const { return {}; }

int AttackRangeSkill::getCorrect(const Player&, const Player*) const { return 0; }
std::optional<int> AttackRangeSkill::getFixed(const Player&) const { return std::nullopt; }
std::optional<int> AttackRangeSkill::getFinal(const Player&) const { return std::nullopt; }
bool AttackRangeSkill::withinAttackRange(const Player&, const Player&) const { return false; }
bool AttackRangeSkill::withoutAttackRange(const Player&, const Player&) const { return false; }
std::optional<int> AttackRangeSkill::getVirtualWeaponAttackRange(const Player&) const {
  return std::nullopt;
}

int DistanceSkill::getCorrect(const Player&, const Player&, const Card*) const { return 0; }
std::optional<int> DistanceSkill::getFixed(const Player&, const Player&, const Card*) const {
  return std::nullopt;
}

std::optional<int> MaxCardsSkill::getFixed(const Player&) const { return std::nullopt; }
int MaxCardsSkill::getCorrect(const Player&) const { return 0; }
bool MaxCardsSkill::excludeFrom(const Player&, const Card&) const { return false; }

bool TargetModSkill::bypassTimesCheck(const Player&, const Skill&, int, const Card*,
                                      const Player*) const {
  return false;
}
int TargetModSkill::getResidueNum(const Player&, const Skill&, int, const Card*,
                                  const Player*) const {
  return 0;
}
std::optional<int> TargetModSkill::getFixedNum(const Player&, const Skill&, int, const Card*,
                                               const Player*) const {
  return std::nullopt;
}
bool TargetModSkill::isRemoved(const Player&) const { return false; }
bool TargetModSkill::bypassDistancesCheck(const Player&, const Skill&, const Card*,
                                          const Player&) const {
  return false;
}
int TargetModSkill::getDistanceLimit(const Player&, const Skill&, const Card*,
                                     const Player&) const {
  return 0;
}
int TargetModSkill::getExtraTargetNum(const Player&, const Skill&, const Card*) const { return 0; }
Value TargetModSkill::getCardTip(const Player&, int, std::span<const int>,
                                 std::span<PlayerBase* const>, const Card*, bool,
                                 const Value&) const {
  return Value();
}
Value TargetModSkill::getTargetTip(const Player&, const PlayerBase&, std::span<PlayerBase* const>,
                                   std::span<const int>, const Card*, bool, const Value&) const {
  return Value();
}
std::optional<std::vector<int64_t>> TargetModSkill::getFixedTargets(const Player&, const Skill&,
                                                                    const Card&,
                                                                    const Value&) const {
  return std::nullopt;
}

bool ProhibitSkill::isProhibited(const Player*, const Player&, const Card&) const { return false; }
bool ProhibitSkill::prohibitUse(const Player&, const Card&) const { return false; }
bool ProhibitSkill::prohibitResponse(const Player&, const Card&) const { return false; }
bool ProhibitSkill::prohibitDiscard(const Player&, const Card&) const { return false; }
bool ProhibitSkill::prohibitPindian(const Player&, const Player&) const { return false; }

std::optional<bool> VisibilitySkill::moveVisible(const Player*, const MoveInfo&,
                                                 const MoveCardsData&) const {
  return std::nullopt;
}
std::optional<bool> VisibilitySkill::cardVisible(const Player&, const Card&, bool) const {
  return std::nullopt;
}
std::optional<bool> VisibilitySkill::roleVisible(const Player&, const Player&) const {
  return std::nullopt;
}

std::string_view statusSkillKindName(StatusSkillKind kind) {
  switch (kind) {
    case StatusSkillKind::AttackRange:
      return "AttackRangeSkill";
    case StatusSkillKind::Distance:
      return "DistanceSkill";
    case StatusSkillKind::Filter:
      return "FilterSkill";
    case StatusSkillKind::Invalidity:
      return "InvaliditySkill";
    case StatusSkillKind::MaxCards:
      return "MaxCardsSkill";
    case StatusSkillKind::Prohibit:
      return "ProhibitSkill";
    case StatusSkillKind::TargetMod:
      return "TargetModSkill";
    case StatusSkillKind::Visibility:
      return "VisibilitySkill";
  }
  return "StatusSkill";
}

}  // namespace qd
