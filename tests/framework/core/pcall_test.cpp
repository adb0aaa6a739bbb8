// The guarded call and the verbose debug log.
#include "framework/core/pcall.h"

#include <gtest/gtest.h>

#include <regex>
#include <tuple>

#include "framework/core/coroutine.h"
#include "framework/core/debug_log.h"
#include "framework/core/error.h"
#include "framework/host/memory_host_services.h"

// The fixture is named after the suite, so the guarded call is written
// qd::Pcall here.
namespace {

using qd::ControlFlow;
using qd::convertColourTags;
using qd::Coroutine;
using qd::Error;
using qd::LogLevel;
using qd::MemoryHostServices;
using qd::ScopedHostServices;
using qd::setTraceProvider;
using qd::TraceProvider;
using qd::Value;
using qd::ValueList;
using qd::verbose;

// Derives from ControlFlow and not from Error. That base is what lets it pass through the guarded
// call, where an ordinary error would be logged and stopped.
struct Kill : ControlFlow {
  const char* name() const noexcept override { return "kill"; }
};

class Pcall : public ::testing::Test {
 protected:
  MemoryHostServices host_;
  ScopedHostServices guard_{host_};
};

TEST_F(Pcall, PassesResultsThrough) {
  // Arguments after the function are handed on to it, and several results travel as one tuple
  // inside the optional.
  auto three = qd::Pcall([](int a) { return std::tuple(a, std::string("two"), 3.5); }, 1);
  ASSERT_TRUE(three.has_value());
  EXPECT_EQ(*three, std::tuple(1, std::string("two"), 3.5));

  int calls = 0;
  // A function without a result still reports whether it finished, as a value that can be tested
  // like a bool.
  EXPECT_TRUE(qd::Pcall([&] { ++calls; }));
  EXPECT_EQ(calls, 1);

  // A result that cannot be copied has to be moved all the way out of the guard.
  std::unique_ptr<int> moved = *qd::Pcall([] { return std::make_unique<int>(7); });
  EXPECT_EQ(*moved, 7);
  EXPECT_TRUE(host_.logs().empty());
}

TEST_F(Pcall, LogsOneCriticalBlockAndGivesNothing) {
  auto r = qd::Pcall([]() -> int { throw Error("boom"); });
  EXPECT_FALSE(r.has_value());
  // Any standard exception is handled like Error. With no trace provider installed, the trace is
  // the single line [native code].
  EXPECT_FALSE(qd::Pcall([] { throw std::runtime_error("void boom"); }));
  ASSERT_EQ(host_.logs().size(), 2u);
  EXPECT_EQ(host_.logs()[0].level, LogLevel::Critical);
  EXPECT_EQ(host_.logs()[0].text, "boom\nstack traceback:\n\t[native code]");
  EXPECT_EQ(host_.logs()[1].text, "void boom\nstack traceback:\n\t[native code]");
}

TEST_F(Pcall, TraceComesFromTheInstalledProvider) {
  // Each line of the provider's text is indented by a tab, and its closing newline must not add an
  // empty line to the log.
  TraceProvider previous =
      setTraceProvider([] { return std::string("GameEvent.Damage #12\nskill steady_hand\n"); });
  qd::Pcall([] { throw Error("bad target"); });
  // Put back before the assertions: a failing ASSERT returns at once and would leave this provider
  // in place for later tests.
  setTraceProvider(std::move(previous));
  ASSERT_EQ(host_.logs().size(), 1u);
  EXPECT_EQ(host_.logs()[0].text,
            "bad target\nstack traceback:\n\tGameEvent.Damage #12\n\tskill steady_hand");
}

TEST_F(Pcall, ControlFlowAndForeignExceptionsPassThrough) {
  EXPECT_THROW(qd::Pcall([] { throw Kill(); }), Kill);
  // An int does not derive from std::exception, so the guard lets it through without a log line.
  EXPECT_THROW(qd::Pcall([] { throw 42; }), int);
  // Nested guards do not stop it either.
  EXPECT_THROW(qd::Pcall([] { qd::Pcall([] { throw Kill(); }); }), Kill);
  EXPECT_TRUE(host_.logs().empty());
}

// A guarded function may suspend its coroutine and be resumed, and the
// forced unwind of a coroutine closed while suspended inside it is not
// swallowed: the code after the suspension never runs, nothing is logged.
TEST_F(Pcall, LetsTheCoroutineSuspendAndDoesNotSwallowItsUnwind) {
  std::optional<int64_t> result;
  Coroutine resumed([&](ValueList) {
    // The value 5 passed to the second resume becomes the result of yield, then of the guarded
    // function, and so arrives in result. Up to that point result stays empty, because the guarded
    // call has not returned.
    result = qd::Pcall([] { return Coroutine::yield({Value("waiting")}).at(0).asInt(); });
    return ValueList{};
  });
  EXPECT_EQ(resumed.resume(), ValueList{Value("waiting")});
  EXPECT_FALSE(result.has_value());
  resumed.resume({Value(5)});
  EXPECT_EQ(result, 5);
  EXPECT_EQ(resumed.status(), Coroutine::Status::Dead);

  bool ranAfterSuspension = false;
  bool pcallReturned = false;
  Coroutine closed([&](ValueList) {
    qd::Pcall([&] {
      Coroutine::yield();
      ranAfterSuspension = true;
    });
    pcallReturned = true;
    return ValueList{};
  });
  // Runs up to the yield, so that close finds the coroutine suspended inside the guard and has to
  // unwind through it.
  closed.resume();
  closed.close();
  EXPECT_EQ(closed.status(), Coroutine::Status::Dead);
  EXPECT_FALSE(ranAfterSuspension);
  EXPECT_FALSE(pcallReturned);
  EXPECT_TRUE(host_.logs().empty());
}

TEST_F(Pcall, ColourTagsBecomeTerminalEscapes) {
  struct Case {
    std::string_view text, converted;
  };
  // A closing tag of either kind becomes a reset, but </b></font> side by side gives one reset and
  // not two. Black becomes a reset as well instead of a colour of its own.
  const Case kCases[] = {
      {R"(<font color="#0598BC"><b>x</b></font>)", "\x1b[34m\x1b[1mx\x1b[0m"},
      {R"(<font color='#BE2020'>a</font>b)", "\x1b[31ma\x1b[0mb"},
      {R"(<font color="grey">g</b>)", "\x1b[90mg\x1b[0m"},
      {"1<br>2<br/>3<br />4", "1\n2\n3\n4"},
      {R"(<font color="black">plain</font>)", "\x1b[0mplain\x1b[0m"},
      {"no tags", "no tags"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(convertColourTags(c.text), c.converted);
  }
}

TEST_F(Pcall, VerboseLinesCarryProcessorTime) {
  verbose(0, "level %d: %s", 0, R"(<font color="red">hit</font>)");
  verbose(1, "plain");
  ASSERT_EQ(host_.printed().size(), 2u);
  // The time is padded with spaces on the left to 12 characters: 0.001234 takes 8 and gets 4
  // spaces. The closing bracket therefore always stands at position 13.
  const std::regex line(R"(\[ *\d+\.\d{6}\] (.*))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(host_.printed()[0], m, line)) << host_.printed()[0];
  EXPECT_EQ(host_.printed()[0].find(']'), 13u);  // "[" + 12 characters
  EXPECT_EQ(m[1].str(), "level 0: \x1b[31mhit\x1b[0m");
  ASSERT_TRUE(std::regex_match(host_.printed()[1], m, line));
  EXPECT_EQ(m[1].str(), "plain");
}

TEST_F(Pcall, DumpsPrintValues) {
  qd::pt(Value::map({{"a", 1}, {2, "b"}}));
  qd::pt(Value::list({"x"}));
  // Each entry is printed on a line of its own, key and value parted by a tab. Strings are quoted
  // as values but not as keys, and list positions count from 1.
  EXPECT_EQ(host_.printed(), (std::vector<std::string>{"a\t1", "2\t\"b\"", "1\t\"x\""}));
}

}  // namespace
