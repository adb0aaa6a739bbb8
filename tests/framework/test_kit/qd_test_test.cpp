// The self-test kit: prepared replies, routing to the in-process client with
// the server room and Self put aside, reply records, the n-th-call condition,
// scenes played in the harness room with waits and breakpoints, the skill
// gain through the room, and the registered self-tests run under CTest.
#include "framework/test_kit/qd_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/host/self_test.h"
#include "framework/server/request.h"
#include "framework/server/server_player_base.h"
#include "framework/server/server_room_base.h"
#include "framework/startup.h"
#include "ovra/core/card_types.h"
#include "ovra/init.h"
#include "packages/builtin_packages.h"
#include "tests/framework/test_kit/counting_player.h"

namespace qd {
namespace {

using Texts = std::vector<std::string>;
using Packet = FakeClient::Packet;

std::string cbor(const Value& v) { return encodeCbor(v); }

Texts poll(FakeServerPlayer& p, int n) {
  Texts out;
  for (int i = 0; i < n; ++i) out.push_back(p.waitForReply(0));
  return out;
}

// "command/request" or "command/notify" of each packet the client got.
Texts received(const FakeClient& client) {
  Texts out;
  for (const Packet& p : client.packets()) {
    out.push_back(p.command + (p.isRequest ? "/request" : "/notify"));
  }
  return out;
}

// Restores ClientSelf after a test that sets it.
struct ClientSelfReset {
  ~ClientSelfReset() { setClientSelf(nullptr); }
};

TEST(SelfTestKit, PreparedRepliesComeOldestFirstThenCancel) {
  QdTest t;
  FakeServerPlayer& watched = t.connection(1);
  FakeServerPlayer& unwatched = t.connection(2);

  QdTest::setNextReplies(watched, {"stale"});
  // A new list replaces the old one.
  QdTest::setNextReplies(watched, {1, "__cancel", QdTest::ReplyCard(3, {2})});
  EXPECT_EQ(t.client()._reply_list.size(), 3u);
  EXPECT_EQ(poll(watched, 5), (Texts{cbor(1), cbor("__cancel"), cbor(QdTest::ReplyCard(3, {2})),
                                     "__cancel", "__cancel"}));

  // A seat nobody watches answers from its own queue, then cancels too.
  EXPECT_EQ(unwatched.waitForReply(0), "__cancel");
  QdTest::setNextReplies(unwatched, {"x"});
  EXPECT_TRUE(t.client()._reply_list.empty());
  EXPECT_EQ(poll(unwatched, 2), (Texts{cbor("x"), "__cancel"}));
}

TEST(SelfTestKit, NotificationsReachOnlyTheClientWhoseOwnPlayerIsTheTarget) {
  // Client b's own player is 2; it also watches connection 1.
  FakeClient b(2, "p2");
  FakeServerPlayer p1(1), p2(2);
  p1.setRouter(&b);
  p2.setRouter(&b);

  p1.doNotify("ToOne", "");
  p1.doRequest("AskOne", "", 15, 0);
  p2.doNotify("ToTwo", "");
  EXPECT_EQ(received(b), (Texts{"AskOne/request", "ToTwo/notify"}));

  // An unknown id keeps the own player.
  b.changeSelf(99);
  ASSERT_NE(b.getSelf(), nullptr);
  EXPECT_EQ(b.getSelf()->getId(), 2);

  b.addPlayer(1, "p1", "avatar");
  b.changeSelf(1);
  p1.doNotify("ToOneNow", "");
  p2.doNotify("ToTwoNow", "");
  // Forgetting the own player leaves the client without one: requests only.
  b.removePlayer(1);
  EXPECT_EQ(b.getSelf(), nullptr);
  p1.doNotify("Lost", "");
  p1.doRequest("StillAsked", "", 15, 0);
  EXPECT_EQ(received(b),
            (Texts{"AskOne/request", "ToTwo/notify", "ToOneNow/notify", "StillAsked/request"}));
  // The server side keeps its own record of everything.
  EXPECT_EQ(p1.notifiedCommands(), (Texts{"ToOne", "ToOneNow", "Lost"}));
}

// A fake host keeps no game time; a client made with a player factory gets
// its players from it, its own player included.
TEST(SelfTestKit, FakePlayersKeepNoGameTimeAndTheFactoryMakesEveryPlayer) {
  FakeClient plain(1);
  plain.getSelf()->addTotalGameTime(30);
  plain.addPlayer(2, "p2", "a").addTotalGameTime(5);
  EXPECT_EQ(plain.getSelf()->getTotalGameTime(), 0);
  EXPECT_EQ(plain.players.at(2)->getTotalGameTime(), 0);

  FakeClient counting(1, "me", "a", testing::countingPlayers());
  counting.getSelf()->addTotalGameTime(30);
  counting.addPlayer(2, "p2", "a").addTotalGameTime(5);
  EXPECT_EQ(counting.getSelf()->getTotalGameTime(), 30);
  EXPECT_EQ(counting.players.at(2)->getTotalGameTime(), 5);
  // Seated again: the time starts from 0.
  counting.addPlayer(2, "p2", "a");
  EXPECT_EQ(counting.players.at(2)->getTotalGameTime(), 0);
}

TEST(SelfTestKit, ClientRunsWithoutTheServerRoomAsClientSelfAndBothComeBackAfterAThrow) {
  ClientSelfReset reset;
  QdTest t;
  struct Seen {
    std::string command;
    RoomBase* room;
    PlayerBase* self;
  };
  std::vector<Seen> seen;
  ClientEntryGuard entry([&](NativeClient&, std::string_view command, std::string_view, bool) {
    seen.push_back({std::string(command), RoomInstance(), Self()});
    if (command == "Boom") throw std::runtime_error("client broke");
  });

  bool checked = false;
  t.runInRoom([&](ServerRoomBase& room) {
    ServerPlayerBase& one = room.seat(0);
    ServerPlayerBase& two = room.seat(1);
    setClientSelf(&two);
    SelfGuard serverSelf(&one);
    seen.clear();  // what the start of play sent
    ASSERT_EQ(RoomInstance(), &room);

    one.doNotify("Fine", Value(1));
    EXPECT_EQ(RoomInstance(), &room);
    EXPECT_EQ(Self(), &one);
    EXPECT_THROW(one.serverplayer->doNotify("Boom", ""), std::runtime_error);
    EXPECT_EQ(RoomInstance(), &room);
    EXPECT_EQ(Self(), &one);
    EXPECT_THROW(one.serverplayer->doRequest("Boom", "", 15, 0), std::runtime_error);
    EXPECT_EQ(RoomInstance(), &room);
    EXPECT_EQ(Self(), &one);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].command, "Fine");
    for (const Seen& s : seen) {
      SCOPED_TRACE(s.command);
      EXPECT_EQ(s.room, nullptr);
      EXPECT_EQ(s.self, &two);
    }
    checked = true;
  });
  EXPECT_TRUE(checked);
  // An installed client takes the packets: nothing was recorded.
  EXPECT_TRUE(t.client().packets().empty());
}

TEST(SelfTestKit, ReplyRecords) {
  const auto ids = [](std::initializer_list<Value> v) { return Value::list(v); };
  const auto skill = [&](const char* name, Value targets, Value cards) {
    return Value::map(
        {{"card", Value::map({{"skill", name}, {"subcards", cards}})}, {"targets", targets}});
  };
  struct Case {
    const char* name;
    Value reply;
    Value expected;
  };
  const Case cases[] = {
      {"card", QdTest::ReplyCard(12, {2, 3}), Value::map({{"card", 12}, {"targets", ids({2, 3})}})},
      {"card without targets", QdTest::ReplyCard(12),
       Value::map({{"card", 12}, {"targets", ids({})}})},
      {"skill", QdTest::ReplyUseSkill("steady_hand", {3}, {40, 41}),
       skill("steady_hand", ids({3}), ids({40, 41}))},
      {"skill alone", QdTest::ReplyUseSkill("steady_hand"), skill("steady_hand", ids({}), ids({}))},
      {"players", QdTest::ReplyChoosePlayer({2, 4}),
       skill("choose_players_skill", ids({2, 4}), ids({}))},
      {"cards", QdTest::ReplyChooseCards({7}), skill("choose_cards_skill", ids({}), ids({7}))},
      {"discard", QdTest::ReplyDiscard({8, 9}), skill("discard_skill", ids({}), ids({8, 9}))},
      {"discard nothing", QdTest::ReplyDiscard(), skill("discard_skill", ids({}), ids({}))},
      {"cards and players", QdTest::ReplyChooseCardAndPlayers({2}, {5}),
       skill("ex__choose_skill", ids({2}), ids({5}))},
      {"cards and players, none", QdTest::ReplyChooseCardAndPlayers(),
       skill("ex__choose_skill", ids({}), ids({}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.reply, c.expected) << c.reply.toDebugString();
    // Keys in this order, as the client's reply would have them.
    ASSERT_TRUE(c.reply.isMap());
    EXPECT_EQ(c.reply.asMap().entries().front().first.toString(), "card");
  }
}

TEST(SelfTestKit, ClosureIsTrueOnItsNthCallOnly) {
  struct Case {
    int n;
    std::vector<bool> calls;
  };
  const Case cases[] = {
      {1, {true, false, false}},
      {3, {false, false, true, false, false}},
      {0, {false, false}},
      {-1, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    QdTest::Condition condition = QdTest::CreateClosure(c.n);
    std::vector<bool> got;
    for (size_t i = 0; i < c.calls.size(); ++i) {
      // Copies share the count, as a breakpoint copies its condition.
      QdTest::Condition copy = condition;
      got.push_back(i % 2 ? copy(Value()) : condition(Value()));
    }
    EXPECT_EQ(got, c.calls);
  }
}

TEST(SelfTestKit, SceneWaitsAreResumedAndASeatGetsItsQueuedReply) {
  QdTest t;
  QdTest::setNextReplies(t.connection(1), {QdTest::ReplyCard(7, {2})});
  t.nativeRoom().globalStore().put("record", R"({"wins": 3})");
  t.nativeRoom().globalStore().setAnswerLater(true);
  Value first, second, stored;
  bool after = false;
  const QdTest::RunState state = t.runInRoom([&](ServerRoomBase& room) {
    room.delay(500);
    stored = room.getGlobalSaveState("record");
    Request ask(room.seat(0), "PlayCard");
    ask.setData(room.seat(0), Value::list({"slash"}));
    first = ask.getResult(room.seat(0));
    // Nobody watches seat 2 and nothing is queued for it: its default.
    Request other(room.seat(1), "PlayCard");
    other.setDefaultReply(room.seat(1), "pass");
    second = other.getResult(room.seat(1));
    after = true;
  });
  EXPECT_EQ(state, QdTest::RunState::Finished);
  EXPECT_TRUE(t.finished());
  EXPECT_TRUE(after);
  EXPECT_EQ(t.nativeRoom().delays(), std::vector<int>{500});
  EXPECT_EQ(stored, Value::map({{"wins", 3}}));
  EXPECT_EQ(first, QdTest::ReplyCard(7, {2}));
  EXPECT_EQ(second, Value("pass"));
  std::vector<Packet> requests;
  for (const Packet& p : t.client().packets()) {
    if (p.isRequest) requests.push_back(p);
  }
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, "PlayCard");
  EXPECT_EQ(decodeCbor(requests[0].data), Value::list({"slash"}));
}

TEST(SelfTestKit, BreakpointStopsBeforeTheNthMatchingRequestSoTheTestCanAnswerIt) {
  QdTest t;
  t.setRoomBreakpoint(1, "PlayCard", QdTest::CreateClosure(2));
  // Another seat's and another command's requests do not count.
  t.setRoomBreakpoint(2, "Other", {});
  QdTest::setNextReplies(t.connection(1), {"r1"});
  std::vector<Value> results;
  const auto requestsSent = [&] {
    int n = 0;
    for (const Packet& p : t.client().packets()) n += p.isRequest ? 1 : 0;
    return n;
  };
  QdTest::RunState state = t.runInRoom([&](ServerRoomBase& room) {
    for (int i = 0; i < 3; ++i) {
      Request ask(room.seat(0), "PlayCard");
      ask.setDefaultReply(room.seat(0), "none");
      results.push_back(ask.getResult(room.seat(0)));
    }
  });
  ASSERT_EQ(state, QdTest::RunState::Stopped);
  EXPECT_FALSE(t.finished());
  // The second request is out and not yet polled.
  EXPECT_EQ(requestsSent(), 2);
  EXPECT_EQ(results, std::vector<Value>{Value("r1")});

  QdTest::setNextReplies(t.connection(1), {"r2"});
  state = t.resumeRoom();
  EXPECT_EQ(state, QdTest::RunState::Finished);
  // A breakpoint stops once; the third request found nothing queued.
  EXPECT_EQ(results, (std::vector<Value>{Value("r1"), Value("r2"), Value("none")}));
  EXPECT_EQ(requestsSent(), 3);
}

TEST(SelfTestKit, HarnessDroppedAtABreakpointUnwindsTheScene) {
  struct Mark {
    bool* unwound;
    ~Mark() { *unwound = true; }
  };
  bool unwound = false;
  bool ranOn = false;
  {
    QdTest t;
    t.setRoomBreakpoint(1, "PlayCard");
    ASSERT_EQ(t.runInRoom([&](ServerRoomBase& room) {
      Mark mark{&unwound};
      Request ask(room.seat(0), "PlayCard");
      ask.ask();
      ranOn = true;
    }),
              QdTest::RunState::Stopped);
    EXPECT_FALSE(unwound);
  }
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(ranOn);
}

TEST(SelfTestKit, SceneFailureEndsThePlayAndIsRaised) {
  QdTest t;
  bool ranOn = false;
  try {
    t.runInRoom([&](ServerRoomBase& room) {
      room.delay(10);
      throw std::runtime_error("expected 2 cards, got 1");
      ranOn = true;  // NOLINT: unreachable on purpose
    });
    ADD_FAILURE() << "the failure was not raised";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "expected 2 cards, got 1");
  }
  EXPECT_FALSE(ranOn);
  EXPECT_TRUE(t.finished());
  EXPECT_THROW(t.runInRoom([](ServerRoomBase&) {}), Error);
}

// A room whose skill gain and loss records what it is asked.
class SkillRoom final : public ServerRoomBase {
 public:
  using ServerRoomBase::ServerRoomBase;
  void handleAddLoseSkills(PlayerBase& player, std::span<const std::string> skill_names,
                           const AddLoseSkillsOptions& options) {
    calls.push_back({&player, {skill_names.begin(), skill_names.end()}, options});
  }

  struct Call {
    PlayerBase* player;
    Texts names;
    AddLoseSkillsOptions options;
  };
  std::vector<Call> calls;
};

TEST(SelfTestKit, RunAddSkillsGoesThroughTheRoomsGainAndLossInsideThePlay) {
  QdTest t({.makeRoom = [](NativeRoom& native) { return std::make_unique<SkillRoom>(native); }});
  auto& room = static_cast<SkillRoom&>(t.room());
  t.runInRoom([&](ServerRoomBase&) {
    QdTest::RunAddSkills(room, room.seat(1), "steady_hand||-loose|swift");
  });
  ASSERT_EQ(room.calls.size(), 1u);
  const SkillRoom::Call& call = room.calls[0];
  EXPECT_EQ(call.player, &room.seat(1));
  EXPECT_EQ(call.names, (Texts{"steady_hand", "-loose", "swift"}));
  EXPECT_EQ(call.options.source_skill, nullptr);
  EXPECT_TRUE(call.options.sendlog);
  EXPECT_FALSE(call.options.no_trigger);
  // Outside the play nothing is asked.
  EXPECT_THROW(QdTest::RunAddSkills(room, room.seat(0), "steady_hand"), Error);
  EXPECT_EQ(room.calls.size(), 1u);
}

// Skill self-tests run under CTest as under `quendrel selftest`, each as a
// test of its own named after it, so that a failing skill names itself. The
// names are read after the ruleset's start-up, which registers the tests,
// when the test program lists its tests (CTest's discovery) and when it runs.
const std::vector<std::string>& registeredSelfTests() {
  static const std::vector<std::string> names = [] {
    MemoryHostServices host{"/game"};
    auto instance = startup(withRuleset({.host = &host, .packages = &builtinPackageRegistry()}));
    std::vector<std::string> out;
    for (const SelfTest& test : selfTests().tests()) out.push_back(test.name);
    return out;
  }();
  return names;
}

std::string caseNameOf(std::string_view name) {
  std::string out;
  for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

// A test name of letters, digits and underscores ("steady_hand: draws" is
// steady_hand__draws); the position keeps two alike names apart.
std::string selfTestCaseName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = caseNameOf(info.param);
  const std::vector<std::string>& all = registeredSelfTests();
  const bool alike = std::any_of(all.begin(), all.begin() + static_cast<ptrdiff_t>(info.index),
                                 [&](const std::string& n) { return caseNameOf(n) == name; });
  if (name.empty() || alike) name += "_" + std::to_string(info.index);
  return name;
}

class RegisteredSelfTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RegisteredSelfTest, Passes) {
  MemoryHostServices host{"/game"};
  auto instance = startup(withRuleset({.host = &host, .packages = &builtinPackageRegistry()}));
  const std::span<const SelfTest> tests = selfTests().tests();
  auto it = std::find_if(tests.begin(), tests.end(),
                         [&](const SelfTest& t) { return t.name == GetParam(); });
  ASSERT_NE(it, tests.end()) << "no longer registered: " << GetParam();
  std::ostringstream report;
  const SelfTestSummary summary = runSelfTests(std::span<const SelfTest>(&*it, 1), report);
  EXPECT_EQ(summary.failed, 0) << report.str();
  EXPECT_EQ(summary.passed, 1);
}

INSTANTIATE_TEST_SUITE_P(Skill, RegisteredSelfTest, ::testing::ValuesIn(registeredSelfTests()),
                         selfTestCaseName);
// No skill carries a self-test yet: then there are no cases, which is fine.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RegisteredSelfTest);

}  // namespace
}  // namespace qd
