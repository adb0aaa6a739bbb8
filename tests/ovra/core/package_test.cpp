// Packages: the installation steps and their order, general and card
// packages, skill units loaded by path, and skins with their folders and
// duplicate warnings.
#include "ovra/core/package.h"

#include "framework/core/game_mode.h"
#include "tests/ovra/core/engine_fixture.h"

namespace qd::testing {
namespace {

using Pkg = qd::Package;
// The suite shares the class's name, so the class is Pkg below.
using Package = EngineTest;

// Fills a package with skeletons, a general and a game mode, then reads back what install made of
// them, both in the package's own lists and in the engine's tables. The name lists are compared as
// sequences, so a change in the creation order fails here even if the same skills exist.
TEST_F(Package, InstallRegistersContentInOrder) {
  Pkg& pkg = package("heroes");
  EXPECT_EQ(pkg.type, PackageType::GeneralPack);
  std::vector<std::unique_ptr<SkillSkeleton>> skels;
  skels.push_back(std::make_unique<TwoEffectSkeleton>("rende"));
  // A null skeleton is dropped without an error: three entries go in and the engine ends with two
  // skeletons.
  skels.push_back(nullptr);
  skels.push_back(skeleton("jijiang", {"Lord"}));
  pkg.loadSkillSkels(std::move(skels));
  General& liubei = General::create(pkg, "liubei", "shu", 4);
  Skill own("own_skill");
  own.global = true;
  liubei.addSkill(&own);
  GameMode& mode = pkg.addGameMode(std::make_unique<GameMode>("heroes_mode", 2, 8));
  // addGameMode returns the stored object, so a name set between this call and install still
  // reaches the engine's game_mode_boardgames table.
  mode.game_name = "other_game";
  install(pkg);

  EXPECT_EQ(engine.package_names, Names{"heroes"});
  EXPECT_EQ(engine.packages.at("heroes"), &pkg);
  Names made;
  for (const Skill* s : pkg.related_skills) made.push_back(s->name);
  // The related effect "#rende_2_distance" is absent from this list, although the engine knows it
  // by name, as the loop further down checks.
  EXPECT_EQ(made, (Names{"rende", "rende_aux", "jijiang"}));
  Names all;
  for (const Skill* s : pkg.getSkills()) all.push_back(s->name);
  // Skills made from skeletons come first, the generals' own skills after them.
  EXPECT_EQ(all, (Names{"rende", "rende_aux", "jijiang", "own_skill"}));
  // Every skill is claimed by the package, related effects too.
  for (const char* name : {"rende", "#rende_2_distance", "rende_aux", "jijiang", "own_skill"}) {
    SCOPED_TRACE(name);
    // ASSERT ends the test on a missing name, before at() would throw on it.
    ASSERT_TRUE(engine.skills.count(name));
    EXPECT_EQ(engine.skills.at(name)->package, &pkg);
  }
  EXPECT_EQ(engine.skill_skels.size(), 2u);
  EXPECT_EQ(engine.skills.at("rende")->getSkeleton(), engine.skill_skels.at("rende"));
  // "own_skill" has its global flag set but is a plain Skill; the flag alone does not put a skill
  // into global_trigger.
  EXPECT_EQ(engine.global_trigger.size(), 0u);
  EXPECT_EQ(engine.getGeneral("liubei"), &liubei);
  EXPECT_EQ(engine.game_modes.at("heroes_mode"), &mode);
  EXPECT_EQ(engine.game_mode_boardgames.at("heroes_mode"), "other_game");
}

// Creating a general for a card package works, but install passes over it: neither the general nor
// the skill it holds reaches the engine, and getSkills leaves that skill out too.
TEST_F(Package, OnlyGeneralPackagesRegisterGenerals) {
  Pkg& cards = package("deck", PackageType::CardPack);
  General& stray = General::create(cards, "stray", "wei", 3);
  Skill held("held");
  stray.addSkill(&held);
  install(cards);
  EXPECT_EQ(engine.getGeneral("stray"), nullptr);
  EXPECT_FALSE(engine.skills.count("held"));
  EXPECT_TRUE(cards.getSkills().empty());
}

TEST_F(Package, SkillUnitsLoadGuardedWithTheirPath) {
  Pkg& pkg = package("standard");
  // Each unit pairs a file name with a function that builds the skeleton. The throwing and the
  // empty unit stand between two good ones, so "fankui" shows that loading goes on after both.
  std::vector<SkillUnit> units = {
      {"jianxiong.cpp", [] { return skeleton("jianxiong"); }},
      {"broken.cpp", []() -> std::unique_ptr<SkillSkeleton> { throw Error("broken unit"); }},
      {"empty.cpp", [] { return std::unique_ptr<SkillSkeleton>(); }},
      {"fankui.cpp", [] { return skeleton("fankui"); }},
  };
  pkg.loadSkillSkelsByPath("packages/standard/pkg/skills", units);
  ASSERT_EQ(pkg.skill_skels.size(), 2u);
  EXPECT_EQ(pkg.skill_skels[0]->name, "jianxiong");
  EXPECT_EQ(pkg.skill_skels[0]->file_path, "packages/standard/pkg/skills/jianxiong.cpp");
  EXPECT_EQ(pkg.skill_skels[1]->file_path, "packages/standard/pkg/skills/fankui.cpp");
  Names critical = host.logsAt(LogLevel::Critical);
  // Only the throwing unit is logged as critical; the one returning null is skipped without such
  // an entry.
  ASSERT_EQ(critical.size(), 1u);
  // rfind with position 0 tests for a prefix: the message must open with the error text and a
  // newline, and whatever follows is left open.
  EXPECT_EQ(critical[0].rfind("broken unit\n", 0), 0u);
}

TEST_F(Package, SkinFoldersRecordsAndWarnings) {
  Pkg& first = package("first");
  // The folder name is set apart from the package name "first", so the paths and the warning show
  // which of the two is used.
  first.extensionName = "firstfolder";
  first.addSkinPackage({.content = {SkinPackageContent{.enabled_generals = {"caocao", ""},
                                                       .skins = {"red", "blue"}}}});
  // Repeats "red" for the same general within one extension. The later record takes the place of
  // the earlier, which is why "red" is read back below as a skeleton skin with the url as its
  // path.
  first.addSkinPackage({
      .url = "http://skins/",
      .content = {SkelSkinPackageContent{.enabled_generals = {"caocao"},
                                         .skin_name = "red",
                                         .files = {"a.skel", "bg.png"},
                                         .bg = "bg",
                                         .body = "body",
                                         .extra_data = SkeletonExtraDataSpec{.scale = 0.5}}},
  });
  // The order of the installs matters: "blue" must already be known from the first package for the
  // second one to meet it as a duplicate between extensions.
  install(first);
  Pkg& second = package("second");
  second.addSkinPackage({.path = "/image/alt",
                         .content = {SkinPackageContent{.enabled_generals = {"caocao", "liubei"},
                                                        .skins = {"blue"}}}});
  install(second);

  EXPECT_EQ(host.logsAt(LogLevel::Warning),
            (Names{"Warning: duplicated skin name: red in extension firstfolder. general: caocao",
                   "Warning: duplicated skin name: bluebetween two extensions. general: caocao"}));
  // A replaced skin keeps its place and is listed once, so both duplicates still give "red",
  // "blue".
  EXPECT_EQ(engine.getSkinNamesByGeneral("caocao"), (Names{"red", "blue"}));
  const SkinRecord* red = engine.getSkinByName("caocao", "red");
  // The lines below dereference the record, so a missing one has to end the test here.
  ASSERT_NE(red, nullptr);
  EXPECT_TRUE(red->is_skel);
  EXPECT_EQ(red->path, "http://skins/");
  EXPECT_EQ(red->files, (Names{"a.skel", "bg.png"}));
  EXPECT_EQ(red->extra_data->scale, 0.5);
  // The package installed last wins the duplicate. Its path is built from the folder "second" and
  // the given "/image/alt", with a slash added at the end.
  EXPECT_EQ(engine.getSkinByName("caocao", "blue")->path, "packages/second/image/alt/");
  EXPECT_EQ(engine.getSkinByName("liubei", "blue")->path, "packages/second/image/alt/");
  // The first package read its default folder under its extension name.
  EXPECT_EQ(first.skin_specs[0].second.find("blue")->path, "packages/firstfolder/image/skins/");
  EXPECT_EQ(first.skin_specs.size(), 1u);  // the empty general name was skipped

  // A general without skins gives null or empty lists, not an error.
  EXPECT_EQ(engine.getSkinByName("zhangfei", "red"), nullptr);
  EXPECT_TRUE(engine.getSkinNamesByGeneral("zhangfei").empty());
  EXPECT_TRUE(engine.getSkinsByGeneral("zhangfei").empty());

  // Personal marks are keyed by name, and adding the same name again replaces the entry, so "b"
  // remains.
  engine.addPersonalMark({.name = "mark", .qml_path = "a"});
  engine.addPersonalMark({.name = "mark", .qml_path = "b"});
  EXPECT_EQ(engine.personal_marks.at("mark").qml_path, "b");
}

}  // namespace
}  // namespace qd::testing
