// CardSkill: the skill that carries a card's effect, with the hooks the use
// checks and target rules ask; ViewAsSkill: a skill that turns cards into
// another card, as far as the view-as pattern needs it. Both are button
// effects; the skill layer fills them from their specs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/skill.h"
#include "framework/core/value.h"
#include "ovra/core/skill_type/button_skill.h"

namespace qd {

class CardSkill : public ButtonSkill {
 public:
  explicit CardSkill(std::string name);
  using ButtonSkill::getMaxTargetNum;
  using ButtonSkill::targetFilter;

  // Whether the player may use the card now; true by default.
  virtual bool canUse(const Player& player, const Card& card, const Value& extraData) const;
  // The ids of the players the card is aimed at without a choice, or none
  // when the user chooses (an empty list is an answer).
  virtual std::optional<std::vector<int64_t>> fixTargets(const Player& player,
                                                         std::span<const int> selectedCards,
                                                         const Card& card,
                                                         const Value& extraData) const;
  // 0 (no limit) by default.
  virtual int getMaxTargetNum(const Player& player, const Card& card) const;
  // The lenient rule whether `to` may be a target; false by default.
  virtual bool modTargetFilter(const Player& player, const Player& to,
                               std::span<const int64_t> selected, const Card& card,
                               const Value& extraData) const;
  // Whether `to` may join the selected targets; false by default.
  virtual bool targetFilter(const Player& player, const Player& to,
                            std::span<const int64_t> selected, std::span<const int> selectedCards,
                            const Card& card, const Value& extraData) const;
  // The button form asks the card form; false without a card.
  bool targetFilter(const Player& player, const Player& to, std::span<const int64_t> selected,
                    std::span<const int> selectedCards, const Card* card,
                    const Value& extraData) const override;
};

// What a conversion takes: between min_num and max_num cards, each matching
// `pattern`; `subcards` when the cards are already fixed.
struct ViewAsPattern {
  int min_num = 0;
  int max_num = 0;
  std::string pattern{};
  std::optional<std::vector<int>> subcards{};
};

class ViewAsSkill : public ButtonSkill {
 public:
  using ButtonSkill::ButtonSkill;

  // The cards the skill can turn into, as a pattern text ("" for any).
  std::string pattern;
  // What the conversion of `name` for the player takes, or none; none by
  // default.
  virtual std::optional<ViewAsPattern> filterPattern(const Player& player, std::string_view name,
                                                     std::span<const int> selected) const;
};

}  // namespace qd
