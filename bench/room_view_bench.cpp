// The current room seen as a card room: the cast made once per change of the
// current room, against a run-time cast on every call, as rule queries that
// have no object of their own to ask made before.
#include <benchmark/benchmark.h>

#include <span>

#include "framework/core/current_room.h"
#include "framework/core/room_base.h"
#include "ovra/core/card.h"
#include "ovra/core/card_room.h"

namespace {

class ViewRoom : public qd::RoomBase, public qd::CardRoom {
 public:
  qd::ValueMap& cardMarks(int) override { return marks_; }
  std::span<qd::StatusSkill* const> statusSkills(qd::StatusSkillKind) const override { return {}; }
  qd::CardArea getCardArea(int) const override { return qd::CardArea::DrawPile; }
  std::span<qd::PlayerBase* const> alive_players() const override { return {}; }
  std::optional<std::string_view> getPileNameOfId(const qd::PlayerBase&, int) const override {
    return std::nullopt;
  }

 private:
  qd::ValueMap marks_;
};

void BM_CurrentCardRoomCached(benchmark::State& state) {
  ViewRoom room;
  qd::RoomInstanceGuard guard(&room);
  for (auto _ : state) benchmark::DoNotOptimize(qd::currentCardRoom());
}
BENCHMARK(BM_CurrentCardRoomCached);

void BM_CurrentCardRoomCastEachTime(benchmark::State& state) {
  ViewRoom room;
  qd::RoomInstanceGuard guard(&room);
  for (auto _ : state) {
    qd::RoomBase* current = qd::currentRoom();
    benchmark::DoNotOptimize(current);
    benchmark::DoNotOptimize(dynamic_cast<qd::CardRoom*>(current));
  }
}
BENCHMARK(BM_CurrentCardRoomCastEachTime);

}  // namespace
