// Card moves as one batch of the move executor, the moves built on them,
// judgements and pindians, and the silent pile changes.
#pragma once

#include "ovra/core/actions/action_params.h"

namespace qd {

class MoveActions : public KillRewardActions {
 public:
  ~MoveActions() override = default;
  // The kill rewards' draw and discard (KillRewardActions) are moves too.

  // The discard pile shuffled beneath the draw pile; the draw pile re-sent.
  virtual void shuffleDrawPile() = 0;
  virtual void syncDrawPile() = 0;
  // Places cards of the draw pile, discard pile or void into one of them
  // without a move: at random positions, or as the whole new list areaCards.
  virtual void changeCardArea(std::span<const int> cards, CardArea area,
                              std::optional<std::vector<int>> areaCards = std::nullopt) = 0;
  // A new order (or selection) of the cards already in the player's pile.
  virtual void setPlayerPile(Player& player, std::string_view pile, std::span<const int> ids) = 0;
  // For hooks of qd.BeforeCardsMove: takes out of the batch every card that
  // the ids hold (all without ids) and the test accepts (all without one);
  // gives them in batch order.
  std::vector<int> cancelMove(CardsMoveBatch& batch,
                              std::optional<std::vector<int>> ids = std::nullopt,
                              const CancelMoveTest& test = {}) const;
  // To the discard pile with the reason Recast, announced; then as many
  // cards drawn (none when the player died meanwhile), which it gives.
  virtual std::vector<int> recastCard(std::span<const int> ids, Player& player,
                                      std::string_view skillName = "recast",
                                      const Value& moveMark = {}) = 0;
  // Each entry's ids, less those already in its player's hand, into that
  // hand, one move per source owner (plus one for cards without owner), in
  // entry order, as one batch; gives every id meant to move.
  virtual std::vector<int> doYiji(const std::vector<std::pair<int64_t, std::vector<int>>>& list,
                                  Player* proposer = nullptr,
                                  std::string_view skillName = "distribution_skill",
                                  const Value& moveMark = {}) = 0;
  // Into the target's equipment area, replacing what its slot holds (asked
  // of the proposer, else the target, when it holds several), or to the
  // discard pile when it cannot go there; one batch. Gives the ids placed.
  // A virtual card stands for its first sub-card.
  // Cards are ids or card handles.
  virtual std::vector<int> moveCardIntoEquip(Player& target, const std::vector<Value>& cards,
                                             std::string_view skillName = "", bool convert = true,
                                             Player* proposer = nullptr) = 0;
  // Cards without owner into the processing area, face up unless faceUp is
  // false; face down they show to the visible players, by default to the
  // player alone.
  virtual void turnOverCardsFromDrawPile(
      Player& player, std::span<const int> ids, std::string_view skillName, bool faceUp = true,
      std::optional<std::vector<int64_t>> visiblePlayers = std::nullopt) = 0;
  // The ids in the processing area back onto the draw pile: on "top" with
  // the first given uppermost, or at the "bottom" in the given order.
  virtual void returnCardsToDrawPile(
      Player& player, std::span<const int> ids, std::string_view skillName,
      std::string_view place = "top", bool faceUp = true,
      std::optional<std::vector<int64_t>> visiblePlayers = std::nullopt) = 0;
  // Two players exchange the given cards of one area through the processing
  // area; what a receiver cannot take is discarded by the clean-up.
  virtual void swapCards(Player& player, std::pair<Player*, std::vector<int>> first,
                         std::pair<Player*, std::vector<int>> second, std::string_view skillName,
                         CardArea area = CardArea::PlayerHand) = 0;
  // swapCards of everything in one area: "h", "e" or "j".
  virtual void swapAllCards(Player& player, Player& first, Player& second,
                            std::string_view skillName, std::string_view letter = "h") = 0;
  // The player's given-away cards against taken cards of a pile: "Top",
  // "Bottom", "discardPile" or one of the player's private piles.
  virtual void swapCardsWithPile(Player& player, std::vector<int> givenAway, std::vector<int> taken,
                                 std::string_view skillName, std::string_view pile,
                                 bool visible = false, Player* proposer = nullptr) = 0;
  // The ids still in the processing area (all of it without ids) to the
  // discard pile.
  virtual void cleanProcessingArea(std::span<const int> ids, std::string_view skillName) = 0;
  // The ids into the player's private pile.
  virtual void addToPile(Player& player, std::string_view pileName, std::span<const int> ids,
                         const AddToPileOptions& options) = 0;
  // Runs the moves as one batch of the move executor, in the given order:
  // false when no move has a card (nothing fires), true once
  // qd.AfterCardsMove is over, nothing when no card was left to move after
  // qd.BeforeCardsMove or the executor was interrupted.
  virtual std::optional<bool> moveCards(std::vector<CardsMoveInfo> moves) = 0;
  // Runs a Judge game event on the record; the caller reads the outcome
  // from it (JudgeData::outcome, matchPattern).
  virtual void judge(const RecordRef<JudgeData>& data) = 0;
  // For hooks of qd.AskForRetrial: the new card replaces the judge card.
  virtual void changeJudge(const RetrialParams& params) = 0;
  // Runs a Pindian game event on the record; the outcome stays in it.
  virtual void pindian(const RecordRef<PindianData>& data) = 0;
  // The player's pindian card changes by `number`, kept within 1 to 13;
  // the toast "#ChangePindianNumber" goes out whether he takes part or not.
  virtual void changePindianNumber(PindianData& data, Player& player, int number,
                                   std::string_view skillName) = 0;
};

}  // namespace qd
