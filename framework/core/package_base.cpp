// The base content package.
#include "framework/core/package_base.h"

namespace qd {

PackageBase::PackageBase(std::string n) : name(std::move(n)), extensionName(name) {}

void PackageBase::install(EngineBase&) {}

}  // namespace qd
