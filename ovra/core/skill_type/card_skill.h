// CardSkill: the skill that carries a card's effect, with the hooks the use
// checks and target rules ask, an active effect whose card is the one being
// used; ViewAsSkill: a button effect that turns chosen cards into another
// card: which cards it lights, what they become, when it is enabled and
// what happens around the use. The skill layer fills them from their specs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/core/skill.h"
#include "framework/core/value.h"
#include "ovra/core/card_presets.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_type/button_skill.h"

namespace qd {

class CardSkill : public ActiveSkill {
 public:
  explicit CardSkill(std::string name);
  using ActiveSkill::canUse;
  using ActiveSkill::fixTargets;
  using ButtonSkill::feasible;
  using ButtonSkill::getMaxTargetNum;
  using ButtonSkill::onUse;
  using ButtonSkill::targetFilter;

  // The largest distance at which a target may be chosen, before the
  // target-mod corrections; absent counts as 0.
  std::optional<int> distance_limit;

  // Whether the player may use the card now: within the phase limit for
  // cards of its name (no effectiveness test).
  virtual bool canUse(const Player& player, const Card& card, const Value& extraData) const;
  // The ids of the players the card is aimed at without a choice, or none
  // when the user chooses (an empty list is an answer).
  virtual std::optional<std::vector<int64_t>> fixTargets(const Player& player,
                                                         std::span<const int> selectedCards,
                                                         const Card& card,
                                                         const Value& extraData) const;
  // target_num when set, else max_target_num, plus every target-mod
  // skill's extra targets for the card.
  virtual int getMaxTargetNum(const Player& player, const Card& card) const;
  // distance_limit plus every target-mod skill's correction towards `to`.
  virtual int getDistanceLimit(const Player& player, const Card& card, const Player& to) const;
  // Whether `to` is close enough for the player to aim the card at: never
  // himself, a dead or a removed player; always under a bypass mark or a
  // target-mod bypass; else the attack range (isattack) or the distance
  // limit, with the card's own ids left out of the user's equipment.
  virtual bool withinDistanceLimit(const Player& player, bool isattack, const Card& card,
                                   const Player* to) const;
  // The lenient rule whether `to` may be a target; false by default.
  virtual bool modTargetFilter(const Player& player, const Player& to,
                               std::span<const int64_t> selected, const Card& card,
                               const Value& extraData) const;
  // Whether `to` may join the selected targets: the record's hook when one
  // is installed, else false.
  virtual bool targetFilter(const Player& player, const Player& to,
                            std::span<const int64_t> selected, std::span<const int> selectedCards,
                            const Card& card, const Value& extraData) const;
  // Whether the chosen targets make a use of the card: between the least
  // and the most targets.
  virtual bool feasible(const Player& player, std::span<const int64_t> selected,
                        std::span<const int> selectedCards, const Card& card) const;
  // A card skill chooses no cards, in the button form and in the card form
  // (the card being used and the request's extra data).
  bool cardFilter(const Player& player, int to_select, std::span<const int> selected,
                  std::span<const int64_t> selected_targets) const override;
  virtual bool cardFilter(const Player& player, int to_select, std::span<const int> selected,
                          std::span<const int64_t> selected_targets, const Card& card,
                          const Value& extraData) const;
  // The button forms ask the card forms; without a card: false, and no
  // fixed targets.
  bool targetFilter(const Player& player, const Player& to, std::span<const int64_t> selected,
                    std::span<const int> selectedCards, const Card* card,
                    const Value& extraData) const override;
  bool canUse(const Player& player, const Card* card, const Value& extraData) const override;
  std::optional<std::vector<int64_t>> fixTargets(const Player& player,
                                                 std::span<const int> selectedCards,
                                                 const Card* card,
                                                 const Value& extraData) const override;

  // The hooks of the stages of a card use, run by the card-use executors;
  // each does nothing by default. onUse: once, when the card is used;
  // onAction: at the start (finished false) and the end (true) of each
  // round of effects of a use with targets; aboutToEffect: true ends the
  // effect before its timing points; onEffect: the effect on its target;
  // onNullified: a delayed trick whose effect was cancelled out.
  virtual void onUse(RoomActions& room, CardUseData& use) const;
  virtual void onAction(RoomActions& room, CardUseData& use, bool finished) const;
  virtual bool aboutToEffect(RoomActions& room, CardEffectData& effect) const;
  virtual void onEffect(RoomActions& room, CardEffectData& effect) const;
  virtual void onNullified(RoomActions& room, CardEffectData& effect) const;
  // The offset step before the effect: a slash asks its target for as many
  // jinks as the effect needs, a trick asks everybody who could nullify
  // it. The room's current response pattern is cleared afterwards.
  virtual void preEffect(RoomActions& room, CardEffectData& effect) const;
};

// The card skill that runs the offset step and the effect of `effect`: its
// own skill when set, else its card's skill for the user; null without.
const CardSkill* effectSkillOf(const CardEffectData& effect);

// What a conversion takes: between min_num and max_num cards, each matching
// `pattern`; `subcards` when the cards are already fixed.
struct ViewAsPattern {
  int min_num = 0;
  int max_num = 0;
  std::string pattern{};
  std::optional<std::vector<int>> subcards{};
};

// The answer of ViewAsSkill::onUse: the card use to make (user, targets
// and the viewed card), a text that drops the use (naming a skill that is
// barred for the rest of the request), or nothing.
using ViewAsUseResult = std::variant<std::monostate, CardUseData, std::string>;

class ViewAsSkill : public ButtonSkill {
 public:
  using ButtonSkill::ButtonSkill;
  using ButtonSkill::feasible;
  using ButtonSkill::onUse;

  // The cards the skill can turn into, as a pattern text ("" for any).
  std::string pattern;
  // The cards offered in a second choice after OK: card names (a new
  // virtual card per name of a registered kind), or the cards computed for
  // (skill, player, chosen card ids, the widget's value). None: no second
  // choice.
  using SubCards =
      std::variant<std::vector<std::string>,
                   std::function<std::vector<std::shared_ptr<Card>>(
                       const Skill&, const Player&, std::span<const int>, const Value&)>>;
  std::optional<SubCards> sub_data;
  // The prompt of the second choice: a text, or computed for (skill, player,
  // the first choice's cards and targets, the offered cards chosen, the
  // second choice's targets, the extra data).
  using SubPrompt =
      std::variant<std::string,
                   std::function<std::string(const Skill&, const Player&, std::span<const int>,
                                             std::span<const int64_t>, std::span<const Card* const>,
                                             std::span<const int64_t>, const Value&)>>;
  std::optional<SubPrompt> sub_prompt;
  // OK is pressed by itself, entering the second choice, as soon as the
  // first choice is complete.
  bool immediate_sub = false;
  // The card used plays no voice line or animation; see muteCard().
  std::optional<bool> mute_card;
  // mute_card when set; else true unless the pattern holds a "|" or a ","
  // or is "." (so true for "").
  bool muteCard() const;

  // What the conversion of `name` for the player takes ("" when no name is
  // known yet), given the card ids chosen so far, or none; none by default.
  virtual std::optional<ViewAsPattern> filterPattern(const Player& player, std::string_view name,
                                                     std::span<const int> selected) const;
  // Lights a card when some card the skill can make, of the chosen cards
  // and this one, could be used or played in the request being answered
  // (an estimate while the card is undecided).
  bool cardFilter(const Player& player, int to_select, std::span<const int> selected,
                  std::span<const int64_t> selected_targets) const override;
  // The card the chosen card ids (and the cards chosen in a second
  // choice) become, or null; null by default.
  virtual std::shared_ptr<Card> viewAs(const Player& player, std::span<const int> cards,
                                       std::span<const Card* const> sub_cards) const;
  // The cards the second choice offers for the chosen card ids and the
  // widget's value (names that are no registered card kind are skipped);
  // none without a second choice.
  std::optional<std::vector<std::shared_ptr<Card>>> subCards(const Player& player,
                                                             std::span<const int> selected_cards,
                                                             const Value& interaction_data) const;
  // Whether an offered card may join the second choice; true while none
  // is chosen.
  virtual bool subCardFilter(const Player& player, const Card& to_select,
                             std::span<const Card* const> selected,
                             std::span<const int> selected_cards, const Value& extra_data) const;
  // Fixed and empty when the chosen cards view as nothing, or as a card
  // that has fixed targets or is passive; otherwise none (chosen).
  virtual std::optional<std::vector<int64_t>> fixTargets(const Player& player,
                                                         std::span<const int> selected_cards,
                                                         const Card* card,
                                                         const Value& extra_data) const;
  // False: the request handlers decide by the viewed card.
  bool feasible(const Player& player, std::span<const int64_t> selected,
                std::span<const int> selected_cards) const override;
  virtual bool feasible(const Player& player, std::span<const int64_t> selected,
                        std::span<const int> selected_cards, const Card* card) const;
  // The server-side use of the viewed `card`: the empty text without a
  // card; else the use of the skill-use record's user and targets, unless
  // beforeUse answers a text, which is returned.
  virtual ViewAsUseResult onUse(RoomActions& room, const SkillUseData& use,
                                std::shared_ptr<Card> card, const Value& params) const;
  // Enabled in the play phase, in a request for a card (responding: to
  // play it out rather than use it), and for a nullification of `effect`:
  // while the skill takes effect for the player; a nullification asks
  // enabledAtResponse(player, false).
  virtual bool enabledAtPlay(const Player& player) const;
  virtual bool enabledAtResponse(const Player& player, std::optional<bool> responding) const;
  virtual bool enabledAtNullification(const Player& player, const CardEffectData* effect) const;
  // Before the card is used or played: a text cancels it. None by default.
  virtual std::optional<std::string> beforeUse(Player& player, CardUseData& use) const;
  // After a card the skill made was used, or played in a response.
  virtual void afterUse(Player& player, const CardUseData& use) const;
  virtual void afterResponse(Player& player, const RespondCardData& response) const;
  // The "ToBeDecided" protocol of active effects, but an option is never
  // taken as a name and the targets are not tested again; the names show
  // as cards this skill makes of the chosen cards, counted by the view-as
  // pattern (none without one).
  virtual void updateInteraction(const Player& player, std::span<const int> selected_cards,
                                 std::span<const int64_t> selected_targets) const;
  virtual Value refreshInteraction(const Player& player, std::span<const int> selected_cards,
                                   std::span<const int64_t> selected_targets) const;

 private:
  // The registered card names of `pattern` (the first field of each
  // alternative), worked out once per pattern text.
  std::span<const std::string> patternNames() const;
  struct NameCache {
    std::string text;
    size_t kinds = 0;
    bool valid = false;
    std::vector<std::string> names;
  };
  mutable NameCache nameCache_;
};

}  // namespace qd
