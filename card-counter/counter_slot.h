// What the card counter keeps on one client object: the counter pool (the
// ids that count as this game's physical cards) and the catalog of the ids
// seen so far; and the guarded call of the counter's steps.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <vector>

namespace qd {

class CardClient;
class Player;

namespace counter {

struct CounterSlot {
  // Sorted, each id once; null until the game's cards were captured. A new
  // capture is a new list, so the catalog can tell it from the old one.
  std::shared_ptr<const std::vector<int>> pool;
  // The ids seen so far, for the viewer and pool it was built for; a new
  // viewer or pool starts it afresh.
  struct Catalog {
    const Player* viewer = nullptr;
    int64_t viewerId = 0;
    std::shared_ptr<const std::vector<int>> pool;
    std::vector<int> extra;  // sorted, each id once
  } catalog;
};

// The slot of the client object, made when missing.
CounterSlot& counterSlot(CardClient& client);
// The slot, or null when the counter never touched the object.
const CounterSlot* findCounterSlot(const CardClient& client);
// Replaces the counter pool by the set of the ids (order and repeats
// dropped); ids below 1 other than printed cards' are left out.
void setCounterPool(CardClient& client, std::vector<int> ids);

// Runs a counter step; its errors are dropped without a word, since a
// failing count must never disturb the client. Control-flow exceptions
// pass.
template <typename F>
bool guardedCall(F&& step) {
  try {
    step();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace counter
}  // namespace qd
