// General: construction from the name, skills by name or object, skill-name
// lists, companions and the text and UI forms.
#include "ovra/core/general.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/core/engine_base.h"
#include "framework/core/skill.h"
#include "ovra/core/package.h"

namespace qd {
namespace {

// Builds generals and answers questions about them from lists that the add methods fill.
// Construction splits the name and enters the general in its package; skills, related skills and
// companions are added afterwards, by name or by object. getSkillNameList looks the general's own
// named skills up in the engine's table each time it runs, so a name may be added before its skill
// is registered. Adding accepts duplicates; they are dropped when that list is built.
void appendOnce(std::vector<std::string>& list, const std::string& name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

const Skill* registeredSkill(std::string_view name) {
  const auto& skills = Qd().skills;
  auto it = skills.find(name);
  return it == skills.end() ? nullptr : it->second;
}

}  // namespace

// A skill without a skeleton counts as no lord skill, so it passes the lord filter of
// getSkillNameList.
bool hasLordTag(const Skill& skill) {
  const SkillSkeleton* skel = skill.getSkeleton();
  return skel && skel->hasTag(SkillTag::Lord);
}

// The result is a view into the argument, which must outlive it. In "a__b__c" the last separator
// is at 4, so the view starts at 6 and gives "c".
std::string_view generalTrueName(std::string_view name) {
  size_t last = name.rfind("__");
  return last == std::string_view::npos ? name : name.substr(last + 2);
}

General& General::create(Package& package, std::string name, std::string kingdom, int hp,
                         std::optional<int> maxHp, Gender gender) {
  return package.adoptGeneral(
      std::make_unique<General>(package, std::move(name), std::move(kingdom), hp, maxHp, gender));
}

// The true name is cut from the member, because n has already been moved from; name must therefore
// stay declared before trueName.
General::General(Package& pkg, std::string n, std::string k, int h, std::optional<int> mh, Gender g)
    : package(&pkg),
      name(std::move(n)),
      trueName(generalTrueName(name)),
      kingdom(std::move(k)),
      hp(h),
      maxHp(mh.value_or(h)),
      gender(g) {
  size_t first = name.find("__");
  if (first != std::string::npos) prefix = name.substr(0, first);
  // Registration comes last, so the package receives a general whose prefix and other fields are
  // set.
  pkg.addGeneral(*this);
}

void General::addSkill(std::string skillName) {
  // The copy for all_skills is taken before the name is moved away; in the other order an empty
  // name could be recorded.
  all_skills.emplace_back(skillName, false);
  other_skills.push_back(std::move(skillName));
}

void General::addSkill(Skill* skill) {
  if (!skill) return;
  skills.push_back(skill);
  all_skills.emplace_back(skill->name, false);
  skill->package = package;
}

void General::addSkills(const std::vector<std::string>& names) {
  for (const std::string& n : names) addSkill(n);
}

void General::addSkills(const std::vector<Skill*>& list) {
  for (Skill* s : list) addSkill(s);
}

void General::addRelatedSkill(std::string skillName) {
  all_skills.emplace_back(skillName, true);
  related_other_skills.push_back(std::move(skillName));
}

void General::addRelatedSkill(Skill* skill) {
  if (!skill) return;
  related_skills.push_back(skill);
  all_skills.emplace_back(skill->name, true);
  QdForWrite().addSkill(skill);
  skill->package = package;
}

void General::addRelatedSkills(const std::vector<std::string>& names) {
  for (const std::string& n : names) addRelatedSkill(n);
}

void General::addRelatedSkills(const std::vector<Skill*>& list) {
  for (Skill* s : list) addRelatedSkill(s);
}

std::vector<std::string> General::getSkillNameList(bool include_lord, bool include_related) const {
  std::vector<const Skill*> own(skills.begin(), skills.end());
  // Names with no registered skill are left out without an error.
  for (const std::string& n : other_skills) {
    if (const Skill* s = registeredSkill(n)) own.push_back(s);
  }
  const auto& skels = Qd().skill_skels;
  std::vector<std::string> out;
  for (const Skill* s : own) {
    // Skipping here also leaves out the related names of the lord skill, unless another skill
    // brings them in.
    if (!include_lord && hasLordTag(*s)) continue;
    appendOnce(out, s->name);
    if (!include_related) continue;
    const SkillSkeleton* skel = s->getSkeleton();
    if (!skel) continue;
    // If A relates to B, B to C and C to D, A yields A, B, C; D is a third level and is not
    // followed. Related names are added as they stand, without a registration or lord check.
    for (const std::string& related : skel->related_skills) {
      appendOnce(out, related);
      auto it = skels.find(related);
      if (it == skels.end() || !it->second) continue;
      for (const std::string& second : it->second->related_skills) appendOnce(out, second);
    }
  }
  if (include_related) {
    for (const std::string& n : related_other_skills) appendOnce(out, n);
  }
  return out;
}

void General::addCompanions(std::string companion) { companions.push_back(std::move(companion)); }

void General::addCompanions(const std::vector<std::string>& names) {
  companions.insert(companions.end(), names.begin(), names.end());
}

void General::addCompanionRule(CompanionRule rule) { companion_rule.push_back(std::move(rule)); }

bool General::isCompanionWith(const General& other) const {
  if (&other == this) return false;
  auto names = [](const General& g, const std::string& n) {
    return std::find(g.companions.begin(), g.companions.end(), n) != g.companions.end();
  };
  if (names(*this, other.name) || names(other, name)) return true;
  // An empty rule is skipped, since calling an empty std::function throws.
  return std::any_of(companion_rule.begin(), companion_rule.end(),
                     [&](const CompanionRule& rule) { return rule && rule(*this, other); });
}

std::string General::toString() const { return fmt::format("<General {}>", name); }

std::string General::toUIString() const { return Qd().translate(name); }

Value General::toQml() const {
  const EngineBase& engine = Qd();
  Value prop = Value::map({
      {"prefix", engine.translate(prefix ? *prefix : std::string())},
      {"kingdom", kingdom},
      {"subkingdom", subkingdom ? *subkingdom : std::string()},
      {"hp", hp},
      {"maxHp", maxHp},
      {"shieldNum", shield},
      {"mainMaxHp", mainMaxHpAdjustedValue},
      {"deputyMaxHp", deputyMaxHpAdjustedValue},
  });
  return Value::map({
      {"uri", "SennOvra.Components"},
      {"name", "GeneralCardItem"},
      {"model", Value::map({{"uri", "SennOvra.Models"}, {"name", "GeneralModel"}, {"prop", prop}})},
  });
}

}  // namespace qd
