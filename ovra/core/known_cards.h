// KnownCardTracker: what one player knows of the cards of every area (the
// cards certainly there, those that may be among its hidden cards) and of
// the draw pile's order, kept as cards move and are shown.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ovra/core/card.h"

namespace qd {

class AbstractRoom;
class Player;
struct MoveCardsData;

// The knowledge about one area.
struct KnownCards {
  // Ids certainly in the area.
  std::vector<int> known_cards;
  // Ids that may be among the area's hidden cards.
  std::vector<int> uncertain_cards;
};

// One side of a batch: the cards one area lost, or gained.
struct TrackerMoveInfo {
  std::vector<int> ids{};
  std::vector<int> visible_ids{};
  std::vector<int> unknown_ids{};
  // Null for a common pile.
  Player* player = nullptr;
  CardArea area = CardArea::Unknown;
  std::optional<std::string> specialName{};
};

// A player's area records: by area number (hand 1, equip 2, judge 3) or by
// private pile name.
using KnownCardsKey = std::variant<int, std::string>;
using PlayerKnownCards = std::map<KnownCardsKey, KnownCards>;

class KnownCardTracker {
 public:
  static constexpr std::string_view className = "KnownCardTracker";

  explicit KnownCardTracker(const Player& viewer) : player(viewer) {}

  const Player& player;
  std::map<int64_t, PlayerKnownCards> player_cards;
  KnownCards draw_pile;
  KnownCards discard_pile;
  KnownCards processing_area;
  KnownCards void_pile;
  // Parallel to the draw pile, top first: the id known there, or -1.
  std::vector<int> draw_pile_order;

  // The record of an area, created when missing: a common pile's, or that
  // of the player's hand, equip or judge area or named private pile. Null
  // for an area without a record; a player area without a player, or the
  // special area without a name, raises qd::Error.
  KnownCards* getKnownCardsByArea(CardArea area, const Player* player = nullptr,
                                  std::optional<std::string_view> special_name = std::nullopt);
  // The record of a player's area or pile, or an empty one; nothing is
  // created.
  KnownCards getPlayerKnownCards(const Player& to, CardArea area,
                                 std::optional<std::string_view> specialName = std::nullopt) const;
  // Whether the viewer knows the card to be in that area (a common pile
  // without owner, else the owner's area or named private pile). Nothing is
  // created.
  bool knows(int cardId, const Player* owner, CardArea area,
             std::optional<std::string_view> specialName = std::nullopt) const;
  // Updates the knowledge after the batch has been applied to the room,
  // judging each moved card by the visibility rule for the viewer.
  void applyMoveDatas(std::span<const MoveCardsData> moves);
  // The same with the judgement made already: seen[i] tells whether the
  // viewer sees the i-th moved card of the batch (move by move, card by
  // card); it must hold one entry per moved card.
  void applyMoveDatas(std::span<const MoveCardsData> moves, std::span<const uint8_t> seen);
  // The viewer learns that the card lies in the area (nothing when it does
  // not).
  void setCardKnown(int cardId, const Player* player, CardArea area,
                    std::optional<std::string_view> specialName = std::nullopt);

 private:
  AbstractRoom& room() const;
  void applyLose(const TrackerMoveInfo& side, bool directionSet);
  void applyAdd(const TrackerMoveInfo& side, std::optional<int> direction);

  // Working lists of one batch, kept between batches so that a batch
  // allocates nothing once they have grown: the first loseCount_ and
  // addCount_ sides are the batch's.
  std::vector<TrackerMoveInfo> loses_, adds_;
  size_t loseCount_ = 0, addCount_ = 0;
  std::vector<uint8_t> seen_;
  std::vector<int> scratch_;
};

// Appends to `out`, in order, the ids the viewer sees of those lying in one
// area (the owner's, or a common pile's with a null owner; `pile` names a
// private pile): the answers cardVisibleFor gives each with no move, with
// the area's rule judged once where no visibility skill can answer.
void visibleCardsIn(const AbstractRoom& room, const Player* viewer, std::span<const int> ids,
                    CardArea area, const Player* owner, std::optional<std::string_view> pile,
                    std::vector<int>& out);

// Tells every player's tracker that the shown ids lie in the owner's hand.
void showCardsToAll(AbstractRoom& room, const Player& owner, std::span<const int> ids);

}  // namespace qd
