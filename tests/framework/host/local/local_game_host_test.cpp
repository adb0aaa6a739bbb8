// The local host's pieces: the virtual clock and its timers, the stores in
// memory and on disk, the scripted seats with their computer-player
// fallback, request time-outs on the virtual clock, and the texts it builds.
#include "framework/host/local/local_game_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/client/client_base.h"
#include "framework/core/codec.h"
#include "framework/core/error.h"
#include "framework/host/fake_server_host.h"
#include "framework/host/local/client_recorder.h"
#include "framework/host/local/local_room.h"
#include "framework/host/local/local_store.h"
#include "framework/host/local/virtual_clock.h"
#include "framework/host/memory_host_services.h"
#include "framework/server/ai_base.h"
#include "framework/server/game_logic.h"
#include "framework/server/request.h"
#include "framework/server/server_room_base.h"
#include "framework/startup.h"

namespace qd::testing {
namespace {

using Scene = std::function<void(ServerRoomBase& room)>;

// The framework's client layer with the least a board game adds.
class BareClient final : public ClientBase {
 public:
  explicit BareClient(NativeClient& native) : ClientBase(native) {}
  bool isObserving() const override { return observing_; }
  void setObserving(bool flag) override { observing_ = flag; }
  // The replay and see-all modes are fixed at off: their setters drop the argument, so the getters
  // go on answering false.
  bool isReplaying() const override { return false; }
  void setReplaying(bool) override {}
  bool isReplayingShow() const override { return false; }
  void setReplayingShow(bool) override {}
  bool seesAllCards() const override { return false; }
  void setSeesAllCards(bool) override {}
  void clearResponsePattern() override {}
  std::vector<std::string>& disabledPacks() override { return disabled_; }
  void resetAlivePlayers() override {}
  std::unique_ptr<PlayerBase> createPlayer(NativeClientPlayer& native) override {
    return std::make_unique<ClientPlayerBase>(native);
  }

 private:
  bool observing_ = false;
  std::vector<std::string> disabled_;
};

// A local host on a bare engine whose rooms play a scene as their game;
// the client is the framework's own.
class SceneHost {
 public:
  explicit SceneHost(Scene scene) : scene_(std::move(scene)) {
    instance_->engine().fallback_room_klass = &roomClass_;
    instance_->engine().fallback_client_klass = &clientClass_;
  }
  // The engine keeps pointers to two members of this object. Members are destroyed in reverse
  // order, so roomClass_ and clientClass_ go before instance_; without this reset the engine would
  // hold dangling pointers while it is torn down.
  ~SceneHost() {
    instance_->engine().fallback_room_klass = nullptr;
    instance_->engine().fallback_client_klass = nullptr;
  }

  LocalGameResult play(LocalGameOptions options) {
    return local_.play(options, [this](const std::string& line) { lines.push_back(line); });
  }
  std::vector<std::string> warnings() const { return memory_.logsAt(LogLevel::Warning); }
  VirtualClock& clock() { return clock_; }

  std::vector<std::string> lines;

 private:
  class SceneLogic final : public GameLogic {
   public:
    SceneLogic(ServerRoomBase& room, const Scene& scene) : GameLogic(room), scene_(scene) {}
    void run() override {
      // The local variable hides the method of the same name even inside its own initializer,
      // hence the explicit this.
      auto& room = static_cast<ServerRoomBase&>(this->room());
      room.game_started = true;
      // The game lasts as long as this call. A scene that simply returns ends the game as finished
      // with no winners, and one that throws ends it with an error.
      scene_(room);
    }

   private:
    // Refers to the scene held by the SceneHost, which therefore has to outlive each room it
    // makes.
    const Scene& scene_;
  };

  Scene scene_;
  // The order of these members matters: host_ refers to clock_ and memory_, and instance_ and
  // local_ are built on host_, so each must be declared after what it uses.
  VirtualClock clock_;
  MemoryHostServices memory_{"/game"};
  ClockedHostServices host_{memory_, clock_};
  std::unique_ptr<Instance> instance_ = startup({.host = &host_});
  // Both lambdas keep a pointer to this SceneHost, so the object must stay at one address while
  // rooms can still be made.
  RoomClass roomClass_{"SceneRoom", [this](NativeRoom& native) {
                         auto room = std::make_unique<ServerRoomBase>(native);
                         room->logic_klass = [this](ServerRoomBase& r) {
                           return std::make_unique<SceneLogic>(r, scene_);
                         };
                         room->logic_klass_first = true;
                         return room;
                       }};
  ClientClass clientClass_{
      "SceneClient", [](NativeClient& native) { return std::make_unique<BareClient>(native); }};
  LocalGameHost local_{host_};
};

// A computer player that answers every command with the text "robot".
class RobotAnswer final : public AI {
 public:
  explicit RobotAnswer(ServerPlayerBase& seat, std::vector<std::string> commands) : AI(seat) {
    // Only the commands listed get a handler, so a test decides which requests this player can
    // answer.
    for (const std::string& c : commands)
      setHandler(c, [](AI&, const Value&) { return Value("robot"); });
  }
};

// Sends one command to one seat and waits for the result. Without a reply the result is "default",
// which tells a time-out apart from a computer player's "robot".
Value ask(ServerPlayerBase& seat, std::string_view command) {
  Request request(seat, std::string(command));
  request.setDefaultReply(seat, Value("default"));
  return request.getResult(seat);
}

std::string cbor(const Value& v) { return encodeCbor(v); }

TEST(LocalGameHost, VirtualClockFiresByDueTimeThenStartOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<int64_t, std::string>> timers;  // ms, reason
    std::vector<std::string> fired;
    int64_t endMs;
  };
  // A negative delay counts as 0: "neg" is due at the same moment as "zero", was started after it
  // and so fires second, with the clock still at its start.
  const Case kCases[] = {
      {"in due order", {{300, "c"}, {100, "a"}, {200, "b"}}, {"a", "b", "c"}, 300},
      {"two due at once: start order", {{50, "x"}, {50, "y"}, {10, "w"}}, {"w", "x", "y"}, 50},
      {"a delay of 0 and a negative one", {{0, "zero"}, {-5, "neg"}}, {"zero", "neg"}, 0},
  };
  // One clock, restarted before each case, runs every case twice: from the
  // second case on, the timers are the recycled ones of earlier cases.
  VirtualClock reused;
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      reused.restart();
      // The arguments are the delay in milliseconds, the room id and the reason; the room id plays
      // no part in the firing order.
      for (const auto& [ms, reason] : c.timers) reused.start(ms, 1, reason);
      std::vector<std::string> fired;
      while (auto f = reused.next()) fired.push_back(f->reason);
      EXPECT_EQ(fired, c.fired);
      // The clock counts microseconds and the table milliseconds: the first case ends at 300 ms,
      // so 300,000 past the start. Taking a timer with next moves the clock to its due time.
      EXPECT_EQ(reused.now() - VirtualClock::kStartUs, c.endMs * 1000);
    }
  }
  // A cancelled timer never fires, and time does not go back for a timer
  // started later with a shorter delay (which takes a cancelled one's node).
  VirtualClock clock;
  const auto gone = clock.start(10, 1, "gone");
  clock.start(20, 1, "kept");
  EXPECT_TRUE(clock.cancel(gone));
  // Cancelling twice is harmless, and the false result tells the caller that the timer was already
  // gone.
  EXPECT_FALSE(clock.cancel(gone));
  EXPECT_EQ(clock.next()->reason, "kept");
  clock.start(5, 2, "later");
  const auto later = clock.next();
  EXPECT_EQ(later->roomId, 2);
  // The delay counts from the moment of starting: the clock stood at 20 ms after "kept", so 5 ms
  // more gives 25,000 microseconds.
  EXPECT_EQ(clock.now() - VirtualClock::kStartUs, 25'000);
  EXPECT_FALSE(clock.next().has_value());
}

TEST(LocalGameHost, ARemovedRobotStaysAliveAndItsIdIsNotGivenAgain) {
  VirtualClock clock;
  LocalStore store;
  LocalRoom room(1, clock, store, "\xa0", 15);
  NativeServerPlayer* first = room.addNpc();
  NativeServerPlayer* second = room.addNpc();
  room.removeNpc(*first);
  // The pointer must still be usable after the removal, since game code may hold on to a player
  // who has left. Robot ids count down from -1, so the two here are -1 and -2, and the next one is
  // -3 although -1 has been removed.
  EXPECT_EQ(first->getId(), -1);
  EXPECT_EQ(room.addNpc()->getId(), -3);
  // A robot can be removed only once; the second attempt throws, while the other robot can still
  // be removed below.
  EXPECT_THROW(room.removeNpc(*first), Error);
  room.removeNpc(*second);
}

TEST(LocalGameHost, RequestTimesOutOnTheVirtualClockWithoutWaiting) {
  int64_t asked = 0;
  int64_t answered = 0;
  Value result;
  SceneHost host([&](ServerRoomBase& room) {
    // An online connection that never answers: only the request timer
    // ends the request.
    ServerPlayerBase& seat = room.seat(0);
    FakeServerPlayer silent(1, "p1");
    // The number of polls is set so high that the connection does not become ready before the
    // request times out.
    silent.setNotReadyPolls(1 << 30);
    NativeServerPlayer* own = std::exchange(seat.serverplayer, &silent);
    // While a game is played, hostServices() reads the virtual clock, so the difference of the two
    // readings is game time and not real time.
    asked = hostServices().GetMicroSecond();
    result = ask(seat, "PlayCard");
    answered = hostServices().GetMicroSecond();
    seat.serverplayer = own;
    // A delay completes at once on the virtual clock.
    room.delay(2500);
  });
  const LocalGameResult r = host.play({.seats = 2, .timeout = 20});
  ASSERT_TRUE(r.finished) << r.error;
  EXPECT_EQ(result, Value("default"));
  // The limit is the 20 seconds asked for plus 500 ms: 20,500 ms, or 20,500,000 microseconds.
  EXPECT_EQ(answered - asked, (20 * 1000 + 500) * 1000);
  EXPECT_EQ(host.clock().now() - answered, 2500 * 1000);
  EXPECT_EQ(r.winners, "");
}

TEST(LocalGameHost, ScriptedSeatAnswersFromItsScriptElseItsComputerPlayer) {
  const Value card = Value::map({{"card", 5}, {"targets", Value::list({2})}});
  std::vector<Value> results;
  SceneHost host([&](ServerRoomBase& room) {
    ServerPlayerBase& seat = room.seat(0);
    // The robot has a handler for AskForChoice alone, so the answer to PlayCard below can come
    // only from the script.
    seat.ai = std::make_unique<RobotAnswer>(seat, std::vector<std::string>{"AskForChoice"});
    // Not the script's next command: the computer player answers, with one
    // warning for the entry however often it is passed over.
    results.push_back(ask(seat, "AskForChoice"));
    results.push_back(ask(seat, "AskForChoice"));
    // The two requests before this one passed over the script's entry without using it up, so it
    // is still there to match.
    results.push_back(ask(seat, "PlayCard"));
    // The script is used up: one warning more, then the computer player.
    results.push_back(ask(seat, "AskForChoice"));
    results.push_back(ask(seat, "AskForChoice"));
  });
  LocalGameOptions options{.seats = 2};
  // Scripts go by seat number, counted from 1, while room.seat counts from 0: this one is for
  // room.seat(0). Replies are given in CBOR and come back decoded, so the result compares equal to
  // card.
  options.scripts[1] = {{"PlayCard", cbor(card)}};
  const LocalGameResult r = host.play(options);
  ASSERT_TRUE(r.finished) << r.error;
  EXPECT_EQ(results, (std::vector<Value>{Value("robot"), Value("robot"), card, Value("robot"),
                                         Value("robot")}));
  const std::vector<std::string> warnings = host.warnings();
  // Four requests went to the computer player but gave two warnings: one for the entry passed over
  // twice, one for the script used up and then asked twice more.
  ASSERT_EQ(warnings.size(), 2U) << ::testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find("next entry is PlayCard, not AskForChoice"), std::string::npos);
  EXPECT_NE(warnings[1].find("used up"), std::string::npos);
}

TEST(LocalGameHost, RobotSeatsAreTrusteesSoARoomOfRobotsPlaysOn) {
  std::vector<PlayerState> states;
  SceneHost host([&](ServerRoomBase& room) {
    for (ServerPlayerBase* s : room.serverPlayers()) states.push_back(s->serverplayer->getState());
    // With robots in all seats the game must still get past a delay and reach the end that names
    // the winner.
    room.delay(10);
    room.gameOver("2");
  });
  const LocalGameResult r = host.play({.seats = 3});
  ASSERT_TRUE(r.finished) << r.error;
  EXPECT_EQ(states, (std::vector<PlayerState>{Player_Trust, Player_Trust, Player_Trust}));
  EXPECT_EQ(r.winners, "2");
  ASSERT_EQ(r.seats.size(), 3U);
  // The result lists seats from index 0 while their ids start at 1, so index 1 holds id 2.
  EXPECT_EQ(r.seats[1].id, 2);
}

TEST(LocalGameHost, AGameThatFailsBreaksOffWithItsError) {
  // The exception does not leave play: it comes back as the error text of a result that is not
  // finished.
  SceneHost host([](ServerRoomBase&) { throw Error("the scene fell over"); });
  const LocalGameResult r = host.play({.seats = 2});
  EXPECT_FALSE(r.finished);
  EXPECT_NE(r.error.find("the scene fell over"), std::string::npos) << r.error;
}

TEST(LocalGameHost, SameSeedSameRoomDraws) {
  const auto draws = [](std::optional<int64_t> seed) {
    std::vector<int64_t> out;
    // Each call builds a new host, so equal draws can come only from the seed and not from state
    // left by an earlier game.
    SceneHost host([&](ServerRoomBase& room) {
      for (int i = 0; i < 4; ++i) out.push_back(room.random(1, 1'000'000));
    });
    // A fatal assertion needs a function that returns void; this lambda returns the draws, so the
    // check is a non-fatal one.
    EXPECT_TRUE(host.play({.seats = 2, .seed = seed}).finished);
    return out;
  };
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
}

class LocalStoreFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qd_local_store_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    // Copies the bytes as they are, white space included, up to the end of the stream; a file that
    // cannot be opened reads as an empty text.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void write(const std::filesystem::path& p, std::string_view text) {
    std::ofstream(p) << text;
  }

  MemoryHostServices host_{"/game"};
  // Declared after host_ so that it is undone first. While it is in place, warnings from a store
  // land in host_, where the tests count them.
  ScopedHostServices scoped_{host_};
  std::filesystem::path dir_;
};

TEST_F(LocalStoreFiles, RoundTripInMemoryAndOnDisk) {
  LocalStore memory;
  // The result is false although the text was stored, as the next line shows, so it must not be
  // read as a success flag.
  EXPECT_FALSE(memory.save("k", R"({"a":1})"));
  EXPECT_EQ(memory.load("k"), R"({"a":1})");
  EXPECT_EQ(memory.load("missing"), "{}");

  // The folder "sub" does not exist yet; saving has to create it.
  const auto file = dir_ / "sub" / "global.json";
  {
    LocalStore disk(file);
    EXPECT_FALSE(disk.save("", R"([1,"two"])"));
    disk.save("k", R"({"x":"y\n"})");
    disk.save("k", R"({"x":"z"})");
  }
  // The first store is gone by now, so whatever this one returns was read from the file. For "k"
  // that is the second text saved, which replaced the first.
  LocalStore again(file);
  EXPECT_EQ(again.load(""), R"([1,"two"])");
  EXPECT_EQ(again.load("k"), R"({"x":"z"})");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "sub" / "global.json.tmp"));
  EXPECT_TRUE(host_.logsAt(LogLevel::Warning).empty());
}

TEST_F(LocalStoreFiles, ACorruptFileGivesAWarningAndAnEmptyStore) {
  // Three ways to be unusable: no JSON at all, JSON that is not an object, and an object whose
  // value is a number.
  const char* kTexts[] = {"{not json", "[1,2]", R"({"k": 3})"};
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    // Drops the warnings of the previous text, so that the count of one below holds for each case
    // by itself.
    host_.clearCaptured();
    write(dir_ / "bad.json", text);
    LocalStore store(dir_ / "bad.json");
    EXPECT_EQ(store.load("k"), "{}");
    ASSERT_EQ(host_.logsAt(LogLevel::Warning).size(), 1U);
    EXPECT_NE(host_.logsAt(LogLevel::Warning)[0].find("bad.json"), std::string::npos);
  }
}

TEST_F(LocalStoreFiles, AnInterruptedWriteLeavesTheOldFile) {
  const auto file = dir_ / "global.json";
  LocalStore store(file);
  store.save("k", "1");
  const std::string before = read(file);
  // The temporary file cannot be made: the write stops before the rename.
  std::filesystem::create_directories(dir_ / "global.json.tmp" / "blocked");
  // A non-empty folder now stands where the temporary file should go. The save must not throw: it
  // leaves the old file byte for byte and logs one warning.
  store.save("k", "2");
  EXPECT_EQ(read(file), before);
  EXPECT_EQ(host_.logsAt(LogLevel::Warning).size(), 1U);
  // Reads through a new store, because the one above may hold the newer text in memory; only the
  // file's content is in question here.
  EXPECT_EQ(LocalStore(file).load("k"), "1");
}

TEST(LocalGameHost, TextsItBuilds) {
  struct Case {
    std::string_view in, out;
  };
  // Tags vanish, entities become their characters and a line break becomes a space. A tag that is
  // never closed swallows the rest, so "unclosed <b" keeps only "unclosed " with its space.
  const Case kMarkup[] = {
      {R"(<font color="#0598BC"><b>Liu Bei</b></font> uses <b>slash</b>)", "Liu Bei uses slash"},
      {"a &lt;b&gt; &amp; c", "a <b> & c"},
      {"two\nlines", "two lines"},
      {"unclosed <b", "unclosed "},
  };
  for (const Case& c : kMarkup) EXPECT_EQ(stripMarkup(c.in), c.out) << c.in;
  // Separators and a leading dot are written as % and two hex digits, so a name can neither leave
  // its folder nor be hidden; later dots stay. The percent sign is escaped too, or a plain "%2e"
  // in a name would look like an escaped dot.
  const Case kNames[] = {
      {"../../etc/passwd", "%2e.%2f..%2fetc%2fpasswd"},
      {".hidden", "%2ehidden"},
      {R"(a\b)", "a%5cb"},
      {"100%", "100%25"},
      {"", "record"},
      {"1767225600.seat 1.aaa_role_mode.liubei.lord.win",
       "1767225600.seat 1.aaa_role_mode.liubei.lord.win"},
  };
  for (const Case& c : kNames) EXPECT_EQ(recordFileName(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qd::testing
