// General: the character a seat plays (package, name with its prefix and
// true name, kingdoms, hit points, gender, skills, companions, notes) and
// its text, UI and CBOR forms.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class Package;
class Skill;

enum class Gender : int { Male = 1, Female = 2, Bigender = 3, Agender = 4 };

class General;
using CompanionRule = std::function<bool(const General& self, const General& other)>;

class General : public Object {
 public:
  // Generals travel in CBOR as this tag with their name.
  static constexpr uint64_t kCborTag = 33005;

  // A new general kept by the package and added to it. The prefix is the
  // part of the name before its first "__", the true name the part after
  // its last; maxHp defaults to hp.
  static General& create(Package& package, std::string name, std::string kingdom, int hp,
                         std::optional<int> maxHp = std::nullopt, Gender gender = Gender::Male);

  General(Package& package, std::string name, std::string kingdom, int hp,
          std::optional<int> maxHp = std::nullopt, Gender gender = Gender::Male);
  General(const General&) = delete;
  General& operator=(const General&) = delete;

  // A skill given by name is resolved when read; a skill object takes the
  // general's package. A null skill is ignored.
  void addSkill(std::string name);
  void addSkill(Skill* skill);
  void addSkills(const std::vector<std::string>& names);
  void addSkills(const std::vector<Skill*>& skills);
  // Shown with the general, not owned at the start. A skill object is
  // registered with the engine at once.
  void addRelatedSkill(std::string name);
  void addRelatedSkill(Skill* skill);
  void addRelatedSkills(const std::vector<std::string>& names);
  void addRelatedSkills(const std::vector<Skill*>& skills);

  // The general's skill objects, then the registered skills named in
  // other_skills; lord skills only with include_lord. With include_related
  // also the related names of each skill's skeleton and of their skeletons
  // (two levels), then related_other_skills. Each name once.
  std::vector<std::string> getSkillNameList(bool include_lord = false,
                                            bool include_related = false) const;

  void addCompanions(std::string name);
  void addCompanions(const std::vector<std::string>& names);
  void addCompanionRule(CompanionRule rule);
  // Never itself; either names the other, else one of this general's rules
  // accepts the other (the other's rules are not asked).
  bool isCompanionWith(const General& other) const;

  void addAttachedPersonalMark(std::string mark) { attached_personal_mark = std::move(mark); }

  bool isMale() const { return gender == Gender::Male || gender == Gender::Bigender; }
  bool isFemale() const { return gender == Gender::Female || gender == Gender::Bigender; }
  bool hasKingdom(std::string_view k) const {
    return kingdom == k || (subkingdom && *subkingdom == k);
  }

  // "<General name>".
  std::string toString() const override;
  // The translation of the name.
  std::string toUIString() const;
  // The component that shows the general in the UI front-end.
  Value toQml() const;
  uint64_t cborTag() const override { return kCborTag; }
  Value cborContent() const override { return Value(name); }

  Package* package;
  std::optional<std::string> prefix;
  std::string name;
  std::string trueName;
  std::string kingdom;
  std::optional<std::string> subkingdom;
  int hp;
  int maxHp;
  // Added to the maximum as the main (deputy) general of a pair.
  int mainMaxHpAdjustedValue = 0;
  int deputyMaxHpAdjustedValue = 0;
  int shield = 0;
  // The maximum hp whatever the game mode gives, when set.
  std::optional<int> fixMaxHp;
  Gender gender;
  // Not owned: skeletons keep their skills.
  std::vector<Skill*> skills;
  std::vector<std::string> other_skills;
  std::vector<Skill*> related_skills;
  std::vector<std::string> related_other_skills;
  // Every skill and related skill in the order added: (name, is related).
  std::vector<std::pair<std::string, bool>> all_skills;
  std::vector<std::string> companions;
  std::vector<CompanionRule> companion_rule;
  std::string headnote;
  std::string endnote;
  // Not offered in the choosing box, but can be picked by name.
  bool hidden = false;
  // Hidden everywhere.
  bool total_hidden = false;
  std::string attached_personal_mark;
};

// Whether the skill's skeleton carries the lord tag "Lord".
bool hasLordTag(const Skill& skill);

// The true name of a general's name: the part after its last "__".
std::string_view generalTrueName(std::string_view name);

}  // namespace qd
