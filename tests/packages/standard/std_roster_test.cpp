// The generals of the standard and test packages against a table written
// apart from the declaration: kingdom, hit points, gender, skills in order,
// hidden flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/string_helpers.h"
#include "tests/packages/builtin_fixture.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;
using StdRoster = BuiltinTest;

// Fields are parted by spaces and read by position. The skills field may be left out, as in
// "blank_shibing qun 5 5 m", which then stands for a general with no skills.
struct Row {
  // "name kingdom hp maxHp gender skill,skill"; gender m, f or a.
  const char* text;
};

// Empty pieces are dropped, so a doubled or trailing delimiter adds no empty name. The pieces are
// copied into strings and do not depend on the lifetime of text.
Names words(std::string_view text, std::string_view delim) {
  Names out;
  for (std::string_view w : str::split(text, delim)) {
    if (!w.empty()) out.emplace_back(w);
  }
  return out;
}

// Row i is held against the i-th general of the package, so the table must follow declaration
// order. A failed ASSERT leaves this helper only; the calling test goes on.
void expectRows(const Engine& engine, const Package& pkg, std::span<const Row> rows) {
  // The loop indexes pkg.generals by row number, so the sizes have to agree first.
  ASSERT_EQ(pkg.generals.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].text);
    const Names f = words(rows[i].text, " ");
    // Everything up to the gender is required, because f[0] to f[4] are read without a further
    // check.
    ASSERT_GE(f.size(), 5u);
    const General& g = *pkg.generals[i];
    EXPECT_EQ(g.name, f[0]);
    // Compares addresses: the engine must hand back the very object the package holds, not an
    // equal one under the same name.
    EXPECT_EQ(engine.getGeneral(f[0]), &g);
    EXPECT_EQ(g.kingdom, f[1]);
    EXPECT_EQ(g.hp, std::stoi(f[2]));
    EXPECT_EQ(g.maxHp, std::stoi(f[3]));
    // Any letter other than m or f reads as Agender.
    const Gender gender =
        f[4] == "m" ? Gender::Male : (f[4] == "f" ? Gender::Female : Gender::Agender);
    EXPECT_EQ(g.gender, gender);
    Names skills;
    for (const auto& [name, related] : g.all_skills) {
      EXPECT_FALSE(related);
      skills.push_back(name);
    }
    // For "anjiang unknown 5 5 a" the split gives five fields, so the expected list is empty. The
    // comparison is order-sensitive.
    EXPECT_EQ(skills, f.size() > 5 ? words(f[5], ",") : Names{});
  }
}

TEST_F(StdRoster, StandardGeneralsThenAnjiang) {
  constexpr Row kRows[] = {
      {"caocao wei 4 4 m jianxiong,hujia"},
      {"simayi wei 3 3 m guicai,fankui"},
      {"xiahoudun wei 4 4 m ganglie"},
      {"zhangliao wei 4 4 m tuxi"},
      {"xuchu wei 4 4 m luoyi"},
      {"guojia wei 3 3 m tiandu,yiji"},
      {"zhenji wei 3 3 f luoshen,qingguo"},
      {"liubei shu 4 4 m rende,jijiang"},
      {"guanyu shu 4 4 m wusheng"},
      {"zhangfei shu 4 4 m paoxiao"},
      {"zhugeliang shu 3 3 m guanxing,kongcheng"},
      {"zhaoyun shu 4 4 m longdan"},
      {"machao shu 4 4 m mashu,tieqi"},
      {"huangyueying shu 3 3 f jizhi,qicai"},
      {"sunquan wu 4 4 m zhiheng,jiuyuan"},
      {"ganning wu 4 4 m qixi"},
      {"lvmeng wu 4 4 m keji"},
      {"huanggai wu 4 4 m kurou"},
      {"zhouyu wu 3 3 m yingzi,fanjian"},
      {"daqiao wu 3 3 f guose,liuli"},
      {"luxun wu 3 3 m qianxun,lianying"},
      {"sunshangxiang wu 3 3 f xiaoji,jieyin"},
      {"huatuo qun 3 3 m qingnang,jijiu"},
      {"lvbu qun 4 4 m wushuang"},
      {"diaochan qun 3 3 f lijian,biyue"},
      {"anjiang unknown 5 5 a"},
  };
  const auto& pkg = dynamic_cast<const Package&>(*engine().packages.at("standard"));
  expectRows(engine(), pkg, kRows);
  for (const General* g : pkg.generals) {
    EXPECT_FALSE(g->hidden) << g->name;
    // The two flags are separate: anjiang is total_hidden while its hidden flag stays false.
    EXPECT_EQ(g->total_hidden, g->name == "anjiang") << g->name;
    EXPECT_EQ(g->shield, 0) << g->name;
  }
  EXPECT_EQ(engine().translate("anjiang", "zh_CN"), "暗将");
  // A lord skill is left out of the names unless asked for.
  const General& caocao = *engine().getGeneral("caocao");
  EXPECT_EQ(caocao.getSkillNameList(), Names{"jianxiong"});
  EXPECT_EQ(caocao.getSkillNameList(/*include_lord=*/true), (Names{"jianxiong", "hujia"}));
}

TEST_F(StdRoster, TestGeneralsAreHidden) {
  // The first row is two literals joined by the compiler. The space that ends the first one keeps
  // the gender apart from the skills.
  constexpr Row kRows[] = {
      {"kivxusheng wu 4 4 f "
       "test_rende,cheat,control,damage_maker,test_zhenggong,change_hero,test_zhijian"},
      {"blank_shibing qun 5 5 m"},
      {"blank_nvshibing qun 5 5 f"},
  };
  const auto& pkg = dynamic_cast<const Package&>(*engine().packages.at("test_p_0"));
  expectRows(engine(), pkg, kRows);
  for (const General* g : pkg.generals) {
    EXPECT_TRUE(g->hidden) << g->name;
    EXPECT_FALSE(g->total_hidden) << g->name;
    EXPECT_EQ(g->shield, g->name == "kivxusheng" ? 3 : 0) << g->name;
  }
  EXPECT_EQ(engine().getGeneral("kivxusheng")->endnote, "kivxusheng_endnote");
}

}  // namespace
}  // namespace qd::testing
