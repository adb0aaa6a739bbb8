// A refresh of the discard request's card filter over 20 hand cards, with
// no pattern and with one, beside 20 bare matches of the same parsed
// pattern: the request fields and the discard rules around the match must
// stay cheap beside it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/current_room.h"
#include "framework/host/memory_host_services.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/card_skeleton.h"
#include "ovra/core/engine.h"
#include "ovra/core/exppattern.h"
#include "ovra/core/package.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/core/skill_type/active_skill.h"
#include "packages/standard/aux_skills_dir/init.h"
#include "tests/ovra/core/card_world.h"

namespace {

constexpr int kHand = 20;
constexpr const char* kPattern = "slash,jink|.|spade,heart";

// An engine of 20 slashes and jinks and a room whose player 1 holds them
// all, with the real discard skill.
struct Scene {
  Scene() {
    cards = std::make_unique<qd::Package>("cards", qd::PackageType::CardPack);
    std::vector<std::unique_ptr<qd::CardSkeleton>> kinds;
    kinds.push_back(qd::CreateCard({.name = "slash", .type = qd::CardType::TypeBasic}));
    kinds.push_back(qd::CreateCard({.name = "jink", .type = qd::CardType::TypeBasic}));
    cards->loadCardSkels(std::move(kinds));
    for (int i = 0; i < kHand; ++i)
      cards->addCardSpec(i % 2 ? "jink" : "slash", i % 4 < 2 ? qd::Suit::Spade : qd::Suit::Club,
                         i % 13 + 1);
    cards->install(engine);
    engine.postLoad();
    room = qd::testing::makeRoom(5);
    qd::RoomInstanceGuard guard(room.get());
    qd::Player* p = room->playerById(1);
    for (int id = 1; id <= kHand; ++id) {
      room->cards().liveCardsByArea(qd::CardArea::PlayerHand, p, std::nullopt)->push_back(id);
      room->cards().setCardArea(id, qd::CardArea::PlayerHand, p->id());
    }
    skel->createSkill();
    discard = dynamic_cast<const qd::ActiveSkill*>(skel->effects.front());
  }

  qd::MemoryHostServices host;
  qd::ScopedHostServices hostScope{host};
  qd::Engine engine;
  std::unique_ptr<qd::Package> cards;
  std::unique_ptr<qd::testing::CardGameRoom> room;
  std::unique_ptr<qd::EffectSkeleton> skel = qd::standard::discard_skill::declare();
  const qd::ActiveSkill* discard = nullptr;
};

// Arg 0: no pattern; arg 1: kPattern.
void BM_DiscardSkillRefresh(benchmark::State& state) {
  Scene scene;
  qd::RoomInstanceGuard guard(scene.room.get());
  qd::Value request = qd::Value::map({{"num", 2}, {"min_num", 1}, {"include_equip", false}});
  if (state.range(0) == 1) request.asMap().set("pattern", kPattern);
  scene.discard->setExtraData(request);
  const qd::Player& p = *scene.room->playerById(1);
  for (auto _ : state)
    for (int id = 1; id <= kHand; ++id)
      benchmark::DoNotOptimize(scene.discard->cardFilter(p, id, {}, {}));
}
BENCHMARK(BM_DiscardSkillRefresh)->Arg(0)->Arg(1);

void BM_BarePatternMatches(benchmark::State& state) {
  Scene scene;
  qd::RoomInstanceGuard guard(scene.room.get());
  const std::shared_ptr<const qd::Exppattern> parsed = qd::Exppattern::ParseCached(kPattern);
  std::vector<const qd::Card*> hand;
  for (int id = 1; id <= kHand; ++id) hand.push_back(scene.engine.getCardById(id));
  for (auto _ : state)
    for (const qd::Card* card : hand) benchmark::DoNotOptimize(parsed->match(*card));
}
BENCHMARK(BM_BarePatternMatches);

}  // namespace
