// Plugin folders: dlopen, one exported symbol, an ABI version check.
#include "framework/core/plugin_loader.h"

#include <dlfcn.h>

#include <optional>

#include <fmt/format.h>

#include "framework/core/error.h"

namespace qd {
namespace {

// Turns a plugin's shared library into its packages, refusing it with an Error at the first check
// that fails. Both entry points share these checks, which compare the ABI version before the entry
// pointer is read, as the rest of the struct may differ under another version.
std::optional<std::string> problemWith(const PluginInfo* info, std::string_view libraryPath) {
  if (!info) return fmt::format("Plugin {} gave no plugin information", libraryPath);
  if (info->abiVersion != kPluginAbiVersion) {
    return fmt::format("Plugin {} has ABI version {}, expected {}", libraryPath, info->abiVersion,
                       kPluginAbiVersion);
  }
  if (!info->entry) return fmt::format("Plugin {} has no entry function", libraryPath);
  return std::nullopt;
}

}  // namespace

PackageList runPluginEntry(const PluginInfo* info, std::string_view libraryPath) {
  if (auto problem = problemWith(info, libraryPath)) throw Error(*problem);
  return info->entry();
}

PackageList loadPluginPackages(const std::string& libraryPath) {
  // RTLD_NOW resolves the library's functions at once, so an unresolved one fails here and not in
  // the middle of play.
  void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    throw Error(fmt::format("Cannot load plugin {}: {}", libraryPath, why ? why : "unknown error"));
  }
  auto infoFn = reinterpret_cast<PluginInfoFunction>(dlsym(handle, kPluginSymbol));
  const PluginInfo* info = infoFn ? infoFn() : nullptr;
  std::optional<std::string> problem =
      infoFn ? problemWith(info, libraryPath)
             : fmt::format("Plugin {} does not export {}", libraryPath, kPluginSymbol);
  if (problem) {
    // Only the info function has run: the library can go.
    dlclose(handle);
    // The message is a string of its own, still valid after the library is closed.
    throw Error(*problem);
  }
  return info->entry();
}

}  // namespace qd
