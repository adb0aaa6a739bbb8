// Skill objects: defaults of the hooks the registries call, and the rule
// queries, which ask the installed skill rules.
#include "framework/core/skill.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/core/package_base.h"
#include "framework/core/player_base.h"
#include "framework/core/skill_rules.h"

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

// Each call builds and keeps another Skill, so calling it twice leaves two objects of the same
// name in the skeleton. An override should also pass its skills through own(), which sets the back
// pointer.
Skill* SkillSkeleton::createSkill() { return own(std::make_unique<Skill>(name)); }

std::vector<Skill*> SkillSkeleton::createAuxSkills() { return {}; }

namespace {

// The order must match the SkillTag enumerators, because both lookups below cast between index and
// tag: "Wake" sits at index 3, the value of SkillTag::Wake. A name missing from the list would
// still compile and leave an empty text in the last slot.
constexpr std::array<std::string_view, kSkillTagCount> kSkillTagNames = {
    "Lord",
    "Compulsory",
    "Limited",
    "Wake",
    "Switch",
    "Quest",
    "Permanent",
    "MainPlace",
    "DeputyPlace",
    "Hidden",
    "AttachedKingdom",
    "Charge",
    "Family",
    "Combo",
    "Rhyme",
    "Force",
    "Spirited",
    "Ambition",
    "GrowUp",
    "Contract",
};

}  // namespace

// The tag's value indexes the table directly, so it must be one of the declared enumerators.
std::string_view skillTagName(SkillTag tag) { return kSkillTagNames[static_cast<size_t>(tag)]; }

// The match is exact, case included: "Wake" gives a tag, "wake" gives none.
std::optional<SkillTag> skillTagOf(std::string_view name) {
  for (size_t i = 0; i < kSkillTagNames.size(); ++i)
    if (kSkillTagNames[i] == name) return static_cast<SkillTag>(i);
  return std::nullopt;
}

bool SkillSkeleton::hasTag(std::string_view tag) const {
  // A known name is answered from the bits alone; only other names need the search through the
  // texts.
  if (std::optional<SkillTag> known = skillTagOf(tag)) return hasTag(*known);
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

// Names and bits are cleared together and refilled through addTag, so the two records cannot drift
// apart.
void SkillSkeleton::setTags(std::vector<std::string> tags) {
  tags_.clear();
  tagBits_ = 0;
  for (std::string& t : tags) addTag(t);
}

void SkillSkeleton::addTag(std::string_view tag) {
  // SkillTag::Quest has value 5, so it sets bit 5 (32). The 20 tags fit the 32-bit field; adding a
  // known tag again leaves the bits as they were.
  if (std::optional<SkillTag> known = skillTagOf(tag))
    tagBits_ |= 1u << static_cast<unsigned>(*known);
  // Known names are stored too, since tags() reports the declared order; a repeated tag is listed
  // twice.
  tags_.emplace_back(tag);
}

// The pointer returned stays valid when the vector grows, as only the unique_ptr moves and not the
// skill. It dies with the skeleton.
Skill* SkillSkeleton::own(std::unique_ptr<Skill> skill) {
  skill->skeleton = this;
  ownedSkills_.push_back(std::move(skill));
  return ownedSkills_.back().get();
}

namespace {

// The search runs from the end, so "a__b__c" gives "c": the cut is at 4 and the text from 6 on is
// kept. A name ending in "__" gives an empty text.
std::string trueNameOf(const std::string& name) {
  const size_t cut = name.rfind("__");
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

}  // namespace

int evalSkillNumber(const SkillNumber& number, const Skill& skill, const Player& player) {
  // A fixed number is returned without looking at the skill or the player; only the function form
  // uses them.
  if (const int* n = std::get_if<int>(&number)) return *n;
  return std::get<1>(number)(skill, player);
}

// The record is built on the first call and its extension name set before any caller sees it, so
// skills constructed during static initialisation can use it as well.
PackageBase& Skill::placeholderPackage() {
  static PackageBase* placeholder = [] {
    static PackageBase p{""};
    p.extensionName = "standard";
    return &p;
  }();
  return *placeholder;
}

// Members are initialised in declaration order, with name first. The others must read name and not
// n, which has been moved from by then. An empty name counts as visible.
Skill::Skill(std::string n)
    : name(std::move(n)),
      trueName(trueNameOf(name)),
      package(&placeholderPackage()),
      visible(name.empty() || name[0] != '#') {}

std::string Skill::toString() const { return fmt::format("<Skill {}>", name); }

std::string Skill::toUIString() const { return Qd().translate(name); }

Value Skill::toQml() const {
  // "origName" keeps the untranslated key next to the translated "name", so the skill can still be
  // identified whatever the language.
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

bool Skill::hasTag(SkillTag tag, bool compulsory_expand, const Player* player) const {
  return skillRules().hasTag(*this, tag, compulsory_expand, player);
}

// Unlike the skeleton's text lookup, a name outside the tag table gives false here even when the
// skeleton declares it.
bool Skill::hasTag(std::string_view tag, bool compulsory_expand, const Player* player) const {
  std::optional<SkillTag> known = skillTagOf(tag);
  return known && hasTag(*known, compulsory_expand, player);
}

bool Skill::isEquipmentSkill(const Player* player) const {
  return skillRules().isEquipmentSkill(*this, player);
}

bool Skill::isEffectable(const Player* player) const {
  return skillRules().isEffectable(*this, player);
}

bool Skill::isPlayerSkill(const PlayerBase& player, PlayerSkillQuery query) const {
  return skillRules().isPlayerSkill(*this, player, query);
}

std::optional<std::string> Skill::getDynamicDescription(const Player* player,
                                                        std::string_view lang) const {
  // The function's answer is final: when it gives nullopt, the skill rules are not asked as a
  // fallback.
  if (dynamicDesc) return dynamicDesc(*this, player, lang);
  return skillRules().getDynamicDescription(*this, player, lang);
}

Value Skill::extraData() const { return skillRules().extraData(*this); }

// The method can be const because the data is kept by the skill rules and not in this shared
// object.
void Skill::setExtraData(Value data) const { skillRules().setExtraData(*this, std::move(data)); }

Value Skill::extraField(std::string_view key) const {
  // This key is taken first, so an extra data entry named "cost_data" is never reached through
  // here.
  if (key == "cost_data") return costData();
  // The local copy keeps the map alive while the pointer found in it is read.
  const Value extra = extraData();
  if (!extra.isMap()) return Value();
  const Value* v = extra.asMap().find(key);
  return v ? *v : Value();
}

// A null player stands for the current room; the overloads with a player pass that player on
// instead.
Value Skill::costData() const { return skillRules().costData(*this, nullptr); }
Value Skill::costData(const Player& player) const { return skillRules().costData(*this, &player); }

void Skill::setCostData(Value data) const {
  skillRules().setCostData(*this, nullptr, std::move(data));
}
void Skill::setCostData(const Player& player, Value data) const {
  skillRules().setCostData(*this, &player, std::move(data));
}

// Scope values 1 to 4 map to slots 0 to 3, hence the check before indexing. The result is a
// reference, so limits are set by assigning through it.
std::optional<UseLimit>& UsableSkill::maxUseTime(HistoryScope scope) {
  const int i = static_cast<int>(scope);
  QD_CHECK(i >= 1 && i <= 4);
  return maxUseTime_[static_cast<size_t>(i - 1)];
}

const std::optional<UseLimit>& UsableSkill::maxUseTime(HistoryScope scope) const {
  // The cast holds only while the other overload writes nothing; it shares the range check and the
  // reference comes back as const.
  return const_cast<UsableSkill*>(this)->maxUseTime(scope);
}

std::optional<int> UsableSkill::getMaxUseTime(const Player& player, HistoryScope scope,
                                              const Card* card, const Player* to) const {
  return skillRules().getMaxUseTime(*this, player, scope, card, to);
}

bool UsableSkill::withinTimesLimit(const Player& player, HistoryScope scope, const Card* card,
                                   std::optional<std::string_view> card_name,
                                   const Player* to) const {
  return skillRules().withinTimesLimit(*this, player, scope, card, card_name, to);
}

// This stores an explicit false, whereas a plain skill leaves the field empty; isGlobal() answers
// false for both.
StatusSkill::StatusSkill(std::string n) : Skill(std::move(n)) { global = false; }

// The skill is recorded on this object and in the engine's list under the current name. Neither
// place checks for duplicates, so a second call with the same skill lists it twice.
void Skill::addRelatedSkill(Skill* skill) {
  QD_CHECK(skill != nullptr);
  related_skills.push_back(skill);
  QdForWrite().related_skills[name].push_back(skill);
}

TriggerSkill::TriggerSkill(std::string name) : UsableSkill(std::move(name)) { global = false; }

TriggerSkill::TriggerSkill(std::string name, const TriggerEventClass& event, double priority)
    : TriggerSkill(std::move(name)) {
  // Only the address of the event class is kept, so that object must outlive the skill.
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
  // The seats are compared by identity, so a null target never matches. Holding the skill is
  // checked only when it is not global.
  return target == &player && (isGlobal() || player.holdsSkill(*this));
}

TriggerSkill::SeatAsk TriggerSkill::askAtSeat(TriggerEvent& event, PlayerBase* target,
                                              PlayerBase& player, Value& data, int count) const {
  const int limit = triggerableTimes(event, target, player, data);
  // With the default limit of 1, a count of 0 goes on to ask triggerable, while a count of 1 fails
  // 1 < 1 and skips it.
  return {.limit = limit, .candidate = count < limit && triggerable(event, target, player, data)};
}

namespace {
TriggerSkillDataSetter gSetTriggerSkillData = nullptr;
}  // namespace

void installTriggerSkillDataSetter(TriggerSkillDataSetter setter) { gSetTriggerSkillData = setter; }

bool TriggerSkill::trigger(TriggerEvent& event, PlayerBase* target, PlayerBase& player,
                           Value& data) const {
  QD_DCHECK(gSetTriggerSkillData != nullptr);
  // The flag is reset before the cost step, so a true left on the event by an earlier refusal does
  // not carry over into this run.
  gSetTriggerSkillData(event, *this, "cancel_cost", false);
  if (cost(event, target, player, data)) return effect(event, target, player, data);
  gSetTriggerSkillData(event, *this, "cancel_cost", true);
  // A refused cost returns false, so it never ends the timing point.
  return false;
}

bool TriggerSkill::cost(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const { return true; }

bool TriggerSkill::effect(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const { return false; }

std::string_view statusSkillKindName(StatusSkillKind kind) {
  // Without a default case, compilers can warn when a new kind is not handled; the return after
  // the switch covers values outside the enumerators.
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
