// hasSkill while the armour rule is among the room's invalidity skills. A
// slash from seat 1 hits seat 2, who holds a nioh shield and a defensive
// horse; at the damage (about 8 events deep) the loop asks whether seat 2
// holds the horse's skill (no armour: the rule gives up at its flag) or the
// shield's (armour: mark, then the event walk, then the table marks). The
// same run without the rule in the room gives the floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "framework/core/util.h"
#include "framework/host/memory_host_services.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/init.h"
#include "ovra/server/room.h"
#include "packages/builtin_packages.h"
#include "tests/ovra/server/events/card_move_fixture.h"

namespace {

using qd::Player;

int deckCard(std::string_view name) {
  for (const qd::Card* card : qd::rulesetEngine().allCards())
    if (card->name == name) return card->id;
  return 0;
}

// Runs `loop` at the damage of one slash, seat 2 holding both cards.
void atDamage(benchmark::State& state, bool withRule, bool turnMarks,
              const std::function<void(Player& holder)>& loop) {
  qd::MemoryHostServices host("/game");
  std::unique_ptr<qd::Instance> instance =
      qd::startup(qd::withRuleset({.host = &host, .packages = &qd::builtinPackageRegistry()}));
  // Rooms copy the engine's global rules when made: without the rule, the
  // room is made from a list that lacks it (restored afterwards).
  auto& globals = const_cast<qd::Engine&>(qd::rulesetEngine())
                      .global_status_skill[qd::StatusSkillKind::Invalidity];
  const auto saved = globals;
  if (!withRule) {
    const qd::Skill* rule = qd::Util::Name2SkillMapper("armor_invalidity");
    std::erase_if(globals, [&](const qd::StatusSkill* s) { return s == rule; });
  }
  qd::QdTest t({.seats = 8, .makeRoom = [](qd::NativeRoom& native) {
                  return std::make_unique<qd::Room>(native);
                }});
  globals = saved;
  qd::testing::RecordHook<qd::DamageData> probe(
      "bench_damage_probe", qd::DamageInflicted(), [&](qd::DamageData& damage) {
        auto* server = qd::currentRoomAs<qd::ServerRoomBase>();
        state.counters["depth"] = server->logic->getCurrentEventDepth();
        loop(*damage.to);
      });
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = dynamic_cast<qd::Room&>(server);
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      Player& p = *players[i];
      p.setSeat(static_cast<int>(i) + 1);
      p.setNext(players[(i + 1) % players.size()]);
      p.setHp(4), p.setMaxHp(p.hp());
      p.setEquipSlots({std::string(Player::WeaponSlot), std::string(Player::ArmorSlot),
                       std::string(Player::DefensiveRideSlot),
                       std::string(Player::OffensiveRideSlot)});
    }
    room.recomputeAlivePlayers();
    room.setCurrent(players[0]);
    room.cards().prepareDrawPile();
    Player& from = *players[0];
    Player& to = *players[1];
    room.moves().moveCardIntoEquip(to, {qd::Value(int64_t{deckCard("nioh_shield")})});
    room.moves().moveCardIntoEquip(to, {qd::Value(int64_t{deckCard("dilu")})});
    if (turnMarks) {
      room.setPlayerMark(*players[2], "mark__armor_invalid_to-turn",
                         qd::Value::list({qd::Value(to.id())}), qd::CardViewer::everyone());
      room.setPlayerMark(to, "mark__armor_invalid_from-turn",
                         qd::Value::list({qd::Value(int64_t{8})}), qd::CardViewer::everyone());
    }
    room.logic->addTriggerSkill(&probe);
    // A red slash: the shield lets it through whatever the rule says.
    qd::CardUseData use{.from = &from,
                        .card = qd::rulesetEngine().cloneCard("slash", qd::Suit::Heart, 5),
                        .extraUse = true};
    use.addTarget(to);
    use.unoffsetableList.push_back(&to);
    room.uses().useCard(use);
  });
}

void holdsEachTime(benchmark::State& state, const char* skillName, bool withRule, bool marks) {
  atDamage(state, withRule, marks, [&](Player& holder) {
    const qd::Skill* skill = qd::Util::Name2SkillMapper(skillName);
    for (auto _ : state) benchmark::DoNotOptimize(holder.hasSkill(*skill));
  });
}

void BM_HasSkillHorseWithoutRule(benchmark::State& state) {
  holdsEachTime(state, "#dilu_skill", false, false);
}
void BM_HasSkillHorseWithRule(benchmark::State& state) {
  holdsEachTime(state, "#dilu_skill", true, false);
}
void BM_HasSkillArmourNoMarks(benchmark::State& state) {
  holdsEachTime(state, "#nioh_shield_skill", true, false);
}
void BM_HasSkillArmourTurnMarks(benchmark::State& state) {
  holdsEachTime(state, "#nioh_shield_skill", true, true);
}
BENCHMARK(BM_HasSkillHorseWithoutRule);
BENCHMARK(BM_HasSkillHorseWithRule);
BENCHMARK(BM_HasSkillArmourNoMarks);
BENCHMARK(BM_HasSkillArmourTurnMarks);

}  // namespace
