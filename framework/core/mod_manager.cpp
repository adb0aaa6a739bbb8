// The extension manager: loads the built-in content folders, then every
// further folder under "packages" in listing order, skipping disabled ones
// and guarding each folder's entry.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "framework/core/codec.h"
#include "framework/core/engine_base.h"
#include "framework/core/error.h"
#include "framework/core/pcall.h"
#include "framework/core/plugin_loader.h"
#include "framework/core/string_helpers.h"
#include "framework/host/host_services.h"

namespace qd {
namespace {

bool gUsingNewCore = false;

constexpr std::string_view kCoreFolder = "packages/quendrel-core";

void removeFirst(std::vector<std::string>& list, std::string_view name) {
  auto it = std::find(list.begin(), list.end(), name);
  if (it != list.end()) list.erase(it);
}

// Outside input: a text that is not a JSON list disables nothing.
std::vector<std::string> decodeDisabled(HostServices& host) {
  std::vector<std::string> names;
  std::string text = host.GetDisabledPacks();
  std::optional<Value> decoded = parseJson(text);
  if (!decoded || !decoded->isList()) {
    host.qWarning("[ModManager] The disabled package list is not a JSON list; ignored: " + text);
    return names;
  }
  for (const Value& v : decoded->asList()) {
    if (v.isText()) names.push_back(v.asText());
  }
  return names;
}

// Moves the working directory back where loading began, also when an
// unguarded install stops start-up.
class WorkingDirectoryRestore {
 public:
  explicit WorkingDirectoryRestore(HostServices& host) : host_(host), home_(host.pwd()) {}
  ~WorkingDirectoryRestore() {
    if (!active_) return;
    try {
      host_.cd(home_);
    } catch (const std::exception&) {
      // The error that is unwinding matters more.
    }
  }
  void restore() {
    active_ = false;
    host_.cd(home_);
  }
  const std::string& home() const { return home_; }

 private:
  HostServices& host_;
  std::string home_;
  bool active_ = true;
};

}  // namespace

bool UsingNewCore() { return gUsingNewCore; }

void EngineBase::adopt(PackageList& list) {
  for (auto& pkg : list) ownedPackages_.push_back(std::move(pkg));
}

PackageBase& EngineBase::keepPackage(std::unique_ptr<PackageBase> package) {
  if (sealed()) throw Error("The engine is read-only after start-up");
  ownedPackages_.push_back(std::move(package));
  return *ownedPackages_.back();
}

void EngineBase::installFolder(const std::string& folder, PackageList list) {
  extension_names.push_back(folder);
  std::vector<std::string>& names = extensions[folder];
  names.clear();
  std::vector<PackageBase*> pkgs;
  for (auto& pkg : list) pkgs.push_back(pkg.get());
  adopt(list);
  for (PackageBase* pkg : pkgs) {
    names.push_back(pkg->name);
    pkg->install(*this);
  }
}

void EngineBase::loadPackages(const PackageRegistry& registry) {
  HostServices& host = hostServices();
  WorkingDirectoryRestore cwd(host);
  const bool inPackage = str::endsWith(cwd.home(), kCoreFolder);
  if (inPackage) {
    gUsingNewCore = true;
    host.cd("../..");
  }

  std::vector<std::string> listing = host.ls("packages");
  if (inPackage) removeFirst(listing, "quendrel-core");

  // Built-ins: compiled in, always installed, never guarded.
  for (std::string_view folder : kBuiltinFolders) {
    const PackageEntry* entry = registry.find(folder);
    if (!entry) throw Error(fmt::format("Built-in package folder {} is not compiled in", folder));
    PackageList list = (*entry)();
    if (list.empty())
      throw Error(fmt::format("Built-in package folder {} gave no package", folder));
    std::vector<PackageBase*> pkgs;
    for (auto& pkg : list) {
      QD_CHECK(pkg != nullptr);
      pkgs.push_back(pkg.get());
    }
    adopt(list);
    for (PackageBase* pkg : pkgs) pkg->install(*this);
  }
  for (std::string_view folder : kBuiltinFolders) removeFirst(listing, folder);

  const std::vector<std::string> disabled = decodeDisabled(host);
  host.qInfo("[ModManager] Loading extensions...");

  for (const std::string& name : listing) {
    // Any character may stand before "disabled": x.disabled and x_disabled
    // are skipped, a folder named exactly "disabled" is not.
    if (name.find("disabled", 1) != std::string::npos) continue;
    if (std::find(disabled.begin(), disabled.end(), name) != disabled.end()) continue;
    // The folder is named by its path, so a "." in its name stays a ".".
    const std::string dir = "packages/" + name;
    if (!host.isDir(dir)) continue;
    const PackageEntry* entry = registry.find(name);
    const std::string library = dir + "/" + kPluginFile;
    if (!entry && !(host.exists(library) && !host.isDir(library))) continue;

    std::optional<PackageList> loaded = Pcall([&]() -> PackageList {
      PackageList list = entry ? (*entry)() : loadPluginPackages(host.pwd() + "/" + library);
      for (const auto& pkg : list) QD_CHECK(pkg != nullptr);
      return list;
    });
    if (!loaded || loaded->empty()) continue;
    // Installing is not guarded: a duplicate name stops start-up.
    installFolder(name, std::move(*loaded));
  }

  host.qInfo(fmt::format("[ModManager] Loaded {} extension(s):\n - {}", extension_names.size(),
                         fmt::join(extension_names, ", ")));
  cwd.restore();
}

}  // namespace qd
