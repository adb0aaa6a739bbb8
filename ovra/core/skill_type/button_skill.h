// ButtonSkill: the base of every effect used by choosing cards and targets in
// a request (active, card and view-as effects): its card and target counts,
// default filters, feasibility, prompt, cost handling, expanded pile and tips.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "framework/core/skill.h"
#include "framework/core/value.h"
#include "ovra/core/skill_use_data.h"

namespace qd {

class AbstractRoom;
class RoomActions;
class Card;
class Player;

// A pile: the name of one of the player's private piles, or card ids.
using PileRef = std::variant<std::string, std::vector<int>>;
// A pile as a skill gives it: fixed, or computed for the skill and player.
using PileSource = std::variant<std::string, std::vector<int>,
                                std::function<PileRef(const Skill&, const Player&)>>;

// Makes the widget spec of a skill's widget for the player.
using InteractionMaker = std::function<Value(const Skill&, const Player&)>;

// A ready-made widget spec for (skill, player, selected card ids, selected
// target ids, extra data).
using InteractionHelper = std::function<Value(const Skill&, const Player&, std::span<const int>,
                                              std::span<const int64_t>, const Value&)>;

class ButtonSkill : public UsableSkill {
 public:
  using UsableSkill::UsableSkill;

  // An exact count, when set, wins over both bounds.
  SkillNumber min_target_num = 0;
  SkillNumber max_target_num = 999;
  std::optional<SkillNumber> target_num;
  SkillNumber min_card_num = 0;
  SkillNumber max_card_num = 999;
  std::optional<SkillNumber> card_num;

  // The skill's widget, when it has one.
  InteractionMaker interaction;
  // The widget's current value (nil while nothing is chosen) and the copy
  // of its spec that the request handler keeps, for the request being
  // answered in the current room. Outside a card-game room they read nil;
  // writing there raises qd::Error.
  Value interactionData() const;
  void setInteractionData(Value data) const;
  Value interactionSpec() const;
  void setInteractionSpec(Value spec) const;
  // The same in the room the player sits in, whichever room is current;
  // without a room they read nil and writing raises qd::Error.
  Value interactionData(const Player& player) const;
  void setInteractionData(const Player& player, Value data) const;
  Value interactionSpec(const Player& player) const;
  InteractionHelper interaction_helper;
  // A fixed prompt; prompt() answers it when set.
  std::optional<std::string> prompt_text;
  // Cards offered beside the hand (getPile).
  std::optional<PileSource> expand_pile;
  // Which hand and expanded cards stay visible; display only.
  std::optional<PileSource> visible_pile;
  // Cards of piles usable as hand cards may be chosen.
  std::optional<bool> handly_pile;
  // The use is counted, and its voice played, when the button is clicked.
  bool click_count = false;
  // The equipment area is offered when choosing cards.
  std::optional<bool> include_equip;

  // The three piles and the equipment flag as a request sees them: the
  // skill's own field when set, else the entry of the same key in the
  // extra data of the request the skill answers for (a pile name or a list
  // of card ids; any other entry is no pile).
  std::optional<PileSource> expandPile() const;
  std::optional<PileSource> visiblePile() const;
  bool includeEquip() const;

  // Hooks a spec installs; when set they replace the default answers of
  // targetFilter, onCost and cardTip below (a class that overrides those
  // decides itself whether it asks them).
  std::function<bool(const Skill&, const Player&, const Player&, std::span<const int64_t>,
                     std::span<const int>, const Card*, const Value&)>
      targetFilterHook;
  std::function<Value(const Skill&, Player&, const SkillUseData&, const Value&)> onCostHook;
  std::function<Value(const Skill&, const Player&, int, std::span<const int>,
                      std::span<const int64_t>, const Card*, bool, const Value&)>
      cardTipHook;

  // Whether the card id may join the chosen cards: by default whenever the
  // skill takes any card.
  virtual bool cardFilter(const Player& player, int to_select, std::span<const int> selected,
                          std::span<const int64_t> selected_targets) const;
  // Whether the player may join the chosen targets; `card` is the card being
  // used, if any. False by default.
  virtual bool targetFilter(const Player& player, const Player& to_select,
                            std::span<const int64_t> selected, std::span<const int> selected_cards,
                            const Card* card, const Value& extra_data) const;
  virtual int getMinTargetNum(const Player& player) const;
  virtual int getMaxTargetNum(const Player& player) const;
  virtual int getMinCardNum(const Player& player) const;
  virtual int getMaxCardNum(const Player& player) const;
  // Whether OK may be pressed: the counts within their bounds, and a
  // ready-made widget answered when the skill has one.
  virtual bool feasible(const Player& player, std::span<const int64_t> selected,
                        std::span<const int> selected_cards) const;
  // The prompt while choosing: prompt_text, else "".
  virtual std::string prompt(const Player& player, std::span<const int> selected_cards,
                             std::span<const int64_t> selected_targets,
                             const Value& extra_data) const;
  // The server-side effect of a use; nothing by default.
  virtual void onUse(RoomActions& room, SkillUseData& use) const;
  // The cost data chosen before the use: a map, or anything else for none.
  // Nil by default.
  virtual Value onCost(Player& player, const SkillUseData& use_spec, const Value& extra_data) const;
  // The use record of a reply: `use_spec` (the reply's user, cards,
  // targets and widget value) with the cost data of onCost (a map,
  // empty when onCost gave none), whose from, cards, tos, interaction_data
  // and extra_data replace the record's, and with the effect's history
  // branch in the cost data when the cost step set none. `extra_data` is
  // the request's.
  SkillUseData handleCostData(Player& player, const SkillUseData& use_spec,
                              const Value& extra_data) const;
  // The ids of the expanded pile; empty without a player or a pile.
  std::vector<int> getPile(const Player* player) const;
  // A tip on a card or a target: a text (a "normal" tip), a list of tip
  // records {content, type "normal" or "warning"}, or nil. Nil by default.
  virtual Value cardTip(const Player& player, int to_select, std::span<const int> selected,
                        std::span<const int64_t> selected_targets, const Card* card,
                        bool selectable, const Value& extra_data) const;
  virtual Value targetTip(const Player& player, const Player& to_select,
                          std::span<const int64_t> selected, std::span<const int> selected_cards,
                          const Card* card, bool selectable, const Value& extra_data) const;
};

}  // namespace qd
