// Entry of the standard_cards content folder: gives the standard deck.
#include "packages/standard_cards/pkg/init.h"

#include <memory>

#include "packages/builtin_packages.h"

namespace qd::standard_cards {

// Runs unguarded: a declaration error stops start-up.
PackageList init() {
  PackageList list;
  list.push_back(declarePackage());
  return list;
}

}  // namespace qd::standard_cards
