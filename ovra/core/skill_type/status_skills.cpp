// The status kinds' neutral answers: no opinion, no correction, nothing
// forbidden.
#include "ovra/core/skill_type/status_skills.h"

namespace qd {

// Supplies a fixed answer for the hooks of the status kinds, so a concrete skill overrides just
// the rules it changes and stays neutral in the rest. The neutral value depends on how an answer
// is combined: false where one true decides, 0 where numbers are added up, and an empty optional
// where a value would replace the normal result. The bodies read no argument and keep no state, so
// they can be called in any order and with null pointers.
bool ProhibitSkill::isProhibited(const Player*, const Player&, const Card&) const { return false; }
bool ProhibitSkill::prohibitUse(const Player&, const Card&) const { return false; }
bool ProhibitSkill::prohibitResponse(const Player&, const Card&) const { return false; }
bool ProhibitSkill::prohibitDiscard(const Player&, const Card&) const { return false; }
bool ProhibitSkill::prohibitPindian(const Player&, const Player&) const { return false; }

// Not false: that is a firm "hidden", and as the first answer decides, it would silence the skills
// later in the list.
std::optional<bool> VisibilitySkill::moveVisible(const Player*, const MoveInfo&,
                                                 const MoveCardsData&) const {
  return std::nullopt;
}
std::optional<bool> VisibilitySkill::cardVisible(const Player&, const Card&, bool) const {
  return std::nullopt;
}
std::optional<bool> VisibilitySkill::roleVisible(const Player&, const Player&) const {
  return std::nullopt;
}

int AttackRangeSkill::getCorrect(const Player&, const Player*) const { return 0; }
std::optional<int> AttackRangeSkill::getFixed(const Player&) const { return std::nullopt; }
// A returned 0 would be an answer too, setting the range itself to 0; only an empty optional
// leaves the other hooks in effect.
std::optional<int> AttackRangeSkill::getFinal(const Player&) const { return std::nullopt; }
bool AttackRangeSkill::withinAttackRange(const Player&, const Player&) const { return false; }
bool AttackRangeSkill::withoutAttackRange(const Player&, const Player&) const { return false; }
std::optional<int> AttackRangeSkill::getVirtualWeaponAttackRange(const Player&) const {
  return std::nullopt;
}

int DistanceSkill::getCorrect(const Player&, const Player&, const Card*) const { return 0; }
// An engaged 0 would fix the distance at 0 and end the walk before later skills are asked.
std::optional<int> DistanceSkill::getFixed(const Player&, const Player&, const Card*) const {
  return std::nullopt;
}

std::optional<int> MaxCardsSkill::getFixed(const Player&) const { return std::nullopt; }
int MaxCardsSkill::getCorrect(const Player&) const { return 0; }
bool MaxCardsSkill::excludeFrom(const Player&, const Card&) const { return false; }

// withinTimesLimit asks this last, once the count has reached the limit and no mark lifts it;
// false passes the question on to the next skill.
bool TargetModSkill::bypassTimesCheck(const Player&, const Skill&, int, const Card*,
                                      const Player*) const {
  return false;
}
// getMaxUseTime adds this to the running limit, and only when the same skill's getFixedNum gave
// none: a base of 1 with answers 0 and 2 gives 3.
int TargetModSkill::getResidueNum(const Player&, const Skill&, int, const Card*,
                                  const Player*) const {
  return 0;
}
// A number here ends the walk in getMaxUseTime and discards the extras summed so far: base 1, an
// earlier extra of 2 and a fixed 1 give 1, not 3.
std::optional<int> TargetModSkill::getFixedNum(const Player&, const Skill&, int, const Card*,
                                               const Player*) const {
  return std::nullopt;
}
bool TargetModSkill::isRemoved(const Player&) const { return false; }
bool TargetModSkill::bypassDistancesCheck(const Player&, const Skill&, const Card*,
                                          const Player&) const {
  return false;
}
int TargetModSkill::getDistanceLimit(const Player&, const Skill&, const Card*,
                                     const Player&) const {
  return 0;
}
int TargetModSkill::getExtraTargetNum(const Player&, const Skill&, const Card*) const { return 0; }
Value TargetModSkill::getCardTip(const Player&, int, std::span<const int>,
                                 std::span<Player* const>, const Card*, bool,
                                 const Value&) const {
  return Value();
}
Value TargetModSkill::getTargetTip(const Player&, const Player&, std::span<Player* const>,
                                   std::span<const int>, const Card*, bool, const Value&) const {
  return Value();
}
// An empty vector would be an answer that names nobody, so it can't stand in for "none".
std::optional<std::vector<int64_t>> TargetModSkill::getFixedTargets(const Player&, const Skill&,
                                                                    const Card&,
                                                                    const Value&) const {
  return std::nullopt;
}

bool FilterSkill::cardFilter(const Card&, const Player*, bool) const { return false; }
std::shared_ptr<Card> FilterSkill::viewAs(const Player*, const Card&) const { return nullptr; }
std::optional<std::string> FilterSkill::cardSkillFilter(const Card&, const Player*) const {
  return std::nullopt;
}
std::optional<std::string> FilterSkill::cardPicFilter(const Card&) const { return std::nullopt; }
std::vector<int> FilterSkill::handlyCardsFilter(const Player*) const { return {}; }
// Unlike in the visibility hooks, false would have the same result as none here; only true changes
// anything.
std::optional<bool> FilterSkill::equipSkillFilter(const Skill&, const Player*) const {
  return std::nullopt;
}
std::vector<std::string> FilterSkill::skillFilter(const Player*) const { return {}; }

bool InvaliditySkill::getInvalidity(const Player*, const Skill&) const { return false; }
bool InvaliditySkill::getInvalidityAttackRange(const Player&, const Card&) const {
  return false;
}

}  // namespace qd
