// One qd.AfterCardsMove dispatch of a 3-card discard by seat 1 in an
// eight-seat room of the built-in content: with no skills on the seats,
// then with the 25 standard generals' skills spread over them (one general
// after another, seat after seat). Every hooked skill runs its test for
// every seat, so the second run shows what the move skills cost when they
// are not held.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "framework/core/util.h"
#include "framework/host/memory_host_services.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/general.h"
#include "ovra/core/player.h"
#include "ovra/init.h"
#include "ovra/server/room.h"
#include "packages/builtin_packages.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace {

using qd::Player;

void dispatchDiscard(benchmark::State& state, bool withSkills) {
  qd::MemoryHostServices host("/game");
  std::unique_ptr<qd::Instance> instance =
      qd::startup(qd::withRuleset({.host = &host, .packages = &qd::builtinPackageRegistry()}));
  qd::QdTest t({.seats = 8, .makeRoom = [](qd::NativeRoom& native) {
                  return std::make_unique<qd::Room>(native);
                }});
  t.runInRoom([&](qd::ServerRoomBase& server) {
    auto& room = dynamic_cast<qd::Room&>(server);
    qd::testing::seatRound(room);
    const auto players = room.cardPlayers();
    int skills = 0;
    if (withSkills) {
      size_t next = 0;
      for (const qd::General* general : qd::rulesetEngine().generalsInOrder()) {
        if (!general->package || general->package->name != "standard" || general->name == "anjiang")
          continue;
        std::vector<std::string> known;
        for (const std::string& name : general->getSkillNameList(true))
          if (qd::Util::Name2SkillMapper(name)) known.push_back(name);
        skills += static_cast<int>(known.size());
        room.board().handleAddLoseSkills(*players[next++ % players.size()], known, {});
      }
    }
    state.counters["skills"] = skills;
    const qd::TriggerHookList* hooked = room.logic->triggerHooks(qd::AfterCardsMove());
    state.counters["hooks"] = hooked ? static_cast<double>(hooked->skills.size()) : 0.0;
    if (hooked) {
      std::string names;
      for (const qd::TriggerSkill* s : hooked->skills) names += s->name + " ";
      state.SetLabel(names);
    }
    // Three hand cards of seat 1 to the discard pile, as the move left them.
    qd::MoveCardsData move{.from = players[0],
                           .toArea = qd::CardArea::DiscardPile,
                           .moveReason = qd::ReasonDiscard,
                           .proposer = players[0]};
    for (int id : {1, 2, 3})
      move.moveInfo.push_back({.cardId = id, .fromArea = qd::CardArea::PlayerHand});
    qd::CardsMoveBatch batch(qd::CardsMoveBatchSpec{.moves = {move}});
    const qd::Value data = qd::Value::ref(&batch);
    uint64_t allocs = 0;
    for (auto _ : state) {
      const uint64_t before = qd::bench::allocations();
      room.flow().trigger(qd::AfterCardsMove(), nullptr, data);
      allocs += qd::bench::allocations() - before;
    }
    state.counters["allocs/dispatch"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  });
}

void BM_AfterCardsMoveNoSkills(benchmark::State& state) { dispatchDiscard(state, false); }
void BM_AfterCardsMoveStandardSkills(benchmark::State& state) { dispatchDiscard(state, true); }
BENCHMARK(BM_AfterCardsMoveNoSkills);
BENCHMARK(BM_AfterCardsMoveStandardSkills);

}  // namespace
