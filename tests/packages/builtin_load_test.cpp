// Start-up with the built-in content folders: what the log reports, the
// packages they give, the lords, the hidden generals left out of draws, the
// kingdom map of "god", and the generated skill-unit lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/lib/rand.h"
#include "ovra/core/skill_skeleton.h"
#include "packages/standard/pkg/skills/skill_units.h"
#include "packages/test/skills/skill_units.h"
#include "tests/packages/builtin_fixture.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;
using BuiltinLoad = BuiltinTest;

// The general count is looked for as the very next Info entry after the extension report, so
// another Info message logged between the two fails the test. The extension text is matched whole,
// its line break and the order of the four names included.
TEST_F(BuiltinLoad, LogsTheGeneralsAfterTheExtensions) {
  const Names info = host_.logsAt(LogLevel::Info);
  auto ext = std::find(info.begin(), info.end(),
                       "[ModManager] Loaded 4 extension(s):\n - standard, standard_cards, "
                       "maneuvering, test");
  // Both assertions must come before the dereference below. The first stops the test when the
  // report is missing, since stepping past the end iterator is undefined; the second covers a
  // report that is the last Info entry, with nothing after it to read.
  ASSERT_NE(ext, info.end());
  ASSERT_NE(ext + 1, info.end());
  EXPECT_EQ(*(ext + 1), "[SennOvra] Loaded 29 generals.");
  EXPECT_TRUE(host_.logsAt(LogLevel::Critical).empty());
}

TEST_F(BuiltinLoad, PackagesLordsPagesAndKingdomMap) {
  // The engine holds its packages under a base type, so the casts give null for an entry of
  // another kind and the assertions stop the test before a field is read. The test extension's
  // package is keyed "test_p_0", while its extensionName stays "test".
  const auto* standard = dynamic_cast<const Package*>(engine().packages.at("standard"));
  const auto* test = dynamic_cast<const Package*>(engine().packages.at("test_p_0"));
  ASSERT_NE(standard, nullptr);
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(standard->type, PackageType::GeneralPack);
  EXPECT_EQ(test->type, PackageType::GeneralPack);
  EXPECT_EQ(standard->extensionName, "standard");
  EXPECT_EQ(test->extensionName, "test");

  EXPECT_EQ(engine().lords, (Names{"caocao", "liubei", "sunquan"}));
  EXPECT_EQ(engine().kingdom_map.at("god"), (Names{"wei", "shu", "wu", "qun"}));
  EXPECT_EQ(std::count(engine().kingdoms.begin(), engine().kingdoms.end(), "unknown"), 0);
  for (const char* rule : {"askForGeneralsChosen", "heg_general_choose"})
    EXPECT_EQ(engine().choose_general_rule.count(rule), 1u) << rule;
  EXPECT_EQ(engine().poxi_methods.count("AskForCardsChosen"), 1u);

  struct Page {
    const char* name;
    const char* component;
    bool popup;
  };
  // The rows are compared by index, so their order is part of the expectation. The popup column is
  // read with a default of false: a page that leaves the key out passes the first two rows, while
  // "Ban List" has to set it.
  const Page kPages[] = {{"Generals Overview", "GeneralsOverview", false},
                         {"Cards Overview", "CardsOverview", false},
                         {"Ban List", "GeneralPoolOverview", true}};
  const Value& pages = standard->customPages;
  // An assertion rather than an expectation, because the loop below indexes pages by the length of
  // this table and would run past a shorter list.
  ASSERT_EQ(pages.size(), std::size(kPages));
  for (size_t i = 0; i < std::size(kPages); ++i) {
    SCOPED_TRACE(kPages[i].name);
    const Value& page = pages.at(i);
    EXPECT_EQ(page.get("name"), Value(kPages[i].name));
    EXPECT_EQ(page.get("qml").get("uri"), Value("SennOvra.Pages"));
    EXPECT_EQ(page.get("qml").get("name"), Value(kPages[i].component));
    EXPECT_EQ(page.get("popup").boolOr(false), kPages[i].popup);
    // A local asset, never an outside address.
    const std::string icon = page.get("iconUrl").textOr("");
    // A page without an icon is read as empty text, which lacks the prefix, so a missing icon
    // fails here just as a foreign one does.
    EXPECT_TRUE(icon.starts_with("packages/standard/")) << icon;
  }
}

TEST_F(BuiltinLoad, HiddenGeneralsAreCountedButNeverDrawn) {
  const Names hidden = {"anjiang", "kivxusheng", "blank_shibing", "blank_nvshibing"};
  for (const std::string& name : hidden) EXPECT_NE(engine().getGeneral(name), nullptr) << name;
  // The hidden generals are part of this total: 29 registered less the 4 above leaves the 25 that
  // can be drawn, the number on which the last two checks of this test turn.
  EXPECT_EQ(engine().generals.size(), 29u);
  // A fixed seed makes the thousand draws the same on each run, so a hidden general that slips in
  // shows up again at the same draw.
  seedGlobalRandom(20261231);
  for (int draw = 0; draw < 1000; ++draw) {
    const std::vector<General*> picked = engine().getGeneralsRandomly(5);
    ASSERT_EQ(picked.size(), 5u);
    for (const General* g : picked)
      ASSERT_EQ(std::count(hidden.begin(), hidden.end(), g->name), 0) << g->name;
  }
  // Only the 25 of the roster are ever offered.
  EXPECT_EQ(engine().getGeneralsRandomly(25).size(), 25u);
  // A request larger than the pool gives an empty list, not a shortened one: 25 gives all 25, 26
  // gives none. Code that asks for too many therefore gets no generals at all.
  EXPECT_TRUE(engine().getGeneralsRandomly(26).empty());
}

TEST_F(BuiltinLoad, AGodGeneralChoosesAmongTheFourKingdoms) {
  // The general's own kingdom is "god", so the answer has to come from the kingdom_map entry of
  // that name, in the order stored there. Its package is installed after start-up and leaves the
  // 29 built-in generals of the other tests untouched, as each test starts its own instance.
  installGenerals("fixture_gods", {{"shen_x", "god"}});
  EXPECT_EQ(engine().getKingdomsNeedToChoose("shen_x"), (Names{"wei", "shu", "wu", "qun"}));
}

TEST_F(BuiltinLoad, SkillUnitListsAreInFileNameOrder) {
  auto files = [](const std::vector<SkillUnit>& units) {
    Names out;
    for (const SkillUnit& u : units) out.emplace_back(u.file);
    return out;
  };
  for (const Names& list : {files(standard::skillUnits()), files(test::skillUnits())}) {
    // Sorting alone accepts equal neighbours, so the next check rules out duplicates. Looking at
    // adjacent entries is enough for that, because equal names in a sorted list stand side by
    // side.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
  }
  // The order is that of plain character codes. An underscore sorts before the small letters, so
  // "m_role_wild_draw.cpp" precedes "mashu.cpp", and "rende.cpp" precedes "renegade_loyalty.cpp"
  // because d comes before e. A new skill file has to be entered at its sorted place, here and in
  // the list of names below.
  EXPECT_EQ(files(standard::skillUnits()),
            (Names{"baihu.cpp", "biyue.cpp", "fanjian.cpp", "fankui.cpp", "ganglie.cpp", "guanxing.cpp", "guicai.cpp", "guose.cpp", "hujia.cpp", "jianxiong.cpp", "jieyin.cpp", "jijiang.cpp", "jijiu.cpp", "jiuyuan.cpp", "jizhi.cpp", "keji.cpp", "kongcheng.cpp", "korvath_battle_royal.cpp", "kurou.cpp", "lianying.cpp", "lijian.cpp", "liuli.cpp", "longdan.cpp", "lord_designating_heir.cpp", "luoshen.cpp", "luoyi.cpp", "m_bahu.cpp", "m_feiyang.cpp", "m_role_wild_draw.cpp", "mashu.cpp", "paoxiao.cpp", "qianxun.cpp", "qicai.cpp", "qingguo.cpp", "qinglong.cpp", "qingnang.cpp", "qixi.cpp", "rende.cpp", "renegade_loyalty.cpp", "renegade_wild.cpp", "tiandu.cpp", "tieqi.cpp", "tuxi.cpp", "wusheng.cpp", "wushuang.cpp", "xiaoji.cpp", "xuanwu.cpp", "yiji.cpp", "yingzi.cpp", "zhiheng.cpp", "zhuque.cpp"}));

  // The package keeps the units' order and each unit's file.
  const auto* standard = dynamic_cast<const Package*>(engine().packages.at("standard"));
  Names names, paths;
  // Names and paths are filled side by side, so one index means the same skill in both. The order
  // follows the files and not the skill names: "#KorvathBattleRoyal" stands eighteenth, the place
  // of korvath_battle_royal.cpp, although its first character would sort it to the front.
  for (const SkillSkeleton* skel : standard->skill_skels) {
    names.push_back(skel->name);
    paths.push_back(skel->file_path);
  }
  // The folder's units, then the auxiliary skills in their written order.
  EXPECT_EQ(names, (Names{"baihu_emblem&",
                          "biyue",
                          "fanjian",
                          "fankui",
                          "ganglie",
                          "guanxing",
                          "guicai",
                          "guose",
                          "hujia",
                          "jianxiong",
                          "jieyin",
                          "jijiang",
                          "jijiu",
                          "jiuyuan",
                          "jizhi",
                          "keji",
                          "kongcheng",
                          "#KorvathBattleRoyal",
                          "kurou",
                          "lianying",
                          "lijian",
                          "liuli",
                          "longdan",
                          "lord_designating_heir&",
                          "luoshen",
                          "luoyi",
                          "m_bahu",
                          "m_feiyang",
                          "m_role_wild_draw&",
                          "mashu",
                          "paoxiao",
                          "qianxun",
                          "qicai",
                          "qingguo",
                          "qinglong_emblem&",
                          "qingnang",
                          "qixi",
                          "rende",
                          "renegade_loyalty&",
                          "renegade_wild&",
                          "tiandu",
                          "tieqi",
                          "tuxi",
                          "wusheng",
                          "wushuang",
                          "xiaoji",
                          "xuanwu_emblem&",
                          "yiji",
                          "yingzi",
                          "zhiheng",
                          "zhuque_emblem&",
                          "discard_skill",
                          "choose_cards_skill",
                          "choose_players_skill",
                          "ex__choose_skill",
                          "userealcard_skill",
                          "virtual_viewas",
                          "spin_skill",
                          "max_cards_skill",
                          "distribution_select_skill",
                          "choose_players_to_move_card_in_board",
                          "uncompulsory_invalidity",
                          "reveal_prohibited",
                          "reveal_skill&",
                          "game_rule",
                          "fastchat_m",
                          "fastchat_f"}));
  // Index 1 is "biyue" in the names above, which ties this path to its skill. The path is relative
  // and starts with "./", and the comparison includes that prefix.
  EXPECT_EQ(paths[1], "./packages/standard/pkg/skills/biyue.cpp");

  // The test package: its seven units in file-name order, each from its file.
  const Names testUnits = {"change_hero.cpp",    "cheat.cpp",          "control.cpp",
                           "damage_maker.cpp",   "test_rende.cpp",     "test_zhenggong.cpp",
                           "test_zhijian.cpp"};
  EXPECT_EQ(files(test::skillUnits()), testUnits);
  const auto* test = dynamic_cast<const Package*>(engine().packages.at("test_p_0"));
  ASSERT_NE(test, nullptr);
  Names testNames, testPaths;
  for (const SkillSkeleton* skel : test->skill_skels) {
    testNames.push_back(skel->name);
    testPaths.push_back(skel->file_path);
  }
  EXPECT_EQ(testNames, (Names{"change_hero", "cheat", "control", "damage_maker", "test_rende",
                              "test_zhenggong", "test_zhijian"}));
  EXPECT_EQ(testPaths.front(), "./packages/test/skills/change_hero.cpp");
}

}  // namespace
}  // namespace qd::testing
