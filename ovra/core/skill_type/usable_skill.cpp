// The use limits of usable effects: the effect's own limit per scope with the
// target-mod corrections, and the test whether a player is still within it.
#include "framework/core/skill.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/engine.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/skill_rules.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/status_walk.h"

namespace qd {
namespace {

constexpr std::string_view kCardSkillSuffix = "_skill";

}  // namespace

std::optional<int> RulesetSkillRules::getMaxUseTime(const UsableSkill& skill, const Player& player,
                                                    HistoryScope scope, const Card* card,
                                                    const Player* to) const {
  const std::optional<UseLimit>& limit = skill.maxUseTime(scope);
  if (!limit) return std::nullopt;
  std::optional<int> base;
  if (const int* n = std::get_if<int>(&*limit)) {
    base = *n;
  } else {
    base = std::get<1>(*limit)(skill, player);
  }
  if (!base || !card) return base;
  int result = *base;
  const int s = static_cast<int>(scope);
  std::optional<int> fixed;
  anyStatusSkill<TargetModSkill>(player.room(), [&](const TargetModSkill& mod) {
    fixed = mod.getFixedNum(player, skill, s, card, to);
    if (!fixed) result += mod.getResidueNum(player, skill, s, card, to);
    return fixed.has_value();
  });
  return fixed ? *fixed : result;
}

bool RulesetSkillRules::withinTimesLimit(const UsableSkill& skill, const Player& player,
                                         HistoryScope scope, const Card* card,
                                         std::optional<std::string_view> card_name,
                                         const Player* to) const {
  const std::string& name = skill.name;
  if (to && to->dead()) return false;
  std::shared_ptr<Card> standIn;
  if (!card) {
    const Engine& engine = rulesetEngine();
    if (card_name) {
      standIn = engine.cloneCard(*card_name, std::nullopt, std::nullopt);
    } else if (name.ends_with(kCardSkillSuffix)) {
      // An effect named like a card's skill whose card kind is not
      // registered ("discard_skill") is no card's effect.
      const std::string_view kind =
          std::string_view(name).substr(0, name.size() - kCardSkillSuffix.size());
      if (engine.hasCardKind(kind)) standIn = engine.cloneCard(kind, std::nullopt, std::nullopt);
    }
    card = standIn.get();
  }

  const std::optional<int> limit = skill.getMaxUseTime(player, scope, card, to);
  if (!limit) return true;

  // A view: the name outlives the test, and copying it is the larger part
  // of a short walk.
  std::string_view counted;
  if (card_name) {
    counted = *card_name;
  } else if (card) {
    counted = card->trueName;
  } else {
    return player.usedEffectTimes(name, scope) < *limit;
  }

  // The cheap tests first: the target-mod bypasses are asked only of a use
  // that would exceed the limit.
  if (player.usedCardTimes(counted, scope) < *limit ||
      (card && card->hasMark(MarkEnum::BypassTimesLimit)) ||
      player.hasMark(MarkEnum::BypassTimesLimit) ||
      (to && to->hasMark(MarkEnum::BypassTimesLimitTo)))
    return true;
  const int s = static_cast<int>(scope);
  return anyStatusSkill<TargetModSkill>(player.room(), [&](const TargetModSkill& mod) {
    return mod.bypassTimesCheck(player, skill, s, card, to);
  });
}

}  // namespace qd
