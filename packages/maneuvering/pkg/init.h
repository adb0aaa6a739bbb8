// The declaration of the card package "maneuvering".
#pragma once

#include <memory>

#include "ovra/core/extension.h"

namespace qd::maneuvering {

// The card package with its 12 skills, 11 card kinds and 52 deck entries;
// registers the thunder and fire natures. Needs the standard deck
// installed first: its slash rules and three of its kinds are used.
std::unique_ptr<Package> declarePackage();

}  // namespace qd::maneuvering
