// Entry of the standard content folder: the card-picking method and the
// general-choice rules, the kingdom map of "god", the package "standard"
// with its auxiliary skills, and its three menu pages.
#include "packages/standard/aux_skills_dir/init.h"

#include <memory>
#include <string>
#include <vector>

#include "ovra/core/extension.h"
#include "packages/builtin_packages.h"
#include "packages/standard/aux_rules.h"
#include "packages/standard/i18n/tables.h"
#include "packages/standard/pkg/init.h"
#include "packages/standard/role_mode.h"

namespace qd::standard {
namespace {

// A page button as the front-end reads it; `popup` only when set.
Value pageButton(const PageButtonSpec& spec) {
  Value page = Value::map({{"name", spec.name}, {"iconUrl", spec.iconUrl}, {"qml", spec.qml}});
  if (spec.popup) page.asMap().set("popup", true);
  return page;
}

Value menuPages() {
  auto component = [](const char* name) {
    return Value::map({{"uri", "SennOvra.Pages"}, {"name", name}});
  };
  // Icons are assets of this folder.
  return Value::list({
      pageButton({.name = "Generals Overview",
                  .iconUrl = "packages/standard/image/pages/generals_overview.png",
                  .qml = component("GeneralsOverview")}),
      pageButton({.name = "Cards Overview",
                  .iconUrl = "packages/standard/image/pages/cards_overview.png",
                  .qml = component("CardsOverview")}),
      pageButton({.name = "Ban List",
                  .iconUrl = "packages/standard/image/pages/ban_list.png",
                  .popup = true,
                  .qml = component("GeneralPoolOverview")}),
  });
}

}  // namespace

// Runs unguarded: any failure but a skill unit's stops start-up.
PackageList init() {
  Engine& engine = rulesetEngineForWrite();
  // The skill folder's path follows the folder layout (UsingNewCore), which
  // the declaration reads itself.
  registerPoxiMethods(engine);
  registerChooseGeneralRules(engine);
  engine.appendKingdomMap("god", {"wei", "shu", "wu", "qun"});
  loadStandardTexts(engine);
  std::unique_ptr<Package> pkg = declarePackage(engine);
  std::vector<std::unique_ptr<SkillSkeleton>> aux;
  for (const SkillUnit& unit : auxSkillUnits()) {
    if (unit.declare) aux.push_back(unit.declare());
  }
  pkg->loadSkillSkels(std::move(aux));
  pkg->customPages = menuPages();
  pkg->addGameMode(createRoleMode(engine));
  PackageList list;
  list.push_back(std::move(pkg));
  return list;
}

}  // namespace qd::standard
