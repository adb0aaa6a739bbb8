// The tagged CBOR forms of live objects (players 33001, cards 33002, virtual
// cards 33003, skills 33004, generals 33005), the viewer for whom a payload
// is written (a card it may not see as -1), and the decoders that turn tags
// back into the receiving side's own objects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/codec.h"
#include "framework/core/player_base.h"
#include "framework/core/skill.h"
#include "framework/core/value.h"
#include "ovra/core/card.h"

namespace qd {

inline constexpr uint64_t kPlayerCborTag = PlayerBase::kCborTag;
inline constexpr uint64_t kCardCborTag = Card::kCborTag;
inline constexpr uint64_t kVirtualCardCborTag = Card::kVirtualCborTag;
inline constexpr uint64_t kSkillCborTag = Skill::kCborTag;
inline constexpr uint64_t kGeneralCborTag = 33005;

// Whether the view a payload is encoded for may see the card of this id.
using CardVisibility = std::function<bool(int cardId)>;

// For whom a payload is written: the card ids the view may see, and the
// seat it sees from (none: the public view, to which what went to one seat
// alone is never written). Every writer of what a view may not see takes
// one, and there is no default: everyone() is the unmasked wire form, named
// only where every card is meant to show (a host without masking, a
// broadcast of cards in the open, a client's own copy of what it was told).
// The plain encoder, which has no viewer, refuses every card. As the
// writer of a CBOR encoding, a card with an id the view may not see is
// written as tag 33002 with -1, and a virtual card writes -1 for each such
// sub-card and leaves out the face those sub-cards gave it (the unknown
// suit and colour, no number).
class CardViewer final : public CborObjectWriter {
 public:
  // `visible` must be set: a viewer that sees everything is everyone().
  CardViewer(CardVisibility visible, std::optional<int64_t> seat);
  static const CardViewer& everyone();

  bool sees(int cardId) const { return !visible_ || visible_(cardId); }
  // Whether what only the seat of this player id may know may be written.
  bool seesSecretsOf(int64_t playerId) const { return !visible_ || seat_ == playerId; }
  bool seesEverything() const { return !visible_; }
  // The id as this view may have it: itself, else -1. Writers of id lists
  // use it so that lists keep their lengths.
  int maskId(int cardId) const { return sees(cardId) ? cardId : -1; }

  Value contentOf(const Object& object) const override;

 private:
  CardViewer() = default;
  CardVisibility visible_;
  std::optional<int64_t> seat_;
};

// The CBOR form of a value as the view may see it.
std::string encodeCborFor(const Value& value, const CardViewer& viewer);

// The content of tag 33003 as the view may see it: an integer-keyed map
// with 2 name, 3 suit, 4 number, 5 colour, 6 sub-cards, 7 skill names, 8
// extra data, 9 virtual id (always written), 10 marks; the others are left
// out at their defaults (NoSuit, 0, NoColor, empty).
Value virtualCardMap(const Card& card, const CardViewer& viewer);

struct LiveObjectDecoding {
  // The data comes from a client: a converted card's suit, number and
  // colour are worked out again from its sub-cards as this side sees them,
  // and the marks it claims are dropped.
  bool fromClient = false;
  // Called for every tag whose id, name or map this side cannot resolve.
  std::function<void()> onUnresolved{};
};

// Builds the virtual card a map describes: a copy of the named kind with
// the map's fields. Null when the map is malformed or names no registered
// kind; never raises.
std::shared_ptr<Card> decodeVirtualCard(const Value& map, bool fromClient = false);

// Adds the decoders of tags 33002-33005 to a room's table (the room has the
// player decoder of 33001 already). Card ids resolve through the ruleset
// engine against the current room, which is the decoding room: a filtered
// version comes first, a printed id looks among the room's printed cards.
// A tag 33002 with -1 decodes to the integer -1, the card the sender's view
// could not see, so that lists keep their lengths. Unknown ids, names and
// kinds decode to nil.
void addLiveObjectDecoders(CborTagTable& table, LiveObjectDecoding options = {});

}  // namespace qd
