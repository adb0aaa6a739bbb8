// The declaration of the package "standard": its skill units, the roster of
// the 25 standard generals and the hidden general "anjiang".
#include "packages/standard/pkg/init.h"

#include <string>
#include <vector>

#include "ovra/core/extension.h"
#include "packages/standard/i18n/tables.h"
#include "packages/standard/pkg/skills/skill_units.h"

namespace qd::standard {
namespace {

struct RosterRow {
  const char* name;
  const char* kingdom;
  int hp;
  Gender gender;
  std::vector<std::string> skills;
};

// In declaration order; max hp equals hp.
const std::vector<RosterRow>& roster() {
  using enum Gender;
  static const std::vector<RosterRow> rows = {
      {"caocao", "wei", 4, Male, {"jianxiong", "hujia"}},
      {"simayi", "wei", 3, Male, {"guicai", "fankui"}},
      {"xiahoudun", "wei", 4, Male, {"ganglie"}},
      {"zhangliao", "wei", 4, Male, {"tuxi"}},
      {"xuchu", "wei", 4, Male, {"luoyi"}},
      {"guojia", "wei", 3, Male, {"tiandu", "yiji"}},
      {"zhenji", "wei", 3, Female, {"luoshen", "qingguo"}},
      {"liubei", "shu", 4, Male, {"rende", "jijiang"}},
      {"guanyu", "shu", 4, Male, {"wusheng"}},
      {"zhangfei", "shu", 4, Male, {"paoxiao"}},
      {"zhugeliang", "shu", 3, Male, {"guanxing", "kongcheng"}},
      {"zhaoyun", "shu", 4, Male, {"longdan"}},
      {"machao", "shu", 4, Male, {"mashu", "tieqi"}},
      {"huangyueying", "shu", 3, Female, {"jizhi", "qicai"}},
      {"sunquan", "wu", 4, Male, {"zhiheng", "jiuyuan"}},
      {"ganning", "wu", 4, Male, {"qixi"}},
      {"lvmeng", "wu", 4, Male, {"keji"}},
      {"huanggai", "wu", 4, Male, {"kurou"}},
      {"zhouyu", "wu", 3, Male, {"yingzi", "fanjian"}},
      {"daqiao", "wu", 3, Female, {"guose", "liuli"}},
      {"luxun", "wu", 3, Male, {"qianxun", "lianying"}},
      {"sunshangxiang", "wu", 3, Female, {"xiaoji", "jieyin"}},
      {"huatuo", "qun", 3, Male, {"qingnang", "jijiu"}},
      {"lvbu", "qun", 4, Male, {"wushuang"}},
      {"diaochan", "qun", 3, Female, {"lijian", "biyue"}},
  };
  return rows;
}

}  // namespace

std::unique_ptr<Package> declarePackage(Engine& engine) {
  auto pkg = std::make_unique<Package>("standard");
  pkg->loadSkillSkelsByPath(UsingNewCore() ? "./packages/quendrel-core/standard/pkg/skills"
                                           : "./packages/standard/pkg/skills",
                            skillUnits());

  // Skills are attached by name, so a general may come before its skill's
  // unit, and a general naming a skill that failed to load simply lacks it.
  for (const RosterRow& row : roster()) {
    General& g = General::create(*pkg, row.name, row.kingdom, row.hp, row.hp, row.gender);
    g.addSkills(row.skills);
  }
  // The role mode's texts load after the package tables, so they win.
  loadTexts(engine, roleModeTexts());

  General& anjiang = General::create(*pkg, "anjiang", "unknown", 5, 5, Gender::Agender);
  anjiang.total_hidden = true;
  engine.loadTranslationTable(Engine::TranslationEntries{{"anjiang", "暗将"}});
  return pkg;
}

}  // namespace qd::standard
