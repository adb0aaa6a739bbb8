// The request protocol through the in-process host: the race, cancels and
// defaults, queued packets and view switches, the computer players' pass
// and its floor, time-outs and kicks, surrender, validators, bad replies,
// the luck-card re-ask and the re-send after a reconnect.
#include "framework/server/request.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/server/ai_base.h"
#include "tests/framework/server/broadcast_fixture.h"

namespace qd {
namespace {

using testing::BroadcastFixture;
using testing::BroadcastRoom;
using testing::ServerTestRoom;
using Texts = std::vector<std::string>;

// Wraps a reply as CBOR text. Tests that pass a bare string instead exercise the plain "__cancel",
// empty and undecodable forms.
std::string cbor(const Value& v) { return encodeCbor(v); }

// Uses the room base's own re-send after a reconnect.
class RequestRoom : public BroadcastRoom {
 public:
  using BroadcastRoom::BroadcastRoom;
  // The qualified call goes straight to ServerRoomBase, past any override in BroadcastRoom.
  void resendRequestAfterReconnect(ServerPlayerBase& seat, ServerPlayerBase& viewed) override {
    ServerRoomBase::resendRequestAfterReconnect(seat, viewed);
  }
};

// Swaps the room factory so that started rooms are RequestRoom objects, which the static_cast in
// the reconnect test relies on. The factory captures this, so the fixture must stay in place while
// rooms can be created.
struct RequestFixture : BroadcastFixture {
  RequestFixture() {
    testClass.create = [this](NativeRoom& r) { return std::make_unique<RequestRoom>(r, *this); };
  }
  // Starts room 1 with `seats` online humans; the flow runs in it.
  FakeRoom& begin(int seats, std::function<void(ServerTestRoom&)> body) {
    FakeRoom& native = makeRoom(1, seats);
    // Only stores the body. Nothing runs until start(1), which gives a test time to queue replies
    // and set states; locals that the body captures by reference must outlive the flow.
    flow = std::move(body);
    return native;
  }
  // The index counts from 0 while ids count from 1, so player(native, 0) is the player with id 1.
  FakeServerPlayer& player(FakeRoom& native, int i) { return *native.players()[i]; }
};

// Answers "PlayCard" with a fixed reply; notes each answer in the trace.
class TestAI : public AI {
 public:
  TestAI(ServerPlayerBase& seat, testing::ServerFixture& f, Value reply, bool fail = false)
      : AI(seat) {
    // The reply is copied into the handler, but the fixture and this AI are held by address, so
    // both must outlive it and the AI must not move.
    setHandler("PlayCard", [&f, reply, fail, this](AI&, const Value&) -> Value {
      // Noted before the throw, so the trace shows that a failing AI was asked.
      f.note("ai " + std::to_string(player->id()));
      if (fail) throw std::runtime_error("ai broke");
      return reply;
    });
  }
};

// Seats 1 and 3 both have an answer ready in the first pass. Seats are polled from last to first
// and one winner is enough, so seat 3 takes the race and seat 1 ends with its default although its
// reply was waiting.
TEST(Request, RaceOfOneOverThreeSeatsTakesTheLaterSeatOfAPassAndCancelsTheOthers) {
  RequestFixture f;
  std::map<int64_t, Value> result;
  std::vector<int64_t> winners;
  FakeRoom& native = f.begin(3, [&](ServerTestRoom& room) {
    Request req(room.serverPlayers(), "PlayCard", 1);
    for (ServerPlayerBase* p : room.serverPlayers()) {
      req.setData(*p, Value::list({p->id()}));
      req.setDefaultReply(*p, "default " + std::to_string(p->id()));
    }
    req.ask();
    result = req.result;
    for (auto* w : req.winners) winners.push_back(w->id());
  });
  f.player(native, 0).addReply(cbor("first"));
  // Keeps seat 2 silent for longer than the race lasts, so it stands for a player who is still
  // thinking when the request ends.
  f.player(native, 1).setNotReadyPolls(100);
  f.player(native, 2).addReply(cbor("third"));
  f.start(1);

  EXPECT_EQ(winners, std::vector<int64_t>{3});
  EXPECT_EQ(result[3], Value("third"));
  EXPECT_EQ(result[1], Value("default 1"));
  EXPECT_EQ(result[2], Value("default 2"));
  // Both losing seats are told to close their prompt, including seat 1 with its unread reply. The
  // winner gets no cancel.
  EXPECT_EQ(testing::received(f.player(native, 0), "CancelRequest"), std::vector<Value>{Value("")});
  EXPECT_EQ(testing::received(f.player(native, 1), "CancelRequest"), std::vector<Value>{Value("")});
  EXPECT_TRUE(testing::received(f.player(native, 2), "CancelRequest").empty());
  // Every packet of the request carries its payload, time-out and stamp.
  ASSERT_EQ(f.player(native, 1).requests().size(), 1u);
  EXPECT_EQ(decodeCbor(f.player(native, 1).requests()[0].data), Value::list({2}));
  EXPECT_EQ(f.player(native, 1).requests()[0].timeout, 15);
  // The room timer is 500 ms longer than the 15 s written in the packet: 15 * 1000 + 500 = 15500.
  // It must be stopped once the race is decided.
  EXPECT_EQ(native.requestTimers(), std::vector<int>{15500});
  EXPECT_FALSE(native.requestTimerRunning());
}

// A cancel can arrive as plain text, as encoded text or as an empty reply. Without accept_cancel
// each form gives the default and no winner; with it, each is turned into an empty string and the
// seat counts as a winner.
TEST(Request, CancelsCountByAcceptCancelAndEmptyRepliesAreCancels) {
  struct Case {
    const char* name;
    std::string reply;
    bool accept_cancel;
    Value result;
    bool won;
  };
  const Case cases[] = {
      {"plain cancel", "__cancel", false, Value("dflt"), false},
      {"encoded cancel", cbor("__cancel"), false, Value("dflt"), false},
      {"empty text", "", false, Value("dflt"), false},
      {"encoded empty text", cbor(""), false, Value("dflt"), false},
      {"plain cancel accepted", "__cancel", true, Value(""), true},
      {"encoded cancel accepted", cbor("__cancel"), true, Value(""), true},
      {"empty text accepted", "", true, Value(""), true},
      {"an answer", cbor(Value::list({1, 2})), false, Value::list({1, 2}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestFixture f;
    Value result;
    size_t won = 0;
    FakeRoom& native = f.begin(1, [&](ServerTestRoom& room) {
      Request req(room.seat(0), "AskForSkillInvoke");
      req.accept_cancel = c.accept_cancel;
      req.setDefaultReply(room.seat(0), "dflt");
      // No ask() comes before this, so getResult has to run the request itself. The winners are
      // read afterwards because they are filled by that run.
      result = req.getResult(room.seat(0));
      won = req.winners.size();
    });
    f.player(native, 0).addReply(c.reply);
    f.start(1);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(won, c.won ? 1u : 0u);
  }
}

TEST(Request, AConnectionWithTwoSeatsGetsTheSecondPacketAfterItsFirstAnswerWithChangeSelf) {
  RequestFixture f;
  std::map<int64_t, Value> result;
  FakeRoom& native = f.begin(2, [&](ServerTestRoom& room) {
    // Both seats now share the first connection. It can show one prompt at a time, so the packet
    // for seat 2 must wait until seat 1 is answered.
    room.seat(1).serverplayer = room.seat(0).serverplayer;
    Request req(room.serverPlayers(), "PlayCard");
    req.setData(room.seat(0), "for 1");
    req.setData(room.seat(1), "for 2");
    req.ask();
    result = req.result;
  });
  FakeServerPlayer& p1 = f.player(native, 0);
  // The first poll finds nothing, so start(1) returns with the request still waiting and the first
  // packet can be checked alone.
  p1.setNotReadyPolls(1);
  p1.setNextReplies({cbor("a1"), cbor("a2")});
  f.start(1);
  ASSERT_EQ(p1.requests().size(), 1u);
  EXPECT_EQ(decodeCbor(p1.requests()[0].data), Value("for 1"));
  EXPECT_TRUE(testing::received(p1, "ChangeSelf").empty());

  // Clearing the records makes the counts below cover just this resume, in which "a1" is taken and
  // the packet for seat 2 goes out.
  p1.clearRecords();
  (void)f.scheduler.resumeRoom(1);
  ASSERT_EQ(p1.requests().size(), 1u);
  EXPECT_EQ(decodeCbor(p1.requests()[0].data), Value("for 2"));
  // The client has to be switched to player 2, or the prompt would appear under the wrong seat.
  // The first packet needed no switch.
  EXPECT_EQ(testing::received(p1, "ChangeSelf"), std::vector<Value>{Value(2)});

  (void)f.scheduler.resumeRoom(1);
  EXPECT_EQ(result[1], Value("a1"));
  EXPECT_EQ(result[2], Value("a2"));
}

// Humans are polled first and the computer player is let in when no human is left to answer. A
// quick AI answer is then stretched to 800 ms by a delay, so the request returns only after that
// delay ends.
TEST(Request, TheRobotAnswersOnlyAfterBothHumansAndTheRequestLastsAtLeast800Ms) {
  RequestFixture f;
  std::map<int64_t, Value> result;
  FakeRoom& native = f.begin(3, [&](ServerTestRoom& room) {
    room.seat(2).ai = std::make_unique<TestAI>(room.seat(2), f, Value("ai reply"));
    Request req(room.serverPlayers(), "PlayCard");
    req.ask();
    f.note("returned");
    result = req.result;
  });
  f.player(native, 0).setNotReadyPolls(1);
  f.player(native, 0).addReply(cbor("h1"));
  f.player(native, 1).setNotReadyPolls(1);
  f.player(native, 1).addReply(cbor("h2"));
  f.player(native, 2).setState(Player_Robot);
  f.start(1);
  // Both humans missed the first poll, so the robot must not have been asked yet.
  EXPECT_TRUE(f.trace.empty());

  (void)f.scheduler.resumeRoom(1);
  // This resume collects both human answers and runs the AI. "returned" is absent because the flow
  // now sits in the 800 ms delay.
  EXPECT_EQ(f.trace, Texts{"ai 3"});
  EXPECT_EQ(native.lastDelay(), 800);
  (void)f.scheduler.resumeRoom(1, "delay_done");
  // Only the first two entries matter, as the end of the game may add its own note behind them.
  ASSERT_GE(f.trace.size(), 2u);
  EXPECT_EQ(f.trace[1], "returned");
  EXPECT_EQ(result[1], Value("h1"));
  EXPECT_EQ(result[2], Value("h2"));
  EXPECT_EQ(result[3], Value("ai reply"));
}

// Answers "PlayCard" after the given time on the fake clock.
class SlowAI : public AI {
 public:
  SlowAI(ServerPlayerBase& seat, MemoryHostServices& host, int64_t us) : AI(seat) {
    setHandler("PlayCard", [&host, us](AI&, const Value&) {
      // Moves the fake clock inside the handler, so the thinking time is seen by the request
      // without any real waiting.
      host.advance(us);
      return Value("slow");
    });
  }
};

TEST(Request, TheFloorCountsFromWhenTheComputerPlayersWereLetIn) {
  struct Case {
    int64_t thinkUs;
    std::optional<int> delay;
  };
  // The delay is what is left of 800 ms: after 300,000 us of thinking, 800 - 300 = 500 ms remain.
  // After 800,000 us nothing remains and no delay is requested at all.
  const Case cases[] = {{300'000, 500}, {800'000, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thinkUs);
    RequestFixture f;
    FakeRoom& native = f.begin(2, [&](ServerTestRoom& room) {
      room.seat(1).ai = std::make_unique<SlowAI>(room.seat(1), f.host, c.thinkUs);
      Request req(room.seat(1), "PlayCard");
      req.ask();
    });
    f.player(native, 1).setState(Player_Robot);
    f.start(1);
    EXPECT_EQ(native.lastDelay(), c.delay);
  }
}

TEST(Request, EightRobotSeatsEndWithinOneResumeWithDelaysDisabled) {
  RequestFixture f;
  size_t answered = 0;
  FakeRoom& native = f.begin(9, [&](ServerTestRoom& room) {
    // With delays on, the 800 ms floor would leave the room waiting after start(1). Switching them
    // off lets the whole flow finish in that one call.
    room._test_disable_delay = true;
    std::vector<ServerPlayerBase*> robots;
    for (size_t i = 1; i < 9; ++i) {
      room.seat(i).ai = std::make_unique<TestAI>(room.seat(i), f, Value("ai"));
      robots.push_back(&room.seat(i));
    }
    Request req(robots, "PlayCard");
    req.ask();
    answered = req.winners.size();
  });
  for (int i = 1; i < 9; ++i) f.player(native, i).setState(Player_Robot);
  f.start(1);
  EXPECT_EQ(answered, 8u);
  // The room is gone from the scheduler, which shows that no seat needed a second resume.
  EXPECT_EQ(f.scheduler.runningRoom(1), nullptr);
}

// The count lives beyond a single Request, since each step makes a new one. Five time-outs kick.
// An answer after three resets the count, so four more stay below the limit; a cancel after three
// leaves it, so 3 + 2 = 5 kicks.
TEST(Request, TimeOutsAddUpToAKickAPositiveAnswerResetsTheCountACancelDoesNot) {
  struct Case {
    const char* name;
    // "t": a 15 s time-out, else the reply given.
    std::vector<std::string> steps;
    int kicks;
  };
  const Case cases[] = {
      {"five time-outs", {"t", "t", "t", "t", "t"}, 1},
      {"four time-outs", {"t", "t", "t", "t"}, 0},
      {"an answer in between", {"t", "t", "t", cbor("ok"), "t", "t", "t", "t"}, 0},
      {"a cancel in between", {"t", "t", "t", "__cancel", "t", "t"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestFixture f;
    std::vector<size_t> overtimes;
    FakeRoom& native = f.begin(1, [&](ServerTestRoom& room) {
      for (size_t i = 0; i < c.steps.size(); ++i) {
        Request req(room.seat(0), "PlayCard");
        req.ask();
        // Gains one entry for each request that returned, whatever the number stored. Its size
        // later proves that every step ended exactly one request.
        overtimes.push_back(req.overtimes.size());
      }
    });
    FakeServerPlayer& p1 = f.player(native, 0);
    p1.setNotReadyPolls(1);
    f.start(1);
    for (const std::string& step : c.steps) {
      if (step == "t") {
        // Passes the full 15 s in microseconds, then wakes the room with the reason its request
        // timer would give.
        f.host.advance(15'000'000);
        (void)f.scheduler.resumeRoom(1, "request_timer");
      } else {
        p1.addReply(step);
        (void)f.scheduler.resumeRoom(1);
      }
    }
    EXPECT_EQ(overtimes.size(), c.steps.size());
    EXPECT_EQ(p1.kicks(), c.kicks);
  }
}

TEST(Request, ASurrenderDuringTheWaitStopsTheRequestAtOnce) {
  RequestFixture f;
  FakeRoom& native = f.begin(2, [&](ServerTestRoom& room) {
    // The roles matter to the outcome: seat 2, the rebel, gives up against the lord, and the
    // game-over payload checked below is "1".
    room.seat(0).setRole("lord");
    room.seat(1).setRole("rebel");
    Request req(room.serverPlayers(), "PlayCard");
    req.ask();
    f.note("returned");
  });
  f.player(native, 0).setNotReadyPolls(100);
  f.player(native, 1).setNotReadyPolls(100);
  f.start(1);
  // The poll count is taken before the surrender, so an unchanged value proves that the seats were
  // not asked again on the way out.
  const int polls = f.player(native, 0).polls();
  EXPECT_TRUE(f.scheduler.handleRequest("1,2,surrender"));
  EXPECT_EQ(f.player(native, 0).polls(), polls);
  // "returned" is missing from the trace: the surrender ends the flow from inside ask(), and code
  // after the call does not run.
  EXPECT_EQ(f.trace, Texts{"GameFinished 1"});
  EXPECT_EQ(testing::received(f.player(native, 0), "GameOver"), std::vector<Value>{Value("1")});
}

TEST(Request, AReplyTheValidatorRejectsIsACancelAndTheOtherSeatWins) {
  RequestFixture f;
  std::map<int64_t, Value> result;
  std::vector<int64_t> winners;
  FakeRoom& native = f.begin(2, [&](ServerTestRoom& room) {
    Request req(room.serverPlayers(), "AskForChoice", 1);
    for (ServerPlayerBase* p : room.serverPlayers()) {
      req.setDefaultReply(*p, "dflt");
      // A validator returns nothing to accept a reply, or a text with the reason for refusal,
      // which ends up in the warning log.
      req.setValidator(*p, [](const Value& reply) -> std::optional<std::string> {
        if (reply == Value("yes")) return std::nullopt;
        return "not offered";
      });
    }
    req.ask();
    result = req.result;
    for (auto* w : req.winners) winners.push_back(w->id());
  });
  // Seat 2 is polled first in a pass.
  f.player(native, 0).addReply(cbor("yes"));
  f.player(native, 1).addReply(cbor("maybe"));
  f.start(1);
  // Seat 2 answers first with "maybe", but a refused reply does not use up the single winner
  // place. The pass goes on to seat 1, and seat 2 falls back to its default.
  EXPECT_EQ(winners, std::vector<int64_t>{1});
  EXPECT_EQ(result[1], Value("yes"));
  EXPECT_EQ(result[2], Value("dflt"));
  EXPECT_EQ(f.logs(LogLevel::Warning),
            Texts{"Invalid reply to AskForChoice from seat 2: not offered"});
}

TEST(Request, MalformedRepliesAndFailingComputerPlayersGiveTheDefaultAndPlayGoesOn) {
  RequestFixture f;
  std::map<int64_t, Value> result;
  FakeRoom& native = f.begin(4, [&](ServerTestRoom& room) {
    // Seat 2 is controlled by the robot of seat 3, so its own connection's
    // reply does not count; seat 2 has no computer player. Seat 3's fails.
    room.seat(1).serverplayer = room.seat(2).serverplayer;
    room.seat(2).ai = std::make_unique<TestAI>(room.seat(2), f, Value("x"), /*fail=*/true);
    Request req(room.serverPlayers(), "PlayCard");
    for (ServerPlayerBase* p : room.serverPlayers()) req.setDefaultReply(*p, "dflt");
    req.ask();
    result = req.result;
    f.note("went on");
  });
  // The first byte is a CBOR break code with no open item before it, so decoding fails and the
  // reply is handled as no answer.
  f.player(native, 0).addReply("\xff\x01");
  f.player(native, 1).addReply(cbor("not yours"));
  f.player(native, 2).setState(Player_Robot);
  f.player(native, 3).setState(Player_Robot);
  f.start(1);
  // The 800 ms floor holds even when the AI threw and no seat gave a usable answer.
  EXPECT_EQ(native.lastDelay(), 800);
  (void)f.scheduler.resumeRoom(1, "delay_done");
  ASSERT_GE(f.trace.size(), 2u);
  // Exactly one AI call is traced before the flow continues. Seat 2 is not answered by seat 3's
  // AI, although they share a connection.
  EXPECT_EQ(f.trace[0], "ai 3");
  EXPECT_EQ(f.trace[1], "went on");
  for (int64_t id : {1, 2, 3, 4}) EXPECT_EQ(result[id], Value("dflt")) << id;
  // Still queued on seat 2's own connection: replies are read from the connection that controls
  // the seat, here seat 3's.
  EXPECT_EQ(f.player(native, 1).pendingReplies(), 1);
  EXPECT_EQ(f.logs(LogLevel::Critical).size(), 1u);
}

// Each accepted offer discards the hand, draws a new one and uses up one of three tries. The
// prompt is sent again only while tries remain, so three acceptances need three packets, while one
// acceptance and a cancel need two.
TEST(Request, LuckCardsRedrawAndReAskWhileUsesAreLeft) {
  struct Case {
    const char* name;
    std::vector<std::string> replies;
    int draws;
    size_t packets;
  };
  const Case cases[] = {
      {"three uses", {cbor(true), cbor(true), cbor(true)}, 3, 3},
      {"a cancel ends the offer", {cbor(true), cbor("__cancel")}, 1, 2},
      {"an empty reply is a cancel", {""}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestFixture f;
    int draws = 0;
    int discards = 0;
    std::vector<int64_t> cards;
    FakeRoom& native = f.begin(1, [&](ServerTestRoom& room) {
      Request req(room.seat(0), "AskForLuckCard");
      Request::LuckData luck;
      luck.drawInit = [&](ServerRoomBase&, ServerPlayerBase&, int64_t num,
                          const std::optional<std::vector<int64_t>>&) {
        ++draws;
        // Fills the hand with the draw number, so the cards show which draw made them: after the
        // third draw the hand is 3, 3, 3, 3.
        return std::vector<int64_t>(static_cast<size_t>(num), draws);
      };
      luck.discardInit = [&](ServerRoomBase&, ServerPlayerBase&) { ++discards; };
      // Entries are keyed by player id, not by seat index.
      luck.entries[1] = {.luckTime = 3, .num = 4, .fix_ids = std::nullopt, .cards = {}};
      // The data is moved into the request, so the final cards must be read from req.luck_data and
      // not from the local.
      req.luck_data = std::move(luck);
      req.ask();
      cards = req.luck_data->entries[1].cards;
    });
    FakeServerPlayer& p1 = f.player(native, 0);
    p1.setNextReplies(c.replies);
    f.start(1);
    // start(1) already used the first reply, so each remaining one takes one resume.
    for (size_t i = 1; i < c.replies.size(); ++i) (void)f.scheduler.resumeRoom(1);
    EXPECT_EQ(draws, c.draws);
    EXPECT_EQ(discards, c.draws);
    EXPECT_EQ(p1.requests().size(), c.packets);
    if (c.packets > 1) {
      // The second prompt carries the tries that are left: 3 - 1 = 2.
      EXPECT_EQ(decodeCbor(p1.requests()[1].data),
                Value::list({"AskForLuckCard", "#AskForLuckCard:::2"}));
    }
    if (c.draws > 0) {
      EXPECT_EQ(cards, std::vector<int64_t>(4, c.draws));
    }
    EXPECT_EQ(f.scheduler.runningRoom(1), nullptr);
  }
}

// The connection of player 1 is answering for seat 2 when it reconnects. The usual reconnect
// notifications come first, then the switch to the seat being asked, and the open packet is sent
// once more.
TEST(Request, AReconnectWhileAnsweringForAnotherSeatGetsThatPacketAgain) {
  RequestFixture f;
  FakeRoom& native = f.begin(2, [&](ServerTestRoom& room) {
    room.seat(1).serverplayer = room.seat(0).serverplayer;
    Request req(room.seat(1), "PlayCard");
    req.setData(room.seat(1), "for 2");
    req.ask();
  });
  FakeServerPlayer& p1 = f.player(native, 0);
  p1.setNotReadyPolls(100);
  f.start(1);
  ASSERT_EQ(p1.requests().size(), 1u);
  // Drops the original packet, so the one found below can come only from the reconnect.
  p1.clearRecords();

  auto& room = static_cast<RequestRoom&>(*f.scheduler.runningRoom(1));
  room.playerReconnect(1);
  EXPECT_EQ(p1.notifiedCommands(),
            (Texts{"Reconnect", "RoomOwner", "PropertyUpdate", "ChangeSelf"}));
  ASSERT_EQ(p1.requests().size(), 1u);
  EXPECT_EQ(decodeCbor(p1.requests()[0].data), Value("for 2"));
  // The re-send must leave the player marked as thinking, since the request is still open.
  EXPECT_TRUE(p1.thinking());
}

// makeReply looks up the handler by command. "AskForChoice" has none and gives a cancel;
// "PlayCard" has one, but its empty reply is turned into a cancel as well.
TEST(Request, TheAIBaseCancelsCommandsWithoutAHandler) {
  RequestFixture f;
  Value reply;
  Value handled;
  std::string text;
  f.begin(1, [&](ServerTestRoom& room) {
    TestAI ai(room.seat(0), f, Value(""));
    ai.command = "AskForChoice";
    reply = ai.makeReply();
    ai.command = "PlayCard";
    handled = ai.makeReply();
    text = ai.toString();
  });
  f.start(1);
  EXPECT_EQ(reply, Value("__cancel"));
  EXPECT_EQ(handled, Value("__cancel"));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("Base.AI: ", 0), 0u);
}

}  // namespace
}  // namespace qd

namespace qd {
namespace {

// The reply is ready from the beginning, yet the breakpoint stops the first pass before the seat
// is polled. Its entry is removed when it hits, so the next resume polls normally and the request
// finishes.
TEST(Request, ATestBreakpointHoldsThePollOnceForItsSeatCommandAndPayload) {
  RequestFixture f;
  FakeRoom& native = f.begin(1, [&](ServerTestRoom& room) {
    auto bp = std::make_shared<RequestBreakpoint>([](const Value& p) { return p == Value(7); });
    // An entry names the player id, the command and the breakpoint, whose predicate then checks
    // the payload; here all three match the request for 7.
    room.setTag("__test_breakpoints", Value::list({Value::list({1, "PlayCard", Value(bp)})}));
    Request req(room.seat(0), "PlayCard");
    req.setData(room.seat(0), 7);
    req.ask();
    f.note("answered " + req.result[1].asText());
    f.note("entries " + std::to_string(room.getTag("__test_breakpoints").size()));
  });
  f.player(native, 0).addReply(cbor("go"));
  f.start(1);
  EXPECT_TRUE(f.trace.empty());
  // Zero polls shows that the hold comes before the connection is read, so the waiting reply is
  // not lost.
  EXPECT_EQ(f.player(native, 0).polls(), 0);
  (void)f.scheduler.resumeRoom(1);
  ASSERT_GE(f.trace.size(), 2u);
  EXPECT_EQ(f.trace[0], "answered go");
  EXPECT_EQ(f.trace[1], "entries 0");
}

}  // namespace
}  // namespace qd
