// The auxiliary skills of the standard package that the room's requests and
// the default rules run on, as a written list in their fixed order.
#pragma once

#include <memory>
#include <vector>

#include "ovra/core/extension.h"

namespace qd::standard {

// In the order the package lists them; a unit whose declare gives no
// skeleton is skipped.
std::vector<SkillUnit> auxSkillUnits();

// Each unit's declaration, in the namespace named after its file.
namespace discard_skill {
std::unique_ptr<EffectSkeleton> declare();
}
namespace choose_cards_skill {
std::unique_ptr<EffectSkeleton> declare();
}
namespace choose_players_skill {
std::unique_ptr<EffectSkeleton> declare();
}
namespace ex__choose_skill {
std::unique_ptr<EffectSkeleton> declare();
}
namespace userealcard_skill {
std::unique_ptr<EffectSkeleton> declare();
}
namespace virtual_viewas {
std::unique_ptr<EffectSkeleton> declare();
}
namespace spin_skill {
std::unique_ptr<EffectSkeleton> declare();
}
namespace max_cards_skill {
std::unique_ptr<EffectSkeleton> declare();
}
namespace distribution_select_skill {
std::unique_ptr<EffectSkeleton> declare();
}
namespace choose_players_to_move_card_in_board {
std::unique_ptr<EffectSkeleton> declare();
}
namespace uncompulsory_invalidity {
std::unique_ptr<EffectSkeleton> declare();
}
namespace game_rule {
std::unique_ptr<EffectSkeleton> declare();
}
namespace reveal_prohibited {
std::unique_ptr<EffectSkeleton> declare();
}
namespace reveal_skill {
std::unique_ptr<EffectSkeleton> declare();
}
namespace fastchat_m {
std::unique_ptr<EffectSkeleton> declare();
}
namespace fastchat_f {
std::unique_ptr<EffectSkeleton> declare();
}

}  // namespace qd::standard
