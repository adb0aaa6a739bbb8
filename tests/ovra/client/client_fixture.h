// A card-game client on the self-test client host: the ruleset engine of the
// card-room tests, a fake native client whose own player is 1 ("me"), the
// first client object made by CreateClient, and packets sent to it as the
// server would send them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/test_kit/fake_client.h"
#include "ovra/client/client.h"
#include "tests/framework/test_kit/counting_player.h"
#include "tests/ovra/core/card_world.h"

namespace qd::testing {

struct ClientFixture {
  ClientFixture() {
    world.engine.fallback_client_klass = &clientClass();
    CreateClient(native);
  }
  ~ClientFixture() {
    setClientSelf(nullptr);
    clientCallbackTable().clear();
  }

  // The current client object between packets.
  Client& client() const { return dynamic_cast<Client&>(*native.clientHolder().current); }
  // A packet with CBOR data, as the server sends it.
  void send(std::string_view command, const Value& data, bool isRequest = false) {
    ClientCallback(native, command, encodeCbor(data), isRequest);
  }
  // The names of the UI commands since the last clear.
  std::vector<std::string> uiNames() const {
    std::vector<std::string> names;
    for (const auto& c : native.uiCommands()) names.push_back(c.command);
    return names;
  }
  // The data of the last UI command of that name; nil when none.
  Value lastUi(std::string_view command) const {
    const auto& all = native.uiCommands();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->command == command) return it->data;
    return {};
  }
  std::vector<int64_t> playerIds() const {
    std::vector<int64_t> ids;
    for (PlayerBase* p : client().players()) ids.push_back(p->id());
    return ids;
  }
  // Enters a room of `seats` capacity as a player and seats the others of
  // ids 2 … by "AddPlayer".
  void enterWith(std::vector<int> others, Value settings = Value::map()) {
    send("EnterRoom", Value::list({static_cast<int>(others.size()) + 1, 15, settings}));
    for (int id : others)
      send("AddPlayer", Value::list({id, "p" + std::to_string(id), "a", false, 0}));
    native.clearUiCommands();
  }

  CardWorld world;
  // Its players add up game time, as a real host's do.
  FakeClient native{1, "me", "avatar", countingPlayers()};
};

}  // namespace qd::testing
