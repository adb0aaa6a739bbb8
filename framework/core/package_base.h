// Content packages as the extension manager sees them: the base package,
// what a content folder's entry gives, the compiled registry of folder
// entries, and the one symbol a plugin folder's shared library exports.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"

namespace qd {

class EngineBase;

class PackageBase {
 public:
  explicit PackageBase(std::string name);
  virtual ~PackageBase() = default;
  PackageBase(const PackageBase&) = delete;
  PackageBase& operator=(const PackageBase&) = delete;

  // Registers the package's content in the engine; nothing in the base.
  virtual void install(EngineBase& engine);

  std::string name;
  // The content folder whose images and audio the package uses; the name
  // unless the package says otherwise.
  std::string extensionName;
  // Page-button specs of extra UI pages, a list (nil when none).
  Value customPages;
};

// What a content folder's entry gives: its packages in install order; an
// empty list means the folder gave nothing.
using PackageList = std::vector<std::unique_ptr<PackageBase>>;
using PackageEntry = std::function<PackageList()>;

// Content folder name -> entry function, for folders compiled into the
// program (the built-in ones, and test folders).
class PackageRegistry {
 public:
  PackageRegistry() = default;
  PackageRegistry(std::initializer_list<std::pair<const std::string, PackageEntry>> entries)
      : entries_(entries) {}

  // A later entry for a folder replaces the earlier one.
  void add(std::string folder, PackageEntry entry) {
    entries_[std::move(folder)] = std::move(entry);
  }
  const PackageEntry* find(std::string_view folder) const {
    auto it = entries_.find(folder);
    return it == entries_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, PackageEntry, std::less<>> entries_;
};

// A plugin folder holds a shared library "init.so" built from the folder's
// sources against this very program; it exports one C symbol,
// kPluginSymbol, a function giving its PluginInfo. The loader reads the ABI
// version before anything else and refuses a mismatch. Raise the version on
// any change to the types that cross into plugins.
inline constexpr uint32_t kPluginAbiVersion = 2;
inline constexpr const char* kPluginSymbol = "quendrel_plugin";
inline constexpr const char* kPluginFile = "init.so";

struct PluginInfo {
  // First member, so it reads the same whatever else changed.
  uint32_t abiVersion;
  PackageList (*entry)();
};

using PluginInfoFunction = const PluginInfo* (*)();

}  // namespace qd

// Defines the exported symbol of a plugin folder whose entry is `fn`.
#define QD_PLUGIN(fn)                                                                           \
  extern "C" __attribute__((visibility("default"))) const ::qd::PluginInfo* quendrel_plugin() { \
    static const ::qd::PluginInfo info{::qd::kPluginAbiVersion, &(fn)};                         \
    return &info;                                                                               \
  }
