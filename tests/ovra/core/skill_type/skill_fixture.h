// Test fixture of skill objects: the card-game room of RoomTest, skills kept
// by the fixture with skeletons of given tags, and status skills whose
// answers each test gives.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/core/room_fixture.h"

namespace qd::testing {

class ScriptedInvalidity : public InvaliditySkill {
 public:
  using InvaliditySkill::InvaliditySkill;
  bool getInvalidity(const Player* from, const Skill& skill) const override {
    ++asked;
    return voids && voids(from, skill);
  }
  std::function<bool(const Player*, const Skill&)> voids;
  mutable int asked = 0;
};

class ScriptedFilter : public FilterSkill {
 public:
  using FilterSkill::FilterSkill;
  std::optional<bool> equipSkillFilter(const Skill& skill, const Player*) const override {
    return equip ? equip(skill) : std::nullopt;
  }
  std::function<std::optional<bool>(const Skill&)> equip;
};

// Gives a fixed residue, a fixed limit and a bypass to every use it is
// asked about.
class ScriptedLimitMod : public TargetModSkill {
 public:
  using TargetModSkill::TargetModSkill;
  bool bypassTimesCheck(const Player&, const Skill&, int, const Card*,
                        const Player*) const override {
    return bypass;
  }
  int getResidueNum(const Player&, const Skill&, int, const Card*, const Player*) const override {
    return residue;
  }
  std::optional<int> getFixedNum(const Player&, const Skill&, int, const Card*,
                                 const Player*) const override {
    return fixed;
  }
  bool bypass = false;
  int residue = 0;
  std::optional<int> fixed;
};

class SkillTest : public RoomTest {
 protected:
  // A skill kept by the fixture; with tags (or `skeleton`) it gets a
  // skeleton of its name carrying them.
  template <typename T = Skill>
  T& skill(std::string name, std::optional<std::vector<std::string>> tags = std::nullopt) {
    auto s = std::make_unique<T>(std::move(name));
    T& ref = *s;
    if (tags) {
      auto skel = std::make_unique<SkillSkeleton>(ref.name);
      skel->setTags(std::move(*tags));
      ref.skeleton = skel.get();
      skeletons_.push_back(std::move(skel));
    }
    skills_.push_back(std::move(s));
    return ref;
  }
  // A status skill of the room.
  template <typename T>
  T& status(std::string name) {
    T& s = skill<T>(std::move(name));
    room->addStatusSkill(&s);
    return s;
  }

 private:
  std::vector<std::unique_ptr<Skill>> skills_;
  std::vector<std::unique_ptr<SkillSkeleton>> skeletons_;
};

}  // namespace qd::testing
