// A started card-game client with the card counter's hooks: its own client
// class (so no test leaves hooks on the ruleset's class), players 1 (Self),
// 2 and 3 seated in that order, and a hidden draw pile of 13 (-1 entries).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "card-counter/bootstrap.h"
#include "card-counter/counter.h"
#include "card-counter/counter_slot.h"
#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/test_kit/fake_client.h"
#include "ovra/client/client.h"
#include "ovra/core/known_cards.h"
#include "tests/ovra/client/client_moves_fixture.h"
#include "tests/ovra/core/card_world.h"

namespace qd::testing {

// Each call makes a new hooks object. A copy of the returned class would share it through the
// pointer, and hooks installed on one would then show on the other.
inline ClientClass counterTestClass() {
  return ClientClass{.name = "Client",
                     .create = [](NativeClient& n) -> std::unique_ptr<ClientBase> {
                       return std::make_unique<Client>(n);
                     },
                     .hooks = std::make_shared<ClientHooks>()};
}

// The engine keeps a pointer to the class member, so an object of this type has to stay where it
// was built.
struct CounterClient {
  enum class Pile { Prepared, NotYet };

  // The order matters: the class is set before the client is created, and the hooks are installed
  // before the room and pile messages, so that they are in place when the pile is prepared.
  explicit CounterClient(Pile pile = Pile::Prepared) {
    world.engine.fallback_client_klass = &klass;
    CreateClient(native, klass);
    bootstrap();
    send("EnterRoom", Value::list({3, 15, Value::map()}));
    // Self is not added here, since the client itself brings id 1. The names become "p2" and "p3",
    // which tests compare with.
    for (int id : {2, 3})
      send("AddPlayer", Value::list({id, "p" + std::to_string(id), "a", false, 0}));
    send("StartGame", Value{});
    for (int id = 1; id <= 3; ++id) send("PropertyUpdate", Value::list({id, "seat", id}));
    if (pile == Pile::Prepared) send("PrepareDrawPile", hiddenPile(13));
    // Drops the commands caused by the setup, so a test sees just its own.
    native.clearUiCommands();
  }
  ~CounterClient() {
    // Self and the callback table are shared by all clients of the process, so they are reset
    // before the next fixture is built.
    setClientSelf(nullptr);
    clientCallbackTable().clear();
  }

  static Value hiddenPile(int length) {
    Value pile = Value::list();
    for (int i = 0; i < length; ++i) pile.asList().emplace_back(-1);
    return pile;
  }
  void bootstrap() {
    ClientEntryScope scope(native);
    counter::bootstrap(klass);
  }
  Client& c() const { return dynamic_cast<Client&>(*native.clientHolder().current); }
  // The id must be that of a seated player, as the result is dereferenced unchecked.
  Player& player(int64_t id) const { return *c().playerById(id); }
  KnownCardTracker& tracker(int64_t id = 1) const { return player(id).knownCards(); }
  // Goes through the encoded message and the client's callback, so hooks run as they would for a
  // server notification.
  void send(std::string_view command, const Value& data) {
    ClientCallback(native, command, encodeCbor(data), /*isRequest=*/false);
  }
  // Sends the rows as one command, which lets a test check how moves of one batch affect each
  // other.
  void moves(const std::vector<Row>& rows) {
    Value list = Value::list();
    for (const Row& r : rows) list.asList().push_back(r.toValue());
    send("MoveCards", Value::list({list, 0}));
  }
  void setHand(int id, const Cards& cards) {
    Value list = Value::list();
    for (int card : cards) list.asList().emplace_back(card);
    send("SetPlayerHandCards", Value::list({id, list}));
  }
  // The counter's snapshot as the front-end asks for it.
  Value current(std::optional<std::string_view> detailKey = std::nullopt) {
    // Enters this client's scope, which the counter needs to find its client when called directly.
    ClientEntryScope scope(native);
    return counter::current(detailKey);
  }
  bool remember(const Value& ids, const Value& edge, const Value& deckCount) {
    ClientEntryScope scope(native);
    return counter::remember(ids, edge, deckCount);
  }
  std::vector<std::string> uiNames() const {
    std::vector<std::string> names;
    for (const auto& cmd : native.uiCommands()) names.push_back(cmd.command);
    return names;
  }

  // Members are destroyed in reverse order, so the client goes before its class and the world it
  // uses.
  CardWorld world;
  ClientClass klass = counterTestClass();
  FakeClient native{1, "me", "avatar"};
};

inline Value ids(std::initializer_list<int> list) {
  Value out = Value::list();
  for (int id : list) out.asList().emplace_back(id);
  return out;
}

}  // namespace qd::testing
