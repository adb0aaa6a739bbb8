// The declaration of the offline package: wu general quendrel__lusu, 4 hp,
// with qrlusu__leitong and qrlusu__zhenlei.
#include "card-counter/offline-generals/lusu.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "card-counter/offline-generals/i18n/tables.h"
#include "card-counter/offline-generals/skills/init.h"
#include "card-counter/offline-generals/skills/skill_units.h"
#include "ovra/core/extension.h"

namespace qd::offline_generals {

std::unique_ptr<Package> declareLusuPackage(EngineBase& engine) {
  auto pkg = std::make_unique<Package>(std::string(kPackageName));
  pkg->extensionName = std::string(kPackageName);
  // Unguarded, unlike a content folder's units: an error in a unit reaches
  // the host that ran the loader.
  std::vector<std::unique_ptr<SkillSkeleton>> skels;
  for (const SkillUnit& unit : skillUnits()) {
    std::unique_ptr<SkillSkeleton> skel = unit.declare();
    skel->file_path = fmt::format("./card-counter/offline-generals/skills/{}", unit.file);
    skels.push_back(std::move(skel));
  }
  pkg->loadSkillSkels(std::move(skels));
  General& lusu = General::create(*pkg, std::string(kGeneralName), "wu", 4);
  lusu.addSkills({std::string(kLeitong), std::string(kZhenlei)});
  loadTexts(engine, zhCNTexts());
  return pkg;
}

}  // namespace qd::offline_generals
