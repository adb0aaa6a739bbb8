// Loading the packages of a plugin folder: its shared library, the ABI
// version check, then its entry.
#pragma once

#include <string>
#include <string_view>

#include "framework/core/package_base.h"

namespace qd {

// Opens the library, reads its PluginInfo and runs its entry. Raises
// qd::Error when the library cannot be opened, lacks the symbol or has
// another ABI version. A library whose entry ran stays loaded for the life
// of the process, since the packages' code lives in it.
PackageList loadPluginPackages(const std::string& libraryPath);

// The check and the call, on the info a library gave.
PackageList runPluginEntry(const PluginInfo* info, std::string_view libraryPath);

}  // namespace qd
