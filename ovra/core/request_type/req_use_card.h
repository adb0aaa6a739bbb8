// ReqUseCard: the handler of "AskForUseCard": a response whose answer is a
// use, with targets, judged by the use checks, possibly on behalf of the
// player the extra data's fix_user names.
#pragma once

#include "ovra/core/request_type/req_response_card.h"

namespace qd {

class ReqUseCard : public ReqResponseCard {
 public:
  static constexpr std::string_view kClassName = "ReqUseCard";

  using ReqResponseCard::ReqResponseCard;

  // The player the card counts as used by: fix_user, else the asked player.
  const Player& user() const;

  void updatePrompt() override;
  bool cardFeasible(const Card& card) override;
  bool targetValidity(int64_t id) override;
  bool feasible() override;
  void initiateTargets() override;
  void selectTarget(int64_t id, const Value& data) override;
  using ReqActiveSkill::selectTarget;
  void selectSkill(const std::string& name, const Value& data) override;
  bool update(std::string_view elemType, const Value& id, std::string_view action,
              const Value& data) override;

  std::string_view handlerClassName() const override { return kClassName; }
  bool isResponseRequest() const override { return false; }

 protected:
  // A use, not a response.
  bool responding() const override { return false; }
  // Whether the card skill of the selected card lets the user aim it at
  // `to` beside `chosen`.
  bool directTargetValid(const Player& to, std::span<const int64_t> chosen);
  // Drops every chosen player and refreshes the players.
  void dropTargets();
};

}  // namespace qd
