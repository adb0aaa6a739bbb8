// ReqResponseCard: the handler of "AskForResponseCard". The player answers
// with a card of his that matches the request's pattern, chosen directly, or
// by pressing one of his view-as skills and choosing as it requires. The use
// and play-phase handlers derive from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ovra/core/request_type/req_active_skill.h"

namespace qd {

class ReqResponseCard : public ReqActiveSkill {
 public:
  static constexpr std::string_view kClassName = "ReqResponseCard";

  // `data` is [reason, pattern, prompt, cancelable, extra data, disabled
  // skill names]; the skill in use is never taken from it.
  ReqResponseCard(AbstractRoom& room, Player& player, const Value& data);

  const std::optional<std::string>& pattern() const { return pattern_; }
  // The skill names offered now by the item of special uses.
  std::vector<std::string> specialSkills() const;

  using ReqActiveSkill::setup;
  void setup(bool ignoreInteraction, const Value& data) override;
  void expandPiles() override;
  // A view-as skill enabled now (answering with the response flag of
  // responding()) whose pattern overlaps the request's and that is not
  // disabled; none during a second choice.
  virtual bool skillButtonValidity(const std::string& name);
  void updateSkillButtons();
  std::shared_ptr<const Card> getUsingCard() override;
  bool cardValidity(int id) override;
  virtual bool cardFeasible(const Card& card);
  bool targetValidity(int64_t id) override;
  bool feasible() override;
  bool isCancelable() override;
  // "_normal_use" (or nothing) answers with the selected card itself; any
  // other name makes that skill the one in use, with the selected card as
  // its chosen cards.
  void selectSpecialUse(const std::string& name);
  virtual void selectSkill(const std::string& name, const Value& data);
  void selectCard(int id, const Value& data) override;
  Value doOKButton() override;
  Value doCancelButton() override;
  bool update(std::string_view elemType, const Value& id, std::string_view action,
              const Value& data) override;

  std::string_view handlerClassName() const override { return kClassName; }
  bool isResponseRequest() const override { return true; }

  // Deferred (deferItems, called by a check of a reply that names a card
  // without a skill or special use) only while no skill is in use.
  bool itemsDeferred() const override { return ReqActiveSkill::itemsDeferred() && !hasSkill(); }

 protected:
  bool hasSkill() const { return !skillName().empty(); }
  // The response flag a view-as skill is asked with: a response here.
  virtual bool responding() const { return true; }
  // The registered view-as skill of the name, or null.
  static const ViewAsSkill* findViewAs(const std::string& name);
  // The direct answer: the selected card's effective id and the chosen
  // players, with a special use when one is given.
  Value directReply(const std::optional<std::string>& special) const;
  // The selected card as the room shows it to the player (filters applied).
  const Card* selectedCardObject() const;
  void setSpecialSkills(const std::vector<std::string>& names);
  // The selected card's id list: its own id, or its sub-cards' for a
  // virtual card.
  std::vector<int> selectedCardIds() const;
  // Special uses that the selected card `id` offers, the first usable one
  // chosen at once (no "_normal_use" here).
  virtual std::vector<std::string> offerSpecialUses(int id);
  // The selected card was given up.
  virtual void cardDeselected() {}
  // Sends the change set at once (a client handler with one).
  void sendNow();
  const std::vector<std::string>& disabledSkillNames() const { return disabledSkillNames_; }
  // Sets the prompt restored when a skill is released, before the first
  // set-up takes the request's.
  void fixOriginalPrompt(std::string text) {
    setOriginalPrompt(std::move(text));
    originalPromptKept_ = true;
  }

 private:
  std::optional<std::string> pattern_;
  std::vector<std::string> disabledSkillNames_;
  bool originalPromptKept_ = false;
};

}  // namespace qd
