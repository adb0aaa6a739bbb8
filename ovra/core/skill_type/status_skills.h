// The eight status kinds of the card game, each filed under its own kind in
// the rooms' status lists. Their hooks read the ruleset's players and cards;
// the framework knows status skills only by kind (StatusSkill).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "framework/core/value.h"

namespace qd {

class Card;
class Player;
class PlayerBase;

// Forbids uses, answers, discards, targets and point fights. Every hook
// answers "not forbidden" by default; the first skill of the room's list
// that forbids decides.
class ProhibitSkill : public StatusSkill {
 public:
  using StatusSkill::StatusSkill;
  static constexpr StatusSkillKind kKind = StatusSkillKind::Prohibit;
  StatusSkillKind kind() const override { return kKind; }

  // `from` may not use the card on `to`; `from` is null for a card that
  // arrives without a user (moved on the board).
  virtual bool isProhibited(const Player* from, const Player& to, const Card& card) const;
  virtual bool prohibitUse(const Player& player, const Card& card) const;
  // Playing the card in answer to a request.
  virtual bool prohibitResponse(const Player& player, const Card& card) const;
  virtual bool prohibitDiscard(const Player& player, const Card& card) const;
  virtual bool prohibitPindian(const Player& from, const Player& to) const;
};

struct MoveInfo;
struct MoveCardsData;

// Shows or hides cards and roles. Each hook answers true (visible), false
// (hidden) or none (no opinion); the first answer of the room's list
// decides.
class VisibilitySkill : public StatusSkill {
 public:
  using StatusSkill::StatusSkill;
  static constexpr StatusSkillKind kKind = StatusSkillKind::Visibility;
  StatusSkillKind kind() const override { return kKind; }

  // A card of a move; `player` is null for the view of an outside observer
  // that sees no seat's cards.
  virtual std::optional<bool> moveVisible(const Player* player, const MoveInfo& info,
                                          const MoveCardsData& move) const;
  // A card where it lies; toChoose: the answer decides whether the card may
  // be picked.
  virtual std::optional<bool> cardVisible(const Player& player, const Card& card,
                                          bool toChoose) const;
  virtual std::optional<bool> roleVisible(const Player& player, const Player& target) const;
};

// Widens, narrows or fixes attack ranges. The player's range and range
// tests ask every skill of the room's list; each decides whom it affects.
class AttackRangeSkill : public StatusSkill {
 public:
  using StatusSkill::StatusSkill;
  static constexpr StatusSkillKind kKind = StatusSkillKind::AttackRange;
  StatusSkillKind kind() const override { return kKind; }

  // Added to the range; `to` is null when the range is asked without a
  // target. 0 by default.
  virtual int getCorrect(const Player& from, const Player* to) const;
  // A floor the range rises to (the largest of all skills counts), or none.
  virtual std::optional<int> getFixed(const Player& from) const;
  // The range itself, whatever else applies (never below 0), or none.
  virtual std::optional<int> getFinal(const Player& from) const;
  // `to` counts as in range / out of range whatever the distance. Being out
  // of range wins.
  virtual bool withinAttackRange(const Player& from, const Player& to) const;
  virtual bool withoutAttackRange(const Player& from, const Player& to) const;
  // The range of a weapon the player counts as holding, or none.
  virtual std::optional<int> getVirtualWeaponAttackRange(const Player& player) const;
};

// Corrects or fixes the distance between two players; `card` is the card
// about to be used, or null.
class DistanceSkill : public StatusSkill {
 public:
  using StatusSkill::StatusSkill;
  static constexpr StatusSkillKind kKind = StatusSkillKind::Distance;
  StatusSkillKind kind() const override { return kKind; }

  // 0 by default.
  virtual int getCorrect(const Player& from, const Player& to, const Card* card) const;
  // The distance itself, or none; the first skill that fixes it ends the
  // walk over the list.
  virtual std::optional<int> getFixed(const Player& from, const Player& to, const Card* card) const;
};

// Fixes or corrects the number of hand cards a player keeps.
class MaxCardsSkill : public StatusSkill {
 public:
  using StatusSkill::StatusSkill;
  static constexpr StatusSkillKind kKind = StatusSkillKind::MaxCards;
  StatusSkillKind kind() const override { return kKind; }

  // A limit in place of the hit points (the largest of all skills counts),
  // or none.
  virtual std::optional<int> getFixed(const Player& player) const;
  // 0 by default.
  virtual int getCorrect(const Player& player) const;
  // The card does not count against the player's hand limit: it need not be
  // discarded for the limit, and such a discard may not take it. False by
  // default.
  virtual bool excludeFrom(const Player& player, const Card& card) const;
};

// Changes what cards may target: the seat removal the distance and seat
// walks read, and targets fixed whoever the user would choose.
class TargetModSkill : public StatusSkill {
 public:
  using StatusSkill::StatusSkill;
  static constexpr StatusSkillKind kKind = StatusSkillKind::TargetMod;
  StatusSkillKind kind() const override { return kKind; }

  // The use of the card (or non-card effect `cardSkill`) within `scope` is
  // not limited by its times for the player; false by default.
  virtual bool bypassTimesCheck(const Player& player, const Skill& cardSkill, int scope,
                                const Card* card, const Player* to) const;
  // Extra uses within `scope`; 0 by default.
  virtual int getResidueNum(const Player& player, const Skill& cardSkill, int scope,
                            const Card* card, const Player* to) const;
  // The use limit within `scope` in place of the skill's own, or none.
  virtual std::optional<int> getFixedNum(const Player& player, const Skill& cardSkill, int scope,
                                         const Card* card, const Player* to) const;

  // The player is out of the seating (counts for no distance or seat walk).
  virtual bool isRemoved(const Player& player) const;
  // The ids of the players the card is aimed at, whoever the user would
  // choose, or none. `skill` is the card's effect skill for the user.
  virtual std::optional<std::vector<int64_t>> getFixedTargets(const Player& player,
                                                              const Skill& skill, const Card& card,
                                                              const Value& extraData) const;

  // The hooks below concern the use of `card` through the card effect
  // `cardSkill`; `card` is null when the reach of the effect is asked
  // without a card.
  // The distance limit does not hold towards `to`; false by default.
  virtual bool bypassDistancesCheck(const Player& player, const Skill& cardSkill, const Card* card,
                                    const Player& to) const;
  // Added to the effect's distance limit towards `to`; 0 by default.
  virtual int getDistanceLimit(const Player& player, const Skill& cardSkill, const Card* card,
                               const Player& to) const;
  // Added to the effect's maximum number of targets; 0 by default.
  virtual int getExtraTargetNum(const Player& player, const Skill& cardSkill,
                                const Card* card) const;
  // The tip shown on the card `to_select` while a card or skill is being
  // chosen: a text, or a list of records {content, type "normal" or
  // "warning"}; nil (the default) shows none. `card` is the card being
  // used, when there is one.
  virtual Value getCardTip(const Player& player, int to_select, std::span<const int> selected,
                           std::span<Player* const> selected_targets, const Card* card,
                           bool selectable, const Value& extra_data) const;
  // The tip shown on the player `to_select`, in the same form; nil by
  // default.
  virtual Value getTargetTip(const Player& player, const Player& to_select,
                             std::span<Player* const> selected,
                             std::span<const int> selected_cards, const Card* card, bool selectable,
                             const Value& extra_data) const;
};

// Changes how cards look for players. The hooks cards consult; the answers
// default to "no opinion".
class FilterSkill : public StatusSkill {
 public:
  using StatusSkill::StatusSkill;
  static constexpr StatusSkillKind kKind = StatusSkillKind::Filter;
  StatusSkillKind kind() const override { return kKind; }

  // True makes `skill` an equipment skill for the player; false and none
  // leave it to the other filters and the skeleton. None by default.
  virtual std::optional<bool> equipSkillFilter(const Skill& skill, const Player* player) const;

  // Whether the skill changes how this card looks for the player.
  virtual bool cardFilter(const Card& card, const Player* player, bool isJudgeEvent) const;
  // The card this one is seen as for the player. Null (the default) leaves
  // the card as it is, the same as answering the card itself; the room
  // gives a new card the original's id and the skill's name, and each
  // filter that applies sees the previous one's result.
  virtual std::shared_ptr<Card> viewAs(const Player* player, const Card& card) const;
  // The name of a skill that replaces the card's effect skill for the
  // player, or nullopt.
  virtual std::optional<std::string> cardSkillFilter(const Card& card,
                                                     const Player* player) const;
  // The name of the picture to show for the card, or nullopt.
  virtual std::optional<std::string> cardPicFilter(const Card& card) const;
  // Ids the player may use or play as if they were hand cards.
  virtual std::vector<int> handlyCardsFilter(const Player* player) const;
  // Names of skills the player counts as holding without owning them.
  virtual std::vector<std::string> skillFilter(const Player* player) const;
};

// Makes skills or weapon ranges void for players.
class InvaliditySkill : public StatusSkill {
 public:
  using StatusSkill::StatusSkill;
  static constexpr StatusSkillKind kKind = StatusSkillKind::Invalidity;
  StatusSkillKind kind() const override { return kKind; }

  // True when `skill` is void for `from`; false by default.
  virtual bool getInvalidity(const Player* from, const Skill& skill) const;
  // The rule asks about other skills' effectiveness, so it must run with
  // the recheck guard of isEffectable.
  bool recheck_invalidity = false;

  // True when the weapon's attack range does not count for the player.
  virtual bool getInvalidityAttackRange(const Player& player, const Card& weapon) const;
};

}  // namespace qd
