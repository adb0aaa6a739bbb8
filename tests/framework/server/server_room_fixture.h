// Server rooms on the in-process host: a test room whose game flow is a test
// function (run inside the root event), board games that name its classes,
// game modes, and a scheduler over a fake room thread and server.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/engine_base.h"
#include "framework/core/game_mode.h"
#include "framework/host/fake_server_host.h"
#include "framework/host/memory_host_services.h"
#include "framework/server/game_logic.h"
#include "framework/server/scheduler.h"
#include "framework/server/server_room_base.h"

namespace qd::testing {

struct ServerFixture;

class ServerTestRoom : public ServerRoomBase {
 public:
  ServerTestRoom(NativeRoom& native, ServerFixture& fixture, std::string klass);

  const GameMode* findGameMode(std::string_view name) const override;
  using ServerRoomBase::addSkill;
  void addSkill(std::string_view name) override { addedSkills.emplace_back(name); }
  void tellRoomToObserver(NativeServerPlayer& connection) override {
    told.push_back(connection.getId());
  }
  void run() override;

  ServerFixture& fixture;
  // The room class's name.
  std::string klass;
  std::vector<std::string> addedSkills;
  std::vector<int> told;
};

// Runs the fixture's flow as the game.
class ServerTestLogic : public GameLogic {
 public:
  explicit ServerTestLogic(ServerTestRoom& room, std::string kind = "default")
      : GameLogic(room), kind(std::move(kind)), room_(room) {}
  void run() override;
  std::string kind;

 private:
  ServerTestRoom& room_;
};

struct ServerFixture {
  ServerFixture() {
    engine->addBoardGame({.name = "testgame", .engine = engine.get(), .room_klass = &testClass});
    engine->addBoardGame(
        {.name = "sennovra", .engine = engine.get(), .room_klass = &sennovraClass});
    engine->fallback_room_klass = &fallbackClass;
    engine->setGameModeBoardGame("test_mode", "testgame");
    modes.emplace("test_mode", GameMode("test_mode", 1, 8));
    scheduler.initScheduler(thread, server);
  }

  // A native room with seats 1 … seats, all online, playing the mode (no
  // game mode in the settings when absent).
  FakeRoom& makeRoom(int id, int seats = 2, std::optional<std::string> mode = "test_mode") {
    FakeRoom& r = thread.createRoom(id);
    Value settings = Value::map();
    if (mode) settings.asMap().set("gameMode", *mode);
    r.setSettings(encodeCbor(settings));
    for (int i = 1; i <= seats; ++i) r.createPlayer(i, fmt::format("p{}", i));
    return r;
  }
  // Starts a running room through the pseudo-room.
  void start(int id) { scheduler.handleRequest(fmt::format("-1,{},newroom", id)); }
  ServerTestRoom& room(int id) { return static_cast<ServerTestRoom&>(*scheduler.runningRoom(id)); }
  // A room made directly, without the scheduler.
  OwnedRoom<ServerTestRoom> makeDirect(FakeRoom& native) {
    return OwnedRoom<ServerTestRoom>(new ServerTestRoom(native, *this, "TestRoom"));
  }

  std::vector<std::string> logs(LogLevel level) const { return host.logsAt(level); }
  void note(std::string what) { trace.push_back(std::move(what)); }

  MemoryHostServices host;
  ScopedHostServices scopedHost{host};
  std::unique_ptr<EngineBase> engine = std::make_unique<EngineBase>();
  FakeRoomThread thread;
  FakeServer server;
  // The game flow, run inside the root event; empty ends the game at once.
  std::function<void(ServerTestRoom&)> flow;
  // Runs in the main coroutine before the room's own run.
  std::function<void(ServerTestRoom&)> beforeRun;
  std::vector<std::string> trace;
  std::map<std::string, GameMode, std::less<>> modes;
  RoomClass testClass{"TestRoom", [this](NativeRoom& r) {
                        return std::make_unique<ServerTestRoom>(r, *this, "TestRoom");
                      }};
  RoomClass sennovraClass{"SennovraRoom", [this](NativeRoom& r) {
                            return std::make_unique<ServerTestRoom>(r, *this, "SennovraRoom");
                          }};
  RoomClass fallbackClass{"FallbackRoom", [this](NativeRoom& r) {
                            return std::make_unique<ServerTestRoom>(r, *this, "FallbackRoom");
                          }};
  // Last: its rooms refer to everything above.
  Scheduler scheduler;
};

inline ServerTestRoom::ServerTestRoom(NativeRoom& native, ServerFixture& f, std::string k)
    : ServerRoomBase(native), fixture(f), klass(std::move(k)) {
  logic_klass = [](ServerRoomBase& r) {
    return std::make_unique<ServerTestLogic>(static_cast<ServerTestRoom&>(r));
  };
}

inline const GameMode* ServerTestRoom::findGameMode(std::string_view name) const {
  auto it = fixture.modes.find(name);
  return it == fixture.modes.end() ? nullptr : &it->second;
}

inline void ServerTestRoom::run() {
  if (fixture.beforeRun) fixture.beforeRun(*this);
  ServerRoomBase::run();
}

inline void ServerTestLogic::run() {
  if (room_.fixture.flow) room_.fixture.flow(room_);
}

// The decoded payload of a recorded packet.
inline Value payload(const FakeServerPlayer::Packet& packet) {
  return decodeCbor(packet.data).value_or(Value("<undecodable>"));
}

// The packets of one command that a player received.
inline std::vector<Value> received(const FakeServerPlayer& player, std::string_view command) {
  std::vector<Value> out;
  for (const auto& p : player.notifications()) {
    if (p.command == command) out.push_back(payload(p));
  }
  return out;
}

}  // namespace qd::testing
