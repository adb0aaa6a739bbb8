// Many robot rooms in play at once on one scheduler, as a server holds
// them: N eight-seat role games of robots, each room resumed at its own
// waits (its timers on one virtual clock, its wake-ups in turn with the
// others'), so that every room sits mid-game while the others play.
// Reports, at the peak of the heap in use, the heap and the resident memory
// per room in play (with the rooms still in play then and their mean event
// count), and games per CPU second over every game to its end.
//
// Each N is best run in a process of its own
// (--benchmark_filter=BM_RoomsInPlay/1000): memory freed by an earlier run
// stays with the allocator and hides part of the next run's growth.
// A run whose resident memory would pass 80 % of the memory available at
// its start stops there and reports the figure it reached.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "framework/core/codec.h"
#include "framework/core/stack_pool.h"
#include "framework/host/local/clocked_host_services.h"
#include "framework/host/local/local_room.h"
#include "framework/host/local/local_server_player.h"
#include "framework/host/local/local_store.h"
#include "framework/host/memory_host_services.h"
#include "framework/lib/rand.h"
#include "framework/server/game_logic.h"
#include "framework/server/scheduler.h"
#include "ovra/init.h"
#include "packages/builtin_packages.h"

namespace {

constexpr int kSeats = 8;
constexpr int kTimeout = 15;
constexpr int64_t kFirstSeed = 5000;
// Resumes between two looks at the memory in use, at the least. A look walks
// every room and asks the allocator for its totals (which walks its free
// lists), so with many rooms it looks once per room's worth of resumes: at
// 10,000 rooms a look every 512 resumes cost more than the games.
constexpr int64_t kSampleEvery = 512;

int64_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0;
  int64_t resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

int64_t availableBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  int64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib * 1024;
  }
  return 0;
}

int64_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One room of the host with its robot seats.
struct RoomInPlay {
  RoomInPlay(int id, qd::VirtualClock& clock, qd::LocalStore& store, const std::string& settings,
             std::deque<int>& woken)
      : room(id, clock, store, settings, kTimeout) {
    for (int seat = 1; seat <= kSeats; ++seat) {
      seats.push_back(std::make_unique<qd::LocalServerPlayer>(
          seat, fmt::format("seat {}", seat), qd::LocalServerPlayer::Kind::Robot, store, store,
          [&woken, id] { woken.push_back(id); }));
      room.addPlayer(*seats.back());
    }
  }
  qd::LocalRoom room;
  std::vector<std::unique_ptr<qd::LocalServerPlayer>> seats;
};

void BM_RoomsInPlay(benchmark::State& state) {
  qd::VirtualClock clock;
  qd::MemoryHostServices memory("/game");
  qd::ClockedHostServices host(memory, clock);
  std::unique_ptr<qd::Instance> instance =
      qd::startup(qd::withRuleset({.host = &host, .packages = &qd::builtinPackageRegistry()}));
  const int n = static_cast<int>(state.range(0));
  const std::string settings = qd::encodeCbor(qd::Value::map({{"gameMode", "aaa_role_mode"},
                                                              {"generalNum", 3},
                                                              {"generalTimeout", kTimeout},
                                                              {"luckTime", 0}}));
  double rssPerRoom = 0;
  double heapPerRoom = 0;
  double eventsPerRoom = 0;
  int roomsAtPeak = 0;
  double cpu = 0;
  int64_t games = 0;
  for (auto _ : state) {
    memory.clearCaptured();
    clock.restart();
    malloc_trim(0);
    qd::StackPool::drain();
    const int64_t rssBefore = residentBytes();
    const int64_t heapBefore = heapInUse();
    const int64_t rssLimit = rssBefore + availableBytes() * 8 / 10;
    const double cpuBefore = cpuSeconds();

    qd::LocalStore store;
    std::deque<int> woken;
    std::vector<std::unique_ptr<RoomInPlay>> rooms;
    rooms.reserve(static_cast<size_t>(n));
    qd::Scheduler sched;
    qd::ScopedScheduler scoped(sched);
    qd::LocalRoomThread thread;
    qd::LocalServer server;
    sched.load();
    sched.initScheduler(thread, server);
    qd::seedGlobalRandom(kFirstSeed);
    for (int id = 1; id <= n; ++id) {
      rooms.push_back(std::make_unique<RoomInPlay>(id, clock, store, settings, woken));
      thread.addRoom(rooms.back()->room);
      if (!sched.requestRoom().registerRoom(id)) {
        state.SkipWithError("a room could not be made");
        return;
      }
      sched.runningRoom(id)->randomseed(kFirstSeed + id);
      woken.push_back(id);
    }

    int ended = 0;
    bool overBudget = false;
    int64_t resumes = 0;
    int64_t peakHeap = 0;
    const int64_t sampleEvery = std::max<int64_t>(kSampleEvery, n);
    // At the peak of the heap in use: what the rooms in play hold.
    const auto sample = [&] {
      const int64_t heap = heapInUse() - heapBefore;
      if (heap <= peakHeap) return;
      peakHeap = heap;
      const int inPlay = n - ended;
      int64_t events = 0;
      for (int id = 1; id <= n; ++id) {
        if (qd::ServerRoomBase* r = sched.runningRoom(id); r && r->logic)
          events += r->logic->current_event_id();
      }
      rssPerRoom = static_cast<double>(residentBytes() - rssBefore) / inPlay;
      heapPerRoom = static_cast<double>(heap) / inPlay;
      eventsPerRoom = static_cast<double>(events) / inPlay;
      roomsAtPeak = inPlay;
    };
    while (ended < n) {
      int id = 0;
      std::optional<std::string> reason;
      if (!woken.empty()) {
        id = woken.front();
        woken.pop_front();
      } else if (std::optional<qd::VirtualClock::Fired> fired = clock.next()) {
        id = fired->roomId;
        reason = std::move(fired->reason);
      } else {
        state.SkipWithError("a room waits for something that never comes");
        break;
      }
      if (rooms[static_cast<size_t>(id) - 1]->room.over()) continue;
      if (++resumes % sampleEvery == 0) {
        sample();
        if (residentBytes() > rssLimit) {
          overBudget = true;
          break;
        }
      }
      if (sched.resumeRoom(id, reason)) ++ended;
    }
    cpu += cpuSeconds() - cpuBefore;
    games += ended;
    if (overBudget) state.SkipWithError("stopped: the rooms would not fit in memory");
  }
  state.counters["rss/room_KiB"] = rssPerRoom / 1024;
  state.counters["heap/room_KiB"] = heapPerRoom / 1024;
  state.counters["rooms@peak"] = roomsAtPeak;
  state.counters["events/room"] = eventsPerRoom;
  state.counters["games/cpu_s"] = cpu > 0 ? static_cast<double>(games) / cpu : 0;
}
BENCHMARK(BM_RoomsInPlay)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
