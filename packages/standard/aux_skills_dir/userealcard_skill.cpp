// "userealcard_skill": the request to use one of some real cards. A card
// lights while none is chosen and its id is in `cardIds`; the one chosen
// card is the card used, so its own use skill decides the targets and OK,
// with the request's record as the use's extra data (the handler passes
// it), which is where the asking room puts its use-time bypass and the
// passive-card rule.
#include "ovra/core/extension.h"
#include "packages/standard/aux_skills_dir/request_fields.h"

namespace qd::standard::userealcard_skill {

namespace {

bool cardFilter(const Skill& skill, const Player&, int id, std::span<const int> selected,
                std::span<const int64_t>) {
  return selected.empty() && aux::idInList(skill.extraField("cardIds"), id);
}

// The real card itself, not a copy: the use moves that very card. The
// engine's cards live as long as the engine, so the handle owns nothing; a
// card a filter changed is the room's filtered version.
std::shared_ptr<Card> viewAs(const Skill&, const Player& player, std::span<const int> cards,
                             std::span<const Card* const>) {
  if (cards.size() != 1) return nullptr;
  const int id = cards.front();
  if (const AbstractRoom* room = player.room()) {
    const auto& filtered = room->filtered_cards;
    if (auto it = filtered.find(id); it != filtered.end()) return it->second;
  }
  const std::span<Card* const> all = rulesetEngine().allCards();
  if (id < 1 || id > static_cast<int>(all.size())) return nullptr;
  return std::shared_ptr<Card>(std::shared_ptr<Card>(), all[id - 1]);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "userealcard_skill"});
  skel->addEffect("viewas", ViewAsSpec{.card_filter = &cardFilter, .view_as = &viewAs});
  return skel;
}

}  // namespace qd::standard::userealcard_skill
