// The default answers of the card-skill and view-as hooks.
#include "ovra/core/skill_type/card_skill.h"

namespace qd {

bool CardSkill::canUse(const Player&, const Card&, const Value&) const { return true; }

std::optional<std::vector<int64_t>> CardSkill::fixTargets(const Player&, std::span<const int>,
                                                          const Card&, const Value&) const {
  return std::nullopt;
}

int CardSkill::getMinTargetNum(const Player&) const { return 0; }
int CardSkill::getMaxTargetNum(const Player&, const Card&) const { return 0; }

bool CardSkill::modTargetFilter(const Player&, const Player&, std::span<const int64_t>, const Card&,
                                const Value&) const {
  return false;
}

bool CardSkill::targetFilter(const Player&, const Player&, std::span<const int64_t>,
                             std::span<const int>, const Card&, const Value&) const {
  return false;
}

std::optional<ViewAsPattern> ViewAsSkill::filterPattern(const Player&, std::string_view,
                                                        std::span<const int>) const {
  return std::nullopt;
}

}  // namespace qd
