// The card counter's slot on a client object.
#include "card-counter/counter_slot.h"

#include <algorithm>
#include <string_view>

#include "ovra/client/client.h"

namespace qd::counter {

namespace {
constexpr std::string_view kSlotName = "card-counter";
}  // namespace

CounterSlot& counterSlot(Client& client) {
  std::shared_ptr<void>& slot = client.addon_slots[std::string(kSlotName)];
  if (!slot) slot = std::make_shared<CounterSlot>();
  return *static_cast<CounterSlot*>(slot.get());
}

const CounterSlot* findCounterSlot(const Client& client) {
  auto it = client.addon_slots.find(kSlotName);
  return it == client.addon_slots.end() ? nullptr
                                        : static_cast<const CounterSlot*>(it->second.get());
}

void setCounterPool(Client& client, std::vector<int> ids) {
  std::erase_if(ids, [](int id) { return id == 0 || id == -1; });
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  counterSlot(client).pool = std::make_shared<const std::vector<int>>(std::move(ids));
}

}  // namespace qd::counter
