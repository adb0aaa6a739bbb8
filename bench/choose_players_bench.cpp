// A choice of five of seven other players through the active-skill request
// handler: (a) a robot's click-through of the five to OK, against (b) the
// server's replay of the reply it built, which checks a human's answer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <span>

#include "framework/core/current_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/request_type/req_active_skill.h"
#include "ovra/core/skill_type/active_skill.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::Player;
using qd::Value;

// Up to five players other than the user, no card.
class ChooseFive : public qd::ActiveSkill {
 public:
  explicit ChooseFive(std::string name) : ActiveSkill(std::move(name)) {
    max_card_num = 0;
    min_target_num = 5;
    max_target_num = 5;
  }
  bool targetFilter(const Player& p, const Player& to, std::span<const int64_t> selected,
                    std::span<const int>, const qd::Card*, const Value&) const override {
    return to.id() != p.id() && selected.size() < 5;
  }
};

struct Scene {
  Scene() { world.engine.addSkill(&choose); }
  Value clickThrough() {
    qd::ReqActiveSkill h(*room, *room->playerById(1), payload);
    h.setup();
    for (int64_t id : {2, 4, 5, 7, 8})
      h.update("Photo", id, "click", qd::ReqActiveSkill::selectedData(true));
    return h.feasible() ? h.doOKButton() : Value();
  }

  qd::testing::CardWorld world;
  std::unique_ptr<qd::testing::CardGameRoom> room = qd::testing::makeRoom(8);
  qd::RoomInstanceGuard guard{room.get()};
  ChooseFive choose{"bench_choose_five"};
  Value payload = Value::list({"bench_choose_five", "", false, Value::map()});
};

void BM_ChoosePlayersClickThrough(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.clickThrough());
}
BENCHMARK(BM_ChoosePlayersClickThrough);

void BM_ChoosePlayersReplay(benchmark::State& state) {
  Scene scene;
  const Value reply = scene.clickThrough();
  if (!reply.isMap()) state.SkipWithError("the click-through made no reply");
  for (auto _ : state)
    benchmark::DoNotOptimize(qd::replayReply(*scene.room, *scene.room->playerById(1),
                                             "AskForUseActiveSkill", scene.payload, reply));
}
BENCHMARK(BM_ChoosePlayersReplay);

}  // namespace
