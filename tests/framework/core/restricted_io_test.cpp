// What content may touch: the path and mode checks of opening and running
// files, reading an opened file, and the clock.
#include "framework/core/restricted_io.h"

#include <gtest/gtest.h>

#include "framework/core/error.h"
#include "framework/host/memory_host_services.h"

namespace qd {
namespace {

// The tests compare these texts in full, so the message shows which check refused the call: path
// of open, path of dofile, or mode.
constexpr std::string_view kOpenRefusal = "Refusing open file that not in game directory";
constexpr std::string_view kRunRefusal = "Refusing dofile that not in game directory";
constexpr std::string_view kModeRefusal = "Cannot open a file with read-only mode";

// Runs f and turns its outcome into text that a table row can hold: the message of an Error, or ""
// when f returns normally. Exceptions of other types are not caught here and fail the test.
std::string errorOf(auto&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

class RestrictedIo : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.addFile("data/x.json", R"({"a":1})");
    host_.addFile("x", "top");
    host_.addFile("packages/a/x", "inner");
    // Units are registered under forbidden paths too. A refused dofile("../x") therefore proves
    // that the path check stopped it, not that there was nothing to run.
    for (const char* path : {"x", "packages/a/x", "../x", "C:/x", "a:b", "packages/a/../../x"}) {
      registerContentUnit(path, [path] { return ValueList{Value(std::string("ran ") + path)}; });
    }
  }
  // The units are registered through a free function and not through host_, so they are taken back
  // by hand. Both path lists must stay the same, or a unit is left registered after the test.
  void TearDown() override {
    for (const char* path : {"x", "packages/a/x", "../x", "C:/x", "a:b", "packages/a/../../x"}) {
      unregisterContentUnit(path);
    }
  }

  // Must stay declared before guard_: members are destroyed in reverse order, so the guard, which
  // refers to the host, ends first.
  MemoryHostServices host_{"/game"};
  ScopedHostServices guard_{host_};
};

// A row such as "/etc/x" with "w" breaks both rules and has to report the path. No mode, "r" and
// "rb" open the file.
TEST_F(RestrictedIo, PathIsCheckedBeforeMode) {
  struct Case {
    std::string_view path;
    std::optional<std::string_view> mode;
    std::string_view error;  // empty: opens
  };
  const Case kCases[] = {
      {"data/x.json", std::nullopt, ""},   {"data/x.json", "r", ""},
      {"data/x.json", "rb", ""},           {"data/x.json", "w", kModeRefusal},
      {"data/x.json", "r+", kModeRefusal}, {"data/x.json", "a", kModeRefusal},
      {"/etc/x", "w", kOpenRefusal},       {"/etc/x", std::nullopt, kOpenRefusal},
      {"../x", "w", kOpenRefusal},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::string(c.mode.value_or("(none)")));
    EXPECT_EQ(errorOf([&] { (void)io::open(c.path, c.mode); }), c.error);
  }
  EXPECT_EQ(io::open("data/x.json", "rb")->readAll(), R"({"a":1})");
}

// The check looks at the written path: "packages/.." is refused although it would lead back to the
// game folder, while the dots inside "x..y/z" do no harm.
TEST_F(RestrictedIo, BothFacilitiesRefuseThePathsOutsideTheGame) {
  struct Case {
    std::string_view path;
    bool allowed;
  };
  const Case kCases[] = {
      {"../x", false},        {"C:/x", false},
      {"a:b", false},         {"packages/a/../../x", false},
      {"packages/..", false}, {"/x", false},
      {"..x", false},  // begins with ".."
      {"./x", true},          {"packages/a/x", true},
      {"x..y/z", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(isInGameDirectory(c.path), c.allowed);
    EXPECT_EQ(errorOf([&] { (void)io::open(c.path); }), c.allowed ? "" : kOpenRefusal);
    std::string runError = errorOf([&] { (void)dofile(c.path); });
    if (c.allowed) {
      // Allowed does not mean present: no unit is registered for "x..y/z", so dofile may still
      // fail, but not with the path refusal.
      EXPECT_NE(runError, kRunRefusal);
    } else {
      EXPECT_EQ(runError, kRunRefusal);
    }
  }
  EXPECT_EQ(io::open("./x")->readAll(), "top");
  // Units are found by the tidied path: a leading "./" and a doubled "/" are dropped before the
  // lookup.
  EXPECT_EQ(dofile("./x"), ValueList{Value("ran x")});
  EXPECT_EQ(dofile("packages//a/x"), ValueList{Value("ran packages/a/x")});
}

TEST_F(RestrictedIo, MissingFilesGiveNoHandle) {
  EXPECT_EQ(io::open("data/none.json"), std::nullopt);
  EXPECT_EQ(io::open("data"), std::nullopt);  // a folder
  EXPECT_EQ(errorOf([] { dofile("data/none.lua"); }), "cannot open data/none.lua");
}

// Both "\r\n" and "\n" end a line and are stripped. A blank line reads as "" and the end of the
// file as nullopt, so a reading loop must test the optional and not the text. readAll returns only
// what the earlier reads left over.
TEST_F(RestrictedIo, ReadingAnOpenedFile) {
  host_.addFile("lines.txt", "one\r\ntwo\n\nlast");
  ReadOnlyFile f = *io::open("lines.txt");
  EXPECT_EQ(f.readLine(), "one");
  EXPECT_EQ(f.readLine(), "two");
  EXPECT_EQ(f.readLine(), "");
  EXPECT_EQ(f.readAll(), "last");
  EXPECT_EQ(f.readLine(), std::nullopt);
  f.close();
  EXPECT_FALSE(f.isOpen());
  EXPECT_EQ(f.readAll(), "");
}

TEST_F(RestrictedIo, ClockFunctions) {
  host_.setMicroSecond(1'700'000'000'123'456);
  EXPECT_EQ(os::getms(), 1'700'000'000'123'456);
  EXPECT_EQ(os::difftime(10, 4), 6.0);
  // Time 0 falls in 1969 or 1970 depending on the time zone, so only the length of the year is
  // checked.
  EXPECT_EQ(os::date("%Y", 0).size(), 4u);
  EXPECT_GT(os::time(), 1'600'000'000);
}

}  // namespace
}  // namespace qd
