// Entry of the standard_cards content folder: gives the package "standard_cards", still empty.
#include <memory>

#include "packages/builtin_packages.h"

namespace qd::standard_cards {

PackageList init() {
  PackageList list;
  list.push_back(std::make_unique<PackageBase>("standard_cards"));
  return list;
}

}  // namespace qd::standard_cards
