// The active-skill request handler with 8 hand cards and 2 equipment cards
// and a discard of two: (a) a robot's click-through of two cards to OK,
// against (b) the server's replay of the reply it built.
#include <benchmark/benchmark.h>

#include <memory>
#include <span>

#include "framework/core/current_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/request_type/req_active_skill.h"
#include "ovra/core/skill_type/active_skill.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::Player;
using qd::Value;

// Two of the player's own cards.
class DiscardTwo : public qd::ActiveSkill {
 public:
  // Equal minimum and maximum ask for exactly two cards, and with no targets the card clicks alone
  // complete the choice.
  explicit DiscardTwo(std::string name) : ActiveSkill(std::move(name)) {
    min_card_num = 2;
    max_card_num = 2;
    max_target_num = 0;
    include_equip = true;
  }
  bool cardFilter(const Player& p, int id, std::span<const int> selected,
                  std::span<const int64_t>) const override {
    // With two cards selected a third is refused, even one of the player's own.
    if (selected.size() >= 2) return false;
    const auto own = p.getCardIds({qd::PlayerCardArea::Hand, qd::PlayerCardArea::Equip});
    return std::find(own.begin(), own.end(), id) != own.end();
  }
};

// The constructor body runs after the members below are built, so the room and the skill already
// exist when it uses them.
struct Scene {
  Scene() {
    world.engine.addSkill(&discard);
    Player& p = *room->playerById(1);
    place(qd::CardArea::PlayerHand, {1, 2, 3, 4, 5, 9, 10, 13}, p);
    place(qd::CardArea::PlayerEquip, {6, 8}, p);
  }
  void place(qd::CardArea area, std::initializer_list<int> ids, Player& owner) {
    // This is the room's own list, changed in place. The list and the card's recorded area and
    // owner must agree, so both are written for each id.
    std::vector<int>* list = room->cards().liveCardsByArea(area, &owner, std::nullopt);
    for (int id : ids) {
      list->push_back(id);
      room->cards().setCardArea(id, area, owner.id());
    }
  }
  // Picks one equipment card (6) and one hand card (2). Each call makes a new handler, so no
  // selection carries over, and an unfeasible choice gives a Value that is no map.
  Value clickThrough() {
    qd::ReqActiveSkill h(*room, *room->playerById(1), payload);
    h.setup();
    h.update("CardItem", 6, "click", qd::ReqActiveSkill::selectedData(true));
    h.update("CardItem", 2, "click", qd::ReqActiveSkill::selectedData(true));
    return h.feasible() ? h.doOKButton() : Value();
  }

  // Declaration order matters: the guard takes the finished room's pointer, and reverse
  // destruction ends the guard before the room.
  qd::testing::CardWorld world;
  std::unique_ptr<qd::testing::CardGameRoom> room = qd::testing::makeRoom(3);
  qd::RoomInstanceGuard guard{room.get()};
  DiscardTwo discard{"bench_discard"};
  // The first element repeats the name given to discard; change the two together.
  Value payload = Value::list({"bench_discard", "", false, Value::map()});
};

void BM_ActiveHandlerClickThrough(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.clickThrough());
}
BENCHMARK(BM_ActiveHandlerClickThrough);

void BM_ActiveHandlerReplay(benchmark::State& state) {
  Scene scene;
  const Value reply = scene.clickThrough();
  // After SkipWithError the timing loop runs no iterations, so a missing reply is never measured.
  if (!reply.isMap()) state.SkipWithError("the click-through made no reply");
  for (auto _ : state)
    benchmark::DoNotOptimize(qd::replayReply(*scene.room, *scene.room->playerById(1),
                                             "AskForUseActiveSkill", scene.payload, reply));
}
BENCHMARK(BM_ActiveHandlerReplay);

}  // namespace
