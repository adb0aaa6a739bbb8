// The board game "sennovra": registration at start-up with the ruleset
// engine, its page and settings form, and the server's clamped reading of
// the bounded settings.
#include "ovra/init.h"

#include <gtest/gtest.h>

#include "framework/core/config.h"
#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/core/game_mode.h"
#include "framework/core/room_base.h"
#include "framework/host/memory_host_services.h"
#include "framework/test_kit/bare_packages.h"
#include "ovra/core/card_skeleton.h"
#include "ovra/core/engine.h"
#include "ovra/core/package.h"
#include "packages/builtin_packages.h"

namespace qd {
namespace {

using Names = std::vector<std::string>;
// The suite shares the record's name, so the record is qd::BoardGame below.
class BoardGame : public ::testing::Test {
 protected:
  // GoogleTest runs this after each test of the suite, also after a failed one; the map set here
  // holds the language and no other key.
  void TearDown() override { setConfig(Value::map({{"language", kDefaultLanguage}})); }
};

TEST_F(BoardGame, StartUpRegistersSennovraWithTheRulesetEngine) {
  // The start-up takes the host's address, so the host is declared first: locals are destroyed in
  // reverse order and it outlives the instance.
  MemoryHostServices host{"/game"};
  auto instance = startup(withRuleset({.host = &host, .packages = &barePackageRegistry()}));
  const Engine& engine = rulesetEngine();
  // Compares addresses: both calls give the same engine, so what is installed through the instance
  // below can be read through this reference.
  EXPECT_EQ(&instance->engine(), &engine);
  // The whole list is compared, so an info line more or less, or in another place, fails the test.
  // The extension names are part of one entry, after its line break.
  EXPECT_EQ(host.logsAt(LogLevel::Info),
            (Names{"[ModManager] Loading extensions...",
                   "[ModManager] Loaded 4 extension(s):\n - standard, standard_cards, "
                   "maneuvering, test",
                   "[SennOvra] Loaded 0 generals.", "[SennOvra] Loaded 0 skills.",
                   "[SennOvra] Loaded 0 card types.", "[Core] Loaded 1 boardgame(s).",
                   "[Core] Loaded 0 game mode(s)."}));

  ASSERT_EQ(engine.boardgames.size(), 1u);
  const qd::BoardGame& game = engine.boardgames.at("sennovra");
  EXPECT_EQ(game.engine, &engine);
  EXPECT_EQ(game.page.uri, "SennOvra.Pages");
  EXPECT_EQ(game.page.name, "Room");
  // A mode without a board-game name, and an unknown mode, play sennovra.
  Package pkg("modes");
  pkg.addGameMode(std::make_unique<GameMode>("plain_mode", 2, 8));
  // The engine is sealed once start-up is over, so the mode goes in through this call; a plain
  // install would raise, as the last test shows.
  installAfterStartUp(instance->engine(), [&](EngineBase& e) { pkg.install(e); });
  for (std::string_view mode : {"plain_mode", "no_such_mode"}) {
    qd::BoardGame found = engine.getBoardGame(mode);
    EXPECT_EQ(found.name, "sennovra");
    EXPECT_EQ(found.ui_settings.sameAs(game.ui_settings), true);
  }
}

TEST_F(BoardGame, SettingsFormGroupsRowsAndBounds) {
  Value form = sennovraSettingsForm();
  // One expected row. An empty bound means that the form's row must give an empty value for that
  // key, as the switches do.
  struct Row {
    const char* component;
    const char* key;
    const char* title;
    std::optional<int> from, to;
  };
  struct Group {
    const char* title;
    std::vector<Row> rows;
  };
  const Group kGroups[] = {
      {"Properties",
       {{"SpinRow", "generalNum", "Select generals num", 3, 18},
        {"SpinRow", "generalTimeout", "Choose General timeout", 10, 60},
        {"SpinRow", "luckTime", "Luck Card Times", 0, 8}}},
      {"Game Rule",
       {{"SwitchRow", "enableFreeAssign", "Enable free assign", {}, {}},
        {"SwitchRow", "enableDeputy", "Enable deputy general", {}, {}},
        {"SwitchRow", "disableSameConvert", "Disable same convert", {}, {}}}},
      {"Observe", {{"SwitchRow", "enableObserverViewCard", "Observer can view card", {}, {}}}},
  };
  // Fatal on a mismatch, since the loop below reads the form by the indices of the expected
  // groups.
  ASSERT_EQ(form.size(), std::size(kGroups));
  for (size_t g = 0; g < std::size(kGroups); ++g) {
    SCOPED_TRACE(kGroups[g].title);
    Value group = form.at(g);
    EXPECT_EQ(group.get("_qml").get("name"), Value("PreferenceGroup"));
    EXPECT_EQ(group.get("title"), Value(kGroups[g].title));
    Value rows = group.get("_children");
    // Also fatal: the inner loop runs over the form's rows but indexes the expected ones, so a
    // surplus row would read past the end of the vector.
    ASSERT_EQ(rows.size(), kGroups[g].rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      const Row& want = kGroups[g].rows[r];
      Value row = rows.at(r);
      SCOPED_TRACE(want.key);
      EXPECT_EQ(row.get("_qml").get("name"), Value(want.component));
      EXPECT_EQ(row.get("_settingsKey"), Value(want.key));
      EXPECT_EQ(row.get("title"), Value(want.title));
      EXPECT_EQ(row.get("from"), want.from ? Value(*want.from) : Value());
      EXPECT_EQ(row.get("to"), want.to ? Value(*want.to) : Value());
      // No defaults: a room's values come with its settings.
      EXPECT_FALSE(row.asMap().contains("value"));
    }
  }
}

TEST_F(BoardGame, ServerClampsTheBoundedSettings) {
  RoomBase room;
  // Two keys stand at two levels to show which one counts. The outer luckTime would be cut to 8
  // and the outer generalNum to 18; the expected 3 and 3 can come only from the nested maps.
  room.settings = Value::map({{"generalNum", 99},
                              {"generalTimeout", -5},
                              {"luckTime", 1e300},
                              {"_game", Value::map({{"luckTime", 3.7}})},
                              {"_mode", Value::map({{"generalNum", 2}})},
                              {"other", 1000},
                              {"text", "12"}});
  struct Case {
    const char* key;
    std::optional<int64_t> expected;
  };
  const Case kCases[] = {
      {"generalNum", 3},       // the mode's 2, raised to the least
      {"generalTimeout", 10},  // -5
      {"luckTime", 3},         // the game's 3.7, toward zero
      {"other", 1000},         // not bounded
      {"text", std::nullopt},  // not a number
      {"missing", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(boundedSetting(room, c.key), c.expected);
  }
  // Without the nested maps the outer values count. Both are too large for an int: 1 << 62 cut to
  // 32 bits would be 0 and end at the lower bound 3, so the expected 18 shows that the bound is
  // applied to the full value.
  room.settings = Value::map({{"luckTime", 1e300}, {"generalNum", int64_t{1} << 62}});
  EXPECT_EQ(boundedSetting(room, "luckTime"), 8);
  EXPECT_EQ(boundedSetting(room, "generalNum"), 18);
}

// What rooms and content are handed of the engine is const: writes to it
// do not compile.
static_assert(std::is_const_v<std::remove_reference_t<decltype(Qd())>>);
// The reference is stripped first because std::is_const is false for a reference type, even for a
// reference to const.
static_assert(std::is_const_v<std::remove_reference_t<decltype(rulesetEngine())>>);
static_assert(std::is_same_v<decltype(rulesetEngine().getCardById(1)), const Card*>);

TEST_F(BoardGame, TheEngineIsReadOnlyAfterStartUpButForAHostInstall) {
  MemoryHostServices host{"/game"};
  auto instance = startup(withRuleset({.host = &host, .packages = &builtinPackageRegistry()}));
  // Builds a new package of the same name and content on each call, for the three installs tried
  // below.
  auto cardPack = [] {
    auto pkg = std::make_unique<Package>("late_cards", PackageType::CardPack);
    // Filled by push_back because an initializer list can only be copied from, and a unique_ptr
    // cannot be copied.
    std::vector<std::unique_ptr<CardSkeleton>> kinds;
    kinds.push_back(CreateCard({.name = "late_slash", .type = CardType::TypeBasic}));
    pkg->loadCardSkels(std::move(kinds));
    pkg->addCardSpec("late_slash", Suit::Spade, 7);
    return pkg;
  };
  // Where the compiler cannot see a write, it raises.
  EXPECT_THROW(QdForWrite(), Error);
  EXPECT_THROW(rulesetEngineForWrite(), Error);
  auto refused = cardPack();
  EXPECT_THROW(refused->install(instance->engine()), Error);
  // The refused install left no entry behind, so a package of the same name can be installed
  // below.
  EXPECT_EQ(rulesetEngine().packages.count("late_cards"), 0u);

  // The host's install: written, then the post-load pass gives the new
  // cards their ids, and the engine is sealed again.
  auto late = cardPack();
  // Taken just before the install. Ids start at 1 without gaps, so with 10 cards loaded the new
  // one would be number 11, which is before + 1.
  const size_t before = rulesetEngine().cards.size();
  installAfterStartUp(instance->engine(), [&](EngineBase& e) { late->install(e); });
  ASSERT_EQ(rulesetEngine().cards.size(), before + 1);
  const Card* added = rulesetEngine().getCardById(static_cast<int>(before) + 1);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->name, "late_slash");
  EXPECT_THROW(QdForWrite(), Error);

  // Never while a game runs.
  RoomBase room;
  // Makes the room the current one until the end of the test. Declared after the room, the guard
  // is destroyed before it.
  RoomInstanceGuard inRoom(&room);
  auto another = cardPack();
  // Caught by hand rather than with EXPECT_THROW so that the message can be compared; the line
  // after the install is reached only if nothing was thrown.
  try {
    installAfterStartUp(instance->engine(), [&](EngineBase& e) { another->install(e); });
    ADD_FAILURE() << "installed during a game";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "The engine cannot change during a game");
  }
}

}  // namespace
}  // namespace qd
