// The declaration of the package "test_p_0": the developer's test general
// "kivxusheng" and the two blank soldiers, all hidden from general choice.
#include "packages/test/pkg/init.h"

#include "ovra/core/extension.h"
#include "packages/test/i18n/tables.h"
#include "packages/test/skills/skill_units.h"

namespace qd::test {

std::unique_ptr<Package> declarePackage() {
  auto pkg = std::make_unique<Package>(std::string(kTestPackage));
  pkg->extensionName = "test";
  pkg->loadSkillSkelsByPath(
      UsingNewCore() ? "./packages/quendrel-core/test/skills" : "./packages/test/skills",
      skillUnits());

  General& tester = General::create(*pkg, std::string(kTestGeneral), "wu", 4, 4, Gender::Female);
  tester.shield = 3;
  tester.addSkills({"test_rende", "cheat", "control", "damage_maker", "test_zhenggong",
                    "change_hero", "test_zhijian"});
  tester.endnote = "kivxusheng_endnote";
  tester.hidden = true;
  // blank_shibing stands in for a general whose name is unknown.
  General::create(*pkg, "blank_shibing", "qun", 5, 5, Gender::Male).hidden = true;
  General::create(*pkg, "blank_nvshibing", "qun", 5, 5, Gender::Female).hidden = true;
  // The package's own Chinese texts; each skill unit loads its own.
  loadTexts(rulesetEngineForWrite(), zhCNPackageTexts());
  return pkg;
}

}  // namespace qd::test
