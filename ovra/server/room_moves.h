// RoomMoves: the server room's card moves: batches for the move executor,
// the moves built on them, judgements and pindians, the draw pile's shuffle
// and the silent pile changes.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ovra/core/actions/moves.h"

namespace qd {

class AbstractRoom;
class RoomActions;
class RoomMedia;
class ServerRoomBase;
struct NotifyView;

// Owned by a room. It runs moves through the logic of the room's record and
// tells the clients through that record, reads cards from the card layer
// and reaches the room's other actions (the shared moves, draws, asks,
// timing points) through the room's handle. It reads the room's logic at
// each call, since a room makes its logic only when the game starts.
class RoomMoves : public MoveActions {
 public:
  struct Refs {
    ServerRoomBase& record;
    AbstractRoom& zones;
    RoomActions& actions;
    // The footnotes and sounds of a recast.
    RoomMedia& media;
    // The seat whose eyes the view has, or null for the public view.
    std::function<const Player*(const NotifyView& view)> eyes;
  };
  explicit RoomMoves(Refs refs) : refs_(std::move(refs)) {}
  RoomMoves(const RoomMoves&) = delete;
  RoomMoves& operator=(const RoomMoves&) = delete;

  // ---- kill rewards ----
  // A card-game seat draws through the handle; anything else draws nothing.
  void drawCards(PlayerBase& player, int num, std::string_view skillName) override;
  // The seat's throwAllCards with the reason "game_rule".
  void throwAllCards(PlayerBase& player, std::string_view flag) override;

  // ---- draw pile ----
  // The discard pile, shuffled, goes beneath the draw pile (whose cards keep
  // their order on top); announced with "ShuffleDrawPile", then
  // qd.AfterDrawPileShuffle fires. Nothing when both piles are empty.
  void shuffleDrawPile() override;
  // "SyncDrawPile" with the draw pile.
  void syncDrawPile() override;
  // "ChangeCardArea" shows an id only when its old or new area is the
  // discard pile, and the new list only for the discard pile; "SyncDrawPile"
  // follows when the draw pile took part.
  void changeCardArea(std::span<const int> cards, CardArea area,
                      std::optional<std::vector<int>> areaCards = std::nullopt) override;
  // Every id must lie in that pile already. "SetPlayerPile" [id, pile,
  // ids]: a "$" pile's ids only to the views that see it, -1s to the others.
  void setPlayerPile(Player& player, std::string_view pile, std::span<const int> ids) override;

  // ---- moves ----
  // The batch (sealed destinations split off to the discard pile) and the
  // move executor on it; the room's logic must exist.
  std::optional<bool> moveCards(std::vector<CardsMoveInfo> moves) override;
  std::vector<int> recastCard(std::span<const int> ids, Player& player,
                              std::string_view skillName = "recast",
                              const Value& moveMark = {}) override;
  std::vector<int> doYiji(const std::vector<std::pair<int64_t, std::vector<int>>>& list,
                          Player* proposer = nullptr,
                          std::string_view skillName = "distribution_skill",
                          const Value& moveMark = {}) override;
  std::vector<int> moveCardIntoEquip(Player& target, const std::vector<Value>& cards,
                                     std::string_view skillName = "", bool convert = true,
                                     Player* proposer = nullptr) override;
  void turnOverCardsFromDrawPile(
      Player& player, std::span<const int> ids, std::string_view skillName, bool faceUp = true,
      std::optional<std::vector<int64_t>> visiblePlayers = std::nullopt) override;
  void returnCardsToDrawPile(
      Player& player, std::span<const int> ids, std::string_view skillName,
      std::string_view place = "top", bool faceUp = true,
      std::optional<std::vector<int64_t>> visiblePlayers = std::nullopt) override;
  void swapCards(Player& player, std::pair<Player*, std::vector<int>> first,
                 std::pair<Player*, std::vector<int>> second, std::string_view skillName,
                 CardArea area = CardArea::PlayerHand) override;
  void swapAllCards(Player& player, Player& first, Player& second, std::string_view skillName,
                    std::string_view letter = "h") override;
  void swapCardsWithPile(Player& player, std::vector<int> givenAway, std::vector<int> taken,
                         std::string_view skillName, std::string_view pile, bool visible = false,
                         Player* proposer = nullptr) override;
  void cleanProcessingArea(std::span<const int> ids, std::string_view skillName) override;
  // One plain move (ReasonJustMove) into the named pile, proposed by the
  // given player, else the pile's owner; no move mark.
  void addToPile(Player& player, std::string_view pileName, std::span<const int> ids,
                 const AddToPileOptions& options) override;

  // ---- judgements and pindians ----
  void judge(const RecordRef<JudgeData>& data) override;
  void changeJudge(const RetrialParams& params) override;
  void pindian(const RecordRef<PindianData>& data) override;
  void changePindianNumber(PindianData& data, Player& player, int number,
                           std::string_view skillName) override;

 private:
  Refs refs_;
};

}  // namespace qd
