// RoomAsker: the server room's requests to players. It builds each request,
// gives every asked seat a validator, keeps the decoded use replies, and acts
// on the answers through the room's other actions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/server/trigger_event.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/actions/asks.h"
#include "ovra/core/skill_type/card_skill.h"

namespace qd {

class Room;
class RoomActions;
class ServerRoomBase;
struct UseReply;

// A scene may derive its own asker to answer some requests from a script.
class RoomAsker : public AskActions {
 public:
  // Built on the room's parts, which outlive the asker: its record
  // (requests, seats, tags, the generator), its card zones and players, and
  // the handle through which the asker reaches the other actions. The room
  // itself it asks only for the few steps that join its parts (a general's
  // preparation, a property told to the owner, the search of a movable
  // board card). Nothing of the room is read here: it may still be in
  // construction.
  explicit RoomAsker(Room& room);
  RoomAsker(const RoomAsker&) = delete;
  RoomAsker& operator=(const RoomAsker&) = delete;

  bool askToSkillInvoke(Player& player, const AskToSkillInvokeParams& params) override;
  // Requests to use a named skill, discard, pick cards, players, choices
  // (room_ask_active.cpp); every reply is replayed through its handler.
  std::optional<ActiveSkillAnswer> askToUseActiveSkill(Player& player,
                                                       AskToUseActiveSkillParams& params) override;
  std::vector<int> askToDiscard(Player& player, AskToDiscardParams& params) override;
  std::vector<int> askToCards(Player& player, AskToCardsParams& params) override;
  std::vector<Player*> askToChoosePlayers(Player& player,
                                          AskToChoosePlayersParams& params) override;
  CardsAndPlayersAnswer askToChooseCardsAndPlayers(
      Player& player, AskToChooseCardsAndPlayersParams& params) override;
  CardsAndChoiceAnswer askToChooseCardsAndChoice(Player& player,
                                                 AskToChooseCardsAndChoiceParams& params) override;
  std::string askToViewCardsAndChoice(Player& player, const ViewCardsParams& params) override;
  void viewCards(Player& player, const ViewCardsParams& params) override;
  // Handing out cards (room_ask_yiji.cpp), generals, the dealing dialog and
  // kingdoms (room_ask_general.cpp); every reply is checked against the
  // offer, a refused one is no answer.
  YijiPlan askToYiji(Player& player, AskToYijiParams& params) override;
  std::vector<std::string> askToChooseGeneral(Player& player,
                                              const AskToChooseGeneralParams& params) override;
  InitialGeneralChoice askToChooseIniticalGeneral(
      Player& player, AskToChooseIniticalGeneralParams& params) override;
  void askToChooseKingdom(std::optional<std::vector<Player*>> players = std::nullopt) override;
  // Arranging cards in rows (room_ask_arrange.cpp); a reply that does not
  // hold exactly the offered cards within the rows' bounds takes the default.
  CardRows askToArrangeCards(Player& player, AskToArrangeCardsParams& params) override;
  GuanxingResult askToGuanxing(Player& player, AskToGuanxingParams& params) override;
  CardRows askToExchange(Player& player, const AskToExchangeParams& params) override;
  // The card box, mini games, custom dialogs and moves on the board
  // (room_ask_box.cpp, room_ask_mini.cpp); replies are checked against the
  // offer.
  void fillAG(std::span<Player* const> players, const Value& id_list,
              const Value& disable_ids = {}) override;
  using AskActions::fillAG;
  std::optional<int> askToAG(Player& player, AskToAGParams& params) override;
  void takeAG(Player& taker, int id,
              std::optional<std::span<Player* const>> notify_list = std::nullopt) override;
  void disableAG(Player* player = nullptr) override;
  void closeAG(Player* player = nullptr) override;
  std::unique_ptr<Request> askToMiniGame(std::span<Player* const> players,
                                         const AskToMiniGameParams& params) override;
  Value askToCustomDialog(Player& player, const AskToCustomDialogParams& params) override;
  std::optional<MoveCardInBoardResult> askToMoveCardInBoard(
      Player& player, const AskToMoveCardInBoardParams& params) override;
  // Not cancelable with nothing movable: empty, unasked. Unanswered: empty
  // when cancelable, else the first pair the room's canMoveCardInBoard finds
  // among all living players.
  std::vector<Player*> askToChooseToMoveCardInBoard(
      Player& player, AskToChooseToMoveCardInBoardParams& params) override;
  // "updatemini" [id, "updatemini", …]: the fields after the first two, as
  // texts, to the update function of the sender's running mini game.
  void onUpdateMini(int64_t sender, std::span<const std::string> fields);
  // Raised by each request the room asks.
  uint64_t requestsSent() const override;
  // Choices and options (room_ask_choice.cpp), cards of areas and piles
  // (room_ask_cards.cpp).
  std::string askToChoice(Player& player, const AskToChoiceParams& params) override;
  std::vector<std::string> askToChoices(Player& player, AskToChoicesParams& params) override;
  std::vector<int> askToPoxi(Player& player, AskToPoxiParams& params) override;
  std::vector<int> askToChooseCards(Player& chooser, const AskToChooseCardsParams& params) override;
  std::vector<std::string> askToOptions(Player& player, AskToOptionsParams& params) override;
  std::string askToOption(Player& player, const AskToOptionParams& params) override;
  PlayerMap<std::string> askToJointChoice(Player& player,
                                          const AskToJointChoiceParams& params) override;
  PlayerMap<std::string> askToJointOption(Player& player,
                                          const AskToJointOptionParams& params) override;
  PlayerMap<std::vector<int>> askToJointCards(Player& player,
                                              const AskToJointCardsParams& params) override;
  // The chosen id; -1 when there is no card to take.
  int askToChooseCard(Player& chooser, const AskToChooseCardParams& params) override;
  // Asks the seat's player through askToChoice under the skill name "trigger".
  TriggerChooser& triggerChooser() { return triggerChooser_; }

  // Card use and response requests (room_ask_use.cpp). Every reply is
  // replayed through the request's handler at poll time; a refused one is
  // no answer.
  RecordRef<CardUseRecord> askToUseCard(Player& player, const AskToUseCardParams& params) override;
  RecordRef<CardUseRecord> askToNullification(std::span<Player* const> players,
                                              const AskToUseCardParams& params) override;
  std::optional<RespondCardData> askToResponse(Player& player,
                                               const AskToUseCardParams& params) override;
  std::optional<CardUseData> askToUseRealCard(Player& player,
                                              AskToUseRealCardParams& params) override;
  std::optional<CardUseData> askToUseVirtualCard(Player& player,
                                                 AskToUseVirtualCardParams& params) override;
  std::optional<CardUseData> askToPlayCard(Player& player, AskToPlayCardParams& params) override;
  std::optional<int64_t> askToNumber(Player& player, AskToNumberParams& params) override;
  // Turns a reply of "AskForUseCard", "AskForResponseCard" or "PlayCard"
  // into a use: nothing when the reply ran a skill, was empty or names what
  // the player cannot answer with; a use for the caller to make; or a text
  // (empty: ask again; else a skill name to disable in the next ask).
  // Without params a card made by a view-as skill is used at once.
  // A reply that does not decode to a use is nothing.
  ViewAsUseResult handleUseCardReply(Player& player, const Value& reply,
                                     const HandleUseCardParams* params);
  // The same from the use a request's check decoded: the reply is not read
  // again.
  ViewAsUseResult handleUseCardReply(Player& player, const UseReply& reply,
                                     const HandleUseCardParams* params);
  // The card request the room is waiting on, for the use checks; null
  // while it waits on none.
  const CardRequestView* waitingCardRequest() const {
    return askedCardRequest_ ? &*askedCardRequest_ : nullptr;
  }

 private:
  // askToPoxi; drawFaceDown turns each -1 of the reply into a distinct
  // random face-down card of the offer before the method's post_select.
  std::vector<int> askToPoxiWith(Player& player, AskToPoxiParams& params, bool drawFaceDown);
  // One repeat loop of a card request (room_ask_use.cpp).
  RecordRef<CardUseRecord> askForCard(Player& player, const AskToUseCardParams& params,
                                      bool response);

  // Asks the trigger dispatch's pick of a skill through askToChoice.
  class ChoiceTriggerChooser final : public TriggerChooser {
   public:
    explicit ChoiceTriggerChooser(RoomAsker& asker) : asker_(asker) {}
    std::string askToChoice(PlayerBase& player, std::span<const std::string> choices,
                            std::string_view skill_name, std::string_view prompt) override;

   private:
    RoomAsker& asker_;
  };
  // The card request the room is waiting on, for the use checks.
  class AskedCardRequest final : public CardRequestView {
   public:
    AskedCardRequest(bool response, Value extra) : response_(response), extra_(std::move(extra)) {}
    bool isResponseRequest() const override { return response_; }
    Value requestExtraData() const override { return extra_; }

   private:
    bool response_;
    Value extra_;
  };
  friend class AskedCardScope;

  Room& room_;
  ServerRoomBase& record_;
  AbstractRoom& cards_;
  RoomActions& actions_;
  ChoiceTriggerChooser triggerChooser_{*this};
  std::optional<AskedCardRequest> askedCardRequest_;
};

}  // namespace qd
