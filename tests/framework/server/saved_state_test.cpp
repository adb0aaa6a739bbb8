// Stored states of seats and rooms: answers that come later, older hosts
// and data that does not convert.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "tests/framework/server/broadcast_fixture.h"

namespace qd {
namespace {

using testing::BroadcastFixture;
using testing::BroadcastRoom;
using Texts = std::vector<std::string>;

// A value nested deeper than any encoder goes.
Value tooDeep() {
  // The loop wraps an empty list kMaxValueDepth + 2 times, which gives kMaxValueDepth + 3 nested
  // lists, so the value is past the limit whether or not the encoder counts the outermost one.
  Value v = Value::list();
  for (int i = 0; i < kMaxValueDepth + 2; ++i) v = Value::list({v});
  return v;
}

// Each case defers the answer of another store and parks the room's flow inside the load. A resume
// hands its reason to the waiting load, which returns on the first one it can take as JSON.
TEST(SavedState, LoadAnsweredLaterTakesTheFirstReasonThatIsJson) {
  struct Case {
    const char* name;
    std::function<void(FakeRoom&)> answerLater;
    std::function<Value(BroadcastRoom&)> load;
  };
  const Case cases[] = {
      {"the mode's save", [](FakeRoom& n) { n.players()[0]->saveStore().setAnswerLater(true); },
       [](BroadcastRoom& r) { return r.seat(0).getSaveState(); }},
      {"a player's global save",
       [](FakeRoom& n) { n.players()[0]->globalStore().setAnswerLater(true); },
       [](BroadcastRoom& r) { return r.seat(0).getGlobalSaveState("k"); }},
      {"the room's global save", [](FakeRoom& n) { n.globalStore().setAnswerLater(true); },
       [](BroadcastRoom& r) { return r.getGlobalSaveState("k"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastFixture f;
    FakeRoom& native = f.makeRoom(1, 1);
    // The store has to be switched before the first resume, because the flow starts its load in
    // that resume.
    c.answerLater(native);
    // The load runs inside the flow so that it can wait there and be continued by a later resume.
    // The cast holds because f.direct makes a BroadcastRoom.
    f.flow = [&](testing::ServerTestRoom& room) {
      f.note("loaded " + toJson(c.load(static_cast<BroadcastRoom&>(room))));
      testing::waitForever(room);
    };
    auto room = f.direct(native);
    EXPECT_FALSE(room->resume());
    // None of these is an answer: a plain word, a resume with no reason, and the query_done that
    // ends a waiting save but not a waiting load.
    for (std::optional<std::string_view> reason :
         {std::optional<std::string_view>("delay_done"), std::optional<std::string_view>(),
          std::optional<std::string_view>("query_done")}) {
      EXPECT_FALSE(room->resume(reason));
    }
    EXPECT_TRUE(f.trace.empty());
    EXPECT_FALSE(room->resume(R"({"a":1})"));
    EXPECT_EQ(f.trace, Texts{R"(loaded {"a":1})"});
  }
}

// The value reaches the store during the first resume; only the return of saveState is held back.
// The reason delay_done leaves it waiting and query_done lets it return.
TEST(SavedState, SaveAnsweredLaterWaitsForQueryDone) {
  BroadcastFixture f;
  FakeRoom& native = f.makeRoom(1, 1);
  FakeServerPlayer& p1 = *native.players()[0];
  p1.saveStore().setAnswerLater(true);
  f.flow = [&](testing::ServerTestRoom& room) {
    room.seat(0).saveState(Value::map({{"wins", 3}}));
    f.note("saved");
    testing::waitForever(room);
  };
  auto room = f.direct(native);
  EXPECT_FALSE(room->resume());
  EXPECT_EQ(p1.saveStore().value(""), R"({"wins":3})");
  EXPECT_FALSE(room->resume("delay_done"));
  EXPECT_TRUE(f.trace.empty());
  EXPECT_FALSE(room->resume("query_done"));
  EXPECT_EQ(f.trace, Texts{"saved"});
}

TEST(SavedState, StoresRoundTripThroughAHostThatAnswersAtOnce) {
  BroadcastFixture f;
  FakeRoom& native = f.makeRoom(1, 1);
  native.setSessionId(77);
  // The flow parks at once, so the room stays alive while the test calls its stores from outside.
  // That works here because no store defers its answer, so no call has to wait.
  f.flow = testing::waitForever;
  auto room = f.direct(native);
  EXPECT_FALSE(room->resume());
  ServerPlayerBase& seat = room->seat(0);
  const Value data = Value::map({{"a", Value::list({1, "x"})}});

  seat.saveState(data);
  seat.saveGlobalState("g", data);
  room->saveGlobalState("r", data);
  room->setSessionData(data);
  EXPECT_EQ(seat.getSaveState(), data);
  EXPECT_EQ(seat.getGlobalSaveState("g"), data);
  EXPECT_EQ(room->getGlobalSaveState("r"), data);
  EXPECT_EQ(room->getSessionData(), data);
  EXPECT_EQ(room->getSessionId(), 77);
  // Nothing stored reads as an empty record.
  EXPECT_EQ(seat.getGlobalSaveState("none"), Value::map());
  EXPECT_TRUE(f.logs(LogLevel::Warning).empty());
}

TEST(SavedState, OlderHostsAndDataThatDoesNotConvertGiveWarnings) {
  struct Case {
    const char* name;
    std::function<void(FakeRoom&)> prepare;
    // Gives what a load gave; nil for a save.
    std::function<Value(BroadcastRoom&)> act;
    std::string warning;  // a prefix when it ends in ": "
    Value result;
  };
  // The reference return type matters: with a deduced type the lambda would return by value, and
  // prepare would no longer act on the room's own player.
  auto player = [](FakeRoom& n) -> FakeServerPlayer& { return *n.players()[0]; };
  auto lacks = [&](HostOperation op) {
    // op is copied since the parameter is gone by the time prepare runs; player is a local of the
    // test and may be captured by reference.
    return [&, op](FakeRoom& n) { player(n).setOperationOffered(op, false); };
  };
  auto roomLacks = [](HostOperation op) {
    return [op](FakeRoom& n) { n.setOperationOffered(op, false); };
  };
  // A save is followed by a comma and Value(), which drops whatever the save gives and returns
  // nil, so saves and loads fit one signature.
  const Case cases[] = {
      {"player save, older host", lacks(HostOperation::SaveState),
       [](BroadcastRoom& r) { return r.seat(0).saveState(1), Value(); },
       "self._splayer.saveState doesn't exist, Please ensure that the server version is "
       "quendrel-asio 0.0.5+",
       Value()},
      {"player load, older host", lacks(HostOperation::GetSaveState),
       [](BroadcastRoom& r) { return r.seat(0).getSaveState(); },
       "self._splayer.getSaveState doesn't exist, Please ensure that the server version is "
       "quendrel-asio 0.0.5+",
       Value::map()},
      {"player global save, older host", lacks(HostOperation::SaveGlobalState),
       [](BroadcastRoom& r) { return r.seat(0).saveGlobalState("k", 1), Value(); },
       "self._splayer.saveGlobalState doesn't exist, Please ensure that the server version is "
       "quendrel-asio 0.0.6+",
       Value()},
      {"player global load, older host", lacks(HostOperation::GetGlobalSaveState),
       [](BroadcastRoom& r) { return r.seat(0).getGlobalSaveState("k"); },
       "self._splayer.getGlobalSaveState doesn't exist, Please ensure that the server version "
       "is quendrel-asio 0.0.6+",
       Value::map()},
      {"a save too deep to encode", nullptr,
       [](BroadcastRoom& r) { return r.seat(0).saveGlobalState("k", tooDeep()), Value(); },
       "Failed to encode global save data: value nested too deeply", Value()},
      {"a stored text that is not JSON",
       [&](FakeRoom& n) { player(n).saveStore().put("", "{oops"); },
       [](BroadcastRoom& r) { return r.seat(0).getSaveState(); },
       "Failed to decode save data: ", Value::map()},
      {"room session id, older host", roomLacks(HostOperation::GetSessionId),
       [](BroadcastRoom& r) { return Value(r.getSessionId()); },
       "Room::getSessionId doesn't exist, please use quendrel-asio 0.0.8+", 0},
      {"room session data, older host", roomLacks(HostOperation::GetSessionData),
       [](BroadcastRoom& r) { return r.getSessionData(); },
       "Room::getSessionData doesn't exist, please use quendrel-asio 0.0.8+", Value::map()},
      {"room session data, older host on save", roomLacks(HostOperation::SetSessionData),
       [](BroadcastRoom& r) {
         return r.setSessionData(Value::map({{"a", 1}})), Value();
       },
       "Room::setSessionData doesn't exist, please use quendrel-asio 0.0.8+", Value()},
      {"room session data that is not JSON", [](FakeRoom& n) { n.setSessionData("not json"); },
       [](BroadcastRoom& r) { return r.getSessionData(); }, "Failed to decode save data: not json",
       Value::map()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastFixture f;
    FakeRoom& native = f.makeRoom(1, 1);
    f.flow = testing::waitForever;
    auto room = f.direct(native);
    EXPECT_FALSE(room->resume());
    // The room has already started on a host that offers everything, so just the act below meets
    // the missing operation. An empty std::function would throw when called, hence the check for
    // the case that needs no preparation.
    if (c.prepare) c.prepare(native);
    EXPECT_EQ(c.act(*room), c.result);
    const Texts warnings = f.logs(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // The prefix form is for the stored text "{oops", where the rest of the warning is left open.
    // The check on the size makes sure that something does follow.
    if (c.warning.ends_with(": ")) {
      EXPECT_TRUE(warnings[0].starts_with(c.warning)) << warnings[0];
      EXPECT_GT(warnings[0].size(), c.warning.size());
    } else {
      EXPECT_EQ(warnings[0], c.warning);
    }
    // Nothing was stored.
    EXPECT_EQ(player(native).globalStore().value("k"), std::nullopt);
    // This is the text the refused setSessionData would have left behind. The test is for
    // inequality because one case puts "not json" there itself.
    EXPECT_NE(native.getSessionData(), R"({"a":1})");
  }
}

}  // namespace
}  // namespace qd
