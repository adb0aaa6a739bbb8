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
  // Final: addableTargets answers as it does without calling it per photo.
  bool targetValidity(int64_t id) final;
  bool feasible() override;
  void initiateTargets() override;
  void selectTarget(int64_t id, const Value& data) override;
  using ReqActiveSkill::selectTarget;
  void selectSkill(const std::string& name, const Value& data) override;
  bool update(std::string_view elemType, const Value& id, std::string_view action,
              const Value& data) override;

  std::string_view handlerClassName() const override { return kClassName; }
  bool isResponseRequest() const override { return false; }

  // ---- the targets alone, for the computer player's search ----
  // A card chosen directly: a click on a photo then changes the chosen
  // players and what the photos, buttons and prompt show, and nothing
  // else (no chosen card, widget or second choice follows the targets), so
  // the clicks can be made on the chosen players alone.
  bool targetsAlone() const { return !hasSkill() && selectedCardObject(); }
  // Changes the chosen players as a click on the photo of `id` does,
  // touching no scene item.
  void clickTargetAlone(int64_t id, bool selected);
  // The players not chosen whose photos the last update would enable now,
  // in the photos' order: the card's target filter beside the chosen ones.
  // Reads the photos' list and changes no item.
  std::vector<int64_t> addableTargets();
  // After clicks made alone: the photos, the buttons and the prompt show
  // the chosen players as the last click would have left them.
  void showTargets();

 protected:
  // A use, not a response.
  bool responding() const override { return false; }
  // Whether the card skill of the selected card lets the user aim it at
  // `to` beside `chosen`.
  bool directTargetValid(const Player& to, std::span<const int64_t> chosen);
  // Drops every chosen player and refreshes the players.
  void dropTargets();

 private:
  // The selected card, its skill and its user, looked up once for a batch
  // of target checks; no card or skill aims at nobody.
  struct DirectAim {
    const Card* card = nullptr;
    const CardSkill* skill = nullptr;
    const Player* by = nullptr;
  };
  DirectAim directAim() const;
  bool aimsAt(const DirectAim& aim, const Player& to, std::span<const int64_t> chosen) const;
  // The chosen players after a click on `id` for a card chosen directly:
  // added, or dropped with each other one kept that is still valid beside
  // those kept before it; `shown(pid, stays)` sees each previous one.
  template <class Shown>
  void changeDirectTargets(int64_t id, bool selected, Shown&& shown);
};

}  // namespace qd
