// ReqPlayCard: the handler of "PlayCard", the free choice of the play phase:
// cards and skill buttons by the use checks, special uses of a card (such as
// recasting), and the End button, whose empty reply ends the phase.
#pragma once

#include "ovra/core/request_type/req_use_card.h"

namespace qd {

class ReqPlayCard : public ReqUseCard {
 public:
  static constexpr std::string_view kClassName = "ReqPlayCard";

  // The request carries no data: no pattern, prompt, cancel flag or extra
  // data.
  ReqPlayCard(AbstractRoom& room, Player& player, const Value& data);

  using ReqActiveSkill::setup;
  void setup(bool ignoreInteraction, const Value& data) override;
  bool cardValidity(int id) override;
  bool skillButtonValidity(const std::string& name) override;
  bool feasible() override;
  bool isCancelable() override;
  void selectSkill(const std::string& name, const Value& data) override;
  Value doOKButton() override;
  Value doCancelButton() override;
  // The empty reply, which ends the play phase.
  Value doEndButton();
  bool update(std::string_view elemType, const Value& id, std::string_view action,
              const Value& data) override;

  std::string_view handlerClassName() const override { return kClassName; }

 protected:
  // An active skill the player can use (hand cards only) or a view-as
  // skill enabled in the play phase; "_normal_use" first when the card
  // can be used normally, else the first chosen at once.
  std::vector<std::string> offerSpecialUses(int id) override;
  // The play phase's prompt comes back.
  void cardDeselected() override;

 private:
  // A special skill is chosen for the selected card.
  bool specialUseChosen() const { return hasSkill() && selectedCard().has_value(); }
  // The player may use the card normally: the use check, and a target on
  // the board when the card needs one.
  bool usableNormally(const Card& card) const;
  // A special skill of the card usable now: an active skill the player can
  // use (only for a hand card, `inHand`), or a view-as skill enabled
  // in the play phase.
  bool specialUsable(const std::string& name, bool inHand) const;
};

}  // namespace qd
