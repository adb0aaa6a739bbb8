// The local host's game: seats, client, scheduler and the resume loop.
#include "framework/host/local/local_game_host.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/lib/rand.h"
#include "framework/server/game_logic.h"
#include "framework/server/scheduler.h"
#include "framework/server/server_player_base.h"
#include "framework/server/server_room_base.h"

namespace qd {

namespace {
// Plays one whole game in the process on a virtual clock and reports how it went. play() builds
// the room, its seats and optionally one watching client, registers the room with a scheduler,
// then resumes it again and again, feeding it either a wake from a connection or the next timer of
// the clock. The seat summaries come from the game over hook and the winners text from seat 1's
// packets, while the loop decides whether the game ended properly. Locals refer to one another, so
// their order of declaration matters.
constexpr int kRoomId = 1;
// Above every seat id.
constexpr int kObserverId = 1000;

// Without a line break find gives npos, and substr then takes the whole text.
std::string firstLine(std::string_view text) {
  return std::string(text.substr(0, text.find('\n')));
}

// Restores the host's masking option when the game ends.
class FullViewGuard {
 public:
  // The option is process-wide, so the old value is saved even when fullView is false and nothing
  // changes here.
  explicit FullViewGuard(bool fullView) : saved_(hostOptions().mask_hidden_cards) {
    if (fullView) hostOptions().mask_hidden_cards = false;
  }
  ~FullViewGuard() { hostOptions().mask_hidden_cards = saved_; }
  FullViewGuard(const FullViewGuard&) = delete;
  FullViewGuard& operator=(const FullViewGuard&) = delete;

 private:
  bool saved_;
};

SeatSummary summaryOf(const PlayerBase& p) {
  const auto text = [&](std::string_view key) { return p.property(key).textOr(""); };
  const auto number = [&](std::string_view key) { return p.property(key).intOr(0); };
  return {.id = static_cast<int>(p.id()),
          .general = text("general"),
          .deputy = text("deputyGeneral"),
          .role = p.role(),
          .hp = number("hp"),
          .maxHp = number("maxHp"),
          .dead = p.property("dead").truthy()};
}
}  // namespace

// The clients' own start-up: the framework's texts join the engine.
LocalGameHost::LocalGameHost(ClockedHostServices& host) : host_(host) { startClientEntry(); }
LocalGameHost::~LocalGameHost() = default;

// Id 0 means the one store shared by all, and part is then ignored; seat 3 with "save" gets
// "player_3.save". Stores stay in the map between games of this host, so storeDir counts only when
// a store is first made. Each store sits behind a unique_ptr, so references handed out earlier
// stay valid as the map grows.
LocalStore& LocalGameHost::playerStore(const LocalGameOptions& options, int id,
                                       std::string_view part) {
  const std::string name = id == 0 ? std::string("global") : fmt::format("player_{}.{}", id, part);
  std::unique_ptr<LocalStore>& store = stores_[name];
  if (!store) {
    store = options.storeDir ? std::make_unique<LocalStore>(*options.storeDir / (name + ".json"))
                             : std::make_unique<LocalStore>();
  }
  return *store;
}

LocalGameResult LocalGameHost::play(const LocalGameOptions& options, const LineSink& lines,
                                    const ProgressSink& progress) {
  LocalGameResult result;
  FullViewGuard fullView(options.fullView);
  VirtualClock& clock = host_.clock();

  Value settings = Value::map({{"gameMode", options.mode},
                               {"generalNum", 3},
                               {"generalTimeout", options.timeout},
                               {"luckTime", 0}});
  // Applied after the defaults, so a caller's "luckTime" or "generalNum" wins over the value
  // above.
  for (const auto& [key, value] : options.settings) settings.asMap().set(key, value);
  LocalRoom room(kRoomId, clock, playerStore(options, 0, ""), encodeCbor(settings),
                 options.timeout);

  // Declared before the connections, whose wake callback refers to it. The callback only sets the
  // flag; the resume loop below acts on it, so a connection never resumes the room from inside its
  // own call.
  bool wakePending = false;
  const auto wake = [&wakePending] { wakePending = true; };
  std::vector<std::unique_ptr<LocalServerPlayer>> connections;
  for (int id = 1; id <= options.seats; ++id) {
    auto script = options.scripts.find(id);
    const bool scripted = script != options.scripts.end();
    connections.push_back(std::make_unique<LocalServerPlayer>(
        id, fmt::format("seat {}", id),
        scripted ? LocalServerPlayer::Kind::Scripted : LocalServerPlayer::Kind::Robot,
        playerStore(options, id, "save"), playerStore(options, id, "global"), wake));
    if (scripted) connections.back()->setScript(script->second);
    connections.back()->setTap(options.onPacket);
    room.addPlayer(*connections.back());
  }

  // The winners text is what the room announces to its seats at game over:
  // seat 1's packets pass this tap on the way to its client, if it has one.
  struct WinnersTap final : PacketRouter {
    PacketRouter* next = nullptr;
    std::optional<std::string>* winners = nullptr;
    std::optional<int> selfId() const override { return 1; }
    void onRequest(NativeServerPlayer& p, std::string_view c, std::string_view d) override {
      if (next) next->onRequest(p, c, d);
    }
    void onNotify(NativeServerPlayer& p, std::string_view c, std::string_view d) override {
      if (c == "GameOver") {
        std::optional<Value> text = decodeCbor(d);
        // A payload that does not decode to a text leaves the winners unset. The packet is still
        // passed on below.
        if (text && text->isText()) *winners = text->asText();
      }
      if (next) next->onNotify(p, c, d);
    }
  };
  std::optional<std::string> announced;
  WinnersTap tap;
  tap.winners = &announced;

  // With no seat to view, the client watches as an extra observer with id 1000, which matches no
  // seat in the loops below.
  const int viewed = options.view.value_or(kObserverId);
  std::unique_ptr<LocalServerPlayer> observer;
  if (!options.view) {
    observer = std::make_unique<LocalServerPlayer>(
        kObserverId, "observer", LocalServerPlayer::Kind::Observer,
        playerStore(options, kObserverId, "save"), playerStore(options, kObserverId, "global"));
    observer->setTap(options.onPacket);
    room.addObserver(*observer);
  }
  ClientRecorder recorder(viewed, options.view ? fmt::format("seat {}", viewed) : "observer",
                          lines);
  recorder.setSeesAllCards(options.fullView);
  // The recorder exists even without a client, but then gets no router and so no packets.
  if (!options.client) {
    // Nothing reads the printed connection's packets.
  } else if (observer) {
    observer->setRouter(&recorder);
  } else {
    // A seat's client enters the room as the lobby has it do before play.
    recorder.feed("Setup", Value::list({viewed, fmt::format("seat {}", viewed), "", false}));
    recorder.feed("EnterRoom", Value::list({options.seats, options.timeout, settings}));
    for (int id = 1; id <= options.seats; ++id) {
      // The viewed seat is the client's own player, which the recorder made already.
      if (id != viewed) {
        recorder.feed("AddPlayer", Value::list({id, fmt::format("seat {}", id), "", false, 0}));
      }
    }
  }
  for (auto& c : connections) {
    if (c->getId() == 1) {
      // Seat 1 goes through the tap in every game, or the winners would be missed. Viewing seat 1
      // chains the tap to the recorder; viewing seat 3 leaves the tap without a next and gives
      // seat 3 the recorder directly.
      tap.next = c->getId() == viewed && options.client ? &recorder : nullptr;
      c->setRouter(&tap);
    } else if (c->getId() == viewed && options.client) {
      c->setRouter(&recorder);
    }
  }

  // The summaries are copied while the scheduler still has the room, so the result needs no room
  // objects later. Clearing first keeps a second call from doubling the seats, and sorting by id
  // makes the order independent of that in players().
  room.setGameOverHook([&] {
    ServerRoomBase* server = scheduler().runningRoom(kRoomId);
    if (!server) return;
    result.seats.clear();
    for (const PlayerBase* p : server->players()) result.seats.push_back(summaryOf(*p));
    result.events = server->logic ? server->logic->current_event_id() : 0;
    std::sort(result.seats.begin(), result.seats.end(),
              [](const SeatSummary& a, const SeatSummary& b) { return a.id < b.id; });
  });

  Scheduler sched;
  ScopedScheduler scopedScheduler(sched);
  LocalRoomThread thread;
  LocalServer server;
  thread.addRoom(room);
  std::optional<std::string> error;
  // Declared after the scheduler: dropped before the room.
  std::shared_ptr<void> companion;
  try {
    sched.load();
    sched.initScheduler(thread, server);
    if (!sched.requestRoom().registerRoom(kRoomId)) throw Error("the room could not be made");
    if (options.seed) {
      // A room draws its seed bounded by the wall-clock seconds: the seed
      // given replaces it, and the process-wide generator starts again from
      // the seed, so nothing depends on the date.
      seedGlobalRandom(*options.seed);
      // Must come before the first resume, and before onRoomMade, so that both see the given seed.
      sched.runningRoom(kRoomId)->randomseed(*options.seed);
    }
    if (options.onRoomMade) companion = options.onRoomMade(*sched.runningRoom(kRoomId));
    std::optional<std::string> reason;
    bool over = false;
    for (;;) {
      // Taken before each resume, so that only a critical logged during the final one can mark the
      // game as broken off.
      const uint64_t criticals = host_.criticals();
      over = sched.resumeRoom(kRoomId, reason);
      ++result.resumes;
      if (over) {
        // A new critical counts as a failure only when no winners text was announced; with winners
        // known the game stands as finished.
        if (host_.criticals() > criticals && announced.value_or("").empty())
          error = firstLine(host_.lastCritical());
        break;
      }
      if (progress) {
        if (ServerRoomBase* r = sched.runningRoom(kRoomId)) {
          LocalGameProgress p;
          p.round = r->getBanner("RoundCount").intOr(0);
          p.seat = r->current() ? r->current()->id() : 0;
          p.events = r->logic ? r->logic->current_event_id() : 0;
          progress(p);
        }
      }
      // Checked after the end of the game: with maxResumes 5, a game that ends on the fifth resume
      // is finished, and one still running after it is an error. Even a limit of 0 allows one
      // resume.
      if (result.resumes >= options.maxResumes) {
        error = fmt::format("the game did not end after {} resumes", result.resumes);
        break;
      }
      // A wake goes before the clock: the room is resumed at once with no reason, and the pending
      // timers stay for a later turn.
      if (wakePending) {
        wakePending = false;
        reason.reset();
        continue;
      }
      // With no wake and no timer left nothing could move the game on, so the loop stops here
      // instead of resuming for ever.
      std::optional<VirtualClock::Fired> fired = clock.next();
      if (!fired) {
        error = "the game waits for something that never comes";
        break;
      }
      reason = std::move(fired->reason);
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Catches a room that the scheduler reports as done though it never reached its game over. An
  // earlier error is kept, as it tells more.
  if (!error && !room.over()) error = "the game ended before it began";
  // Also reached after an exception, so the companion goes while the room and the scheduler still
  // exist.
  companion.reset();
  // Taken for failed games too; it stays empty when the client holds no usable record.
  if (options.client) result.record = recorder.record();
  result.finished = !error;
  result.error = error.value_or("");
  result.winners = announced.value_or("");
  return result;
}

}  // namespace qd
