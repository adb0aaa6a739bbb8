// The local host's clock and its timers.
#include "framework/host/local/virtual_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qd {

namespace {
// Timers sit in one map ordered by due time and id, and a second map leads from an id to that key
// so that a timer can be cancelled. Each pending timer is in both maps, so they must change
// together. Virtual time advances only when the next timer is taken; in real-time mode the system
// clock is read and taking a timer sleeps until it is due.
int64_t systemMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

VirtualClock::VirtualClock(bool realTime, int64_t startUs)
    : realTime_(realTime), startUs_(startUs), now_(startUs) {}

// The id counter is not reset, so an id kept from before the restart cannot cancel a newer timer.
void VirtualClock::restart() {
  if (realTime_) return;
  timers_.clear();
  keys_.clear();
  now_ = startUs_;
}

int64_t VirtualClock::now() const { return realTime_ ? systemMicroseconds() : now_; }

template <class Map>
void VirtualClock::insertReusing(Map& map, std::vector<typename Map::node_type>& spare,
                                 typename Map::key_type key, typename Map::mapped_type value) {
  if (spare.empty()) {
    map.emplace(std::move(key), std::move(value));
    return;
  }
  typename Map::node_type node = std::move(spare.back());
  spare.pop_back();
  // A map key can be changed only while its node is outside the map; reusing the node saves an
  // allocation.
  node.key() = std::move(key);
  node.mapped() = std::move(value);
  map.insert(std::move(node));
}

template <class Map>
void VirtualClock::keepSpare(std::vector<typename Map::node_type>& spare,
                             typename Map::node_type node) {
  // Past the limit the node is simply freed on return.
  if (spare.size() < kMaxSpareNodes) spare.push_back(std::move(node));
}

VirtualClock::TimerId VirtualClock::start(int64_t ms, int roomId, std::string reason) {
  const TimerId id = nextId_++;
  // Milliseconds become microseconds: 250 ms at time 5000000 is due at 5250000. A negative delay
  // counts as zero, and timers due together fire in the order they were started.
  const Key key{now() + std::max<int64_t>(ms, 0) * 1000, id};
  insertReusing(timers_, spareTimers_, key, Timer{roomId, std::move(reason)});
  insertReusing(keys_, spareKeys_, id, key);
  return id;
}

bool VirtualClock::cancel(TimerId id) {
  auto it = keys_.find(id);
  if (it == keys_.end()) return false;
  // Must come before the next line, because the key is read through `it`, which that line
  // invalidates.
  keepSpare<Timers>(spareTimers_, timers_.extract(it->second));
  keepSpare<Keys>(spareKeys_, keys_.extract(it));
  return true;
}

std::optional<VirtualClock::Fired> VirtualClock::next() {
  if (timers_.empty()) return std::nullopt;
  auto it = timers_.begin();
  // These are copies, so the id is still usable after the timer's node has left the map.
  const auto [due, id] = it->first;
  if (realTime_) {
    const int64_t wait = due - systemMicroseconds();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
  } else {
    // Virtual time jumps to the due moment without waiting and can never step back.
    now_ = std::max(now_, due);
  }
  Fired fired{id, it->second.roomId, std::move(it->second.reason)};
  keepSpare<Timers>(spareTimers_, timers_.extract(it));
  keepSpare<Keys>(spareKeys_, keys_.extract(id));
  return fired;
}

}  // namespace qd
