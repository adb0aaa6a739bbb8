// Test fixture of the player's skill and seat rules: a ring of card-game
// players in a room that records what a server room hands its game logic,
// skills declared as skeletons of effects, and status skills whose answers
// each test gives.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/core/card_game_room.h"
#include "tests/ovra/core/room_fixture.h"

namespace qd::testing {

using Names = std::vector<std::string>;

// A card-game room that may play the server's part: it says whether it is
// the server's and records the trigger skills it would hook in its logic.
class RulesRoom : public CardGameRoom {
 public:
  bool isServerRoom() const override { return server; }
  void addTriggerSkill(const TriggerSkill& skill) override { hooked.push_back(skill.name); }

  bool server = false;
  std::vector<std::string> hooked;
};

// A player whose pre-shown hidden skills the test sets, as the server's
// player keeps them.
class RulesPlayer : public Player {
 public:
  bool isPrelighted(const Skill& skill) const override {
    return std::find(prelighted.begin(), prelighted.end(), &skill) != prelighted.end();
  }
  std::vector<const Skill*> prelighted;
};

// `seats` players with ids 1, 2 … in seat order, linked into a ring, alive.
inline std::unique_ptr<RulesRoom> makeRing(int seats) {
  auto room = std::make_unique<RulesRoom>();
  for (int i = 1; i <= seats; ++i) {
    auto p = std::make_unique<RulesPlayer>();
    p->setId(i);
    p->setSeat(i);
    room->addPlayer(std::move(p));
  }
  const auto players = room->players();
  for (size_t i = 0; i < players.size(); ++i)
    players[i]->setNext(players[(i + 1) % players.size()]);
  room->recomputeAlivePlayers();
  return room;
}

// Status skills that answer what the test gives them (the defaults
// otherwise).
class TestDistance : public DistanceSkill {
 public:
  using DistanceSkill::DistanceSkill;
  int getCorrect(const Player& from, const Player& to, const Card* card) const override {
    return correct ? correct(from, to, card) : 0;
  }
  std::optional<int> getFixed(const Player& from, const Player& to,
                              const Card* card) const override {
    return fixed ? fixed(from, to, card) : std::nullopt;
  }
  std::function<int(const Player&, const Player&, const Card*)> correct;
  std::function<std::optional<int>(const Player&, const Player&, const Card*)> fixed;
};

class TestAttackRange : public AttackRangeSkill {
 public:
  using AttackRangeSkill::AttackRangeSkill;
  int getCorrect(const Player& from, const Player* to) const override {
    return correct ? correct(from, to) : 0;
  }
  std::optional<int> getFixed(const Player& from) const override {
    return fixed ? fixed(from) : std::nullopt;
  }
  std::optional<int> getFinal(const Player& from) const override {
    return final ? final(from) : std::nullopt;
  }
  bool withinAttackRange(const Player& from, const Player& to) const override {
    return within && within(from, to);
  }
  bool withoutAttackRange(const Player& from, const Player& to) const override {
    return without && without(from, to);
  }
  std::optional<int> getVirtualWeaponAttackRange(const Player& player) const override {
    return virtualWeapon ? virtualWeapon(player) : std::nullopt;
  }
  std::function<int(const Player&, const Player*)> correct;
  std::function<std::optional<int>(const Player&)> fixed, final, virtualWeapon;
  std::function<bool(const Player&, const Player&)> within, without;
};

class TestMaxCards : public MaxCardsSkill {
 public:
  using MaxCardsSkill::MaxCardsSkill;
  std::optional<int> getFixed(const Player& player) const override {
    return fixed ? fixed(player) : std::nullopt;
  }
  int getCorrect(const Player& player) const override { return correct ? correct(player) : 0; }
  bool excludeFrom(const Player& player, const Card& card) const override {
    return exclude && exclude(player, card);
  }
  std::function<std::optional<int>(const Player&)> fixed;
  std::function<int(const Player&)> correct;
  std::function<bool(const Player&, const Card&)> exclude;
};

class TestTargetMod : public TargetModSkill {
 public:
  using TargetModSkill::TargetModSkill;
  bool isRemoved(const Player& player) const override { return removed && removed(player); }
  std::function<bool(const Player&)> removed;
};

class TestFilter : public FilterSkill {
 public:
  using FilterSkill::FilterSkill;
  std::vector<std::string> skillFilter(const Player* player) const override {
    return grants ? grants(player) : std::vector<std::string>{};
  }
  bool cardFilter(const Card& card, const Player* player, bool isJudgeEvent) const override {
    return turns && turns(card, player, isJudgeEvent);
  }
  std::shared_ptr<Card> viewAs(const Player* player, const Card& card) const override {
    return view ? view(player, card) : nullptr;
  }
  std::optional<std::string> cardSkillFilter(const Card& card,
                                             const Player* player) const override {
    return cardSkill ? cardSkill(card, player) : std::nullopt;
  }
  std::optional<std::string> cardPicFilter(const Card& card) const override {
    return pic ? pic(card) : std::nullopt;
  }
  std::vector<int> handlyCardsFilter(const Player* player) const override {
    return handly ? handly(player) : std::vector<int>{};
  }
  std::function<std::vector<std::string>(const Player*)> grants;
  std::function<bool(const Card&, const Player*, bool)> turns;
  std::function<std::shared_ptr<Card>(const Player*, const Card&)> view;
  std::function<std::optional<std::string>(const Card&, const Player*)> cardSkill;
  std::function<std::optional<std::string>(const Card&)> pic;
  std::function<std::vector<int>(const Player*)> handly;
};

class TestInvalidity : public InvaliditySkill {
 public:
  using InvaliditySkill::InvaliditySkill;
  bool getInvalidityAttackRange(const Player& player, const Card& weapon) const override {
    return voids && voids(player, weapon);
  }
  std::function<bool(const Player&, const Card&)> voids;
};

// A skill that takes no effect for a player with the mark "off".
class SwitchableSkill : public TriggerSkill {
 public:
  using TriggerSkill::TriggerSkill;
  bool isEffectable(const Player* player) const override {
    return !player || player->getMark("off") == Value(0);
  }
};

class PlayerRulesTest : public RoomTest {
 protected:
  // A skill object kept by the fixture, not yet registered.
  template <typename T = Skill>
  T& effect(std::string name) {
    auto s = std::make_unique<T>(std::move(name));
    T& ref = *s;
    ownedSkills_.push_back(std::move(s));
    return ref;
  }
  // A registered skill without a skeleton.
  template <typename T = Skill>
  T& loose(std::string name) {
    T& s = effect<T>(std::move(name));
    engine.addSkill(&s);
    return s;
  }
  // A registered skill of a skeleton of the same name: `main` is its main
  // effect, the effects are related to it in order, and the skeleton
  // counts their uses under "#" + name + "_main_skill" and their names.
  Skill& declare(Skill& main, std::vector<Skill*> effects = {}, Names tags = {}) {
    auto skel = std::make_unique<SkillSkeleton>(main.name);
    skel->setTags(std::move(tags));
    skel->effect_names.push_back("#" + main.name + "_main_skill");
    main.skeleton = skel.get();
    for (Skill* e : effects) {
      e->skeleton = skel.get();
      main.related_skills.push_back(e);
      skel->effect_names.push_back(e->name);
    }
    engine.skill_skels[skel->name] = skel.get();
    skeletons_.push_back(std::move(skel));
    engine.addSkill(&main);
    return main;
  }
  SkillSkeleton& skeletonOf(const Skill& skill) { return *skill.getSkeleton(); }

  RulesPlayer& seat(int64_t id) { return static_cast<RulesPlayer&>(player(*ring, id)); }
  static std::vector<std::string> namesOf(const std::vector<Skill*>& skills) {
    std::vector<std::string> out;
    for (const Skill* s : skills) out.push_back(s ? s->name : "null");
    return out;
  }
  static std::vector<std::string> namesOf(std::span<StatusSkill* const> skills) {
    std::vector<std::string> out;
    for (const Skill* s : skills) out.push_back(s->name);
    return out;
  }

 private:
  std::vector<std::unique_ptr<Skill>> ownedSkills_;
  std::vector<std::unique_ptr<SkillSkeleton>> skeletons_;

 protected:
  std::unique_ptr<RulesRoom> ring = makeRing(5);
  RoomInstanceGuard ringScope{ring.get()};
};

}  // namespace qd::testing
