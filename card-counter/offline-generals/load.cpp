// The offline package's one-shot loader.
#include "card-counter/offline-generals/load.h"

#include <algorithm>
#include <string>

#include "card-counter/offline-generals/lusu.h"
#include "framework/host/host_services.h"
#include "ovra/core/engine.h"

namespace qd::offline_generals {

bool loadOfflineGenerals(EngineBase& engine, Value& permission) {
  const bool granted =
      permission.isText() && !permission.isBytes() && permission.asText() == "true";
  if (!granted) return false;
  permission = Value();
  if (engine.packages.count(kPackageName)) return false;

  // The install re-runs the post-load pass over the package; the mod lists
  // and the disabled packages are the host's own fields of the engine.
  installAfterStartUp(engine, [](EngineBase& e) {
    PackageBase& pkg = e.keepPackage(declareLusuPackage(e));
    pkg.install(e);
  });
  const std::string name(kPackageName);
  auto& mods = engine.extension_names;
  if (std::find(mods.begin(), mods.end(), name) == mods.end()) mods.push_back(name);
  engine.extensions.insert_or_assign(name, std::vector<std::string>{name});
  if (auto* ruleset = dynamic_cast<Engine*>(&engine)) ruleset->loadDisabled();
  hostServices().qInfo("[OfflineGenerals] loaded local 九雷震鼓鲁肃");
  return true;
}

}  // namespace qd::offline_generals
