// What the two elemental slashes share: the slash's use rules bound to the
// elemental skill, and one damage of the kind's nature as the effect.
#pragma once

#include <memory>
#include <string_view>

#include "ovra/core/extension.h"

namespace qd::maneuvering {

// The card skill "<kind>_skill" of a slash kind whose damage has the nature.
std::unique_ptr<EffectSkeleton> elementalSlashSkill(std::string_view kind, int nature);

}  // namespace qd::maneuvering
