// Server rooms with the real broadcasts, observers and game over: seats that
// keep the synced fields game over and surrender set, a room that keeps its
// status skills in a list and sets the game summary, a logic that notes
// qd.GameFinished, and a scheduler installed for the process.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/skill.h"
#include "framework/server/scheduler.h"
#include "framework/server/server_player_base.h"
#include "framework/server/server_room_base.h"
#include "tests/framework/server/server_room_fixture.h"

namespace qd::testing {

// A seat with the fields of the ruleset's seat that the room's game over
// and surrender reach by name, and a settable initial controller.
class TestSeat : public ServerPlayerBase {
 public:
  using ServerPlayerBase::ServerPlayerBase;

  bool role_shown = false;
  bool surrendered = false;
  bool dead = false;
  // Null: the own native player.
  NativeServerPlayer* firstController = nullptr;
  std::vector<std::string> fakeSkills;

  std::span<const std::string_view> property_keys() const override { return kKeys; }
  Value property(std::string_view key) const override {
    if (key == "role_shown") return role_shown;
    if (key == "surrendered") return surrendered;
    if (key == "dead") return dead;
    return ServerPlayerBase::property(key);
  }
  bool writeProperty(std::string_view key, const Value& value, PropertyWrite write) override {
    bool* field = key == "role_shown"    ? &role_shown
                  : key == "surrendered" ? &surrendered
                  : key == "dead"        ? &dead
                                         : nullptr;
    if (!field) return ServerPlayerBase::writeProperty(key, value, write);
    if (write == PropertyWrite::Store) *field = value.truthy();
    return true;
  }
  NativeServerPlayer* initialController() const override {
    return firstController ? firstController : _splayer;
  }
  Skill* addFakeSkill(Skill& skill) override {
    fakeSkills.push_back(skill.name);
    return &skill;
  }

 private:
  static constexpr std::array<std::string_view, 5> kKeys = {"seat", "role", "role_shown",
                                                            "surrendered", "dead"};
};

class BroadcastRoom;

// Notes qd.GameFinished in the fixture's trace and lets the test act there.
class BroadcastLogic : public ServerTestLogic {
 public:
  explicit BroadcastLogic(ServerTestRoom& room) : ServerTestLogic(room), room_(room) {}
  void fireGameFinished(std::span<PlayerBase* const> winners) override;

 private:
  ServerTestRoom& room_;
};

class BroadcastRoom : public ServerTestRoom {
 public:
  BroadcastRoom(NativeRoom& native, ServerFixture& fixture)
      : ServerTestRoom(native, fixture, "TestRoom") {
    serverplayer_klass = [](NativeServerPlayer& p) { return std::make_unique<TestSeat>(p); };
    logic_klass = [](ServerRoomBase& r) {
      return std::make_unique<BroadcastLogic>(static_cast<ServerTestRoom&>(r));
    };
  }

  // The real ones, not the recording stand-ins of the plain test room.
  void tellRoomToObserver(NativeServerPlayer& connection) override {
    ServerRoomBase::tellRoomToObserver(connection);
  }
  using ServerRoomBase::addSkill;
  void addSkill(std::string_view name) override { ServerRoomBase::addSkill(name); }

  void fileStatusSkill(StatusSkill& skill) override {
    if (!hasStatusSkill(skill)) statusSkills.push_back(&skill);
  }
  bool hasStatusSkill(const StatusSkill& skill) const override {
    return std::find(statusSkills.begin(), statusSkills.end(), &skill) != statusSkills.end();
  }
  void resendRequestAfterReconnect(ServerPlayerBase& seat, ServerPlayerBase& viewed) override {
    resends.emplace_back(seat.id(), viewed.id());
  }
  // As the ruleset's room does.
  void summarizeGame(std::string_view winners) override { setBanner("GameSummary", winners); }

  TestSeat& testSeat(size_t i) const { return static_cast<TestSeat&>(seat(i)); }

  std::vector<StatusSkill*> statusSkills;
  std::vector<std::pair<int64_t, int64_t>> resends;
  // Called by qd.GameFinished with the winners.
  std::function<void(BroadcastRoom&, std::span<PlayerBase* const>)> onGameFinished;
};

inline void BroadcastLogic::fireGameFinished(std::span<PlayerBase* const> winners) {
  std::string ids;
  for (const PlayerBase* p : winners) ids += (ids.empty() ? "" : "+") + std::to_string(p->id());
  room_.fixture.note("GameFinished " + ids);
  auto& room = static_cast<BroadcastRoom&>(room_);
  if (room.onGameFinished) room.onGameFinished(room, winners);
}

// Rooms of the test mode are broadcast rooms, and the fixture's scheduler
// is the process's, so that a room may resume itself.
struct BroadcastFixture : ServerFixture {
  BroadcastFixture() {
    testClass.create = [this](NativeRoom& r) { return std::make_unique<BroadcastRoom>(r, *this); };
  }
  // A broadcast room made directly, without the scheduler.
  OwnedRoom<BroadcastRoom> direct(FakeRoom& native) {
    return OwnedRoom<BroadcastRoom>(new BroadcastRoom(native, *this));
  }
  BroadcastRoom& running(int id) { return static_cast<BroadcastRoom&>(*scheduler.runningRoom(id)); }

  ScopedScheduler installed{scheduler};
};

// The flow of a room that only waits: every resume gets through.
inline void waitForever(ServerTestRoom& room) {
  for (;;) room.yield();
}

}  // namespace qd::testing
