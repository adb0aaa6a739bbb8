// The written list of the auxiliary skill units, in their fixed order.
#include "packages/standard/aux_skills_dir/init.h"

namespace qd::standard {

// game_rule takes its place, after reveal_skill&, as it is written.
std::vector<SkillUnit> auxSkillUnits() {
  return {
      {"discard_skill.cpp", &discard_skill::declare},
      {"choose_cards_skill.cpp", &choose_cards_skill::declare},
      {"choose_players_skill.cpp", &choose_players_skill::declare},
      {"ex__choose_skill.cpp", &ex__choose_skill::declare},
      {"userealcard_skill.cpp", &userealcard_skill::declare},
      {"virtual_viewas.cpp", &virtual_viewas::declare},
      {"spin_skill.cpp", &spin_skill::declare},
      {"max_cards_skill.cpp", &max_cards_skill::declare},
      {"distribution_select_skill.cpp", &distribution_select_skill::declare},
      {"choose_players_to_move_card_in_board.cpp", &choose_players_to_move_card_in_board::declare},
      {"uncompulsory_invalidity.cpp", &uncompulsory_invalidity::declare},
      {"reveal_prohibited.cpp", &reveal_prohibited::declare},
      {"reveal_skill.cpp", &reveal_skill::declare},
      {"game_rule.cpp", &game_rule::declare},
      {"fastchat_m.cpp", &fastchat_m::declare},
      {"fastchat_f.cpp", &fastchat_f::declare},
  };
}

}  // namespace qd::standard
