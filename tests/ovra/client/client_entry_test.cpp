// The client's packet entry: the record before decoding, plain-text
// commands, the cleared response pattern, "CancelRequest" before callbacks
// of requests, the fallback table, and client objects replaced mid-call.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/test_kit/qd_test.h"
#include "ovra/init.h"
#include "tests/ovra/client/client_fixture.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;

TEST(ClientEntry, DispatchTable) {
  struct Case {
    const char* command;
    // How the test handles the command: none, in the client object's own
    // table, or in the fallback table only.
    enum { None, Own, Fallback } handler;
    Names ui;
    // Whether the pattern and reason were cleared before the handler ran
    // (or before the UI got the packet).
    bool cleared;
  };
  const Case kCases[] = {
      {"AskForGeneral", Case::None, {"AskForGeneral"}, false},
      {"AskForChoice", Case::Fallback, {"CancelRequest", "handled"}, false},
      {"PlayCard", Case::Own, {"CancelRequest", "handled"}, true},
      {"AskForUseCard", Case::Own, {"CancelRequest", "handled"}, true},
      {"AskForResponseCard", Case::Own, {"CancelRequest", "handled"}, true},
      {"CancelRequest", Case::None, {"CancelRequest"}, false},
      {"MoveFocus", Case::Own, {"handled"}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.command);
    ClientFixture f;
    Client& client = f.client();
    client.currentResponsePattern = "slash";
    client.currentResponseReason = "reason";
    std::optional<bool> clearedSeen;
    const auto handler = [&](ClientBase& self, Value& data) {
      Client& seen = dynamic_cast<Client&>(self);
      clearedSeen = !seen.currentResponsePattern && !seen.currentResponseReason;
      EXPECT_EQ(data, Value::list({7}));
      self.notifyUI("handled", {});
    };
    if (c.handler == Case::Own) client.addCallback(c.command, handler, ClientBase::Echo::No);
    if (c.handler == Case::Fallback) clientCallbackTable()[c.command] = handler;
    f.send(c.command, Value::list({7}), /*isRequest=*/true);
    EXPECT_EQ(f.uiNames(), c.ui);
    if (c.handler == Case::None) {
      EXPECT_EQ(f.native.uiCommands().back().data, Value::list({7}));
      EXPECT_EQ(!client.currentResponsePattern && !client.currentResponseReason, c.cleared);
    } else {
      EXPECT_EQ(clearedSeen, c.cleared);
    }
  }
}

TEST(ClientEntry, TheObjectsOwnCallbackGoesBeforeTheFallbackTable) {
  ClientFixture f;
  clientCallbackTable()["Ping"] = [](ClientBase& c, Value&) { c.notifyUI("fallback", {}); };
  f.client().addCallback(
      "Ping", [](ClientBase& c, Value&) { c.notifyUI("own", {}); }, ClientBase::Echo::Yes);
  f.send("Ping", 1);
  EXPECT_EQ(f.uiNames(), (Names{"own", "Ping"}));
}

TEST(ClientEntry, PlainTextCommandsStayTextAndHeartbeatIsAnsweredUnseen) {
  ClientFixture f;
  for (const char* command :
       {"ErrorMsg", "ErrorDlg", "ServerMessage", "UpdateAvatar", "UpdatePassword"}) {
    SCOPED_TRACE(command);
    f.native.clearUiCommands();
    // Not CBOR: a text that would not decode.
    ClientCallback(f.native, command, "\xff plain text", false);
    ASSERT_EQ(f.uiNames(), (Names{command}));
    EXPECT_EQ(f.native.uiCommands()[0].data, Value("\xff plain text"));
  }
  f.native.clearUiCommands();
  ClientCallback(f.native, "Heartbeat", "beat", false);
  EXPECT_TRUE(f.native.uiCommands().empty());
  ASSERT_EQ(f.native.hostCalls().size(), 1u);
  EXPECT_EQ(f.native.hostCalls()[0], Value::list({"notifyServer", "Heartbeat", ""}));
}

TEST(ClientEntry, APacketIsRecordedBeforeItFailsToDecodeAndTheNextIsHandled) {
  ClientFixture f;
  f.enterWith({2});
  f.send("StartGame", Value{});
  ASSERT_TRUE(f.client().recording);
  const size_t before = f.client().record.size();
  f.world.host.setMicroSecond(1'234'567'891);
  EXPECT_THROW(ClientCallback(f.native, "SetBanner", "\xff\x01", true), Error);
  ASSERT_EQ(f.client().record.size(), before + 1);
  EXPECT_EQ(f.client().record.at(before),
            Value::list({1'234'567, true, "SetBanner", Value::bytes("\xff\x01")}));

  f.send("SetBanner", Value::list({"@round", 3}));
  EXPECT_EQ(f.client().getBanner("@round"), Value(3));
  EXPECT_EQ(f.client().record.size(), before + 2);
  // Nothing was left installed by the failed call.
  EXPECT_EQ(ClientInstance(), nullptr);
}

TEST(ClientEntry, AFrontEndCallingBackDuringTheRoomEntryMeetsTheNewObject) {
  ClientFixture f;
  Client* first = &f.client();
  RoomBase* seenInstance = nullptr;
  f.native._ui.cb = [&](std::string_view command, const Value&) {
    if (command != "EnterRoom") return;
    seenInstance = ClientInstance();
    // The front-end reacts inside the echo with a packet of its own.
    ClientCallback(f.native, "SetBanner", encodeCbor(Value::list({"@flag", 1})), false);
  };
  f.send("EnterRoom", Value::list({2, 15, Value::map()}));
  Client* second = &f.client();
  EXPECT_NE(second, first);
  EXPECT_EQ(seenInstance, second);
  EXPECT_EQ(second->getBanner("@flag"), Value(1));
  EXPECT_TRUE(f.native.clientHolder().replaced.empty());
  // Self is the new object's player between packets too.
  EXPECT_EQ(ClientSelf(), second->players()[0]);
}

TEST(ClientEntry, TheCardGamesStartUpNamesItsClientClass) {
  ClientFixture f;
  f.world.engine.fallback_client_klass = nullptr;
  withRuleset().registerBoardGames(f.world.engine);
  EXPECT_EQ(f.world.engine.getBoardGame("aaa_role_mode").client_klass, &clientClass());
  FakeClient other(2);
  CreateClient(other);
  EXPECT_NE(dynamic_cast<Client*>(other.clientHolder().current.get()), nullptr);
}

TEST(ClientEntry, TheSelfTestHostRoutesTheWatchedSeatsPacketsIntoTheClient) {
  CardWorld world;
  world.engine.fallback_client_klass = &clientClass();
  QdTest t;
  ClientEntryGuard entry(&ClientCallback);
  CreateClient(t.client());
  t.runInRoom([&](ServerRoomBase& room) {
    room.setBanner("@wind", 2);
    // The server room is current again once the client has had the packet.
    EXPECT_EQ(RoomInstance(), &room);
  });
  auto& client = dynamic_cast<Client&>(*t.client().clientHolder().current);
  EXPECT_EQ(client.getBanner("@wind"), Value(2));
  bool shown = false;
  for (const auto& c : t.client().uiCommands())
    shown = shown || (c.command == "SetBanner" && c.data == Value::list({"@wind", 2}));
  EXPECT_TRUE(shown);
  t.client().clientHolder().current.reset();
  setClientSelf(nullptr);
}

}  // namespace
}  // namespace qd::testing
