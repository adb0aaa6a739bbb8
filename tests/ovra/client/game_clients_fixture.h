// Several card-game clients on one ruleset engine: a recorder that plays a
// scripted game, and fresh clients that its room summary or its replay
// record is fed to. Each client is a fake native client whose first client
// object CreateClient made.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/test_kit/fake_client.h"
#include "ovra/client/client.h"
#include "ovra/client/client_util.h"
#include "tests/framework/test_kit/counting_player.h"
#include "tests/ovra/client/client_moves_fixture.h"
#include "tests/ovra/core/card_world.h"

namespace qd::testing {

struct GameClients {
  GameClients() { world.engine.fallback_client_klass = &clientClass(); }
  ~GameClients() {
    setClientSelf(nullptr);
    clientCallbackTable().clear();
  }

  FakeClient& add(int selfId, std::string name = "me") {
    natives.push_back(
        std::make_unique<FakeClient>(selfId, std::move(name), "avatar", countingPlayers()));
    CreateClient(*natives.back());
    return *natives.back();
  }
  static Client& client(const FakeClient& n) {
    return dynamic_cast<Client&>(*n.clientHolder().current);
  }
  static void send(FakeClient& n, std::string_view command, const Value& data) {
    ClientCallback(n, command, encodeCbor(data), /*isRequest=*/false);
  }
  // Taken as one entry into the client, so that Self is the client's own.
  static Value summaryOf(FakeClient& n) {
    ClientEntryScope scope(n);
    return scope.client().serialize();
  }
  static std::vector<std::string> uiNames(const FakeClient& n) {
    std::vector<std::string> names;
    for (const auto& c : n.uiCommands()) names.push_back(c.command);
    return names;
  }

  // A running game seen by player 1: players 1 (liubei, the lord), 2 and 3
  // (both ready) seated 2, 1, 3; a hidden draw pile of 13 from which 1 drew the cards 3
  // and 1 and 2 drew two unseen; a mark, a banner, the current player.
  static void playScriptedGame(FakeClient& n) {
    send(n, "EnterRoom", Value::list({3, 15, Value::map({{"gameMode", "aaa_role_mode"}})}));
    send(n, "AddPlayer", Value::list({2, "p.2", "a2", false, 40}));
    send(n, "AddPlayer", Value::list({3, "p3", "a3", false, 0}));
    for (int id : {2, 3}) send(n, "ReadyChanged", Value::list({id, true}));
    send(n, "StartGame", Value{});
    send(n, "ArrangeSeats", Value::list({2, 1, 3}));
    const char* generals[] = {"liubei", "guanyu", "zhangfei"};
    for (int id = 1; id <= 3; ++id)
      send(n, "PropertyUpdate", Value::list({id, "general", generals[id - 1]}));
    send(n, "PropertyUpdate", Value::list({1, "role", "lord"}));
    send(n, "PropertyUpdate", Value::list({2, "hp", 3}));
    Value pile = Value::list();
    for (int i = 0; i < 13; ++i) pile.asList().emplace_back(-1);
    send(n, "PrepareDrawPile", pile);
    const auto draw = [&](Cards ids, int to) {
      Row row{.ids = std::move(ids),
              .to = to,
              .fromArea = CardArea::DrawPile,
              .toArea = CardArea::PlayerHand};
      send(n, "MoveCards", Value::list({Value::list({row.toValue()}), 0}));
    };
    draw({3, 1}, 1);
    draw({-1, -1}, 2);
    send(n, "SetPlayerMark", Value::list({2, "@count", 2}));
    send(n, "SetBanner", Value::list({"@round", 1}));
    send(n, "SetCurrent", Value::list({1}));
  }

  CardWorld world;
  std::vector<std::unique_ptr<FakeClient>> natives;
};

}  // namespace qd::testing
