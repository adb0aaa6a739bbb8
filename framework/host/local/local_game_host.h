// The local host: one game on one machine. It seats robot and scripted
// connections in a room of the scheduler, drives the room's resumes from
// the virtual clock, keeps stored states in memory or in JSON files under a
// folder, and lets an in-process client (an outside observer, or one seat)
// show the game log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/value.h"
#include "framework/host/local/client_recorder.h"
#include "framework/host/local/clocked_host_services.h"
#include "framework/host/local/local_room.h"
#include "framework/host/local/local_server_player.h"
#include "framework/host/local/seat_script.h"

namespace qd {

class ServerRoomBase;

struct LocalGameOptions {
  std::string mode = "aaa_role_mode";
  // Seat ids 1 … seats. The scripted ones are the ids in `scripts`; every
  // other seat is a robot.
  int seats = 8;
  SeatScripts scripts{};
  // Seeds the process-wide generator and the room's generator.
  std::optional<int64_t> seed{};
  // The request time-out in seconds; the general choice gets it too.
  int timeout = 15;
  // Stored states go to JSON files here; in memory when absent.
  std::optional<std::filesystem::path> storeDir{};
  // The seat whose client prints the log; an outside observer's public
  // view when absent.
  std::optional<int> view{};
  // Every connection is sent every card id (the host's masking off) for
  // the length of the game.
  bool fullView = false;
  // Further room settings, over the host's own.
  ValueMap settings{};
  // A game still waiting after this many resumes has broken off.
  int64_t maxResumes = 5'000'000;
  // Run once the room exists, before its first resume (after the seeding);
  // what it gives is kept until the game is over. For audits of a whole
  // game. The scheduler may have closed the room by the time it is
  // dropped: what it gives must not reach the room when it goes.
  std::function<std::shared_ptr<void>(ServerRoomBase& room)> onRoomMade{};
  // Without a client the printed connection still gets its packets, but no
  // client reads them and no line is shown.
  bool client = true;
  // Every packet to every connection (seats and the observer), in the order
  // sent.
  LocalServerPlayer::PacketTap onPacket{};
};

// A seat at the end of the game, as the server room has it.
struct SeatSummary {
  int id = 0;
  std::string general;
  std::string deputy;
  std::string role;
  int64_t hp = 0;
  int64_t maxHp = 0;
  bool dead = false;
};

struct LocalGameResult {
  // The game reached its game over; otherwise `error` says why not.
  bool finished = false;
  std::string error;
  // Seat ids joined by "+"; empty for a draw.
  std::string winners;
  // By id.
  std::vector<SeatSummary> seats;
  std::optional<ClientRecorder::Record> record;
  int64_t resumes = 0;
  // Game events run, as counted at game over.
  int64_t events = 0;
};

// What a progress line shows, after any resume of the room.
struct LocalGameProgress {
  int64_t round = 0;
  // The id of the current seat, 0 for none.
  int64_t seat = 0;
  int64_t events = 0;
};

class LocalGameHost {
 public:
  using LineSink = ClientRecorder::LineSink;
  using ProgressSink = std::function<void(const LocalGameProgress&)>;

  // The host services must be the process's current ones (start-up
  // installed them), so that the room reads the same clock.
  explicit LocalGameHost(ClockedHostServices& host);
  ~LocalGameHost();
  LocalGameHost(const LocalGameHost&) = delete;
  LocalGameHost& operator=(const LocalGameHost&) = delete;

  // Plays one game to its end; each log line the client shows goes to
  // `lines` as it comes. Raises nothing for a game that breaks off.
  LocalGameResult play(const LocalGameOptions& options, const LineSink& lines,
                       const ProgressSink& progress = {});

 private:
  struct Game;

  LocalStore& playerStore(const LocalGameOptions& options, int id, std::string_view part);

  ClockedHostServices& host_;
  std::map<std::string, std::unique_ptr<LocalStore>> stores_;
};

}  // namespace qd
