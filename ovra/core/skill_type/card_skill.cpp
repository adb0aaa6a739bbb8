// The default answers of the card-skill and view-as hooks.
#include "ovra/core/skill_type/card_skill.h"

namespace qd {

CardSkill::CardSkill(std::string n) : ButtonSkill(std::move(n)) { cardSkill = true; }

bool CardSkill::canUse(const Player&, const Card&, const Value&) const { return true; }

std::optional<std::vector<int64_t>> CardSkill::fixTargets(const Player&, std::span<const int>,
                                                          const Card&, const Value&) const {
  return std::nullopt;
}

int CardSkill::getMaxTargetNum(const Player&, const Card&) const { return 0; }

bool CardSkill::modTargetFilter(const Player&, const Player&, std::span<const int64_t>, const Card&,
                                const Value&) const {
  return false;
}

bool CardSkill::targetFilter(const Player&, const Player&, std::span<const int64_t>,
                             std::span<const int>, const Card&, const Value&) const {
  return false;
}

bool CardSkill::targetFilter(const Player& player, const Player& to,
                             std::span<const int64_t> selected, std::span<const int> selectedCards,
                             const Card* card, const Value& extraData) const {
  return card && targetFilter(player, to, selected, selectedCards, *card, extraData);
}

std::optional<ViewAsPattern> ViewAsSkill::filterPattern(const Player&, std::string_view,
                                                        std::span<const int>) const {
  return std::nullopt;
}

}  // namespace qd
