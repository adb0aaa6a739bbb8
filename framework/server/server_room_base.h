// ServerRoomBase: the server side of a room that the scheduler runs: its main
// coroutine and resume protocol (seat check, wake filter, waits for the host),
// the start of play, the notification flood guard and the room's message
// callbacks; RoomClass, the descriptor by which a board game names it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/coroutine.h"
#include "framework/core/room_base.h"
#include "framework/core/value.h"
#include "framework/host/server_host.h"
#include "framework/server/event_room.h"
#include "framework/server/game_logic.h"
#include "framework/server/server_player_base.h"

namespace qd {

class GameMode;
class ServerRoomBase;
class Skill;

// The server room class of a board game: its name and the factory that makes
// a room of it for a native room. Board games name it by `room_klass`.
struct RoomClass {
  std::string name;
  std::function<std::unique_ptr<ServerRoomBase>(NativeRoom& room)> create;
};

// A native room's settings: a CBOR map, else nullopt.
std::optional<Value> decodeRoomSettings(std::string_view data);

// A room of the server. A board game's room class derives from it, sets
// `serverplayer_klass` and `logic_klass` in its constructor and may override
// run(), ending with ServerRoomBase::run().
//
// Every seat of a server room is a ServerPlayerBase: seats come only from
// `serverplayer_klass`.
//
// Resume reasons are texts of the host, or none (std::nullopt): a plain
// wake-up that every wait accepts.
class ServerRoomBase : public RoomBase, public EventRoom {
 public:
  // Handles a room message: the sender's player id and the message's fields
  // after the room id (sender id text, command, further fields).
  using Callback = std::function<void(ServerRoomBase& room, int64_t sender,
                                      std::span<const std::string> fields)>;
  // Tells whether a resume reason may continue the waiting room.
  using WakeFilter = std::function<bool(std::string_view reason)>;

  static constexpr int kNotifyMax = 500;
  // The pause of the flood guard, in milliseconds.
  static constexpr int kFloodPauseMs = 100;

  // Keeps the native room, which must outlive this room; reads its id,
  // time-out and settings (settings that do not decode to a map give an
  // empty map and a warning) and registers the four message callbacks.
  explicit ServerRoomBase(NativeRoom& room);
  // Closes the main coroutine. A derived class whose members the running
  // game uses closes it in its own destructor (closeMainCoroutine).
  ~ServerRoomBase() override;

  // ---- record ----
  NativeRoom* room;
  int id;
  // Native robots held in reserve for addNpc, taken from the end.
  std::vector<NativeServerPlayer*> unused_bots;
  // Server-only room variables.
  ValueMap tag;
  bool game_started = false;
  bool game_finished = false;
  // Packets of seat notifications to their viewers since the last resume.
  int notify_count = 0;
  int notify_max = kNotifyMax;
  // Whole seconds of the wall clock when play started.
  int64_t start_time = 0;
  bool hasSurrendered = false;
  // Test harness only: delay() asks the host but does not wait.
  bool _test_disable_delay = false;

  // Makes the room's seats, one per native player.
  std::function<std::unique_ptr<ServerPlayerBase>(NativeServerPlayer& player)> serverplayer_klass;
  // Makes the default game logic; a game mode's own logic factory goes first.
  std::function<std::unique_ptr<GameLogic>(ServerRoomBase& room)> logic_klass;
  // Null until run() made it.
  std::unique_ptr<GameLogic> logic;

  // ---- message callbacks ----
  // Sets or replaces the handler of a room message.
  void addCallback(std::string_view command, Callback handler);
  // Null for a command without a handler.
  const Callback* findCallback(std::string_view command) const;

  // ---- resume protocol ----
  // The scheduler's entry: runs the game until its next wait. True when the
  // room is over and may be torn down. Refused (false, nothing done) while
  // the room's own coroutine is running, so that a call served inside one of
  // its host calls cannot enter it a second time.
  [[nodiscard]] bool resume(std::optional<std::string_view> reason = std::nullopt);
  // Whether the main coroutine is running or has resumed another one: the
  // room is inside one of its resumes.
  bool busy() const;
  // Suspends the room until a resume that `filter` accepts (every one when
  // empty) and gives that resume's reason. Only inside the room's main
  // coroutine (any game event or clean-up step it runs); elsewhere raises
  // qd::Error. `extra` travels up with the suspension.
  std::optional<std::string> yield(WakeFilter filter = {}, Value extra = {});
  // Pauses the room: asks the host for ⌈ms⌉ milliseconds and waits for
  // "delay_done" (a resume without a reason ends it early).
  void delay(double ms);
  // Waits until the host reports an asynchronous save as stored
  // ("query_done"). Resumes without a reason do not end this wait.
  void waitForQueryDone();
  // Waits for the answer of an asynchronous load: the first resume reason
  // that parses as JSON, which it gives. Resumes without a reason do not end
  // this wait.
  std::string waitForStoredValue();
  // The seat check: true when the room has seats and none of them is
  // controlled by a connection that is online or in trusteeship; unless
  // `chkOnly`, the game then ends as a draw.
  bool checkNoHuman(bool chkOnly = false);
  // Closes the main coroutine (every game frame unwinds) and drops it.
  // Nothing while it is running.
  void closeMainCoroutine();
  Coroutine* mainCoroutine() const { return main_co_.get(); }

  // The body of the main coroutine: start time, seats in the host's order,
  // early observers, game logic, rule skill, then the event loop.
  virtual void run();

  // ---- seats and notifications ----
  // The seat at `i` in seat order.
  ServerPlayerBase& seat(size_t i) const;
  std::vector<ServerPlayerBase*> serverPlayers() const;
  // Counts one packet of a seat notification and pauses the room when the
  // count of this resume reached notify_max inside a game event.
  void noteNotifyPacket() { ++notify_count; }
  void guardNotifyFlood();
  // One seat notify per seat of `players` (all seats when empty), the
  // payload encoded once.
  void doBroadcastNotify(std::string_view command, const Value& data,
                         std::span<ServerPlayerBase* const> players);

  // ---- EventRoom ----
  RoomBase& roomRecord() override { return *this; }
  void setGameStarted(bool started) override { game_started = started; }
  // Puts the seats in this order, numbers them from 1, closes the ring
  // through next and broadcasts "ArrangeSeats" with the ids in order.
  void arrangeSeats(std::span<PlayerBase* const> order) override;
  void doBroadcastNotify(std::string_view command, const Value& data) override;
  void sendLog(const LogMessage& log) override;
  // Ends the game; winners are seat ids joined by "+", empty for a draw.
  // Does nothing before the game started or once it is over. Inside the
  // main coroutine it suspends the room for good and does not return;
  // outside it closes the main coroutine.
  void gameOver(std::string_view winners) override;

  // ---- hooks of the layers above ----
  // The game mode of that name; null when none is known (the base knows no
  // modes: the ruleset's registry answers).
  virtual const GameMode* findGameMode(std::string_view name) const;
  // Adds the engine's skill of that name to the room; an unknown name (or
  // no engine) does nothing.
  virtual void addSkill(std::string_view skillName);
  // Adds a skill object and its related skills to the room. The base files
  // nothing itself: trigger skills go to the logic's trigger tables and
  // status skills to the room's lists in the layers that keep them.
  virtual void addSkill(Skill& skill);
  // Sends one native connection the running game; the base sends nothing.
  virtual void tellRoomToObserver(NativeServerPlayer& connection);
  // The handlers of "reconnect", "observe", "leave" and "surrender"; the
  // bases do nothing.
  virtual void playerReconnect(int64_t playerId);
  virtual void addObserver(int64_t playerId);
  virtual void removeObserver(int64_t playerId);
  virtual void handleSurrender(int64_t playerId, std::span<const std::string> fields);

 private:
  // Whether the code running now is the room's main coroutine.
  bool insideMainCoroutine() const;
  // Suspends the main coroutine with "__handleRequest" and the value.
  Value suspendMain(Value value);

  std::unique_ptr<Coroutine> main_co_;
  // The wake filter; empty accepts every reason.
  WakeFilter resume_fn_;
  std::map<std::string, Callback, std::less<>> callbacks_;
  // An error that ended the main coroutine's body, with its trace.
  std::optional<std::string> mainError_;
};

}  // namespace qd
