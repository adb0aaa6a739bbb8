// CardManager: card places, single-card moves, printing, virtual-card ids,
// the draw pile, silent area changes, derived and universal cards, the
// placement check and the card-manager snapshot layer.
#include "ovra/core/card_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "framework/core/codec.h"
#include "framework/core/error.h"
#include "framework/core/game_mode.h"
#include "ovra/core/card_encoding.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"

namespace qd {

namespace {

// buildDrawPile falls back to this mode when the room's gameMode setting is no text or names no
// registered mode. The same name labels the built-in mode it uses when not even this one is
// registered.
constexpr std::string_view kDefaultMode = "aaa_role_mode";

bool hasArea(std::span<const CardArea> areas, CardArea area) {
  return std::find(areas.begin(), areas.end(), area) != areas.end();
}

// These four areas have one list for the whole room and no owner. The set must match the cases of
// commonPile: applyMoveInfo and changeCardArea dereference a list on the strength of it.
bool isCommonPile(CardArea area) {
  return area == CardArea::Processing || area == CardArea::DrawPile ||
         area == CardArea::DiscardPile || area == CardArea::Void;
}

std::string_view areaName(CardArea area) {
  switch (area) {
    case CardArea::PlayerHand:
      return "hand";
    case CardArea::PlayerEquip:
      return "equip area";
    case CardArea::PlayerJudge:
      return "judge area";
    case CardArea::PlayerSpecial:
      return "private pile";
    case CardArea::Processing:
      return "processing area";
    case CardArea::DrawPile:
      return "draw pile";
    case CardArea::DiscardPile:
      return "discard pile";
    case CardArea::Void:
      return "void";
    default:
      return "unknown area";
  }
}

// An id of 0 marks a virtual card, which is represented by its sub-cards. A virtual card over 5
// and 9 gives {5, 9}, one without sub-cards gives an empty list, and card 5 itself gives {5}.
std::vector<int> idsOf(const Card& card) {
  if (card.id != 0) return {card.id};
  return card.subcards;
}

// Hidden ids become -1 and keep their position, so the reader still learns how many cards a pile
// holds: {4, 7} with 7 hidden is written as [4, -1].
Value maskedList(const std::vector<int>& ids, const CardViewer& viewer) {
  ValueList out;
  out.reserve(ids.size());
  for (int id : ids) out.push_back(Value(viewer.maskId(id)));
  return Value(std::move(out));
}

[[noreturn]] void malformed(std::string_view what) {
  throw Error(fmt::format("malformed card manager snapshot: {}", what));
}

// The range is checked before the cast, because a Value integer can be wider than int and would
// otherwise be narrowed to some other card's id. -1 passes here, and stageCardManager decides
// later which ids exist.
std::vector<int> readIdList(const Value& layer, std::string_view key) {
  Value list = layer.get(key);
  if (!list.isList()) malformed(fmt::format("{} is not a list", key));
  std::vector<int> out;
  out.reserve(list.size());
  for (const Value& e : list.asList()) {
    if (!e.isInt() || e.asInt() < std::numeric_limits<int>::min() ||
        e.asInt() > std::numeric_limits<int>::max())
      malformed(fmt::format("{} holds something that is no card id", key));
    out.push_back(static_cast<int>(e.asInt()));
  }
  return out;
}

// The cards of the packages enabled in one room, for the game mode's
// draw-pile rule.
class RoomCardCatalog : public CardCatalog {
 public:
  // Keeps a reference to the engine and its own copy of the ids. The list is fixed when the
  // catalog is made, so packages disabled afterwards don't change it.
  RoomCardCatalog(const Engine& engine, std::vector<int> ids)
      : engine_(engine), ids_(std::move(ids)) {}
  std::vector<int> getAllCardIds() const override { return ids_; }
  bool isDerived(int cardId) const override {
    // Real card n lies at index n - 1. An id outside the engine's cards, which includes each
    // negative printed id, counts as not derived instead of raising.
    const Card* card = cardId >= 1 && static_cast<size_t>(cardId) <= engine_.cards.size()
                           ? engine_.cards[cardId - 1]
                           : nullptr;
    return card && card->is_derived;
  }

 private:
  const Engine& engine_;
  std::vector<int> ids_;
};

}  // namespace

// The decoders go into the record's own tag table, and their callback holds this manager's
// address. The manager must therefore stay where it is for as long as that table may decode.
CardManager::CardManager(RoomBase& record, EngineRoom& state, const CardSeats& seats)
    : record_(record), state_(state), seats_(seats), engine_(rulesetEngine()) {
  addLiveObjectDecoders(record_.mutableCborTags(),
                        {.onUnresolved = [this] { record_.noteUnresolvedTag(); }});
}

CardManager::~CardManager() = default;

// ---- places ----

const CardManager::CardPlace* CardManager::findPlace(int cardId) const {
  // Two id ranges map to two vectors: 1, 2, 3 to indexes 0, 1, 2 of the real places, and -2, -3,
  // -4 to indexes 0, 1, 2 of the printed ones. 0 (a virtual card) and -1 (a hidden card) have no
  // place. The vectors grow on demand, so null may also mean a known card that was never placed.
  if (cardId >= 1) {
    size_t i = static_cast<size_t>(cardId) - 1;
    return i < realPlaces_.size() ? &realPlaces_[i] : nullptr;
  }
  if (cardId <= -2) {
    size_t i = static_cast<size_t>(-(int64_t{cardId} + 2));
    return i < printedPlaces_.size() ? &printedPlaces_[i] : nullptr;
  }
  return nullptr;
}

// Tells whether the card exists, not whether it is placed or enabled: a real card of a disabled
// package is still known. A printed card is known once it is in this room's map.
bool CardManager::isKnownCardId(int cardId) const {
  if (cardId >= 1) return static_cast<size_t>(cardId) <= engine_.cards.size();
  if (cardId <= -2) return state_.printed_cards.count(cardId) > 0;
  return false;
}

// Writes the record alone and touches no list. Whoever calls it must also put the id into the
// matching list or take it out, or checkCardPlaces will raise.
void CardManager::setCardArea(int cardId, CardArea area, std::optional<int64_t> owner) {
  if (!isKnownCardId(cardId))
    throw Error(fmt::format("card {} is not a card of this room", cardId));
  std::vector<CardPlace>& places = cardId >= 1 ? realPlaces_ : printedPlaces_;
  size_t i = cardId >= 1 ? static_cast<size_t>(cardId) - 1 : static_cast<size_t>(-(cardId + 2));
  if (i >= places.size()) places.resize(i + 1);
  // A card with an unknown place never keeps an owner, so getCardOwnerId can't name a player for a
  // card that left the lists.
  places[i] = CardPlace{area, area == CardArea::Unknown ? std::nullopt : owner};
}

CardArea CardManager::getCardArea(int cardId) const {
  const CardPlace* place = findPlace(cardId);
  return place ? place->area : CardArea::Unknown;
}

// Gives the area that all the cards share, else Unknown. Unknown can thus mean no cards, unplaced
// cards or a mix, such as one card in the draw pile and one in the discard pile.
CardArea CardManager::getCardArea(std::span<const int> cardIds) const {
  if (cardIds.empty()) return CardArea::Unknown;
  const CardArea first = getCardArea(cardIds.front());
  for (int id : cardIds)
    if (getCardArea(id) != first) return CardArea::Unknown;
  return first;
}

bool CardManager::checkCardInArea(int cardId, std::span<const CardArea> areas) const {
  return hasArea(areas, getCardArea(cardId));
}

// A virtual card passes only when its sub-cards all lie in one area. With one in the hand and one
// in the equip area it fails even if both areas are asked for, whereas filterCardsByArea tests
// each sub-card alone and keeps both.
bool CardManager::checkCardInArea(const Card& card, std::span<const CardArea> areas) const {
  return hasArea(areas, getCardArea(card));
}

std::vector<int> CardManager::filterCardsByArea(std::span<const int> cardIds,
                                                std::span<const CardArea> areas) const {
  // Keeps the order and any duplicates of the input. An empty list of areas matches nothing, so
  // the result is then empty.
  std::vector<int> out;
  for (int id : cardIds)
    if (hasArea(areas, getCardArea(id))) out.push_back(id);
  return out;
}

std::vector<int> CardManager::filterCardsByArea(const Card& card,
                                                std::span<const CardArea> areas) const {
  return filterCardsByArea(idsOf(card), areas);
}

std::optional<int64_t> CardManager::getCardOwnerId(int cardId) const {
  const CardPlace* place = findPlace(cardId);
  return place ? place->owner : std::nullopt;
}

Player* CardManager::getCardOwner(int cardId) const {
  std::optional<int64_t> owner = getCardOwnerId(cardId);
  return owner ? seats_.byId(*owner) : nullptr;
}

Player* CardManager::getCardOwner(const Card& card) const {
  std::optional<int> id = card.getEffectiveId();
  return id ? getCardOwner(*id) : nullptr;
}

// ---- lists ----

std::vector<int>* CardManager::commonPile(CardArea area) {
  // The switch lives in the const overload alone. Casting const away is allowed because this
  // overload runs on a manager that is not const.
  return const_cast<std::vector<int>*>(std::as_const(*this).commonPile(area));
}

const std::vector<int>* CardManager::commonPile(CardArea area) const {
  switch (area) {
    case CardArea::Processing:
      return &processingArea_;
    case CardArea::DrawPile:
      return &drawPile_;
    case CardArea::DiscardPile:
      return &discardPile_;
    case CardArea::Void:
      return &void_;
    default:
      return nullptr;
  }
}

// Returns a copy, so changing the result moves no card. An area without a list gives nullopt,
// which differs from an empty vector, the answer for a list with no cards. A player area without
// its player, or a private pile without its name, raises.
std::optional<std::vector<int>> CardManager::getCardsByArea(
    CardArea area, const Player* player, std::optional<std::string_view> special_name) const {
  if (const std::vector<int>* pile = commonPile(area)) return *pile;
  std::optional<PlayerCardArea> playerArea = toPlayerArea(area);
  if (!playerArea) return std::nullopt;
  if (!player) throw Error(fmt::format("the {} needs a player", areaName(area)));
  if (*playerArea != PlayerCardArea::Special) return player->areaCards(*playerArea);
  if (!special_name) throw Error("a private pile needs its name");
  return player->getPile(*special_name);
}

// The same lookup as getCardsByArea, but it hands out the list itself for writing. A change made
// through it does not update the recorded places, so the caller must pair it with setCardArea.
std::vector<int>* CardManager::liveCardsByArea(CardArea area, Player* player,
                                               std::optional<std::string_view> special_name) {
  if (std::vector<int>* pile = commonPile(area)) return pile;
  std::optional<PlayerCardArea> playerArea = toPlayerArea(area);
  if (!playerArea) return nullptr;
  if (!player) throw Error(fmt::format("the {} needs a player", areaName(area)));
  if (*playerArea != PlayerCardArea::Special) return &player->areaCards(*playerArea);
  if (!special_name) throw Error("a private pile needs its name");
  return &player->pileFor(*special_name);
}

// The lenient lookup for the source of a move: a missing player or pile name gives null where
// liveCardsByArea raises. applyMoveInfo turns that null into a false result.
std::vector<int>* CardManager::listOf(CardArea area, Player* owner,
                                      std::optional<std::string_view> pile) {
  if (std::vector<int>* common = commonPile(area)) return common;
  std::optional<PlayerCardArea> playerArea = toPlayerArea(area);
  if (!playerArea || !owner) return nullptr;
  if (*playerArea != PlayerCardArea::Special) return &owner->areaCards(*playerArea);
  return pile ? owner->findPile(*pile) : nullptr;
}

// ---- moves ----

MoveCardsData MoveCardsData::copy() const {
  MoveCardsData out = *this;
  // The copy starts with a default Value here, so a caller who needs the extra data in the copy
  // must set it itself.
  out.extra_data = Value();
  return out;
}

// Moves one card between lists and updates its place. A bad destination raises before any list
// changes. False means the card was not found at its source and nothing was moved, so the caller
// can tell a skipped move from a broken one.
bool CardManager::applyMoveInfo(const MoveCardsData& data, const MoveInfo& info) {
  const int id = info.cardId;
  const CardArea toArea = data.toArea;
  const std::optional<PlayerCardArea> toPlayer = toPlayerArea(toArea);
  if (!toPlayer && !isCommonPile(toArea))
    throw Error(fmt::format("card {} is moved to area {}, which has no list", id,
                            static_cast<int>(toArea)));
  if (toPlayer && !data.to)
    throw Error(fmt::format("card {} is moved to a {} without a player", id, areaName(toArea)));
  if (toArea == CardArea::PlayerSpecial && !data.specialName)
    throw Error(fmt::format("card {} is moved to a private pile without its name", id));

  // The source: where the card is recorded, whatever the move states.
  std::vector<int>* source = nullptr;
  // For a placed card the search is for its own id. Otherwise it is for a -1: if 12 has no place
  // and the hand it comes from holds {-1, -1}, one -1 goes and 12 enters the target. A move of -1
  // itself takes the same path.
  int taken = id;
  if (const CardPlace* place = findPlace(id); place && place->area != CardArea::Unknown) {
    if (place->area == CardArea::PlayerSpecial && !info.fromSpecialName)
      throw Error(fmt::format("card {} is moved out of a private pile without its name", id));
    Player* owner = place->owner ? seats_.byId(*place->owner) : nullptr;
    source = listOf(place->area, owner, info.fromSpecialName);
  } else {
    // A card this side has not placed was hidden here: a -1 at the stated
    // source stands for it.
    source = listOf(info.fromArea, data.from, info.fromSpecialName);
    taken = -1;
  }
  // Both failing lookups return before the erase, so the lists are still as they were.
  if (!source) return false;
  auto it = std::find(source->begin(), source->end(), taken);
  if (it == source->end()) return false;
  source->erase(it);

  // The checks at the top ensure that this lookup finds a list. It runs after the erase, so for a
  // move within one list the target no longer holds the card, and its size and positions count the
  // remaining cards.
  std::vector<int>& target = *liveCardsByArea(toArea, data.to, data.specialName);
  if (toArea == CardArea::DrawPile) {
    int size = static_cast<int>(target.size());
    // Positions count from 1 at the front, and size + 1 means the end. With three cards in the
    // pile, -1 becomes 4 and appends, 4 does the same, and 0 or 9 falls back to 1. No stated
    // position also means the front.
    int position = data.drawPilePosition.value_or(1);
    if (position == -1)
      position = size + 1;
    else if (position < 1 || position > size + 1)
      position = 1;
    target.insert(target.begin() + (position - 1), id);
  } else {
    target.push_back(id);
  }
  // A hidden card has no id to record. A common pile has no owner, so the player is stored only
  // for player areas.
  if (id != -1)
    setCardArea(id, toArea, toPlayer ? std::optional<int64_t>(data.to->id()) : std::nullopt);
  return true;
}

// ---- room-local cards ----

Card& CardManager::printCard(std::string_view name, Suit suit, int number) {
  std::shared_ptr<Card> card = engine_.cloneCard(name, suit, number);
  QD_CHECK(card != nullptr);
  // Printed ids count down from -2, and the snapshot relies on there being no gaps: it writes no
  // ids and lets the reader derive them from the order of printing.
  card->id = nextPrintCardId_--;
  // Moving the shared_ptr into the map does not move the card, so this reference remains usable
  // after the local pointer is empty.
  Card& printed = *card;
  state_.printed_cards.insert_or_assign(printed.id, std::move(card));
  void_.push_back(printed.id);
  // Must follow the insertion into printed_cards, because setCardArea raises for a printed id that
  // is not in that map yet.
  setCardArea(printed.id, CardArea::Void);
  return printed;
}

// Finds a card with the given face without making a new one each time. It tries the engine's
// printed copy of this id first, then the faces cached under the name, and clones only when both
// fail. Later requests for a cached face share one const object.
std::shared_ptr<const Card> CardManager::faceSnapshot(int id, std::string_view name, Suit suit,
                                                      int number) const {
  if (std::shared_ptr<const Card> printed = engine_.printedFaceCopy(id);
      printed && printed->name == name && printed->suit == suit && printed->number == number)
    return printed;
  auto it = faceSnapshots_.find(name);
  if (it != faceSnapshots_.end())
    for (const FaceSnapshot& face : it->second)
      if (face.suit == suit && face.number == number) return face.card;
  std::shared_ptr<const Card> card = engine_.cloneCard(name, suit, number);
  // The name is turned into a string key only for its first cached face. Further suits and numbers
  // of the same name are appended to that entry.
  if (it == faceSnapshots_.end()) it = faceSnapshots_.try_emplace(std::string(name)).first;
  it->second.push_back({.suit = suit, .number = number, .card = card});
  return card;
}

int CardManager::getVirtCardId(Card& card) {
  if (card.id != 0) return card.id;
  // The id is given on first request and then kept in the card, so repeated calls agree. Because 0
  // means none given yet, the counter must never hand out 0.
  if (card.virt_id == 0) card.virt_id = nextVirtCardId_++;
  return card.virt_id;
}

Card* CardManager::realCard(int cardId) const {
  if (cardId >= 1)
    return static_cast<size_t>(cardId) <= engine_.cards.size() ? engine_.cards[cardId - 1]
                                                               : nullptr;
  auto it = state_.printed_cards.find(cardId);
  return it == state_.printed_cards.end() ? nullptr : it->second.get();
}

// Lists real cards only, in the engine's order. Printed cards are not included, and a card without
// a package is left out.
std::vector<int> CardManager::enabledCardIds() const {
  std::vector<int> ids;
  ids.reserve(engine_.cards.size());
  for (const Card* card : engine_.cards)
    if (card->package && !state_.isPackageDisabled(card->package->name)) ids.push_back(card->id);
  return ids;
}

// ---- draw pile and silent changes ----

DrawPile CardManager::buildDrawPile() const {
  // The mode is chosen in three steps: the one the room's settings name, then the default mode,
  // then the general rule applied to a built-in mode object.
  const GameMode* mode = nullptr;
  Value modeName = record_.getSettings("gameMode");
  if (modeName.isText()) {
    auto it = engine_.game_modes.find(modeName.asText());
    if (it != engine_.game_modes.end()) mode = it->second;
  }
  if (!mode) {
    auto it = engine_.game_modes.find(kDefaultMode);
    if (it != engine_.game_modes.end()) mode = it->second;
  }
  RoomCardCatalog catalog(engine_, enabledCardIds());
  static const GameMode kNoMode(std::string(kDefaultMode), 2, 8);
  DrawPile built =
      mode ? mode->buildDrawPile(catalog) : GameMode::defaultBuildDrawPile(kNoMode, catalog);
  // The mode's result is checked before a caller stores it. Unlike a pile handed to
  // prepareDrawPile, it may not hold -1, since the mode works with real ids.
  for (int id : built.drawPile)
    if (!isKnownCardId(id)) throw Error(fmt::format("the game mode put an unknown card {}", id));
  for (int id : built.voidPile)
    if (!isKnownCardId(id)) throw Error(fmt::format("the game mode put an unknown card {}", id));
  return built;
}

std::vector<int> CardManager::builtDrawPile() const { return buildDrawPile().drawPile; }

void CardManager::prepareDrawPile(std::optional<std::vector<int>> new_draw_pile) {
  if (new_draw_pile) {
    for (int id : *new_draw_pile)
      if (id != -1 && !isKnownCardId(id))
        throw Error(fmt::format("card {} of the new draw pile is not a card of this room", id));
  }
  // Built even when a draw pile is given, because the void pile always comes from the mode. It
  // also runs before any member changes, so an error raised by the mode leaves both piles as they
  // were.
  DrawPile built = buildDrawPile();
  drawPile_ = new_draw_pile ? std::move(*new_draw_pile) : std::move(built.drawPile);
  for (int id : drawPile_)
    if (id != -1) setCardArea(id, CardArea::DrawPile);
  void_ = std::move(built.voidPile);
  for (int id : void_) setCardArea(id, CardArea::Void);
}

// Replaces the draw pile and empties the discard pile into it. Records are first dropped for the
// cards of both old piles and then set for the new one. With draw {3}, discard {4, 5} and new pile
// {5, 3}, cards 3 and 5 end in the draw pile and 4 has no place. The opposite order would wipe the
// records just made.
void CardManager::shuffleDrawPile(std::vector<int> new_draw_pile) {
  for (int id : new_draw_pile)
    if (id != -1 && !isKnownCardId(id))
      throw Error(fmt::format("card {} of the new draw pile is not a card of this room", id));
  // The cards of both piles that the new pile does not name (a client sees
  // the new pile as -1s) stand in no list any more.
  for (const std::vector<int>* pile : {&drawPile_, &discardPile_})
    for (int id : *pile)
      if (id != -1) setCardArea(id, CardArea::Unknown);
  drawPile_ = std::move(new_draw_pile);
  discardPile_.clear();
  for (int id : drawPile_)
    if (id != -1) setCardArea(id, CardArea::DrawPile);
}

void CardManager::replaceDrawPileList(std::vector<int> pile, PileRecords records) {
  for (int id : pile)
    if (id != -1 && !isKnownCardId(id))
      throw Error(fmt::format("card {} of the new draw pile is not a card of this room", id));
  // With Follow, cards that leave the pile lose their place and cards in the new list are recorded
  // in the draw pile. Otherwise only the list is swapped and the recorded places stay as they are.
  if (records == PileRecords::Follow) {
    // Reads the old pile, so it has to run before drawPile_ is overwritten below.
    for (int id : drawPile_)
      if (id != -1 && std::find(pile.begin(), pile.end(), id) == pile.end())
        setCardArea(id, CardArea::Unknown);
    for (int id : pile)
      if (id != -1) setCardArea(id, CardArea::DrawPile);
  }
  drawPile_ = std::move(pile);
}

std::vector<int> CardManager::getSubcardsByRule(const Card& card,
                                                std::span<const CardArea> fromAreas) const {
  std::vector<int> candidates = idsOf(card);
  // No areas means no restriction here, so all candidates are returned. filterCardsByArea would
  // return none for the same input.
  if (fromAreas.empty()) return candidates;
  return filterCardsByArea(candidates, fromAreas);
}

// Takes the cards out of their piles and then replaces the whole target list with areaCards. The
// caller gives the finished order: to put 8 on a draw pile of {1, 2}, areaCards must be {8, 1, 2}.
// With just {8}, 1 and 2 would keep their record but stand in no list.
const std::vector<int>& CardManager::changeCardArea(std::span<const int> cards, CardArea area,
                                                    std::vector<int> areaCards) {
  constexpr CardArea kSilentAreas[] = {CardArea::DrawPile, CardArea::DiscardPile, CardArea::Void};
  // No list would receive the cards of another target.
  if (!hasArea(kSilentAreas, area))
    throw Error(fmt::format("cards cannot change silently into the {}", areaName(area)));
  for (int id : cards)
    if (!hasArea(kSilentAreas, getCardArea(id)))
      throw Error(fmt::format("card {} lies in the {}, not in the draw pile, discard pile or void",
                              id, areaName(getCardArea(id))));
  for (int id : areaCards)
    if (id != -1 && !isKnownCardId(id))
      throw Error(fmt::format("card {} is not a card of this room", id));

  // Starts after all checks have passed, so a refused id leaves every pile and record unchanged.
  // The same checks ensure that each card's area has a common pile to dereference.
  for (int id : cards) {
    std::vector<int>& from = *commonPile(getCardArea(id));
    auto it = std::find(from.begin(), from.end(), id);
    if (it != from.end()) from.erase(it);
    setCardArea(id, area);
  }
  std::vector<int>& target = *commonPile(area);
  target = std::move(areaCards);
  return target;
}

std::vector<int> CardManager::prepareDeriveCards(std::span<const CardFace> cardDic,
                                                 std::string_view name) {
  Value banner = record_.getBanner(name);
  std::vector<int> ids;
  // A list banner under this name means the cards were printed earlier. Its ids are returned,
  // cardDic is ignored and nothing is printed, so repeated calls give the same cards.
  if (banner.isList()) {
    for (const Value& v : banner.asList())
      if (v.isInt()) ids.push_back(static_cast<int>(v.asInt()));
    return ids;
  }
  // Check every name first, so that a bad one prints nothing.
  for (const CardFace& face : cardDic)
    if (!engine_.hasCardKind(face.name))
      throw Error(
          fmt::format("Attempt to clone a card that not added to engine: name={}", face.name));
  ValueList list;
  for (const CardFace& face : cardDic) {
    int id = printCard(face.name, face.suit, face.number).id;
    ids.push_back(id);
    list.push_back(Value(id));
  }
  // Stored last, once each id exists. In a room that has printed nothing, two faces give the
  // banner [-2, -3].
  record_.setBanner(name, Value(std::move(list)));
  return ids;
}

std::vector<int> CardManager::prepareUniversalCards() {
  std::vector<CardFace> faces;
  // Collects one face per card name, in the order in which the enabled cards first show it.
  // Several copies of a card with different suits thus lead to one printed card, with no suit and
  // number 0.
  for (int id : enabledCardIds()) {
    const Card* card = engine_.cards[id - 1];
    if (card->is_derived) continue;
    if (card->type != CardType::TypeBasic && card->type != CardType::TypeTrick) continue;
    bool taken = std::any_of(faces.begin(), faces.end(),
                             [&](const CardFace& f) { return f.name == card->name; });
    if (!taken) faces.push_back(CardFace{card->name, Suit::NoSuit, 0});
  }
  return prepareDeriveCards(faces, "universal_cards");
}

// The letters choose the kinds: b for basic cards, d for delayed tricks, t for common tricks, so
// "bt" leaves delayed tricks out. The result is empty until prepareUniversalCards has set the
// banner.
std::vector<int> CardManager::getUniversalCards(std::string_view guhuo_type, bool true_name) const {
  auto has = [&](char letter) { return guhuo_type.find(letter) != std::string_view::npos; };
  std::vector<int> out;
  std::vector<std::string_view> names;
  Value banner = record_.getBanner("universal_cards");
  if (!banner.isList()) return out;
  for (const Value& v : banner.asList()) {
    const Card* card = v.isInt() ? realCard(static_cast<int>(v.asInt())) : nullptr;
    if (!card || card->is_derived) continue;
    bool wanted = (card->type == CardType::TypeBasic && has('b')) ||
                  (card->sub_type == CardSubtype::SubtypeDelayedTrick && has('d')) ||
                  (card->isCommonTrick() && has('t'));
    if (!wanted) continue;
    if (true_name) {
      // Of several cards that share a trueName, the first in the banner's order is kept and the
      // later ones are skipped.
      if (std::find(names.begin(), names.end(), card->trueName) != names.end()) continue;
      names.push_back(card->trueName);
    }
    out.push_back(card->id);
  }
  return out;
}

// ---- players ----

Player* CardSeats::asPlayerElsewhere(const PlayerBase* player) const {
  // The seated player is converted to the base type for the comparison, so a seated player is
  // found by address without a dynamic_cast.
  for (Player* p : typed_)
    if (static_cast<const PlayerBase*>(p) == player) return p;
  // Not seated here: a player of another room or a loose record.
  auto* p = dynamic_cast<Player*>(const_cast<PlayerBase*>(player));
  if (!p) throw Error(fmt::format("{} is not a card-game player", player->toString()));
  return p;
}

void CardSeats::seatsChanged() {
  SeatArray<Player*> typed;
  SeatArray<const PlayerBase*> bases;
  for (PlayerBase* base : record_.players()) {
    auto* p = dynamic_cast<Player*>(base);
    if (!p) throw Error(fmt::format("{} is not a card-game player", base->toString()));
    typed.push_back(p);
    bases.push_back(base);
  }
  // Both arrays are assigned only after each player has passed the cast. A wrong player type
  // raises earlier and leaves the former seating, with matching indexes in the two arrays.
  typed_ = typed;
  bases_ = bases;
}

Player* CardSeats::byId(int64_t id) const { return asPlayer(record_.getPlayerById(id)); }

CardArea CardManager::getCardArea(const Card& card) const {
  if (card.id != 0) return getCardArea(card.id);
  return getCardArea(std::span<const int>(card.subcards));
}

std::optional<std::string_view> CardManager::getPileNameOfId(const PlayerBase& player,
                                                             int cardId) const {
  return seats_.asPlayer(&player)->getPileNameOfId(cardId);
}

// ---- checks ----

std::string CardManager::describePlace(CardArea area, std::optional<int64_t> owner,
                                       std::optional<std::string_view> pile) const {
  if (isCommonPile(area)) return fmt::format("the {}", areaName(area));
  std::string where =
      pile ? fmt::format("the private pile \"{}\"", *pile) : fmt::format("the {}", areaName(area));
  return owner ? fmt::format("{} of player {}", where, *owner) : where + " of no player";
}

// Compares lists and records in both directions. It first gathers where each id stands, then
// checks that each of those places is the recorded one, and last that each recorded card stands in
// some list. The first mismatch raises an error that names the places.
void CardManager::checkCardPlaces(CardPlaceCheck check) const {
  struct Seen {
    CardArea area;
    std::optional<int64_t> owner;
    std::optional<std::string_view> pile;
  };
  std::map<int, Seen> seen;
  auto visit = [&](const std::vector<int>& list, Seen where) {
    for (int id : list) {
      // Hidden cards carry no identity, so they can neither be duplicates nor be compared with a
      // record.
      if (id == -1) continue;
      if (!isKnownCardId(id))
        throw Error(fmt::format("{} holds card {}, which is no card of this room",
                                describePlace(where.area, where.owner, where.pile), id));
      // emplace keeps the first place when the id is already there, which lets the error name both
      // places. It also catches the same id twice in one list.
      auto [it, fresh] = seen.emplace(id, where);
      if (!fresh)
        throw Error(fmt::format("card {} stands in {} and in {}", id,
                                describePlace(it->second.area, it->second.owner, it->second.pile),
                                describePlace(where.area, where.owner, where.pile)));
    }
  };
  for (CardArea area :
       {CardArea::DrawPile, CardArea::DiscardPile, CardArea::Processing, CardArea::Void})
    visit(*commonPile(area), {area, std::nullopt, std::nullopt});
  for (PlayerBase* base : record_.players()) {
    const Player* p = seats_.asPlayer(base);
    for (PlayerCardArea area : {PlayerCardArea::Hand, PlayerCardArea::Equip, PlayerCardArea::Judge})
      visit(p->areaCards(area), {toCardArea(area), p->id(), std::nullopt});
    for (const auto& [name, ids] : p->special_cards())
      visit(ids, {CardArea::PlayerSpecial, p->id(), std::string_view(name)});
  }

  for (const auto& [id, where] : seen) {
    const CardPlace* place = findPlace(id);
    CardArea area = place ? place->area : CardArea::Unknown;
    std::optional<int64_t> owner = place ? place->owner : std::nullopt;
    // The record holds no pile name, so a card in the wrong private pile of the right player
    // passes this comparison.
    if (area != where.area || owner != where.owner)
      throw Error(fmt::format("card {} stands in {} but is recorded in {}", id,
                              describePlace(where.area, where.owner, where.pile),
                              area == CardArea::Unknown
                                  ? std::string("no place")
                                  : describePlace(area, owner, std::nullopt)));
  }
  // The reverse check finds records left behind, for example when an id was erased from a list
  // without setCardArea.
  auto checkRecorded = [&](int id, const CardPlace& place) {
    if (place.area != CardArea::Unknown && !seen.count(id))
      throw Error(fmt::format("card {} is recorded in {} but stands in no list", id,
                              describePlace(place.area, place.owner, std::nullopt)));
  };
  for (size_t i = 0; i < realPlaces_.size(); ++i)
    checkRecorded(static_cast<int>(i) + 1, realPlaces_[i]);
  // Turns an index back into a printed id: 0 is -2 and 1 is -3, the inverse of the mapping in
  // findPlace.
  for (size_t i = 0; i < printedPlaces_.size(); ++i)
    checkRecorded(-static_cast<int>(i) - 2, printedPlaces_[i]);

  // Optional because a room may hold cards it has not placed yet. Enabled real cards and all
  // printed cards must then stand in some list.
  if (check.everyCardPlaced) {
    for (int id : enabledCardIds())
      if (!seen.count(id)) throw Error(fmt::format("card {} is not placed", id));
    for (const auto& [id, card] : state_.printed_cards)
      if (!seen.count(id)) throw Error(fmt::format("printed card {} is not placed", id));
  }
}

// ---- snapshot layer ----

Value CardManager::serializeCardManager(const CardViewer& viewer) const {
  ValueMap layer;
  layer.set("draw_pile", maskedList(drawPile_, viewer));
  layer.set("discard_pile", maskedList(discardPile_, viewer));
  layer.set("processing_area", maskedList(processingArea_, viewer));
  layer.set("void", maskedList(void_, viewer));
  ValueList printed;
  // Walks down from -2 without gaps and writes no ids. The position carries the id: the first
  // triple is -2, the second -3, and stageCardManager prints them again in that order.
  for (int id = -2;; --id) {
    auto it = state_.printed_cards.find(id);
    if (it == state_.printed_cards.end()) break;
    const Card& card = *it->second;
    printed.push_back(
        Value::list({Value(card.name), Value(static_cast<int>(card.suit)), Value(card.number)}));
  }
  layer.set("printed_cards", Value(std::move(printed)));
  ValueMap marks;
  // Marks are keyed by the real id, so those of a card the viewer may not see are left out, as the
  // key itself would reveal it. Empty mark maps are skipped too.
  for (const auto& [id, cardMarks] : cardMarks_)
    if (!cardMarks.empty() && viewer.maskId(id) == id) marks.set(id, Value(ValueMap(cardMarks)));
  // The marks are encoded through the viewer, so cards held inside mark values are masked as well.
  // Without any marks the key is missing, which the reader accepts.
  if (!marks.empty())
    layer.set("card_marks", Value::bytes(encodeCbor(Value(std::move(marks)), viewer)));
  return Value(std::move(layer));
}

// Staging does the checking and printing, and applying replaces the lists. A malformed layer
// therefore raises before the piles and places are overwritten.
void CardManager::deserializeCardManager(const Value& layer) {
  CardManagerLayer staged = stageCardManager(layer);
  applyCardManager(staged);
}

void CardManager::unstagePrintedCards() {
  // printCard put each on the void pile, which held no printed card before.
  std::erase_if(void_, [](int id) { return id <= -2; });
  state_.printed_cards.clear();
  printedPlaces_.clear();
  // Staging demands this start value, so a failed attempt can be followed by another that gives
  // the printed cards the same ids.
  nextPrintCardId_ = -2;
}

// Needs a manager that has printed nothing, because the layer's printed ids are implied by their
// order starting at -2. Earlier printed cards would shift them, and the ids in the lists would
// point to other cards.
CardManager::CardManagerLayer CardManager::stageCardManager(const Value& layer) {
  if (!layer.isMap()) malformed("not a map");
  if (!state_.printed_cards.empty() || nextPrintCardId_ != -2)
    throw Error("a card manager snapshot is read only into a manager that has printed nothing");

  // Check the whole layer before anything changes.
  std::vector<int> drawPile = readIdList(layer, "draw_pile");
  std::vector<int> discardPile = readIdList(layer, "discard_pile");
  std::vector<int> processing = readIdList(layer, "processing_area");
  std::vector<int> voidPile = readIdList(layer, "void");
  Value printedList = layer.get("printed_cards");
  if (!printedList.isList()) malformed("printed_cards are not a list");
  std::vector<CardFace> faces;
  for (const Value& triple : printedList.asList()) {
    if (!triple.isList() || triple.size() != 3)
      malformed("a printed card is not [name, suit, number]");
    Value name = triple.at(0), suit = triple.at(1), number = triple.at(2);
    if (!name.isText() || !engine_.hasCardKind(name.asText()))
      malformed(fmt::format("printed card {} is of no registered kind", name.toDebugString()));
    if (!suit.isInt() || suit.asInt() < 0 || suit.asInt() > 5)
      malformed("a printed card's suit is out of range");
    if (!number.isInt() || number.asInt() < 0 || number.asInt() > std::numeric_limits<int>::max())
      malformed("a printed card's number is out of range");
    faces.push_back(
        CardFace{name.asText(), static_cast<Suit>(suit.asInt()), static_cast<int>(number.asInt())});
  }
  // Three printed cards give -4, so -2 to -4 are accepted. With none the bound is -1, and no id
  // can be at most -2 and at least -1 together.
  const int64_t lowestPrinted = -1 - static_cast<int64_t>(faces.size());
  // The extra slot lets seenReal be indexed by the id itself, since real ids start at 1.
  // seenPrinted uses index 0 for -2.
  std::vector<bool> seenReal(engine_.cards.size() + 1), seenPrinted(faces.size());
  for (const std::vector<int>* list : {&drawPile, &discardPile, &processing, &voidPile}) {
    for (int id : *list) {
      if (id == -1) continue;
      bool known = (id >= 1 && static_cast<size_t>(id) <= engine_.cards.size()) ||
                   (id <= -2 && id >= lowestPrinted);
      if (!known) malformed(fmt::format("card {} is no card of this room", id));
      // vector<bool> packs its elements as bits and has no plain bool& to bind, so its proxy type
      // is used. Setting seen below writes into the vector it came from.
      std::vector<bool>::reference seen =
          id >= 1 ? seenReal[id] : seenPrinted[static_cast<size_t>(-(id + 2))];
      if (seen) malformed(fmt::format("card {} stands in two places", id));
      seen = true;
    }
  }
  Value markData = layer.get("card_marks");
  if (!markData.isNil() && !markData.isText()) malformed("card_marks are not CBOR bytes");

  // From here on the room changes. The guard stays armed until the marks have been checked too,
  // since decoding them can still fail after the cards are printed.
  StagedCardsGuard takeBack{*this};
  // Has to come before the marks are decoded: they may belong to printed cards, and isKnownCardId
  // accepts those ids only once the cards exist.
  for (const CardFace& face : faces) printCard(face.name, face.suit, face.number);

  CardManagerLayer staged{std::move(drawPile), std::move(discardPile), std::move(processing),
                          std::move(voidPile), Value()};
  if (!markData.isNil()) {
    staged.marks = record_.decodeSnapshotData(markData.asText(), "card marks");
    if (!staged.marks.isMap()) malformed("card marks are not a map");
    for (const auto& [key, cardMarks] : staged.marks.asMap()) {
      if (!key.isInt() || key.asInt() < std::numeric_limits<int>::min() ||
          key.asInt() > std::numeric_limits<int>::max() ||
          !isKnownCardId(static_cast<int>(key.asInt())))
        malformed(fmt::format("card marks of {}, which is no card of this room", key.toString()));
      if (!cardMarks.isMap())
        malformed(fmt::format("the marks of card {} are not a map", key.asInt()));
      for (const auto& [name, value] : cardMarks.asMap())
        if (!name.isText())
          malformed(fmt::format("a mark name of card {} is not a text", key.asInt()));
    }
  }
  // No check is left that could fail, so the printed cards stay and the caller goes on to
  // applyCardManager.
  takeBack.armed = false;
  return staged;
}

// Moves the staged lists in, which leaves the passed layer's lists spent. The staged void pile
// also replaces the entries printCard added, so a printed card that lies elsewhere in the snapshot
// does not stand in the void as well.
void CardManager::applyCardManager(CardManagerLayer& layer) {
  drawPile_ = std::move(layer.drawPile);
  discardPile_ = std::move(layer.discardPile);
  processingArea_ = std::move(layer.processing);
  void_ = std::move(layer.voidPile);
  // All places are dropped and rebuilt from the four common piles. A card held by a player has no
  // record after this until setCardArea is called for it.
  realPlaces_.clear();
  printedPlaces_.clear();
  for (CardArea area :
       {CardArea::DrawPile, CardArea::DiscardPile, CardArea::Processing, CardArea::Void})
    for (int id : *commonPile(area))
      if (id != -1) setCardArea(id, area);
  if (!layer.marks.isMap()) return;
  for (const auto& [key, cardMarks] : layer.marks.asMap()) {
    ValueMap& store = cardMarks_[static_cast<int>(key.asInt())];
    for (const auto& [name, value] : cardMarks.asMap()) {
      // A mark of 0 is treated as no mark and not stored. If a card has nothing else, its map
      // stays empty, and serializeCardManager leaves it out.
      if (value.isNumeric() && value.asNumber() == 0) continue;
      store.set(name, value);
    }
  }
}

}  // namespace qd
