// Requests to players: skills, cards, players, choices and options, the
// card box, mini games, arrangements, generals and kingdoms.
#pragma once

#include "ovra/core/actions/action_params.h"

namespace qd {

class AskActions {
 public:
  virtual ~AskActions() = default;

  // The eight families of game actions follow, each run through its
  // executor with the action contract (ovra/server/events/).
  // Whether the player agrees to use the skill.
  virtual bool askToSkillInvoke(Player& player, const AskToSkillInvokeParams& params) = 0;
  // Each writes its defaults into the record; see ovra/core/ask_params.h.
  virtual std::optional<ActiveSkillAnswer> askToUseActiveSkill(
      Player& player, AskToUseActiveSkillParams& params) = 0;
  // The thrown (with skip: the chosen) ids.
  virtual std::vector<int> askToDiscard(Player& player, AskToDiscardParams& params) = 0;
  virtual std::vector<int> askToCards(Player& player, AskToCardsParams& params) = 0;
  virtual std::vector<Player*> askToChoosePlayers(Player& player,
                                                  AskToChoosePlayersParams& params) = 0;
  virtual CardsAndPlayersAnswer askToChooseCardsAndPlayers(
      Player& player, AskToChooseCardsAndPlayersParams& params) = 0;
  virtual CardsAndChoiceAnswer askToChooseCardsAndChoice(
      Player& player, AskToChooseCardsAndChoiceParams& params) = 0;
  // The chosen text; viewCards offers "OK" alone.
  virtual std::string askToViewCardsAndChoice(Player& player, const ViewCardsParams& params) = 0;
  virtual void viewCards(Player& player, const ViewCardsParams& params) = 0;
  // See ovra/core/ask_general_params.h. Unless skip, the cards are moved.
  virtual YijiPlan askToYiji(Player& player, AskToYijiParams& params) = 0;
  // The chosen names (one when one is chosen); empty for an unknown rule.
  virtual std::vector<std::string> askToChooseGeneral(Player& player,
                                                      const AskToChooseGeneralParams& params) = 0;
  // Writes its defaults into the record; the player is not used.
  virtual InitialGeneralChoice askToChooseIniticalGeneral(
      Player& player, AskToChooseIniticalGeneralParams& params) = 0;
  // The players (every alive one when none) whose general may belong to
  // several kingdoms choose one.
  virtual void askToChooseKingdom(std::optional<std::vector<Player*>> players = std::nullopt) = 0;
  virtual CardRows askToArrangeCards(Player& player, AskToArrangeCardsParams& params) = 0;
  // Unless skip, the cards are in their new places in the draw pile.
  virtual GuanxingResult askToGuanxing(Player& player, AskToGuanxingParams& params) = 0;
  virtual CardRows askToExchange(Player& player, const AskToExchangeParams& params) = 0;
  // See ovra/core/ask_box_params.h. Shows a box of cards (ids or cards) to
  // the players; one player filled after another with the same cards joins
  // the newest box, anything else covers it with a new one.
  virtual void fillAG(std::span<Player* const> players, const Value& id_list,
                      const Value& disable_ids = {}) = 0;
  void fillAG(Player& player, const Value& id_list, const Value& disable_ids = {});
  // The card the player takes of the box; none when it may cancel and
  // did not answer.
  virtual std::optional<int> askToAG(Player& player, AskToAGParams& params) = 0;
  // Shows the take to the players (all without a list); the newest box
  // records it.
  virtual void takeAG(Player& taker, int id,
                      std::optional<std::span<Player* const>> notify_list = std::nullopt) = 0;
  // Without a player they act on everybody; closing the newest box for
  // its last player shows the older one again.
  virtual void disableAG(Player* player = nullptr) = 0;
  virtual void closeAG(Player* player = nullptr) = 0;
  // The finished request, whose results are the players' replies; null when
  // no player is given or the game is not registered.
  virtual std::unique_ptr<Request> askToMiniGame(std::span<Player* const> players,
                                                 const AskToMiniGameParams& params) = 0;
  // The reply as decoded; an empty text without one.
  virtual Value askToCustomDialog(Player& player, const AskToCustomDialogParams& params) = 0;
  // Moves one card between the two players' boards; none when no card can.
  virtual std::optional<MoveCardInBoardResult> askToMoveCardInBoard(
      Player& player, const AskToMoveCardInBoardParams& params) = 0;
  // How many requests the room has sent to players so far; a step that
  // must know whether it asked anybody compares two readings.
  virtual uint64_t requestsSent() const = 0;
  // The text the player picks of the choices; "Cancel" is offered (not
  // written into the record) when cancelable is true.
  virtual std::string askToChoice(Player& player, const AskToChoiceParams& params) = 0;
  // Writes its defaults (cancelable, all_choices) into the record.
  virtual std::vector<std::string> askToChoices(Player& player, AskToChoicesParams& params) = 0;
  // Shuffles the face-down cards of each pile into the record's data.
  virtual std::vector<int> askToPoxi(Player& player, AskToPoxiParams& params) = 0;
  virtual std::vector<int> askToChooseCards(Player& chooser,
                                            const AskToChooseCardsParams& params) = 0;
  // askToOptions writes its defaults (cancelable, all_options) into the
  // record; the joint requests give each player's answer.
  virtual std::vector<std::string> askToOptions(Player& player, AskToOptionsParams& params) = 0;
  virtual std::string askToOption(Player& player, const AskToOptionParams& params) = 0;
  virtual PlayerMap<std::string> askToJointChoice(Player& player,
                                                  const AskToJointChoiceParams& params) = 0;
  virtual PlayerMap<std::string> askToJointOption(Player& player,
                                                  const AskToJointOptionParams& params) = 0;
  virtual PlayerMap<std::vector<int>> askToJointCards(Player& player,
                                                      const AskToJointCardsParams& params) = 0;
  // [from, to] between whom a card on the board is to move, or empty.
  virtual std::vector<Player*> askToChooseToMoveCardInBoard(
      Player& player, AskToChooseToMoveCardInBoardParams& params) = 0;
  // The card the chooser takes of the offered ones.
  virtual int askToChooseCard(Player& chooser, const AskToChooseCardParams& params) = 0;
  // The use the player chose, or null when it declined.
  virtual RecordRef<CardUseRecord> askToUseCard(Player& player,
                                                const AskToUseCardParams& params) = 0;
  // Asks the players at once; the first use, or null.
  virtual RecordRef<CardUseRecord> askToNullification(std::span<Player* const> players,
                                                      const AskToUseCardParams& params) = 0;
  // The card the player plays out in answer, or nothing; the caller plays
  // it with responseCard.
  virtual std::optional<RespondCardData> askToResponse(Player& player,
                                                       const AskToUseCardParams& params) = 0;
  // Each gives the use as chosen, or nothing; the card is used already
  // unless `skip` is set.
  virtual std::optional<CardUseData> askToUseRealCard(Player& player,
                                                      AskToUseRealCardParams& params) = 0;
  virtual std::optional<CardUseData> askToUseVirtualCard(Player& player,
                                                         AskToUseVirtualCardParams& params) = 0;
  virtual std::optional<CardUseData> askToPlayCard(Player& player, AskToPlayCardParams& params) = 0;
  // The number chosen, or nothing when the player could cancel and did.
  virtual std::optional<int64_t> askToNumber(Player& player, AskToNumberParams& params) = 0;
};

}  // namespace qd
