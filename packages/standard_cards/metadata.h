// The standard deck's metadata record: name, author and empty credit lists.
#pragma once

#include "ovra/core/extension.h"

namespace qd::standard_cards {

// {name, author, description, collaborators {program, designer, cv,
// illustrator}, dependencies, extra_files}; nothing in the game reads it.
Value metadata();

}  // namespace qd::standard_cards
