// One seeded game of the role mode played to its end by the seats'
// computer players in trusteeship, on the in-process host with delays
// off, and what it left behind: for the robot-game tests and benchmark.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/lib/rand.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/engine.h"
#include "ovra/core/general.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"

namespace qd::testing {

struct RobotGame {
  bool finished = false;
  // A request still asked when play stopped.
  bool pending = false;
  uint64_t rejected = 0;
  uint64_t requests = 0;
  std::vector<std::string> generals;
  // Every packet to every seat, seat by seat, in order.
  std::string log;
  std::vector<std::string> auditFailures;
};

// At most this many play requests per game; a game past it is stuck.
inline constexpr int kMaxRobotPlays = 4000;

// The game of `seats` robots from `seed`. The first seats' generals are the
// roster's (registration order) from `firstGeneral` on, so that successive
// games bring every general up; the others choose from their offers.
inline RobotGame playRobotGame(EngineBase& engine, int seats, int64_t seed, size_t firstGeneral,
                               bool keepLog = true) {
  std::vector<std::string> names;
  for (const General* g : rulesetEngine().getAllGenerals()) names.push_back(g->name);
  Value players = Value::map();
  // The role mode offers three generals a seat, preset seats included, from
  // what the presets leave: preset only as many seats as the pile can spare.
  const int spare = static_cast<int>(names.size()) - 3 * seats;
  const int preset = std::clamp(spare, 0, seats);
  for (int i = 0; i < preset; ++i)
    players.asMap().set(std::to_string(i + 1),
                        Value::map({{"general", names[(firstGeneral + i) % names.size()]}}));
  engine.quickStartConfig = Value::map({{"players", players}});
  seedGlobalRandom(seed);

  std::unique_ptr<CardIdAudit> audit;
  QdTest t({.seats = seats, .makeRoom = [&](NativeRoom& native) {
              const Value settings = Value::map(
                  {{"gameMode", "aaa_role_mode"}, {"generalNum", 3}, {"generalTimeout", 10}});
              static_cast<FakeRoom&>(native).setSettings(encodeCbor(settings));
              auto room = std::make_unique<Room>(native);
              room->_test_disable_delay = true;
              room->randomseed(seed);
              if (keepLog) audit = std::make_unique<CardIdAudit>(*room);
              return room;
            }});
  for (int id = 1; id <= seats; ++id) t.connection(id).setState(Player_Trust);
  auto plays = std::make_shared<int>(0);
  for (int id = 1; id <= seats; ++id)
    t.setRoomBreakpoint(id, "PlayCard", [plays](const Value&) { return ++*plays > kMaxRobotPlays; });
  t.room().logic_klass_first = false;
  const QdTest::RunState state = t.runInRoom([](ServerRoomBase&) {});
  engine.quickStartConfig.reset();

  RobotGame out;
  ServerRoomBase& room = t.room();
  out.finished = state == QdTest::RunState::Finished && room.game_finished;
  out.pending = room.current_request != nullptr;
  out.rejected = room.rejected_ai_replies;
  out.requests = room.requests_asked;
  if (auto* r = dynamic_cast<Room*>(&room))
    for (const Player* p : r->cardPlayers()) out.generals.push_back(p->general());
  if (keepLog) {
    for (int id = 1; id <= seats; ++id)
      for (const FakeServerPlayer::Packet& p : t.connection(id).notifications()) {
        out.log += p.command;
        out.log += ' ';
        out.log += p.data;
        out.log += '\n';
      }
  }
  if (audit) out.auditFailures = audit->failures();
  return out;
}

}  // namespace qd::testing
