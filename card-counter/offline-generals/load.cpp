// The offline package's one-shot loader.
#include "card-counter/offline-generals/load.h"

#include <algorithm>
#include <string>

#include "card-counter/offline-generals/lusu.h"
#include "ovra/core/extension.h"

namespace qd::offline_generals {

bool loadOfflineGenerals(EngineBase& engine, Value& permission) {
  const bool granted =
      permission.isText() && !permission.isBytes() && permission.asText() == "true";
  if (!granted) return false;
  permission = Value();
  if (engine.packages.count(kPackageName)) return false;

  // Everything the install writes happens under the host-level write guard,
  // which refuses inside a running game and re-runs the post-load pass over
  // the new package. The mod is listed like a content folder, once, and
  // mode white and black lists are applied to the new package.
  installAfterStartUp(engine, [](EngineBase& e) {
    PackageBase& pkg = e.keepPackage(declareLusuPackage(e));
    pkg.install(e);
    const std::string name(kPackageName);
    auto& mods = e.extension_names;
    if (std::find(mods.begin(), mods.end(), name) == mods.end()) mods.push_back(name);
    e.extensions.insert_or_assign(name, std::vector<std::string>{name});
    if (auto* ruleset = rulesetEngineOf(e)) ruleset->loadDisabled();
  });
  hostServices().qInfo("[OfflineGenerals] loaded local 九雷震鼓鲁肃");
  return true;
}

}  // namespace qd::offline_generals
