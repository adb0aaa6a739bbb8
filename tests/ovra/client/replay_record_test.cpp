// The replay record: its label, the game data stored at game over, a new
// record at a reconnect, and a record that plays back to the same picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/ovra/client/game_clients_fixture.h"

namespace qd::testing {
namespace {

// Every test starts with the process in UTC and the host clock one day past the epoch (86400 s, in
// microseconds), so a label's time reads 19700102000000 on any machine. The time zone is state of
// the whole process and stays set when the fixture is gone.
struct Recorder : GameClients {
  Recorder() {
    setenv("TZ", "UTC", 1);
    // The C library need not reread TZ by itself before it converts a time, so without this call
    // an earlier zone could still shape the labels.
    tzset();
    world.host.setMicroSecond(int64_t{86400} * 1000000);
  }
  FakeClient& native = add(1);
  // Looked up at each call, since a reconnect puts another client into the holder: a reference
  // taken before one must not be used after it.
  Client& c() const { return client(native); }
};

// The stored result is told from the winners' text split at "+" and Self's id 1. "3+1" names 1 and
// gives 1, "3" does not and gives 2, and an empty text gives 3.
TEST(ReplayRecord, GameOverStoresTheResultOnlyForAPlayersOwnGame) {
  struct Case {
    const char* winners;
    bool observing = false;
    bool replaying = false;
    int result = 0;  // 0: nothing stored
  };
  const Case cases[] = {
      {.winners = "3+1", .result = 1},
      {.winners = "3", .result = 2},
      // Ids are compared whole: 1 is not among 11 and 3.
      {.winners = "11+3", .result = 2},
      {.winners = "", .result = 3},
      {.winners = "1", .observing = true},
      {.winners = "1", .replaying = true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("winners '") + k.winners + "'" + (k.observing ? " observing" : "") +
                 (k.replaying ? " replaying" : ""));
    Recorder f;
    // Replaying has to be on before the first packet, so that no record ever begins. Observing is
    // switched on only after the game has been played, when a record is already running and can
    // still be ended by the "GameOver" below.
    if (k.replaying) callUiHelper(f.native, "SetReplaying", {true});
    f.playScriptedGame(f.native);
    if (k.observing) callUiHelper(f.native, "SetObserving", {true});
    f.native.clearUiCommands();
    // The room is stored before Self is made every player's buddy.
    const std::string room = encodeCbor(GameClients::summaryOf(f.native));
    f.send(f.native, "GameOver", Value(k.winners));

    Client& c = f.c();
    EXPECT_FALSE(c.recording);
    EXPECT_FALSE(c.gameStarted);
    EXPECT_EQ(GameClients::uiNames(f.native), std::vector<std::string>{"GameOver"});
    EXPECT_EQ(f.native.uiCommands().back().data, Value(k.winners));
    EXPECT_EQ(c.playerById(1)->buddy_list(), (std::vector<int64_t>{2, 1, 3}));
    if (k.result == 0) {
      EXPECT_TRUE(f.native.savedGames().empty());
      // An observer's record still ends with the winners.
      if (k.observing) {
        // The last two characters are the dot before the sixth part of the label and the winners'
        // text "1".
        EXPECT_EQ(c.record.at(1).textOr("").substr(c.record.at(1).size() - 2), ".1");
      }
      if (k.replaying) {
        EXPECT_TRUE(c.record.asList().empty());
      }
      continue;
    }
    ASSERT_EQ(f.native.savedGames().size(), 1u);
    const FinishedGameData& saved = f.native.savedGames().front();
    EXPECT_EQ(saved.mode, "aaa_role_mode");
    EXPECT_EQ(saved.general, "liubei");
    EXPECT_EQ(saved.deputy, "");
    EXPECT_EQ(saved.role, "lord");
    EXPECT_EQ(saved.result, k.result);
    EXPECT_EQ(saved.label, c.record.at(1).textOr(""));
    EXPECT_EQ(saved.room, room);
    EXPECT_EQ(saved.record, encodeCbor(c.record));
  }
}

// The parts are time, screen name, mode, general, role and winners, joined by dots. A dot inside
// the screen name is written as %2e, so "a.b." becomes "a%2eb%2e" and a split at dots still gives
// six parts. Empty parts keep their dots, as in "aaa_role_mode..rebel.", where both the general
// and the winners are empty.
TEST(ReplayRecord, TheLabelKeepsItsSixPartsSeparable) {
  struct Case {
    const char* screenName;
    const char* role;  // null: never sent
    const char* general;
    const char* winners;
    const char* label;
  };
  const Case cases[] = {
      {"a.b.", "lord", "liubei", "1+2", "19700102000000.a%2eb%2e.aaa_role_mode.liubei.lord.1+2"},
      {"me", nullptr, "liubei", "2", "19700102000000.me.aaa_role_mode.liubei.unknown.2"},
      {"me", "rebel", "", "", "19700102000000.me.aaa_role_mode..rebel."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Recorder f;
    f.native.getSelf()->setScreenName(k.screenName);
    f.send(f.native, "EnterRoom",
           Value::list({2, 15, Value::map({{"gameMode", "aaa_role_mode"}})}));
    f.send(f.native, "AddPlayer", Value::list({2, "p2", "a2", false, 0}));
    f.send(f.native, "StartGame", Value{});
    f.send(f.native, "PropertyUpdate", Value::list({1, "general", k.general}));
    // A null role sends no packet at all, and the label then says "unknown". An empty general is
    // different: it is sent as an empty text and leaves its part empty.
    if (k.role) f.send(f.native, "PropertyUpdate", Value::list({1, "role", k.role}));
    f.send(f.native, "GameOver", Value(k.winners));
    EXPECT_EQ(f.c().record.at(1), Value(k.label));
  }
}

TEST(ReplayRecord, AReconnectEndsTheRunningRecordAndBeginsANewOne) {
  Recorder f;
  f.playScriptedGame(f.native);
  const Value summary = GameClients::summaryOf(f.native);
  // Copying a Value shares its list, so this copy still shows what the reconnect writes into the
  // old record when it ends it. A deepCopy would keep the label as it is now, without its later
  // parts.
  const Value old = f.c().record;
  ASSERT_TRUE(f.c().recording);
  // Two seconds tell the two records apart. The old label keeps the time at which its record
  // began, while the new one reads 19700102000002 and the summary's entry is stamped in
  // milliseconds: 86400000 + 2000 = 86402000.
  f.world.host.advance(2'000'000);
  f.send(f.native, "Reconnect", summary);

  // The old record ended with an empty result.
  EXPECT_EQ(old.at(1), Value("19700102000000.me.aaa_role_mode.liubei.lord."));
  const Client& c = f.c();
  ASSERT_TRUE(c.recording);
  ASSERT_FALSE(c.record.sameAs(old));
  EXPECT_EQ(c.record.at(5), Value("reconnect"));
  // A running record has only its start time as label; the other five parts are added when it
  // ends.
  EXPECT_EQ(c.record.at(1), Value("19700102000002"));
  // The players then known, then the summary itself.
  const ValueList& entries = c.record.asList();
  // Ten header items take the indexes 0 to 9, followed by one "AddPlayer" for each of the two
  // other players and the "Reconnect" itself: 10 + 2 + 1 = 13.
  ASSERT_EQ(entries.size(), 13u);
  EXPECT_EQ(entries[10].at(2), Value("AddPlayer"));
  EXPECT_EQ(decodeCbor(entries[10].at(3).asText()), Value::list({2, "p.2", "a2", true, 40}));
  EXPECT_EQ(entries[11].at(2), Value("AddPlayer"));
  EXPECT_EQ(entries[12], Value::list({int64_t{86402000}, false, "Reconnect",
                                      Value::bytes(encodeCbor(summary))}));
  // The room entry the summary caused is the record's room.
  EXPECT_EQ(c.record.at(2), Value::bytes(c.enter_room_data));
}

TEST(ReplayRecord, ARecordPlaysBackToTheSamePicture) {
  Recorder f;
  f.playScriptedGame(f.native);
  f.send(f.native, "PropertyUpdate", Value::list({3, "dead", true}));
  f.send(f.native, "GameOver", Value("1"));
  const Value picture = GameClients::summaryOf(f.native);
  const Value record = f.c().record;
  // More than the ten header items, so there are packets to play back and equal pictures mean
  // something.
  ASSERT_GT(record.size(), 10u);

  FakeClient& viewer = f.add(1);
  ASSERT_TRUE(replayRecord(viewer, record));
  Client& c = GameClients::client(viewer);
  EXPECT_EQ(GameClients::summaryOf(viewer), picture);
  EXPECT_TRUE(c.isReplaying());
  EXPECT_FALSE(c.recording);
  EXPECT_TRUE(c.record.asList().empty());
  EXPECT_TRUE(viewer.savedGames().empty());
  EXPECT_TRUE(viewer.hostCalls().empty());
  EXPECT_EQ(viewer.uiCommands().back().command, "GameOver");

  // A record that plays back a reconnect rebuilds its picture too, also for
  // a viewer marked as observing.
  FakeClient& again = f.add(1);
  f.playScriptedGame(again);
  f.send(again, "Reconnect", GameClients::summaryOf(again));
  // Sent after the reconnect, so the pictures match only if playback goes on past the summary.
  // This record is also played while still running, with no "GameOver" to end it.
  f.send(again, "SetPlayerMark", Value::list({3, "@late", 1}));
  const Value later = GameClients::summaryOf(again);
  FakeClient& watcher = f.add(1);
  // Outside a replay an observing client ignores "Reconnect", so this playback works only because
  // replayRecord puts the viewer into the replaying state before the packets arrive.
  callUiHelper(watcher, "SetObserving", {true});
  ASSERT_TRUE(replayRecord(watcher, GameClients::client(again).record));
  EXPECT_EQ(GameClients::summaryOf(watcher), later);

  // A record without its header plays nothing.
  FakeClient& empty = f.add(1);
  EXPECT_FALSE(replayRecord(empty, Value::list({"v", "label"})));
  EXPECT_TRUE(empty.uiCommands().empty());
}

}  // namespace
}  // namespace qd::testing
