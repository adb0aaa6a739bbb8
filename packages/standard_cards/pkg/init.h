// The declaration of the card package "standard_cards".
#pragma once

#include <memory>

#include "ovra/core/extension.h"

namespace qd::standard_cards {

// The card package with its 35 skills, 32 card kinds and 108 deck entries.
std::unique_ptr<Package> declarePackage();

}  // namespace qd::standard_cards
