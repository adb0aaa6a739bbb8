// Rebuilding a client from a room summary: a reconnect takes the player's own
// view back, an observe takes the watched seat's view and keeps the
// observer's own identity aside, and a summary that cannot be read whole
// leaves the client as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/host/host_services.h"
#include "tests/ovra/client/game_clients_fixture.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;

struct Summaries : GameClients {
  Summaries() {
    playScriptedGame(recorder);
    summary = summaryOf(recorder);
  }
  FakeClient& recorder = add(1);
  Value summary;
};

// The players' own state ("PropertyUpdate", cards, marks, skills) follows
// the room's commands in this order.
TEST(ReconnectObserve, AReconnectRebuildsTheSameViewAndTellsTheUiInOrder) {
  Summaries f;
  FakeClient& back = f.add(1);
  back.getSelf()->addTotalGameTime(5);
  const RoomBase* before = back.clientHolder().current.get();
  // The server's copy names the seat's whole time.
  Value sent = f.summary.deepCopy();
  sent.get("players").get(1).get("setup_data").asList()[4] = 30;
  // Observers join without a UI command.
  sent.get("observers").asList().push_back(Value::list({9, "w", "a9", false, 3}));
  f.send(back, "Reconnect", sent);

  const Names names = GameClients::uiNames(back);
  const Names room = {"EnterLobby", "EnterRoom",    "AddPlayer", "AddPlayer",
                      "StartGame",  "ArrangeSeats", "SetBanner"};
  ASSERT_GT(names.size(), room.size());
  EXPECT_EQ(Names(names.begin(), names.begin() + static_cast<long>(room.size())), room);
  EXPECT_EQ(back.uiCommands()[6].data, Value::list({"@round", 1}));
  for (size_t i = room.size(); i < names.size(); ++i) {
    EXPECT_TRUE(names[i] == "PropertyUpdate" || names[i] == "MoveCards" ||
                names[i] == "SetPlayerMark" || names[i] == "AddSkill")
        << names[i];
  }
  // The reconnecting seat's time reached the native player, without a UI
  // command.
  EXPECT_EQ(back.getSelf()->getTotalGameTime(), 35);
  EXPECT_EQ(std::count(names.begin(), names.end(), "AddTotalGameTime"), 0);

  EXPECT_NE(back.clientHolder().current.get(), before);
  Client& c = GameClients::client(back);
  EXPECT_TRUE(c.gameStarted);
  // The same picture, but for the seat's time and the readiness, which a
  // summary does not carry.
  Value rebuilt = GameClients::summaryOf(back);
  rebuilt.get("players").get(1).get("setup_data").asList()[4] = 0;
  Value expected = f.summary.deepCopy();
  expected.get("observers").asList().push_back(Value::list({9, "w", "a9", false, 3}));
  for (const auto& [id, record] : expected.get("players").asMap())
    record.asMap().set("ready", false);
  EXPECT_EQ(rebuilt, expected) << rebuilt.toDebugString() << "\n" << expected.toDebugString();
  // What the recorder could not see stays hidden.
  const Player& two = *c.playerById(2);
  EXPECT_EQ(c.cards().getCardsByArea(CardArea::PlayerHand, &two).value_or(Cards{}),
            (Cards{-1, -1}));
}

TEST(ReconnectObserve, AnObserverIgnoresAReconnectUnlessItReplays) {
  Summaries f;
  FakeClient& watcher = f.add(1);
  callUiHelper(watcher, "SetObserving", {true});
  const RoomBase* before = watcher.clientHolder().current.get();
  f.send(watcher, "Reconnect", f.summary);
  EXPECT_EQ(watcher.clientHolder().current.get(), before);
  EXPECT_TRUE(watcher.uiCommands().empty());

  callUiHelper(watcher, "SetReplaying", {true});
  f.send(watcher, "Reconnect", f.summary);
  EXPECT_NE(watcher.clientHolder().current.get(), before);
  Client& c = GameClients::client(watcher);
  EXPECT_EQ(c.players().size(), 3u);
  // A replay records nothing.
  EXPECT_FALSE(c.recording);
  EXPECT_TRUE(c.record.asList().empty());
}

TEST(ReconnectObserve, AnObserverTakesTheWatchedSeatsViewAndKeepsItsOwnIdentity) {
  Summaries f;
  FakeClient& watcher = f.add(9, "watcher");
  watcher.getSelf()->addTotalGameTime(12);
  // An observer that came before the game is in the room's observer list.
  f.send(watcher, "Setup", Value::list({9, "watcher", "avatar"}));
  Value seen = f.summary.deepCopy();
  seen.get("settings").asMap().set("isObserver", true);
  // Seats listed in the settings, as an observer's waiting room has them,
  // come from the circle all the same, each once.
  seen.get("settings")
      .asMap()
      .set("_players", Value::list({Value::list({2, "p.2", "a2", false, 40, false})}));
  seen.get("players").get(1).get("setup_data").asList()[4] = 70;
  seen.get("observers").asList().push_back(Value::list({9, "watcher", "avatar", false, 12}));
  watcher.clearUiCommands();
  f.send(watcher, "Observe", seen);

  EXPECT_EQ(GameClients::uiNames(watcher).front(), "EnterLobby");
  Client& c = GameClients::client(watcher);
  ClientEntryScope scope(watcher);
  ASSERT_NE(Self(), nullptr);
  EXPECT_EQ(Self()->id(), 1);
  EXPECT_EQ(watcher.getSelf()->getId(), 1);
  EXPECT_EQ(c.players().size(), 3u);
  EXPECT_EQ(c.clientPlayer(1)->native().getTotalGameTime(), 70);
  EXPECT_EQ(c.observer_setup_data, Value::list({9, "watcher", "avatar", 12, 70}));
  // The own player stays in the host's map, apart from the seats.
  ASSERT_NE(c.observer_player, nullptr);
  EXPECT_EQ(c.observer_player->id(), 9);
  EXPECT_EQ(c.clientPlayer(9), nullptr);
  EXPECT_EQ(watcher.players.at(9)->getScreenName(), "watcher");
  EXPECT_EQ(c.ensureObserverIdentity(), c.observer_player);
  int listed = 0;
  for (const ObserverEntry& e : c.observers) listed += e.connectionId == 9;
  EXPECT_GE(listed, 1);

  // The record says "reconnect" and holds the summary as "Observe".
  ASSERT_TRUE(c.recording);
  EXPECT_EQ(c.record.at(5), Value("reconnect"));
  EXPECT_EQ(c.record.asList().back().at(2), Value("Observe"));
  EXPECT_EQ(c.record.asList().back().at(3), Value::bytes(encodeCbor(seen)));
}

TEST(ReconnectObserve, ASummaryThatCannotBeReadWholeLeavesTheClientAsItWas) {
  struct Case {
    const char* what;
    std::function<void(Value&)> spoil;
  };
  const Case cases[] = {
      {"you names no player", [](Value& s) { s.asMap().set("you", 8); }},
      {"no you", [](Value& s) { s.asMap().erase("you"); }},
      {"a seat without its record", [](Value& s) { s.get("players").asMap().erase(3); }},
      {"banners that are no CBOR", [](Value& s) { s.asMap().set("banners", 5); }},
      {"an unknown property",
       [](Value& s) { s.get("players").get(2).get("properties").asMap().set("no_such_field", 1); }},
      {"no room at all", [](Value& s) { s = Value::list(); }},
  };
  for (const char* command : {"Reconnect", "Observe"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command) + ": " + c.what);
      Summaries f;
      Value spoiled = f.summary.deepCopy();
      c.spoil(spoiled);
      const RoomBase* before = f.recorder.clientHolder().current.get();
      const Value picture = GameClients::summaryOf(f.recorder);
      const Value record = GameClients::client(f.recorder).record.deepCopy();
      f.recorder.clearUiCommands();
      f.world.host.clearCaptured();
      f.send(f.recorder, command, spoiled);

      EXPECT_EQ(f.recorder.clientHolder().current.get(), before);
      EXPECT_EQ(GameClients::summaryOf(f.recorder), picture);
      EXPECT_TRUE(f.recorder.uiCommands().empty());
      const Client& now = GameClients::client(f.recorder);
      EXPECT_TRUE(now.recording);
      // The refused packet itself is recorded, as every packet is.
      ASSERT_EQ(now.record.size(), record.size() + 1);
      EXPECT_EQ(f.recorder.getSelf()->getId(), 1);
      EXPECT_EQ(f.world.host.logsAt(LogLevel::Warning).size(), 1u);
    }
  }
}

}  // namespace
}  // namespace qd::testing
