// The tagged CBOR forms of live objects (players 33001, cards 33002, virtual
// cards 33003, skills 33004, generals 33005), the mask that writes a card a
// view may not see as -1, and the decoders that turn tags back into the
// receiving side's own objects.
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

// While it lives, cards are encoded for one view: a card with an id that
// the view may not see is written as tag 33002 with -1, and a virtual card
// writes -1 for each such sub-card and leaves out the face those sub-cards
// gave it (the unknown suit and colour, no number). The view sees from the
// seat of the player id `viewer`, or from none (the public view): what went
// to one seat alone is written only for that seat's view. Without a guard
// the unmasked form is written. Guards nest; the previous mask comes back.
class CardMaskGuard {
 public:
  explicit CardMaskGuard(CardVisibility visible, std::optional<int64_t> viewer = std::nullopt);
  ~CardMaskGuard();
  CardMaskGuard(const CardMaskGuard&) = delete;
  CardMaskGuard& operator=(const CardMaskGuard&) = delete;

 private:
  // Held here, so that a temporary predicate outlives the encoding.
  CardVisibility visible_;
  const CardVisibility* previous_;
  std::optional<int64_t> previousViewer_;
};

// The mask in force, or null.
const CardVisibility* currentCardMask();
// Whether what only the seat of this player id may know may be written:
// always without a mask, else only when the mask's view is that seat.
bool maskShowsSecretsOf(int64_t playerId);
// The id as the mask in force lets it be written: itself when the view may
// see it (or no mask is in force), else -1. Writers of id lists use it so
// that lists keep their lengths.
int maskCardId(int cardId);

// The CBOR form of a value as one view may see it (the public view: what
// went to one seat alone is left out).
std::string encodeCborFor(const Value& value, const CardVisibility& visible);

// The content of tag 33003: an integer-keyed map with 2 name, 3 suit, 4
// number, 5 colour, 6 sub-cards, 7 skill names, 8 extra data, 9 virtual id
// (always written), 10 marks; the others are left out at their defaults
// (NoSuit, 0, NoColor, empty). The mask in force applies.
Value virtualCardMap(const Card& card);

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
