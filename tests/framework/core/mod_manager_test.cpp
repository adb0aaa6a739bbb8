// The engine base and extension manager: content-folder loading on an
// in-memory tree, and the skill, task-type, translation, board-game and
// UI-package registries.
#include <gtest/gtest.h>

#include "framework/core/config.h"
#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/core/plugin_loader.h"
#include "framework/host/memory_host_services.h"
#include "tests/framework/core/status_fixture.h"

namespace qd {
namespace {

using Names = std::vector<std::string>;

// Gives the whole message, so that callers can compare it exactly. An empty result means that f
// threw nothing.
std::string errorOf(auto&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// Records the order in which packages are installed.
class RecordingPackage : public PackageBase {
 public:
  RecordingPackage(std::string name, Names& log, bool failInstall = false)
      : PackageBase(std::move(name)), log_(log), failInstall_(failInstall) {}
  void install(EngineBase&) override {
    if (failInstall_) throw Error("Duplicate package " + name + " detected");
    log_.push_back(name);
  }

 private:
  Names& log_;
  bool failInstall_;
};

class ModManager : public ::testing::Test {
 protected:
  // An entry giving one recording package per name.
  PackageEntry gives(Names names) {
    return [this, names] {
      PackageList list;
      for (const std::string& n : names)
        list.push_back(std::make_unique<RecordingPackage>(n, installs_));
      return list;
    };
  }

  // The folders that loading cannot do without. The test folder gives a package with a different
  // name, test_p_0, which lets the tests tell recorded folder names from package names.
  PackageRegistry builtins() {
    return PackageRegistry{{"standard", gives({"standard"})},
                           {"standard_cards", gives({"standard_cards"})},
                           {"maneuvering", gives({"maneuvering"})},
                           {"test", gives({"test_p_0"})}};
  }

  std::string lastInfo() const {
    Names info = host_.logsAt(LogLevel::Info);
    return info.empty() ? "" : info.back();
  }

  MemoryHostServices host_{"/game"};
  // Declared after host_ on purpose: members are built in this order and destroyed in reverse, so
  // the guard never refers to a host that is already gone.
  ScopedHostServices guard_{host_};
  Names installs_;
};

TEST_F(ModManager, LoaderOrderSkipsAndGuards) {
  // Each folder covers one case. The endings .disabled and _disabled switch a folder off, but a
  // folder called just "disabled" loads. A dot inside a name does no harm, and noentry has nothing
  // registered, so it is passed over without a log line.
  for (const char* dir : {"a.disabled", "b_disabled", "disabled", "fails", "my.pack", "noentry",
                          "none", "off", "standard", "two"}) {
    host_.addDir(std::string("packages/") + dir);
  }
  // A plain file with a registered entry of the same name. It is not a directory and must not be
  // loaded.
  host_.addFile("packages/plain");
  host_.addFile("packages/plugin/init.so", "not a library");
  // The list turns off an ordinary folder but not a built-in one: "off" is skipped while
  // "standard" still loads.
  host_.setDisabledPacks(R"(["off", "standard"])");

  PackageRegistry registry = builtins();
  for (const char* dir : {"a.disabled", "b_disabled", "plain", "off"})
    registry.add(dir, gives({dir}));
  registry.add("disabled", gives({"disabled_pkg"}));
  registry.add("my.pack", gives({"dotted"}));
  registry.add("two", gives({"two_a", "two_b"}));
  // An extension whose entry gives no package is left out of the extension list without an error.
  // For a built-in folder the same result is fatal.
  registry.add("none", [] { return PackageList{}; });
  registry.add("fails", []() -> PackageList { throw Error("entry failed"); });

  EngineBase engine;
  engine.loadPackages(registry);

  // The built-in folders come first in their fixed order, then the others by name: disabled,
  // my.pack, two. The folder "standard" on disk does not cause a second install.
  EXPECT_EQ(installs_, (Names{"standard", "standard_cards", "maneuvering", "test_p_0",
                              "disabled_pkg", "dotted", "two_a", "two_b"}));
  // Folder names are recorded here, not package names, so "two" appears once although it installed
  // two packages.
  EXPECT_EQ(engine.extension_names, (Names{"standard", "standard_cards", "maneuvering", "test",
                                           "disabled", "my.pack", "two"}));
  EXPECT_EQ(engine.extensions.at("two"), (Names{"two_a", "two_b"}));
  EXPECT_EQ(engine.extensions.at("my.pack"), Names{"dotted"});
  EXPECT_EQ(engine.extensions.at("test"), Names{"test_p_0"});
  for (const char* skipped : {"fails", "none", "plugin", "off", "noentry", "a.disabled"}) {
    EXPECT_EQ(engine.extensions.count(skipped), 0u) << skipped;
  }

  EXPECT_EQ(host_.logsAt(LogLevel::Info),
            (Names{"[ModManager] Loading extensions...",
                   "[ModManager] Loaded 7 extension(s):\n - standard, standard_cards, maneuvering, "
                   "test, disabled, my.pack, two"}));
  Names critical = host_.logsAt(LogLevel::Critical);
  // A failing entry and an unreadable plugin cost one critical message each, in folder order, and
  // the folders after them still load.
  ASSERT_EQ(critical.size(), 2u);
  EXPECT_EQ(critical[0].substr(0, critical[0].find('\n')), "entry failed");
  EXPECT_NE(critical[0].find("\nstack traceback:"), std::string::npos);
  // Searching backwards from position 0 and getting 0 means that the text starts with this prefix.
  // What follows comes from the system's library loader and differs between platforms, so it is
  // not compared.
  EXPECT_EQ(critical[1].rfind("Cannot load plugin /game/packages/plugin/init.so: ", 0), 0u)
      << critical[1];
  EXPECT_TRUE(host_.logsAt(LogLevel::Warning).empty());
  // Loading has to leave the working directory as it found it.
  EXPECT_EQ(host_.pwd(), "/game");
}

TEST_F(ModManager, InPackageLayoutLoadsFromTheGameRoot) {
  // This host and guard take the place of the fixture's pair for the length of the test. The
  // working directory now lies inside packages, so loading must climb to /game to find "extra"
  // beside it.
  MemoryHostServices host("/game/packages/quendrel-core");
  ScopedHostServices guard(host);
  host.addDir("/game/packages/extra");
  PackageRegistry registry = builtins();
  registry.add("extra", gives({"extra"}));
  registry.add("quendrel-core", gives({"core_as_folder"}));

  EngineBase engine;
  engine.loadPackages(registry);
  EXPECT_TRUE(UsingNewCore());
  EXPECT_EQ(installs_.back(), "extra");
  EXPECT_EQ(engine.extension_names.back(), "extra");
  // The core's own folder is not treated as an extension, even though an entry is registered under
  // its name.
  EXPECT_EQ(engine.extensions.count("quendrel-core"), 0u);
  EXPECT_EQ(host.pwd(), "/game/packages/quendrel-core");
}

TEST_F(ModManager, InstallErrorsAndBrokenBuiltinsStopLoading) {
  host_.addDir("packages/dup");
  PackageRegistry registry = builtins();
  // The entry itself succeeds here and the error comes from install. Unlike an entry that throws,
  // this is not logged and skipped but leaves loadPackages.
  registry.add("dup", [this] {
    PackageList list;
    list.push_back(std::make_unique<RecordingPackage>("dup", installs_, /*failInstall=*/true));
    return list;
  });
  {
    // Each engine gets a block of its own because only one may exist at a time; the next can be
    // built once this one is destroyed.
    EngineBase engine;
    EXPECT_EQ(errorOf([&] { engine.loadPackages(registry); }), "Duplicate package dup detected");
    // The working directory is restored on the way out of the exception as well.
    EXPECT_EQ(host_.pwd(), "/game");
  }
  {
    PackageRegistry broken = builtins();
    // Adding under a known name replaces the earlier entry, so this folder is now compiled in but
    // gives nothing.
    broken.add("maneuvering", [] { return PackageList{}; });
    EngineBase engine;
    EXPECT_EQ(errorOf([&] { engine.loadPackages(broken); }),
              "Built-in package folder maneuvering gave no package");
  }
  {
    // Built-in folders are taken in their fixed order, so with only "standard" present the error
    // names standard_cards, the next one.
    PackageRegistry missing{{"standard", gives({"standard"})}};
    EngineBase engine;
    EXPECT_EQ(errorOf([&] { engine.loadPackages(missing); }),
              "Built-in package folder standard_cards is not compiled in");
  }
}

TEST_F(ModManager, MalformedDisabledListDisablesNothing) {
  host_.addDir("packages/extra");
  // The closing bracket is missing, so this is not valid JSON. The list is then ignored as a whole
  // with a single warning, and "extra" loads even though its name can be read in the text.
  host_.setDisabledPacks("[\"extra\"");
  PackageRegistry registry = builtins();
  registry.add("extra", gives({"extra"}));
  EngineBase engine;
  engine.loadPackages(registry);
  EXPECT_EQ(engine.extension_names.back(), "extra");
  EXPECT_EQ(host_.logsAt(LogLevel::Warning).size(), 1u);
}

TEST_F(ModManager, PluginAbiVersionIsChecked) {
  // The entry has to be a plain function pointer, so its lambda cannot capture anything. A static
  // pointer can be used without a capture and is set to the current fixture's log just below.
  static Names* installs = nullptr;
  installs = &installs_;
  PackageList (*entry)() = [] {
    PackageList list;
    list.push_back(std::make_unique<RecordingPackage>("plugged", *installs));
    return list;
  };
  const PluginInfo good{kPluginAbiVersion, entry};
  // One above the expected version, which shows that a newer plugin is refused too. The message
  // gives both numbers, the plugin's first.
  const PluginInfo old{kPluginAbiVersion + 1, entry};
  EXPECT_EQ(runPluginEntry(&good, "p/init.so").front()->name, "plugged");
  EXPECT_EQ(errorOf([&] { runPluginEntry(&old, "p/init.so"); }),
            "Plugin p/init.so has ABI version " + std::to_string(kPluginAbiVersion + 1) +
                ", expected " + std::to_string(kPluginAbiVersion));
  EXPECT_EQ(errorOf([&] { runPluginEntry(nullptr, "p/init.so"); }),
            "Plugin p/init.so gave no plugin information");
}

TEST_F(ModManager, BuiltPluginLoadsThroughItsExportedEntry) {
  PackageList pkgs = loadPluginPackages(QD_SAMPLE_PLUGIN);
  ASSERT_EQ(pkgs.size(), 1u);
  EXPECT_EQ(pkgs.front()->name, "sample_plugin");
  // Only the start of the message is looked for, since the loader's own reason after it depends on
  // the platform.
  EXPECT_NE(errorOf([] {
              loadPluginPackages("/nonexistent/init.so");
            }).find("Cannot load plugin /nonexistent/init.so"),
            std::string::npos);
}

// ---- registries ----

TEST_F(ModManager, DuplicateSkillWarnsReplacesAndKeepsBothGlobal) {
  EngineBase engine;
  RecordingPackage pkgA("pkg_a", installs_);
  // Two separate objects under one name. Only the first gets a package, so the warning about the
  // second has to fall back on unknown_pack.
  TriggerSkill first("rule"), second("rule");
  first.global = second.global = true;
  first.package = &pkgA;
  testing::KindSkill<StatusSkillKind::Distance> distance("far");
  distance.global = true;

  engine.addSkill(&first);
  engine.addSkill(&first);  // the same object is filed once
  engine.addSkill(&second);
  engine.addSkill(&distance);

  EXPECT_EQ(
      host_.logsAt(LogLevel::Warning),
      (Names{"Duplicate skill rule detected[package exist pkg_a, new package pkg_a ]",
             "Duplicate skill rule detected[package exist pkg_a, new package unknown_pack ]"}));
  // Lookup by name gives the newest object, while the global trigger list keeps both. Adding the
  // first one twice brings a warning but no second place in that list.
  EXPECT_EQ(engine.skills.at("rule"), &second);
  EXPECT_EQ(engine.global_trigger, (std::vector<TriggerSkill*>{&first, &second}));
  EXPECT_EQ(engine.global_status_skill.at(StatusSkillKind::Distance),
            std::vector<StatusSkill*>{&distance});
  // A kind without global skills has no key at all, so a reader must not expect an empty list
  // there.
  EXPECT_EQ(engine.global_status_skill.count(StatusSkillKind::Filter), 0u);
}

TEST_F(ModManager, SkillNameWithColonIsRefused) {
  EngineBase engine;
  Skill bad("a:b");
  EXPECT_EQ(errorOf([&] { engine.addSkill(&bad); }),
            "Skill [a:b] contains colon, which is not allowed.");
  // The name is checked before the skill is stored, so a refused skill leaves nothing behind.
  EXPECT_EQ(engine.skills.count("a:b"), 0u);
  EXPECT_THROW(engine.addSkill(nullptr), Error);
}

TEST_F(ModManager, RelatedSkillsRegisterRecursively) {
  EngineBase engine;
  Skill main("main"), hidden("#main_2_active"), deeper("#deeper");
  testing::KindSkill<StatusSkillKind::Filter> filter("#main_filter");
  filter.global = true;
  main.addRelatedSkill(&hidden);
  main.addRelatedSkill(&filter);
  hidden.addRelatedSkill(&deeper);
  // From main the walk reaches hidden, then deeper, then main again. It must notice that main is
  // already being handled, or it would never end. The first registration gives no warning, so no
  // skill is added twice on the way.
  deeper.addRelatedSkill(&main);  // a cycle ends

  engine.addSkill(&main);
  for (const char* name : {"main", "#main_2_active", "#deeper", "#main_filter"}) {
    EXPECT_EQ(engine.skills.count(name), 1u) << name;
  }
  EXPECT_FALSE(hidden.visible);
  EXPECT_TRUE(main.visible);
  // Only the directly related skills are listed under a name. The deeper one is registered as
  // well, but is missing here because it belongs to hidden.
  EXPECT_EQ(engine.related_skills.at("main"), (std::vector<Skill*>{&hidden, &filter}));
  EXPECT_EQ(engine.global_status_skill.at(StatusSkillKind::Filter),
            std::vector<StatusSkill*>{&filter});
  EXPECT_TRUE(host_.logsAt(LogLevel::Warning).empty());

  // Registering again follows the cycle once more: each of the four is
  // replaced by itself with a warning.
  std::vector<Skill*> list{&deeper};
  engine.addSkills(list);
  EXPECT_EQ(host_.logsAt(LogLevel::Warning).size(), 4u);
}

TEST_F(ModManager, DuplicateTaskTypeKeepsTheFirst) {
  EngineBase engine;
  std::string ran;
  engine.addTaskDef({.type = "pick", .handler = [&](Task&) { ran = "first"; }});
  engine.addTaskDef({.type = "pick", .handler = [&](Task&) { ran = "second"; }});
  // A definition without a handler is still given one that can be called, so callers need not test
  // for an empty function.
  engine.addTaskDef({.type = "empty"});
  // This is the reverse of skills, where the later object wins: a second task type of the same
  // name is dropped and the first handler stays.
  EXPECT_EQ(host_.logsAt(LogLevel::Critical),
            Names{"Duplicated task type pick detected. Skipping."});
  // Lobby tasks come with the server runtime; these handlers never touch theirs.
  alignas(std::max_align_t) unsigned char storage[64] = {};
  Task& task = *reinterpret_cast<Task*>(storage);
  engine.getTaskDef("pick")->handler(task);
  EXPECT_EQ(ran, "first");
  ASSERT_NE(engine.getTaskDef("empty"), nullptr);
  engine.getTaskDef("empty")->handler(task);  // does nothing
  EXPECT_EQ(engine.getTaskDef("unknown"), nullptr);
}

TEST_F(ModManager, TranslationFallbacks) {
  EngineBase engine;
  EXPECT_EQ(engine.translate("slash"), "slash");  // no tables at all
  // Without a language the entries go to the configured one, zh_CN. The three calls also use
  // different argument forms, and the last two add to the same en_US table.
  engine.loadTranslationTable({{"slash", "杀"}, {"jink", "闪"}});
  engine.loadTranslationTable(EngineBase::TranslationEntries{{"slash", "Slash"}}, "en_US");
  engine.loadTranslationTable(Value::map({{"slash", "Strike"}}), "en_US");
  struct Case {
    std::string_view src;
    std::optional<std::string_view> lang;
    std::string_view text;
  };
  // The fallback to zh_CN depends on the whole table and not on a single entry. For "jink", en_US
  // has a table without it, so the key itself comes back; vi_VN has no table, so the zh_CN text is
  // used. "peach" is in no table and also comes back as it is.
  const Case kCases[] = {
      {"slash", std::nullopt, "杀"},  // the configured language, zh_CN
      {"slash", "en_US", "Strike"},   // a later entry replaces
      {"jink", "en_US", "jink"},      // a table without the entry: the text itself
      {"jink", "vi_VN", "闪"},        // a language without a table falls back to zh_CN
      {"peach", "vi_VN", "peach"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.src);
    EXPECT_EQ(engine.translate(c.src, c.lang), c.text);
  }
  // A list has no keys to translate from, so it is refused.
  EXPECT_THROW(engine.loadTranslationTable(Value::list({"x"})), Error);
}

// The dynamic name is a translation key and not the finished text: "renamed" still goes through
// the table and comes out as "Renamed".
class Renamed : public SkillSkeleton {
 public:
  using SkillSkeleton::SkillSkeleton;
  std::optional<std::string> getDynamicName(const Player*, std::string_view) const override {
    return "renamed";
  }
};
// Never effectable, whoever the player is, which is what brings out the invalid mark below.
class Sealed : public Skill {
 public:
  using Skill::Skill;
  bool isEffectable(const Player*) const override { return false; }
};

TEST_F(ModManager, SkillNamesForDisplay) {
  EngineBase engine;
  engine.loadTranslationTable(
      {{"renamed", "Renamed"}, {"sealed", "Sealed"}, {"skill_invalidity", " (invalid)"}}, "en_US");
  Renamed skel("dyn");
  Skill dyn("dyn");
  dyn.skeleton = &skel;
  Sealed sealed("sealed");
  engine.addSkill(&dyn);
  engine.addSkill(&sealed);
  EXPECT_EQ(engine.getSkillName("dyn", "en_US"), "Renamed");
  EXPECT_EQ(engine.getSkillName("sealed", "en_US"), "Sealed");
  // The mark is added only on request. Its leading space is part of the translated text, so "
  // (invalid)" can be appended directly.
  EXPECT_EQ(engine.getSkillName("sealed", "en_US", nullptr, /*with_effectable=*/true),
            "Sealed (invalid)");
  EXPECT_EQ(engine.getSkillName("dyn", "en_US", nullptr, /*with_effectable=*/true), "Renamed");
  // An unknown skill is an error here, whereas translate gives an unknown key back unchanged.
  EXPECT_THROW(engine.getSkillName("unknown"), Error);
}

TEST_F(ModManager, BoardGameOfAGameMode) {
  EngineBase engine;
  // With no board game registered, the result is built on the spot and belongs to the running
  // engine, so callers get a usable page in any case.
  BoardGame fallback = engine.getBoardGame("aaa_role_mode");
  EXPECT_EQ(fallback.name, "sennovra");
  EXPECT_EQ(fallback.engine, &engine);
  EXPECT_EQ(fallback.page.uri, "SennOvra.Pages");
  EXPECT_EQ(fallback.page.name, "Room");
  EXPECT_TRUE(fallback.ui_settings.isNil());
  EXPECT_TRUE(engine.boardgames.empty());  // the fallback is not registered

  engine.addBoardGame({.name = "sennovra", .engine = &engine, .page = {.name = "Old"}});
  // A second board game of the same name replaces the first, so the default page becomes "Main".
  engine.addBoardGame({.name = "sennovra", .engine = &engine, .page = {.name = "Main"}});
  engine.addBoardGame({.name = "chess", .engine = &engine});
  engine.setGameModeBoardGame("chess_mode", "chess");
  engine.setGameModeBoardGame("plain_mode", "");
  EXPECT_EQ(engine.getBoardGame("unknown_mode").page.name, "Main");
  EXPECT_EQ(engine.getBoardGame("plain_mode").name, "sennovra");
  EXPECT_EQ(engine.getBoardGame("chess_mode").name, "chess");
  EXPECT_EQ(engine.getBoardGame().name, "sennovra");
  // Only the two assigned modes count. Asking about unknown_mode did not add it.
  EXPECT_EQ(engine.gameModeCount(), 2u);
}

TEST_F(ModManager, UIPackagesByBoardGame) {
  EngineBase engine;
  engine.addUIPackage({.name = "b", .boardgame = "sennovra"});
  engine.addUIPackage({.name = "a", .boardgame = "sennovra"});
  engine.addUIPackage({.name = "c", .boardgame = "chess"});
  // Replaces the earlier "a" instead of standing beside it: the list below holds that name once,
  // and the lookup gives the new page.
  engine.addUIPackage({.name = "a", .boardgame = "sennovra", .page = {.name = "New"}});
  auto listed = engine.listUIPackages();
  // The names come back sorted, although "b" was added first.
  EXPECT_EQ(listed.at("sennovra"), (Names{"a", "b"}));
  EXPECT_EQ(listed.at("chess"), Names{"c"});
  EXPECT_EQ(engine.getUIPackage("a")->page.name, "New");
  EXPECT_EQ(engine.getUIPackage("zzz"), nullptr);
}

TEST_F(ModManager, OneEngineAtATime) {
  {
    EngineBase engine;
    EXPECT_EQ(&Qd(), &engine);
    // The constructor throws before it touches the current engine, so the first one stays in
    // place.
    EXPECT_EQ(errorOf([] { EngineBase second; }), "Engine has been initialized");
    EXPECT_EQ(&Qd(), &engine);
  }
  EXPECT_EQ(currentEngine(), nullptr);
  EngineBase again;
  EXPECT_EQ(currentEngine(), &again);
  // The built-in folder names are there from construction, before any package is loaded.
  EXPECT_EQ(again.extension_names, (Names{"standard", "standard_cards", "maneuvering", "test"}));
}

}  // namespace
}  // namespace qd
