// The client base's callbacks: the room entry of an observer and the
// settings change, the room's people and flags, marks and banners, chat and
// log text, and front-end reactions inside the client's calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/host/memory_host_services.h"
#include "tests/ovra/client/client_fixture.h"

namespace qd::testing {
namespace {

using Ids = std::vector<int64_t>;
using Names = std::vector<std::string>;

TEST(ClientBase, AnObserverBeforeTheGameStaysSelfAcrossASettingsChange) {
  ClientFixture f;
  const Value settings = Value::map({
      {"gameMode", "aaa_role_mode"},
      {"isObserver", true},
      {"_players", Value::list({Value::list({3, "p3", "a3", true, 30, true}),
                                Value::list({2, "p2", "a2", false, 0, false})})},
      {"_observers", Value::list({Value::list({4, "o4", "a4", false, 7})})},
  });
  f.send("EnterRoom", Value::list({2, 20, settings}));
  Client& entered = f.client();
  EXPECT_EQ(f.playerIds(), (Ids{3, 2}));
  EXPECT_EQ(entered.alive_players().size(), 2u);
  EXPECT_EQ(entered.capacity, 2);
  EXPECT_EQ(entered.timeout, 20);
  EXPECT_EQ(entered.enter_room_data, encodeCbor(Value::list({2, 20, settings})));
  // The entries' flags are not applied; the host knows the seats' time.
  EXPECT_FALSE(entered.clientPlayerOf(3)->ready);
  EXPECT_FALSE(entered.clientPlayerOf(3)->owner);
  EXPECT_EQ(f.native.players.at(3)->getTotalGameTime(), 30);
  PlayerBase* self = ClientSelf();
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->id(), 1);
  EXPECT_EQ(entered.getPlayerById(1), nullptr);
  ASSERT_EQ(entered.observers.size(), 1u);
  EXPECT_EQ(entered.observers[0].connectionId, 4);
  EXPECT_EQ(entered.observers[0].connection->screenName(), "o4");

  entered.observing = true;
  entered.clientPlayerOf(2)->ready = true;
  f.native.clearUiCommands();
  f.send("ChangeRoom", Value::list({"room", 2, 25, Value::map({{"gameMode", "aaa_role_mode"}})}));
  Client& changed = f.client();
  EXPECT_NE(&changed, &entered);
  EXPECT_EQ(ClientSelf(), self);
  EXPECT_TRUE(changed.observing);
  EXPECT_EQ(f.playerIds(), (Ids{3, 2}));
  EXPECT_TRUE(changed.clientPlayerOf(2)->ready);
  const Value expected =
      Value::list({2, 25,
                   Value::map({
                       {"gameMode", "aaa_role_mode"},
                       {"isObserver", true},
                       {"_players", Value::list({Value::list({3, "p3", "a3", false, 30, false}),
                                                 Value::list({2, "p2", "a2", true, 0, false})})},
                       {"_observers", Value::list({Value::list({4, "o4", "a4", false, 7})})},
                   })});
  EXPECT_EQ(changed.enter_room_data, encodeCbor(expected));
  // The card game adds its disabled packages before the echo.
  expected.at(2).asMap().set("disabledPack", Value::list());
  EXPECT_EQ(f.lastUi("ChangeRoom"), expected);
  EXPECT_EQ(changed.timeout, 25);
  ASSERT_EQ(changed.observers.size(), 1u);
  EXPECT_EQ(changed.observers[0].connection->avatar(), "a4");
}

TEST(ClientBase, AddPlayerStatesAndNetStateWords) {
  ClientFixture f;
  f.enterWith({2, -3});
  EXPECT_EQ(f.playerIds(), (Ids{1, 2, -3}));
  EXPECT_EQ(f.native.players.at(2)->getState(), Player_Online);
  EXPECT_EQ(f.native.players.at(-3)->getState(), Player_Robot);

  struct Case {
    const char* word;
    PlayerState state;
  };
  const Case kCases[] = {{"online", Player_Online},   {"trust", Player_Trust},
                         {"run", Player_Run},         {"robot", Player_Robot},
                         {"offline", Player_Offline}, {"leave", Player_Invalid},
                         {"anything", Player_Invalid}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.word);
    f.send("NetStateChanged", Value::list({2, c.word}));
    EXPECT_EQ(f.native.players.at(2)->getState(), c.state);
  }
  // An id that is no player changes nothing; the echo still goes out.
  f.native.clearUiCommands();
  f.send("NetStateChanged", Value::list({9, "trust"}));
  EXPECT_EQ(f.uiNames(), (Names{"NetStateChanged"}));
}

TEST(ClientBase, MarksAndBanners) {
  ClientFixture f;
  f.world.engine.addQmlMark(
      {.name = "secret",
       .how_to_show = [](std::string_view, const Value&, const PlayerBase*) { return "#hidden"; }});
  f.world.engine.addQmlMark(
      {.name = "open", .how_to_show = [](std::string_view, const Value& v, const PlayerBase*) {
         return v.textOr("?");
       }});
  f.enterWith({2});
  struct Case {
    const char* command;
    const char* name;
    Value value;
    // What the UI gets: nothing, or the value sent.
    std::optional<Value> shown;
  };
  const Case kCases[] = {
      {"SetPlayerMark", "@shown", 2, Value(2)},
      {"SetPlayerMark", "@[secret]count", 5, Value(0)},
      {"SetPlayerMark", "@[open]count", 5, Value(5)},
      {"SetPlayerMark", "@[nosuchtype]x", 4, Value(4)},
      {"SetPlayerMark", "hidden", 3, std::nullopt},
      {"SetBanner", "@@banner", 6, Value(6)},
      {"SetBanner", "@count", 1, Value(1)},
      {"SetBanner", "quiet", 1, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    f.native.clearUiCommands();
    const bool mark = std::string_view(c.command) == "SetPlayerMark";
    f.send(c.command, mark ? Value::list({2, c.name, c.value}) : Value::list({c.name, c.value}));
    // The client keeps every mark and banner, shown or not.
    if (mark) {
      EXPECT_EQ(f.client().getPlayerById(2)->getMark(c.name), c.value);
    } else {
      EXPECT_EQ(f.client().getBanner(c.name), c.value);
    }
    if (!c.shown) {
      EXPECT_TRUE(f.native.uiCommands().empty());
      continue;
    }
    ASSERT_EQ(f.uiNames(), (Names{c.command}));
    EXPECT_EQ(f.native.uiCommands()[0].data,
              mark ? Value::list({2, c.name, *c.shown}) : Value::list({c.name, *c.shown}));
  }
  // A mark of an id that is no player is skipped with a warning.
  f.native.clearUiCommands();
  f.world.host.clearCaptured();
  f.send("SetPlayerMark", Value::list({9, "@x", 1}));
  EXPECT_TRUE(f.native.uiCommands().empty());
  EXPECT_EQ(f.world.host.logsAt(LogLevel::Warning).size(), 1u);
}

TEST(ClientBase, OwnerReadyAndThePlayersWhoLeave) {
  ClientFixture f;
  f.enterWith({2, 3});
  f.send("RoomOwner", Value::list({2}));
  EXPECT_TRUE(f.client().clientPlayerOf(2)->owner);
  f.send("RoomOwner", Value::list({99}));
  for (PlayerBase* p : f.client().players())
    EXPECT_FALSE(f.client().clientPlayerOf(p->id())->owner);
  f.send("ReadyChanged", Value::list({3, true}));
  EXPECT_TRUE(f.client().clientPlayerOf(3)->ready);

  // Another player leaves the host's map and the UI hears of it.
  f.native.clearUiCommands();
  f.send("RemovePlayer", Value::list({3}));
  EXPECT_EQ(f.playerIds(), (Ids{1, 2}));
  EXPECT_EQ(f.native.players.count(3), 0u);
  EXPECT_EQ(f.uiNames(), (Names{"RemovePlayer"}));
  // Self leaves the seats only: the native player stays, the UI hears
  // nothing, and Self is still a live object.
  f.native.clearUiCommands();
  PlayerBase* self = ClientSelf();
  f.send("RemovePlayer", Value::list({1}));
  EXPECT_EQ(f.playerIds(), (Ids{2}));
  EXPECT_EQ(f.native.players.count(1), 1u);
  EXPECT_TRUE(f.native.uiCommands().empty());
  EXPECT_EQ(ClientSelf(), self);
  EXPECT_EQ(self->id(), 1);
  // The room entry made Self the one living player; it is none now.
  EXPECT_TRUE(f.client().alive_players().empty());

  // The seat that becomes an observer, and back.
  f.send("SwitchToObserver", Value::list({2}));
  EXPECT_TRUE(f.playerIds().empty());
  ASSERT_EQ(f.client().observers.size(), 1u);
  EXPECT_EQ(f.client().observers[0].connection->screenName(), "p2");
  f.send("SwitchToPlayer", Value::list({2}));
  EXPECT_EQ(f.playerIds(), (Ids{2}));
  EXPECT_TRUE(f.client().observers.empty());
}

TEST(ClientBase, FrontEndReactionsSeeTheNewSeatsAndSelf) {
  ClientFixture f;
  f.enterWith({2, 3});
  Ids seenOrder;
  std::vector<int> seenSeats;
  f.native._ui.cb = [&](std::string_view command, const Value&) {
    if (command != "ArrangeSeats") return;
    auto* c = dynamic_cast<Client*>(ClientInstance());
    for (PlayerBase* p : c->players()) {
      seenOrder.push_back(p->id());
      seenSeats.push_back(p->seat());
    }
    EXPECT_EQ(c->players().back()->next(), c->players().front());
  };
  // An id that is no player is skipped.
  f.send("ArrangeSeats", Value::list({3, 9, 1, 2}));
  EXPECT_EQ(seenOrder, (Ids{3, 1, 2}));
  EXPECT_EQ(seenSeats, (std::vector<int>{1, 2, 3}));

  // Self as an observer takes a seat again: the front-end, refreshing
  // inside changeSelf, finds Self already on the new seat.
  f.send("SwitchToObserver", Value::list({1}));
  ASSERT_EQ(f.native.players.count(1), 1u);
  PlayerBase* seenSelf = nullptr;
  f.native._ui.onChangeSelf = [&](int id) {
    EXPECT_EQ(id, 1);
    seenSelf = Self();
  };
  f.send("SwitchToPlayer", Value::list({1}));
  ASSERT_NE(seenSelf, nullptr);
  EXPECT_EQ(seenSelf, f.client().getPlayerById(1));
  EXPECT_EQ(ClientSelf(), seenSelf);
}

TEST(ClientBase, ChatAndLogText) {
  ClientFixture f;
  f.world.engine.loadTranslationTable(
      {{"#Two", "%arg2 then %arg then %arg3"}, {"blue", "BLUE"}, {"#Plain", "x%arg"}});
  f.enterWith({2});
  f.world.host.setMicroSecond(int64_t{3723} * 1000000);  // 01:02:03 UTC
  setenv("TZ", "UTC", 1);
  tzset();

  f.send("Chat", Value::map({{"type", 1}, {"sender", 0}, {"msg", "hello"}}));
  f.send("Chat", Value::map({{"type", 2}, {"sender", 2}, {"msg", "hi"}}));
  f.send("Chat", Value::map({{"type", 2}, {"sender", 77}, {"msg", "nobody"}}));
  ASSERT_EQ(f.uiNames(), (Names{"Chat", "Chat"}));
  EXPECT_EQ(f.native.uiCommands()[0].data.get("time"), Value("01:02:03"));
  EXPECT_EQ(f.native.uiCommands()[0].data.get("general"), Value(""));
  // A player without a general shows the avatar.
  EXPECT_EQ(f.native.uiCommands()[1].data.get("general"), Value("a"));
  EXPECT_EQ(f.native.uiCommands()[1].data.get("userName"), Value("p2"));

  const auto span = [](std::string_view color, std::string_view text) {
    return "<font color=\"" + std::string(color) + "\"><b>" + std::string(text) + "</b></font>";
  };
  Client& c = f.client();
  // The base's log text (the card game's client has its own): only the
  // second argument: the plain one is an empty span, the third placeholder
  // stays.
  EXPECT_EQ(c.ClientBase::parseMsg(Value::map({{"type", "#Two"}, {"arg2", "blue"}}), false),
            span("#0598BC", "BLUE") + " then " + span("#0598BC", "") + " then %arg3");
  EXPECT_EQ(c.ClientBase::parseMsg(Value::map({{"type", "#Two"}, {"arg3", 3}, {"arg", "y"}}), true),
            "%arg2 then " + span("white", "y") + " then " + span("white", "3"));
  f.native.clearUiCommands();
  f.send("GameLog", Value::map({{"type", "#Plain"}, {"arg", 1}, {"toast", true}}));
  EXPECT_EQ(f.uiNames(), (Names{"GameLog", "ShowToast"}));
  EXPECT_EQ(f.lastUi("ShowToast"), Value("x" + span("#0598BC", "1")));
}

TEST(ClientBase, TheGamesStartBeginsTheReplayRecordAndTheLobbyEndsIt) {
  ClientFixture f;
  setenv("TZ", "UTC", 1);
  tzset();
  f.world.host.setMicroSecond(int64_t{3723} * 1000000 + 5000);
  f.native.getSelf()->setScreenName("m.e");
  f.enterWith({2}, Value::map({{"gameMode", "aaa_role_mode"}}));
  f.send("StartGame", Value{});
  Client& c = f.client();
  ASSERT_TRUE(c.recording);
  ASSERT_EQ(c.record.size(), 11u);
  EXPECT_EQ(c.record.at(1), Value("19700101010203"));
  EXPECT_EQ(c.record.at(2), Value::bytes(c.enter_room_data));
  EXPECT_EQ(c.record.at(3), Value::bytes(encodeCbor(Value::list({1, "m.e", "avatar"}))));
  EXPECT_EQ(c.record.at(5), Value("normal"));
  // The other players, as if they had just been added.
  EXPECT_EQ(c.record.at(10),
            Value::list({3723005, false, "AddPlayer",
                         Value::bytes(encodeCbor(Value::list({2, "p2", "a", true, 0})))}));
  // A second start is only recorded, as every packet is while recording.
  f.send("StartGame", Value{});
  ASSERT_EQ(c.record.size(), 12u);
  EXPECT_EQ(c.record.at(11).at(2), Value("StartGame"));
  f.send("EnterLobby", Value{});
  EXPECT_FALSE(c.recording);
  EXPECT_EQ(c.record.at(1), Value("19700101010203.m%2ee.aaa_role_mode..unknown."));
}

TEST(ClientBase, SetupAndTheEntrysWorkingDirectory) {
  ClientFixture f;
  f.send("Setup", Value::list({5, "five", "a5"}));
  EXPECT_EQ(f.native.getSelf()->getId(), 5);
  EXPECT_EQ(f.playerIds(), (Ids{5}));
  EXPECT_FALSE(f.native.serverLag());
  f.send("Setup", Value::list({5, "five", "a5", 1200}));
  EXPECT_EQ(f.native.serverLag(), 1200);

  MemoryHostServices packaged("/home/u/game/packages/quendrel-core");
  packaged.addDir("/home/u/game");
  ScopedHostServices scope(packaged);
  startClientEntry();
  EXPECT_EQ(packaged.pwd(), "/home/u/game");
}

}  // namespace
}  // namespace qd::testing
