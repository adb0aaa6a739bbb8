// Host services: the in-memory tree and clock, the local host on a real
// folder, and the scoped installation.
#include "framework/host/host_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "framework/core/error.h"
#include "framework/host/local_host_services.h"
#include "framework/host/memory_host_services.h"

namespace qd {
namespace {

using Names = std::vector<std::string>;

TEST(HostServices, MemoryTreeListsSortedChildrenOnly) {
  MemoryHostServices host("/game");
  // Adding a file also makes the folders above it: packages/zeta is never added on its own, yet
  // the listing of packages shows zeta.
  host.addFile("packages/zeta/init.so", "x");
  host.addDir("packages/alpha/sub");
  host.addFile("packages/b.txt", "b");
  // This name begins with "packages" but is not inside it, so a listing that only compared string
  // prefixes would wrongly take it for a child.
  host.addDir("packages-other");

  EXPECT_EQ(host.ls("packages"), (Names{"alpha", "b.txt", "zeta"}));
  EXPECT_EQ(host.ls("."), (Names{"packages", "packages-other"}));
  EXPECT_EQ(host.ls("/game/packages/alpha"), (Names{"sub"}));
  // A missing path and a plain file both list as empty without an error, so a caller that must
  // tell them from an empty folder has to ask exists or isDir.
  EXPECT_EQ(host.ls("missing"), Names{});
  EXPECT_EQ(host.ls("packages/b.txt"), Names{});

  EXPECT_TRUE(host.exists("packages/b.txt"));
  EXPECT_FALSE(host.isDir("packages/b.txt"));
  EXPECT_TRUE(host.isDir("packages/alpha/sub"));
  EXPECT_FALSE(host.exists("packages/nothing"));
  EXPECT_EQ(host.readFile("packages/b.txt"), "b");
  EXPECT_EQ(host.readFile("packages/alpha"), std::nullopt);
  EXPECT_EQ(host.readFile("packages/none"), std::nullopt);
  // A file cannot become a parent: b.txt is already a file, so making a folder below it throws
  // instead of replacing it.
  EXPECT_THROW(host.addDir("packages/b.txt/inner"), Error);
}

TEST(HostServices, MemoryWorkingDirectoryMovesByRelativePaths) {
  MemoryHostServices host("/game/packages/quendrel-core");
  EXPECT_EQ(host.pwd(), "/game/packages/quendrel-core");
  // The folder passed to the constructor exists together with its parents, which is why going up
  // two levels from quendrel-core reaches /game.
  host.cd("../..");
  EXPECT_EQ(host.pwd(), "/game");
  host.cd("packages/quendrel-core/");
  EXPECT_EQ(host.pwd(), "/game/packages/quendrel-core");
  // A failed cd throws before anything changes; the next line checks that the old working
  // directory is still in force.
  EXPECT_THROW(host.cd("nowhere"), Error);
  EXPECT_EQ(host.pwd(), "/game/packages/quendrel-core");
}

TEST(HostServices, MemoryClockLogAndDisabledList) {
  MemoryHostServices host;
  host.setMicroSecond(1'000'000);
  host.advance(250);
  EXPECT_EQ(host.GetMicroSecond(), 1'000'250);

  host.qDebug("d");
  host.qInfo("i");
  host.qWarning("w\nsecond line");
  host.qCritical("c");
  host.print("p");
  // Five texts went out but only four count as log entries, because print has a list of its own.
  // The assertion is fatal since the lines below index the third entry.
  ASSERT_EQ(host.logs().size(), 4u);
  EXPECT_EQ(host.logs()[2].level, LogLevel::Warning);
  EXPECT_EQ(host.logs()[2].text, "w\nsecond line");
  EXPECT_EQ(host.logsAt(LogLevel::Critical), Names{"c"});
  EXPECT_EQ(host.printed(), Names{"p"});

  EXPECT_EQ(host.GetDisabledPacks(), "[]");
  host.setDisabledPacks(R"(["a"])");
  EXPECT_EQ(host.GetDisabledPacks(), R"(["a"])");
}

// A real folder: packages/a, packages/b and the file packages/c.txt.
struct TempTree {
  TempTree() {
    // Process id and test name keep test processes that run at the same time out of each other's
    // folders.
    root_ = std::filesystem::temp_directory_path() /
            ("qd_host_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "packages" / "b");
    std::filesystem::create_directories(root_ / "packages" / "a");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test reads the file.
    std::ofstream(root_ / "packages" / "c.txt") << "line1\nline2";
  }
  ~TempTree() { std::filesystem::remove_all(root_); }

  std::filesystem::path root_;
};

TEST(HostServices, LocalHostFilesAndWorkingDirectory) {
  TempTree tree;
  const std::filesystem::path& root_ = tree.root_;
  // The trailing slash is deliberate: pwd must give the path without it, or paths built from pwd
  // would not compare equal.
  LocalHostServices host(
      LocalHostOptions{.log = nullptr, .workingDirectory = root_.string() + "/"});
  EXPECT_EQ(host.pwd(), root_.string());
  EXPECT_EQ(host.ls("packages"), (Names{"a", "b", "c.txt"}));
  EXPECT_EQ(host.ls("missing"), Names{});
  EXPECT_TRUE(host.isDir("packages/a"));
  EXPECT_FALSE(host.isDir("packages/c.txt"));
  EXPECT_TRUE(host.exists("packages/c.txt"));
  EXPECT_EQ(host.readFile("packages/c.txt"), "line1\nline2");
  EXPECT_EQ(host.readFile("packages/a"), std::nullopt);

  host.cd("packages/a");
  EXPECT_EQ(host.pwd(), (root_ / "packages" / "a").string());
  EXPECT_EQ(host.readFile("../c.txt"), "line1\nline2");
  host.cd("../..");
  EXPECT_EQ(host.pwd(), root_.string());
  EXPECT_THROW(host.cd("packages/c.txt"), Error);
  EXPECT_EQ(host.pwd(), root_.string());
}

// File answers are kept per path as asked; a relative path asked again
// after a change of working directory is answered for the new one.
TEST(HostServices, LocalHostFileAnswersFollowTheWorkingDirectory) {
  TempTree tree;
  LocalHostServices host(LocalHostOptions{.log = nullptr, .workingDirectory = tree.root_.string()});
  // The second pass repeats the same questions, so a kept answer is checked as well as a fresh
  // one.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_FALSE(host.exists("c.txt"));
    EXPECT_EQ(host.ls("."), Names{"packages"});
  }
  host.cd("packages");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_TRUE(host.exists("c.txt"));
    EXPECT_EQ(host.ls("."), (Names{"a", "b", "c.txt"}));
  }
}

TEST(HostServices, LocalHostLogFiltersByLevelAndKeepsTextUnchanged) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  LocalHostServices host(LocalHostOptions{.log = log, .minLevel = LogLevel::Info});
  host.qDebug("hidden");
  host.qInfo("[Core] shown\n - second");
  host.qCritical("bad");
  // A stream open for both needs a repositioning call between writing and reading; this one also
  // moves back to the first byte.
  std::rewind(log);
  char buf[256] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, log);
  std::fclose(log);
  // Each entry is its text plus one line break, with no level or time in front, and the break
  // inside the second text stays as it is.
  EXPECT_EQ(std::string(buf, n), "[Core] shown\n - second\nbad\n");

  int64_t before = host.GetMicroSecond();
  EXPECT_GT(before, 1'600'000'000'000'000);  // after 2020, in microseconds
  // Two readings may fall within the same microsecond, so equality is allowed.
  EXPECT_GE(host.GetMicroSecond(), before);
}

TEST(HostServices, ScopedInstallationNestsAndRestores) {
  MemoryHostServices outer, inner;
  // Taken first, because the test must get back whatever was installed before it, not a particular
  // default.
  HostServices* before = &hostServices();
  {
    ScopedHostServices a(outer);
    EXPECT_EQ(&hostServices(), &outer);
    {
      ScopedHostServices b(inner);
      EXPECT_EQ(&hostServices(), &inner);
    }
    EXPECT_EQ(&hostServices(), &outer);
  }
  EXPECT_EQ(&hostServices(), before);
}

}  // namespace
}  // namespace qd
