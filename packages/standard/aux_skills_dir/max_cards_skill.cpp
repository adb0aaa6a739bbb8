// The global hand-limit rule: a lord keeps one card fewer for each living
// rebel chief, and the marks "AddMaxCards" and "MinusMaxCards" (with their
// temporary variants) raise and lower anyone's limit.
#include "ovra/core/extension.h"
#include "packages/standard/aux_skills_dir/mark_sums.h"

namespace qd::standard::max_cards_skill {

namespace {

int correction(const Skill&, const Player& player) {
  int correct = 0;
  if (player.role() == "lord") {
    if (const AbstractRoom* room = player.room()) {
      for (const PlayerBase* p : room->alive_players())
        if (p->role() == "rebel_chief") --correct;
    }
  }
  correct += sumMarkVariants(player, MarkEnum::AddMaxCards);
  correct -= sumMarkVariants(player, MarkEnum::MinusMaxCards);
  return correct;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "max_cards_skill"});
  skel->addEffect("maxcards", MaxCardsSpec{.global = true, .correct_func = &correction});
  return skel;
}

}  // namespace qd::standard::max_cards_skill
