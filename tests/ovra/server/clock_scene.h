// Scenes of the game clock: a room whose "PlayCard" replies reach a scripted
// stand-in, hooks that note the timing points they see (in refresh steps
// too), and readers of the phase walk.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "framework/server/game_logic.h"
#include "ovra/core/card_use_records.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/server/events/gameflow.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/events/card_move_fixture.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {

// Carries out a checked "PlayCard" reply through the test's function and
// counts the replies that reached it.
class ClockRoom : public Room {
 public:
  using Room::Room;
  std::function<std::optional<CardUseData>(Player&, const UseReply&)> onReply;
  int repliesHandled = 0;
  using Room::handleUseCardReply;
  std::optional<CardUseData> handleUseCardReply(Player& player, const UseReply& reply) override {
    ++repliesHandled;
    return onReply ? onReply(player, reply) : std::nullopt;
  }
};

// Notes "point@player" for every firing at its target (the first seat when
// the point has none) and runs the reaction; at a refresh-only point it acts
// in the refresh step.
class ClockHook : public TriggerSkill {
 public:
  using Reaction = std::function<void(Player* target, Value& data)>;
  ClockHook(const TriggerEventClass& point, std::vector<std::string>* trace, Reaction react = {})
      : TriggerSkill("clock_hook_" + std::string(point.name()), point, 1),
        point_(point),
        trace_(trace),
        react_(std::move(react)) {}
  bool triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value&) const override {
    return target ? &seat == target : seat.seat() == 1;
  }
  bool effect(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value& data) const override {
    act(target ? target : &seat, data);
    return false;
  }
  bool canRefresh(TriggerEvent& e, PlayerBase* target, PlayerBase& seat,
                  Value& data) const override {
    return refreshing && triggerable(e, target, seat, data);
  }
  void refresh(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value& data) const override {
    act(target ? target : &seat, data);
  }
  // Set for a point fired refresh-only: the effect step never runs there.
  bool refreshing = false;

 private:
  void act(PlayerBase* who, Value& data) const {
    if (trace_) trace_->push_back(std::string(point_.name()) + "@" + std::to_string(who->id()));
    if (react_) react_(dynamic_cast<Player*>(who), data);
  }
  const TriggerEventClass& point_;
  std::vector<std::string>* trace_;
  Reaction react_;
};

class ClockTest : public RoomSceneTest {
 protected:
  // Hooks the point for the rest of the test; refresh-only points are
  // known by name.
  ClockHook& hookAt(const TriggerEventClass& point, ClockHook::Reaction react = {},
                    std::vector<std::string>* trace = nullptr) {
    hooks_.push_back(std::make_unique<ClockHook>(point, trace, std::move(react)));
    ClockHook& h = *hooks_.back();
    h.refreshing = &point == &EventTurnChanging() || &point == &StartPlayCard();
    return h;
  }
  // Drops the hooks of an earlier case, whose room is gone.
  void clearHooks() { hooks_.clear(); }
  // Files every hook made so far with the room's logic.
  void fileHooks(Room& room) {
    for (auto& h : hooks_) room.logic->addTriggerSkill(h.get());
  }
  // Seats in a ring, seat 1 current, each with 4 of 4 hp.
  static void seatPlayers(Room& room) {
    linkSeats(room);
    for (Player* p : room.cardPlayers()) {
      p->setMaxHp(4);
      p->setHp(4);
    }
  }
  static ServerPlayer& seat(Room& room, size_t i) {
    return dynamic_cast<ServerPlayer&>(*room.cardPlayers()[i]);
  }
  // The types of the game logs that reached the connection, of those named
  // (all when none is named).
  static std::vector<std::string> logTypes(const FakeServerPlayer& connection,
                                           const std::vector<std::string>& named = {}) {
    std::vector<std::string> out;
    for (const Value& log : received(connection, "GameLog")) {
      const std::string type = log.get("type").isText() ? log.get("type").asText() : "";
      if (named.empty() || std::find(named.begin(), named.end(), type) != named.end())
        out.push_back(type);
    }
    return out;
  }
  // The values of the player's "phase" property updates, in order.
  static std::vector<int64_t> phaseUpdates(const FakeServerPlayer& connection, int64_t playerId) {
    std::vector<int64_t> out;
    for (const Value& v : received(connection, "PropertyUpdate"))
      if (v.isList() && v.size() >= 3 && v.at(0) == Value(playerId) && v.at(1) == Value("phase"))
        out.push_back(v.at(2).asInt());
    return out;
  }
  static size_t requestsOf(QdTest& t, int seatId, std::string_view command) {
    size_t n = 0;
    for (const auto& r : t.connection(seatId).requests())
      if (r.command == command) ++n;
    return n;
  }
  std::vector<std::string> warnings(QdTest& t) { return t.host().logsAt(LogLevel::Warning); }

 private:
  std::vector<std::unique_ptr<ClockHook>> hooks_;
};

}  // namespace qd::testing
