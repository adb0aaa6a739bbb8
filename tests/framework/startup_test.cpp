// Start-up on the in-memory host: the logged steps, the configuration file
// in both folder layouts, the quick-start text, and the post-load pass.
#include "framework/startup.h"

#include <gtest/gtest.h>

#include "framework/core/config.h"
#include "framework/core/error.h"
#include "framework/host/memory_host_services.h"
#include "framework/lib/rand.h"
#include "framework/test_kit/bare_packages.h"

namespace qd {
namespace {

using Names = std::vector<std::string>;

// Holds the in-memory host the tests hand to startup. As a member it outlives the instance a test
// keeps in a local variable, so the host is still there when that instance is torn down.
class Startup : public ::testing::Test {
 protected:
  // The configuration is set through a free function, not kept in the fixture, so a language read
  // from a file in one test would otherwise carry over into later ones.
  void TearDown() override { setConfig(Value::map({{"language", kDefaultLanguage}})); }

  MemoryHostServices host_{"/game"};
};

TEST_F(Startup, LogsEveryStepInOrder) {
  host_.addDir("packages/standard");  // a built-in folder on disk is not loaded twice
  auto instance = startup({.host = &host_, .packages = &barePackageRegistry()});
  EXPECT_EQ(
      host_.logsAt(LogLevel::Info),
      (Names{"[ModManager] Loading extensions...",
             "[ModManager] Loaded 4 extension(s):\n - standard, standard_cards, maneuvering, test",
             "[Core] Loaded 0 boardgame(s).", "[Core] Loaded 0 game mode(s)."}));
  // Counts the log at all levels: four in total means that nothing beyond the four Info lines was
  // written.
  EXPECT_EQ(host_.logs().size(), 4u);
  EXPECT_EQ(&instance->engine(), &Qd());
  EXPECT_EQ(&hostServices(), &host_);
  EXPECT_EQ(configLanguage(), "zh_CN");
  EXPECT_FALSE(instance->engine().quickStartConfig.has_value());
  EXPECT_EQ(instance->engine().extensions.at("test"), Names{"test_p_0"});
  // Dropping the instance ends the process-wide state: no current engine is left and
  // hostServices() no longer returns host_.
  instance.reset();
  EXPECT_EQ(currentEngine(), nullptr);
  EXPECT_NE(&hostServices(), &host_);
}

// The framework holds no content of its own: only the program's list loads
// any, even with the built-in folders on disk.
TEST_F(Startup, WithoutPackagesLoadsNoContent) {
  host_.addDir("packages/standard");
  auto instance = startup({.host = &host_});
  // With no package registry given, the two [ModManager] lines are missing as well, not just the
  // packages.
  EXPECT_EQ(host_.logsAt(LogLevel::Info),
            (Names{"[Core] Loaded 0 boardgame(s).", "[Core] Loaded 0 game mode(s)."}));
  EXPECT_TRUE(instance->engine().packages.empty());
}

TEST_F(Startup, ConfigurationFileByLayout) {
  struct Case {
    std::string_view workingDirectory, configAt, language;
  };
  // Each row gives the working directory, the folder holding the file and the language expected.
  // In row two the file is found two levels up from packages/quendrel-core; in row four
  // packages/other does not count as that layout, so the file in /game goes unread and the
  // language stays zh_CN.
  const Case kCases[] = {
      {"/game", "/game", "en_US"},
      {"/game/packages/quendrel-core", "/game", "en_US"},
      // In the in-package layout a file beside the framework is not read.
      {"/game/packages/quendrel-core", "/game/packages/quendrel-core", "zh_CN"},
      {"/game/packages/other", "/game", "zh_CN"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.workingDirectory) + " " + std::string(c.configAt));
    MemoryHostServices host{std::string(c.workingDirectory)};
    host.addFile(std::string(c.configAt) + "/" + kClientConfigFile,
                 R"({"language": "en_US", "other": [1, 2]})");
    auto instance = startup({.host = &host, .packages = &barePackageRegistry()});
    EXPECT_EQ(configLanguage(), c.language);
    // Reading the file from two levels up must leave the working directory as it was.
    EXPECT_EQ(host.pwd(), c.workingDirectory);
    EXPECT_EQ(host.logsAt(LogLevel::Info).size(), 4u);
  }
}

TEST_F(Startup, BrokenTextsStopStartUp) {
  {
    MemoryHostServices host{"/game"};
    host.addFile(kClientConfigFile, "{\"language\": ");
    EXPECT_THROW(startup({.host = &host, .packages = &barePackageRegistry()}), Error);
    // Checked before the next attempt, since an engine left behind would make that one throw Error
    // too, as a second instance, and hide whether the quick-start text was rejected.
    EXPECT_EQ(currentEngine(), nullptr);
  }
  EXPECT_THROW(
      startup({.host = &host_, .quickStartConfig = "{players", .packages = &barePackageRegistry()}),
      Error);
  EXPECT_EQ(currentEngine(), nullptr);
}

TEST_F(Startup, KeepsTheQuickStartConfiguration) {
  auto instance = startup({.host = &host_,
                           .quickStartConfig = R"({"players": {"1": {"role": "lord"}}})",
                           .packages = &barePackageRegistry()});
  const std::optional<Value>& quick = instance->engine().quickStartConfig;
  ASSERT_TRUE(quick.has_value());
  EXPECT_EQ(quick->get("players").get("1").get("role"), Value("lord"));
}

class CountingEngine : public EngineBase {
 public:
  void postLoad() override { ++postLoads; }
  int postLoads = 0;
};

TEST_F(Startup, PostLoadRunsOncePerEngine) {
  auto instance = startup({
      .host = &host_,
      .makeEngine = [] { return std::make_unique<CountingEngine>(); },
      .registerBoardGames =
          [](EngineBase& engine) {
            // Two games share the engine and "detached" names none, yet all three count in the
            // log, while postLoad still runs once and not once per game.
            engine.addBoardGame({.name = "sennovra", .engine = &engine});
            engine.addBoardGame({.name = "other", .engine = &engine});
            engine.addBoardGame({.name = "detached"});
            engine.setGameModeBoardGame("aaa_role_mode", "");
            engine.setGameModeBoardGame("other_mode", "other");
          },
      .packages = &barePackageRegistry(),
  });
  EXPECT_EQ(static_cast<CountingEngine&>(instance->engine()).postLoads, 1);
  Names info = host_.logsAt(LogLevel::Info);
  ASSERT_EQ(info.size(), 4u);
  EXPECT_EQ(info[2], "[Core] Loaded 3 boardgame(s).");
  EXPECT_EQ(info[3], "[Core] Loaded 2 game mode(s).");
}

TEST_F(Startup, OneInstanceAtATime) {
  auto first = startup({.host = &host_, .packages = &barePackageRegistry()});
  // A host of its own, so that the last check would notice if the refused start-up had swapped it
  // in.
  MemoryHostServices other;
  try {
    startup({.host = &other, .packages = &barePackageRegistry()});
    ADD_FAILURE() << "a second instance started";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Engine has been initialized");
  }
  EXPECT_EQ(&Qd(), &first->engine());
  EXPECT_EQ(&hostServices(), &host_);
}

TEST_F(Startup, SeedMakesTheProcessGeneratorReproduce) {
  auto draws = [this] {
    // The instance is local to the lambda, so it is gone before the second call starts another;
    // both seed with 7, so the order in which the two calls are evaluated does not matter.
    auto instance = startup({.host = &host_, .seed = 7, .packages = &barePackageRegistry()});
    return std::vector<int64_t>{globalRandom().random(1, 1'000'000),
                                globalRandom().random(1, 1'000'000)};
  };
  EXPECT_EQ(draws(), draws());
}

}  // namespace
}  // namespace qd
