// CardManager: the layer of every card-game room that knows where each card
// is (common piles, areas and owners, single-card moves, the draw pile),
// printed cards, virtual-card ids, card marks and its snapshot layer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/move_reason.h"
#include "framework/core/room_base.h"
#include "framework/core/seat_array.h"
#include "framework/core/value.h"
#include "ovra/core/card.h"
#include "ovra/core/card_move.h"
#include "ovra/core/engine_room.h"

namespace qd {

class CardViewer;
class Engine;
class Player;
struct DrawPile;

// The room record's seats as card-game players, kept in step with the
// record by the room's seatsChanged.
class CardSeats {
 public:
  // `record` must outlive the view.
  explicit CardSeats(const RoomBase& record) : record_(record) {}

  // The seat as a card-game player; anything else raises qd::Error. Once
  // seats are arranged the view is in seat order, so the position the seat
  // number names answers without a call; the rest is asked out of line.
  Player* asPlayer(const PlayerBase* player) const {
    if (!player) return nullptr;
    const auto at = static_cast<size_t>(player->seat() - 1);
    if (at < bases_.size() && bases_[at] == player) return typed_[at];
    return asPlayerElsewhere(player);
  }
  // The record's players as card-game players, in the same order.
  std::span<Player* const> players() const { return typed_.span(); }
  // The card-game player of the id, or null.
  Player* byId(int64_t id) const;
  // Takes the record's seats again; a seat that is no card-game Player is
  // refused.
  void seatsChanged();

 private:
  // A player not at its seat's position: searched in the view, else (a
  // player of another room or a loose record) asked its type.
  Player* asPlayerElsewhere(const PlayerBase* player) const;

  const RoomBase& record_;
  SeatArray<Player*> typed_;
  // The same seats as records, parallel to typed_: the inline lookup
  // compares them without needing Player's definition.
  SeatArray<const PlayerBase*> bases_;
};

// A card to print: its kind's name, suit and number.
struct CardFace {
  std::string name;
  Suit suit = Suit::NoSuit;
  int number = 0;
};

// What checkCardPlaces asks beyond the agreement of lists and records.
struct CardPlaceCheck {
  // Every card of the room's enabled packages and every printed card is
  // placed (a server's room once the draw pile is prepared; not a client,
  // which sees -1 for hidden cards).
  bool everyCardPlaced = false;
};

// Invariant: every placed card id stands in exactly one list, the list of
// its recorded area (a common pile, or the owner's hand, equip or judge
// list, or one private pile of the owner), and the recorded area and owner
// agree with it. A -1 in a list is a card this side cannot identify; it is
// never recorded. The players' lists live in the players (Player); the
// manager edits them in place. It reads the seats, settings and banners of
// the room record it is built on, and adds its card decoders to that
// record's tag table. The printed cards and disabled packages are kept in
// the room's engine state, where the engine's queries find them.
class CardManager {
 public:
  // Empty piles and maps; the first printed card gets -2, the first
  // virtual card 65536. The record, the state and the seats must outlive
  // the manager. Needs the ruleset engine.
  CardManager(RoomBase& record, EngineRoom& state, const CardSeats& seats);
  ~CardManager();
  CardManager(const CardManager&) = delete;
  CardManager& operator=(const CardManager&) = delete;

  // ---- common piles ----

  // Top first.
  const std::vector<int>& draw_pile() const { return drawPile_; }
  const std::vector<int>& discard_pile() const { return discardPile_; }
  const std::vector<int>& processing_area() const { return processingArea_; }
  // Cards out of the game (derived cards, printed cards).
  const std::vector<int>& void_pile() const { return void_; }

  // ---- places ----

  // Records the area and owner of a card (Unknown forgets it); the card
  // lists are not touched. An id that is neither a real card of the engine
  // nor a printed card of this room raises qd::Error.
  void setCardArea(int cardId, CardArea area, std::optional<int64_t> owner = std::nullopt);
  // Unknown for an id without a record (also -1, 0, virtual ids).
  CardArea getCardArea(int cardId) const;
  // The one area all the ids share, else Unknown (also for no ids).
  CardArea getCardArea(std::span<const int> cardIds) const;
  // A virtual card stands for its sub-cards.
  CardArea getCardArea(const Card& card) const;
  bool checkCardInArea(int cardId, std::span<const CardArea> areas) const;
  bool checkCardInArea(const Card& card, std::span<const CardArea> areas) const;
  // The ids (a virtual card: its sub-cards) whose area is one of the areas.
  std::vector<int> filterCardsByArea(std::span<const int> cardIds,
                                     std::span<const CardArea> areas) const;
  std::vector<int> filterCardsByArea(const Card& card, std::span<const CardArea> areas) const;
  // The owner's id, none for a card in a common pile or unplaced.
  std::optional<int64_t> getCardOwnerId(int cardId) const;
  // The owner (a virtual card: of its first sub-card), or null.
  Player* getCardOwner(int cardId) const;
  Player* getCardOwner(const Card& card) const;

  // A copy of an area's list: a common pile, or the player's hand, equip or
  // judge list or private pile. A private pile the player lacks reads empty
  // and is not created. Nullopt for an area that has no list (Unknown); a
  // player area without a player, or the special area without a pile name,
  // raises qd::Error.
  std::optional<std::vector<int>> getCardsByArea(
      CardArea area, const Player* player = nullptr,
      std::optional<std::string_view> special_name = std::nullopt) const;
  // The live list itself, for a caller that changes it in place; a missing
  // private pile is created empty. Null for an area that has no list.
  std::vector<int>* liveCardsByArea(CardArea area, Player* player = nullptr,
                                    std::optional<std::string_view> special_name = std::nullopt);

  // ---- moves ----

  // Applies one moved card: takes it from where it is recorded (whatever
  // source the record states) and puts it into the target area, at the end
  // or, in the draw pile, at the record's position. A card this side has
  // not placed (a -1, or an id that was hidden here) takes the place of a
  // -1 at the stated source. False, with nothing changed, when the card is
  // not where it is recorded (or no -1 stands for it). A player area without
  // a target player, the special area without a pile name, or a target area
  // that has no list raises qd::Error before anything changes.
  bool applyMoveInfo(const MoveCardsData& data, const MoveInfo& info);

  // ---- room-local cards ----

  // A copy of the named kind with the suit and number, with the next
  // printed id (-2, -3 …), put into the void. An unknown name raises the
  // engine's error before any id is taken.
  Card& printCard(std::string_view name, Suit suit, int number);
  // The id a card can be named by in this room: a real or printed card's
  // own; a virtual card's virt_id, given from 65536 upward on first asking.
  int getVirtCardId(Card& card);
  int next_print_card_id() const { return nextPrintCardId_; }
  // A virtual copy of the named kind with the suit and number and nothing
  // else (no marks, no skill names): how card `id` looked before it moved or
  // was used. The records of one face share the one copy (the engine's for
  // a real card's printed face, else this room's), so the history holds no
  // copy per card moved; its holders only read it. An unknown name raises
  // the engine's error.
  std::shared_ptr<const Card> faceSnapshot(int id, std::string_view name, Suit suit,
                                           int number) const;
  int next_virt_card_id() const { return nextVirtCardId_; }

  // ---- draw pile and silent changes ----

  // The game mode of the "gameMode" setting (else "aaa_role_mode", else the
  // default rule) builds the draw pile and the void from the cards of the
  // packages enabled in this room; a given pile (the server's shuffled order
  // on a client, -1 for hidden cards) replaces the built one. Both are
  // recorded without owners; the discard pile and processing area stay.
  void prepareDrawPile(std::optional<std::vector<int>> new_draw_pile = std::nullopt);
  // The ids that the game mode puts in the draw pile for this room, as
  // prepareDrawPile builds them, without changing any pile: a client that
  // joins a game under way learns the game's card set from it.
  std::vector<int> builtDrawPile() const;
  // The draw pile becomes the list as it stands and the discard pile empty.
  void shuffleDrawPile(std::vector<int> new_draw_pile);
  // Replaces the draw pile's list by a client's copy of the server's. With
  // follow, the ids the old list held that the new one does not name lose
  // their recorded place and the new list's real ids are recorded in the
  // draw pile; without it every record stays as it is. An id that is no
  // card of this room raises qd::Error before anything changes.
  enum class PileRecords : uint8_t { Keep, Follow };
  void replaceDrawPileList(std::vector<int> pile, PileRecords records);
  // The real ids behind a card (its sub-cards, or its own id) that lie in
  // one of the areas; all of them without areas.
  std::vector<int> getSubcardsByRule(const Card& card,
                                     std::span<const CardArea> fromAreas = {}) const;
  // Moves cards among the draw pile, the discard pile and the void with no
  // move event: each id is taken from its list and recorded in the target,
  // whose list then becomes areaCards (the caller's list with the cards in
  // their new places). Cards elsewhere, or another target, raise qd::Error
  // before anything changes. Returns the target's list.
  const std::vector<int>& changeCardArea(std::span<const int> cards, CardArea area,
                                         std::vector<int> areaCards);

  // Cards printed once per room and remembered in the banner `name`: the
  // banner's ids when it holds a list, else the faces printed in order.
  std::vector<int> prepareDeriveCards(std::span<const CardFace> cardDic, std::string_view name);
  // One printed card ([name, NoSuit, 0]) per distinct basic or trick name
  // of the enabled cards, under the banner "universal_cards".
  std::vector<int> prepareUniversalCards();
  // The universal cards, not derived, that are basic ("b" in guhuo_type),
  // delayed tricks ("d") or other tricks ("t"); with true_name only the
  // first of each true name.
  std::vector<int> getUniversalCards(std::string_view guhuo_type, bool true_name = false) const;

  // ---- marks ----

  // The marks of the card with this non-zero id, created empty on first
  // access.
  ValueMap& cardMarks(int cardId) { return cardMarks_[cardId]; }
  const std::map<int, ValueMap>& card_marks() const { return cardMarks_; }

  // ---- players ----

  // The name of the player's private pile that holds the id, or none.
  std::optional<std::string_view> getPileNameOfId(const PlayerBase& player, int cardId) const;

  // The real or printed card of an id, filters ignored; null when unknown.
  Card* realCard(int cardId) const;

  // ---- checks ----

  // Whether the id is a real card of the engine or a printed card here.
  bool isKnownCardId(int cardId) const;
  // Raises qd::Error naming the first card whose lists and records
  // disagree (see the invariant above).
  void checkCardPlaces(CardPlaceCheck check = {}) const;

  // ---- snapshot layer ----

  // {draw_pile, discard_pile, processing_area, void, printed_cards
  // ([name, suit, number] for -2, -3 …), card_marks (CBOR bytes of id to
  // marks, only when some card has marks)}, written for the viewer: ids it
  // may not see are -1 (lists keep their lengths) and card_marks holds only
  // the ids written as they are.
  Value serializeCardManager(const CardViewer& viewer) const;
  // Reads the layer into a manager that has printed nothing yet: prints the
  // cards again (so they get the same ids), takes the four lists and
  // records them without owners (every earlier record is forgotten), then
  // sets the card marks. Players' cards are placed afterwards by the room.
  // Card tags in the marks resolve through the current room, which must be
  // this one. Raises qd::Error on a malformed layer, and then changes
  // nothing.
  void deserializeCardManager(const Value& layer);

  // The card-manager layer read and checked, its cards printed again.
  struct CardManagerLayer {
    std::vector<int> drawPile, discardPile, processing, voidPile;
    Value marks;  // a map of card id to marks, or nil
  };
  // The first half of deserializeCardManager: checks the layer, prints its
  // cards again (so that tags naming them in the marks resolve) and decodes
  // the marks; nothing else changes. A malformed layer raises qd::Error with
  // the printed cards taken back.
  CardManagerLayer stageCardManager(const Value& layer);
  // Takes back the cards that stageCardManager printed, when a later layer
  // is refused; the manager has then printed nothing, as before.
  void unstagePrintedCards();
  // Takes the staged printed cards back when it goes out of scope armed,
  // also when a refused layer raises.
  struct StagedCardsGuard {
    CardManager& manager;
    bool armed = true;
    ~StagedCardsGuard() {
      if (armed) manager.unstagePrintedCards();
    }
  };
  // The second half: takes the lists and the marks; never raises.
  void applyCardManager(CardManagerLayer& layer);

 private:
  // The enabled card ids of this room, in id order.
  std::vector<int> enabledCardIds() const;
  // What the game mode builds for this room's enabled packages.
  DrawPile buildDrawPile() const;
  RoomBase& record_;
  EngineRoom& state_;
  const CardSeats& seats_;

  struct CardPlace {
    CardArea area = CardArea::Unknown;
    std::optional<int64_t> owner;
  };
  const CardPlace* findPlace(int cardId) const;
  std::vector<int>* commonPile(CardArea area);
  const std::vector<int>* commonPile(CardArea area) const;
  // The list of a place as recorded; null when it does not exist (a missing
  // owner or pile).
  std::vector<int>* listOf(CardArea area, Player* owner, std::optional<std::string_view> pile);
  std::string describePlace(CardArea area, std::optional<int64_t> owner,
                            std::optional<std::string_view> pile) const;

  const Engine& engine_;
  std::vector<int> drawPile_;
  std::vector<int> discardPile_;
  std::vector<int> processingArea_;
  std::vector<int> void_;
  // Places of real cards by id - 1 and of printed cards by -id - 2.
  std::vector<CardPlace> realPlaces_;
  std::vector<CardPlace> printedPlaces_;
  int nextPrintCardId_ = -2;
  int nextVirtCardId_ = 65536;
  std::map<int, ValueMap> cardMarks_;
  // The shared face copies by kind name (a name has a few faces at most):
  // a memo, so the query that fills it stays const.
  struct FaceSnapshot {
    Suit suit;
    int number;
    std::shared_ptr<const Card> card;
  };
  mutable std::map<std::string, std::vector<FaceSnapshot>, std::less<>> faceSnapshots_;
};

}  // namespace qd
