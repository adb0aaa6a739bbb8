// ActiveSkill: the button effect a player uses of his own accord (a skill
// button in the play phase, or a skill the room asks him to use): whether
// it can be used now, the targets it fixes, and the "ToBeDecided" widget
// that the skill rebuilds after every click, used to choose a card name
// after the cards. SkillRequestUI: what that widget asks of the client's
// request handler.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "framework/core/value.h"
#include "ovra/core/skill_type/button_skill.h"

namespace qd {

// The client's request handler as the widget protocol drives it. The
// active-skill handler and those derived from it implement it.
class SkillRequestUI {
 public:
  virtual ~SkillRequestUI() = default;
  // The handler's own class name ("ReqActiveSkill" …): the protocol offers
  // some buttons only under the active-skill handler itself, not under a
  // class derived from it.
  virtual std::string_view handlerClassName() const = 0;
  // Unchooses every chosen card.
  virtual void clearSelectedCards() = 0;
  // Clicks the target as selected.
  virtual void selectTarget(int64_t playerId) = 0;
  // Presses OK and finishes the request.
  virtual void pressOkAndFinish() = 0;
};

// The request handler the player is answering through on a client: the
// current handler of the player's room when it drives the protocol; null on
// a server room (where a robot answers without a client) and without one.
SkillRequestUI* skillRequestUI(const Player& player);

class ActiveSkill : public ButtonSkill {
 public:
  using ButtonSkill::ButtonSkill;

  // Whether the player may use the skill now: it takes effect for him and
  // is within its own limit in the phase.
  virtual bool canUse(const Player& player, const Card* card, const Value& extra_data) const;
  // The ids of the targets when they are fixed rather than chosen (an
  // empty list is an answer), or none: fixed and empty when the skill
  // takes no target. Whether they are valid is not checked here.
  virtual std::optional<std::vector<int64_t>> fixTargets(const Player& player,
                                                         std::span<const int> selected_cards,
                                                         const Card* card,
                                                         const Value& extra_data) const;
  // Runs right after the request handler stored a widget event as the
  // widget's value; for a "ToBeDecided" widget it records the event and
  // turns it into the chosen name (or none).
  virtual void updateInteraction(const Player& player, std::span<const int> selected_cards,
                                 std::span<const int64_t> selected_targets) const;
  // Runs after every card or target click and at the end of the handler's
  // set-up: what the widget shows now (nil for no change). A direct-send
  // option box gets the options it offers; a "ToBeDecided" widget a map of
  // expandItems, pendings and optionBox.
  virtual Value refreshInteraction(const Player& player, std::span<const int> selected_cards,
                                   std::span<const int64_t> selected_targets) const;
};

}  // namespace qd
