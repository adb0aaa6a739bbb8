// The declaration of the offline package: wu general quendrel__lusu, 4 hp,
// with qrlusu__leitong and qrlusu__zhenlei.
#include "card-counter/offline-generals/lusu.h"

#include <string>

#include "card-counter/offline-generals/i18n/tables.h"
#include "card-counter/offline-generals/skills/init.h"
#include "ovra/core/general.h"

namespace qd::offline_generals {

std::unique_ptr<Package> declareLusuPackage(EngineBase& engine) {
  auto pkg = std::make_unique<Package>(std::string(kPackageName));
  pkg->extensionName = std::string(kPackageName);
  pkg->loadSkillSkels(skillSkeletons());
  General& lusu = General::create(*pkg, std::string(kGeneralName), "wu", 4);
  lusu.addSkills({std::string(kLeitong), std::string(kZhenlei)});
  loadTexts(engine, zhCNTexts());
  return pkg;
}

}  // namespace qd::offline_generals
