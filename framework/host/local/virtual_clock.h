// The local host's clock: virtual time that jumps straight to the next due
// timer, or the system clock when real time is asked for. Timers fire in
// due-time order, timers due at once in the order they were started.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qd {

class VirtualClock {
 public:
  using TimerId = uint64_t;
  struct Fired {
    TimerId id = 0;
    int roomId = 0;
    std::string reason;
  };

  // Virtual time starts here (2026-01-01 00:00:00 UTC): a fixed point, so
  // that nothing a game prints depends on when it ran.
  static constexpr int64_t kStartUs = 1'767'225'600'000'000;

  // In real time, now() is the system clock and next() sleeps until the
  // timer is due.
  explicit VirtualClock(bool realTime = false, int64_t startUs = kStartUs);

  bool realTime() const { return realTime_; }
  // Microseconds since the epoch.
  int64_t now() const;
  // A timer of a room, due `ms` milliseconds from now (negative counts as 0).
  TimerId start(int64_t ms, int roomId, std::string reason);
  // False when the timer has fired or was cancelled already.
  bool cancel(TimerId id);
  bool hasTimers() const { return !timers_.empty(); }
  // Back to the start time with no timer left (virtual time only), so that
  // what comes next runs as on a fresh clock.
  void restart();
  // The earliest timer, removed; the clock moves to its due time first (in
  // real time: waits until then). Nullopt when none is left.
  std::optional<Fired> next();

 private:
  struct Timer {
    int roomId = 0;
    std::string reason;
  };
  // Ordered by (due time, start order).
  using Key = std::pair<int64_t, TimerId>;

  bool realTime_;
  int64_t startUs_;
  int64_t now_;
  TimerId nextId_ = 1;
  using Timers = std::map<Key, Timer>;
  using Keys = std::map<TimerId, Key>;
  // At most this many nodes of each map wait for reuse.
  static constexpr size_t kMaxSpareNodes = 64;

  // Into `map`, through a spare node when there is one: a room starts and
  // ends a timer at every wait, so the nodes are recycled, not reallocated.
  template <class Map>
  static void insertReusing(Map& map, std::vector<typename Map::node_type>& spare,
                            typename Map::key_type key, typename Map::mapped_type value);
  template <class Map>
  static void keepSpare(std::vector<typename Map::node_type>& spare,
                        typename Map::node_type node);

  Timers timers_;
  Keys keys_;
  std::vector<Timers::node_type> spareTimers_;
  std::vector<Keys::node_type> spareKeys_;
};

}  // namespace qd
