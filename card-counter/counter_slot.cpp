// The card counter's slot on a client object.
#include "card-counter/counter_slot.h"

#include <algorithm>
#include <string_view>

#include "ovra/core/extension.h"

namespace qd::counter {

namespace {
constexpr std::string_view kSlotName = "card-counter";
}  // namespace

CounterSlot& counterSlot(CardClient& client) {
  // Held by reference, so a new slot object is stored in the client and later calls find it.
  std::shared_ptr<void>& slot = client.addonSlot(kSlotName);
  if (!slot) slot = std::make_shared<CounterSlot>();
  return *static_cast<CounterSlot*>(slot.get());
}

const CounterSlot* findCounterSlot(const CardClient& client) {
  const std::shared_ptr<void>* slot = client.findAddonSlot(kSlotName);
  return slot ? static_cast<const CounterSlot*>(slot->get()) : nullptr;
}

void setCounterPool(CardClient& client, std::vector<int> ids) {
  // Other negative ids stay in.
  std::erase_if(ids, [](int id) { return id == 0 || id == -1; });
  // std::unique needs equal ids side by side.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  // Always a new list, even for equal ids, which makes snapshot() start its catalog afresh.
  counterSlot(client).pool = std::make_shared<const std::vector<int>>(std::move(ids));
}

}  // namespace qd::counter
