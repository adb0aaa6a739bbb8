// The depth-first searches over the card and target selections of the
// emulated request UI that the active strategies walk.
#pragma once

#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qd {

class AiDashboard;
class Player;
class ReqUseCard;
class RequestAI;
class SmartAI;

// A selection tried, known by its sorted ids; inline, since a selection is
// seldom longer than a table's seats.
using SelectionKey = boost::container::small_vector<int64_t, 8>;

// The selections a search has tried, by their sorted ids. The ids of all
// keys sit in one vector, and the index over them is sorted by a hash of
// the ids (equal hashes are told apart by the ids): a search adds a key at
// most of its steps, and this adds no node per key.
class TriedSelections {
 public:
  bool contains(std::span<const int64_t> key) const;
  // Adds `key`; false when it was there already.
  bool insert(std::span<const int64_t> key);

 private:
  struct Entry {
    uint64_t hash;
    uint32_t begin;
    uint32_t size;
  };
  // The first entry of `hash`'s run in the index.
  std::vector<Entry>::const_iterator find(uint64_t hash, std::span<const int64_t> key,
                                          bool& found) const;
  std::vector<Entry> index_;
  std::vector<int64_t> ids_;
};

// Walks the card selections depth first: the empty one first when the UI
// is acceptable with nothing selected (OK enabled, or a target
// selectable), then, on each path, the first acceptable selection; every
// set of cards (known by its sorted ids) is tried once. Once
// over it has clicked every card unselected.
class CardSelectionSearch {
 public:
  explicit CardSelectionSearch(AiDashboard& ui) : ui_(ui) {}
  std::optional<std::vector<int>> next();

 private:
  AiDashboard& ui_;
  TriedSelections tried_;
};

// The same over the enabled targets; acceptable only when OK is enabled.
// For a card chosen directly on a seat's dashboard the clicks are made on
// the handler's chosen players alone, with the same states in the same
// order. A search walks one state of the game: between its steps the
// caller may act out options on a benefit simulation, which leaves the live
// game as it is, but must not change the room itself.
class TargetSelectionSearch {
 public:
  explicit TargetSelectionSearch(AiDashboard& ui);
  std::optional<std::vector<Player*>> next();

  // The seat's players by the ids of the handler's photos, looked up once
  // for the search.
  using Photos = std::vector<std::pair<int64_t, Player*>>;

  // The seats that may be added to each chosen list (in the order clicked)
  // met in this search, in photo order, for the handler and card they were
  // asked of. Within one search nothing the card's target filter reads can
  // change between two questions: the search itself only changes the
  // chosen list, which is the key, and what runs between two steps is the
  // caller's benefit simulation, which never changes the live game.
  struct Addable {
    const ReqUseCard* handler = nullptr;
    std::optional<int> card;
    // Inline, and looked up by a walk: a search meets a few chosen lists.
    using Ids = boost::container::small_vector<int64_t, 12>;
    boost::container::small_vector<std::pair<SelectionKey, Ids>, 8> byChosen;
    // The answer kept for the chosen list, and whether it is new (empty).
    std::pair<Ids&, bool> at(std::span<const int64_t> chosen);
  };

 private:
  AiDashboard& ui_;
  // The dashboard as a seat's, or null.
  RequestAI* seat_;
  TriedSelections tried_;
  Photos photos_;
  Addable addable_;
};

// The searches over the asking computer player's UI.
CardSelectionSearch searchCardSelections(SmartAI& ai);
TargetSelectionSearch searchTargetSelections(SmartAI& ai);

}  // namespace qd
