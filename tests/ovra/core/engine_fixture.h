// Test fixture of the ruleset engine: a live engine on a captured host, a
// room that keeps engine state, card marks and status skills (optionally
// with its own generator), and builders of packages, skeletons and card
// kinds that the tests install.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/core/room_base.h"
#include "ovra/core/player.h"
#include "framework/core/skill.h"
#include "framework/host/memory_host_services.h"
#include "framework/lib/rand.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/card_room.h"
#include "ovra/core/card_skeleton.h"
#include "ovra/core/engine.h"
#include "ovra/core/engine_room.h"
#include "ovra/core/general.h"
#include "ovra/core/package.h"
#include "ovra/core/skill_type/status_skills.h"

namespace qd::testing {

using Names = std::vector<std::string>;

class EngineTestRoom : public RoomBase, public CardRoom, public EngineRoom {
 public:
  // With a seed the room has its own generator, as a server room does.
  explicit EngineTestRoom(std::optional<int64_t> seed = std::nullopt) {
    if (seed) rand.emplace(*seed);
    for (int i = 1; i <= 2; ++i) {
      auto p = std::make_unique<Player>();
      p->setId(i);
      p->setSeat(i);
      addPlayer(std::move(p));
    }
    addLiveObjectDecoders(mutableCborTags(), {.onUnresolved = [] {}});
  }

  // The seat at `i` as the card-game player it is.
  Player& player(size_t i) const { return dynamic_cast<Player&>(*players()[i]); }

  ValueMap& cardMarks(int cardId) override { return marks[cardId]; }
  std::span<StatusSkill* const> statusSkills(StatusSkillKind kind) const override {
    auto it = status.find(kind);
    if (it == status.end()) return {};
    return it->second;
  }
  Rand* roomRandom() override { return rand ? &*rand : nullptr; }
  // The engine tests place no cards and ask no pattern about places.
  CardArea getCardArea(int) const override { return CardArea::Unknown; }
  std::span<PlayerBase* const> alive_players() const override { return {}; }
  std::optional<std::string_view> getPileNameOfId(const PlayerBase&, int) const override {
    return std::nullopt;
  }

  std::optional<Value> decode(std::string_view bytes) const {
    CborDecodeOptions options;
    options.tags = &cborTags();
    return decodeCbor(bytes, options);
  }

  std::optional<Rand> rand;
  std::map<int, ValueMap> marks;
  std::map<StatusSkillKind, std::vector<StatusSkill*>> status;
};

// A skeleton whose main skill has one related effect and which gives one
// auxiliary skill, as skeletons of several effects do.
class TwoEffectSkeleton : public SkillSkeleton {
 public:
  using SkillSkeleton::SkillSkeleton;
  Skill* createSkill() override {
    Skill* main = own(std::make_unique<Skill>(name));
    Skill* effect = own(std::make_unique<DistanceSkill>("#" + name + "_2_distance"));
    main->related_skills.push_back(effect);
    return main;
  }
  std::vector<Skill*> createAuxSkills() override {
    return {own(std::make_unique<Skill>(name + "_aux"))};
  }
};

inline std::unique_ptr<SkillSkeleton> skeleton(std::string name, Names tags = {},
                                               Names related = {}) {
  auto skel = std::make_unique<SkillSkeleton>(std::move(name));
  skel->setTags(std::move(tags));
  skel->related_skills = std::move(related);
  return skel;
}

inline std::unique_ptr<CardSkeleton> cardKind(std::string name, CardType type,
                                              CardSubtype subtype = CardSubtype::SubtypeNone) {
  return CreateCard({.name = std::move(name), .type = type, .sub_type = subtype});
}

inline std::string errorOf(auto&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

class EngineTest : public ::testing::Test {
 protected:
  // A package kept by the fixture; installed by install().
  Package& package(std::string name, PackageType type = PackageType::GeneralPack) {
    packages_.push_back(std::make_unique<Package>(std::move(name), type));
    return *packages_.back();
  }
  Package& install(Package& pkg) {
    pkg.install(engine);
    return pkg;
  }
  // A general package holding these generals (name, kingdom), installed.
  Package& generalPackage(std::string name,
                          std::vector<std::pair<std::string, std::string>> generals) {
    Package& pkg = package(std::move(name));
    for (auto& [g, kingdom] : generals) General::create(pkg, g, kingdom, 4);
    return install(pkg);
  }
  General& general(std::string_view name) {
    General* g = engine.getGeneral(name);
    if (!g) throw Error("no general " + std::string(name));
    return *g;
  }
  static Names namesOf(const std::vector<General*>& list) {
    Names out;
    for (const General* g : list) out.push_back(g->name);
    return out;
  }

  MemoryHostServices host;
  ScopedHostServices hostScope{host};
  Engine engine;
  EngineTestRoom room;

 private:
  std::vector<std::unique_ptr<Package>> packages_;
};

}  // namespace qd::testing
