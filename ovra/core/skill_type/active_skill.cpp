// The defaults of active effects and their "ToBeDecided" widget protocol.
#include "ovra/core/skill_type/active_skill.h"

#include "ovra/core/abstract_room.h"
#include "ovra/core/card.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/decided_widget.h"

namespace qd {

// The cast gives null both when no request handler is current and when the current one does not
// implement SkillRequestUI, so callers must test the result.
SkillRequestUI* skillRequestUI(const Player& player) {
  const AbstractRoom* room = player.room();
  if (!room || room->isServerRoom()) return nullptr;
  return dynamic_cast<SkillRequestUI*>(room->roomBase().current_request_handler());
}

bool ActiveSkill::canUse(const Player& player, const Card* card, const Value&) const {
  return isEffectable(&player) && withinTimesLimit(player, HistoryScope::Phase, card);
}

std::optional<std::vector<int64_t>> ActiveSkill::fixTargets(const Player& player,
                                                            std::span<const int>, const Card*,
                                                            const Value&) const {
  // Only a maximum of exactly 0 fixes the targets; the chosen cards and the card play no part in
  // this default.
  if (getMaxTargetNum(player) == 0) return std::vector<int64_t>{};
  return std::nullopt;
}

void ActiveSkill::updateInteraction(const Player& player, std::span<const int> selected_cards,
                                    std::span<const int64_t> selected_targets) const {
  decided::update(*this, player, selected_cards, selected_targets, {});
}

Value ActiveSkill::refreshInteraction(const Player& player, std::span<const int> selected_cards,
                                      std::span<const int64_t> selected_targets) const {
  if (!interaction) return Value();
  const Value spec = interactionSpec(player);
  const std::string type = spec.get("type").textOr("");
  if (type == "optionbox" && spec.get("direct_send").truthy()) {
    // feasible takes targets before cards, the reverse of this method's own parameters. Until the
    // choice is feasible the answer is an empty list, since nil would mean no change.
    if (feasible(player, selected_targets, selected_cards)) return spec.get("options");
    return Value::list();
  }
  if (type != "ToBeDecided") return Value();

  // From here on the restored targets, not selected_targets, feed both the helper and the
  // feasibility test.
  const std::vector<int64_t> targets = decided::restoreTargets(player, selected_targets, spec);
  if (!interaction_helper) return Value();
  const Value widget = interaction_helper(*this, player, selected_cards, targets, extraData());
  if (!widget.isMap()) return Value();
  const auto ready = [&] { return feasible(player, targets, selected_cards); };
  const std::string kind = widget.get("type").textOr("");
  if (kind == "cardname") {
    // This branch returns before the erasures of "UIrequest" further down, so those cover only the
    // other kinds.
    return decided::refreshNames(
        player, selected_cards, spec, widget,
        {.maxNum = getMaxCardNum(player),
         .minNum = getMinCardNum(player),
         .cardOf =
             [](std::string_view name) { return rulesetEngine().cloneCard(name, Suit::NoSuit, 0); },
         .ready = ready});
  }
  // asMap hands out a mutable map even from a const Value, so erasing through kept changes the map
  // behind spec.
  ValueMap& kept = spec.asMap();
  ValueMap out;
  if (kind == "optionbox") {
    if (interactionData(player).isNil()) {
      out.set("optionBox", widget);
    } else if (kept.get("UIrequest").get("elemType").textOr("") == "OptionBox" && ready()) {
      // Without a client handler nothing is pressed, yet the request is still erased and nil
      // returned.
      if (SkillRequestUI* ui = skillRequestUI(player)) ui->pressOkAndFinish();
      kept.erase("UIrequest");
      return Value();
    } else {
      out.set("optionBox", decided::directSendBox(player, ready));
    }
  }
  // A kind other than "cardname" and "optionbox" also gets here and yields an empty map, not nil.
  kept.erase("UIrequest");
  return Value(std::move(out));
}

}  // namespace qd
