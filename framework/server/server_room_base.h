// ServerRoomBase: the server side of a room that the scheduler runs: its main
// coroutine and resume protocol (seat check, wake filter, waits for the host),
// the start of play, the notification flood guard, the room's message
// callbacks, the broadcasts that keep every client in step, outside
// observers, game over with results and surrender, the room's seeded
// generator, robots and stored states; RoomClass, the descriptor by which a
// board game names it.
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

#include "framework/core/codec.h"
#include "framework/core/coroutine.h"
#include "framework/core/room_base.h"
#include "framework/core/table_helpers.h"
#include "framework/core/value.h"
#include "framework/host/server_host.h"
#include "framework/lib/rand.h"
#include "framework/server/event_room.h"
#include "framework/server/game_logic.h"
#include "framework/server/server_player_base.h"

namespace qd {

class GameMode;
class Request;
class ServerRoomBase;
class Skill;
class StatusSkill;
class TriggerSkill;
struct Winners;

// The server room class of a board game: its name and the factory that makes
// a room of it for a native room. Board games name it by `room_klass`.
struct RoomClass {
  std::string name;
  std::function<std::unique_ptr<ServerRoomBase>(NativeRoom& room)> create;
};

// The deleter of every owner of server rooms (the scheduler, the test
// harness): closes the room's main coroutine, so that the game's frames
// unwind while every member of the derived room is still alive, then
// destroys the room. Elsewhere a derived room closes it only in its own
// destructor, for a room no owner closed whose layers go before this base.
struct RoomCloser {
  RoomCloser() = default;
  // Takes over a room made by std::make_unique.
  template <typename Room>
  RoomCloser(std::default_delete<Room>) {}  // NOLINT: implicit on purpose
  void operator()(ServerRoomBase* room) const;
};
// A server room owned by its host.
template <typename Room = ServerRoomBase>
using OwnedRoom = std::unique_ptr<Room, RoomCloser>;

// A native room's settings: a CBOR map, else nullopt.
std::optional<Value> decodeRoomSettings(std::string_view data);

// An outside observer's native connection as the room record keeps it.
class NativeObserver final : public ObserverConnection {
 public:
  explicit NativeObserver(NativeServerPlayer& native) : native_(&native) {}
  int64_t id() const override { return native_->getId(); }
  std::string screenName() const override { return native_->getScreenName(); }
  std::string avatar() const override { return native_->getAvatar(); }
  int64_t totalGameTime() const override { return native_->getTotalGameTime(); }
  NativeServerPlayer& native() const { return *native_; }

 private:
  NativeServerPlayer* native_;
};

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
  // Closes the main coroutine if its owner has not (a room on the stack of a
  // test); owners hold rooms as OwnedRoom, which closes it first.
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
  // How many requests the room has asked so far.
  uint64_t requests_asked = 0;
  // Replies of the seats' computer players that their request's validator
  // refused: each one is a fault of a strategy or a validator.
  uint64_t rejected_ai_replies = 0;
  // Packets of seat notifications to their viewers since the last resume.
  int notify_count = 0;
  int notify_max = kNotifyMax;
  // Whole seconds of the wall clock when play started.
  int64_t start_time = 0;
  bool hasSurrendered = false;
  // The request being asked, and the last one finished; a request clears
  // them when it goes away.
  Request* current_request = nullptr;
  Request* last_request = nullptr;
  // Test harness only: delay() asks the host but does not wait.
  bool _test_disable_delay = false;
  // The room's seed, drawn from the process-wide generator at creation, and
  // the generator seeded with it, from which the room draws its whole game.
  int64_t _rand_seed;
  Rand _rng;

  // Makes the room's seats, one per native player.
  std::function<std::unique_ptr<ServerPlayerBase>(NativeServerPlayer& player)> serverplayer_klass;
  // Makes the default game logic; a game mode's own logic factory goes first
  // unless logic_klass_first is set.
  std::function<std::unique_ptr<GameLogic>(ServerRoomBase& room)> logic_klass;
  // Test harness only: logic_klass wins over the mode's logic, so a scene
  // runs whatever mode the room plays.
  bool logic_klass_first = false;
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
  // The seats as server seats, in the order of players().
  std::span<ServerPlayerBase* const> serverPlayers() const { return seats_.span(); }
  // The server seat of one of this room's players; null for null. A player
  // of another room raises qd::Error.
  ServerPlayerBase* toSeat(const PlayerBase* player) const;
  // The seat with that id, or null.
  ServerPlayerBase* findSeat(int64_t playerId) const;
  // Counts one packet of a seat notification and pauses the room when the
  // count of this resume reached notify_max inside a game event.
  void noteNotifyPacket() { ++notify_count; }
  void guardNotifyFlood() {
    if (notify_count >= notify_max) pauseForFlood();
  }
  // One seat notify per seat of `players` (all seats when empty), in list
  // order, the payload encoded once.
  void doBroadcastNotify(std::string_view command, const Value& data,
                         std::span<ServerPlayerBase* const> players);
  // The same for a payload whose live objects are written by `writer`, for
  // objects whose form depends on the recipient (cards).
  void doBroadcastNotifyWith(std::string_view command, const Value& data,
                             const CborObjectWriter& writer,
                             std::span<ServerPlayerBase* const> players = {});
  // The same with a payload per view, each distinct payload encoded once
  // for the whole broadcast.
  void doBroadcastNotify(std::string_view command, ViewPayloads& payloads,
                             std::span<ServerPlayerBase* const> players = {});
  // Moves a connection from the seat whose viewers hold it (the first in
  // seat order) to the end of `to`'s viewers and gives that seat; null when
  // no seat holds it, and then nothing moves. Sends nothing.
  ServerPlayerBase* switchView(NativeServerPlayer& connection, ServerPlayerBase& to);
  // Run right after a request's "ChangeSelf" moved the connection from one
  // seat's view (null: none) to `to`'s: the ruleset sends what the new view
  // sees and the old did not. Nothing here.
  virtual void viewSwitched(NativeServerPlayer& connection, const ServerPlayerBase* from,
                            const ServerPlayerBase& to);

  // The payload of "PropertyUpdate": [player id, property, current value];
  // a property the seat does not keep travels as [player id, property].
  static Value propertyPayload(const PlayerBase& player, std::string_view property);
  // "PropertyUpdate" to one seat.
  void notifyProperty(ServerPlayerBase& to, const PlayerBase& player, std::string_view property);
  // The same to every seat, in seat order, encoded once.
  virtual void broadcastProperty(const PlayerBase& player, std::string_view property);
  // Sets the synced field, then broadcasts it. A property the seat does not
  // keep raises qd::Error.
  void setPlayerProperty(PlayerBase& player, std::string_view property, const Value& value);
  // "MoveFocus" [their ids, text, time-out in milliseconds] to everybody;
  // the time-out defaults to the room's.
  virtual void notifyMoveFocus(std::span<PlayerBase* const> players, std::string_view text,
                               std::optional<int64_t> timeoutMs = std::nullopt);
  void notifyMoveFocus(PlayerBase& player, std::string_view text,
                       std::optional<int64_t> timeoutMs = std::nullopt);
  // Sets `type` on the caller's record (a map) and broadcasts "Animate"
  // with it to `players`, or to every seat when empty.
  void doAnimate(std::string_view type, const Value& data,
                 std::span<ServerPlayerBase* const> players = {});
  // The same for a record whose live objects are written by `writer`.
  void doAnimateWith(std::string_view type, const Value& data, const CborObjectWriter& writer,
                     std::span<ServerPlayerBase* const> players = {});

  // ---- seat order ----
  // Keeps the order: numbers the seats 1 … n, closes the ring and announces
  // the order ("ArrangeSeats" with the ids).
  void arrangeSeats();
  // The same for a new order, which must hold each seat exactly once.
  void arrangeSeats(std::span<PlayerBase* const> order) override;

  // ---- tags: server-only room variables ----
  void setTag(std::string_view name, Value value);
  // Nil when absent.
  Value getTag(std::string_view name) const;
  void removeTag(std::string_view name);

  // ---- marks and banners, with their broadcasts ----
  // Sets the mark (0 removes it), then broadcasts "SetPlayerMark" [id,
  // mark, value as given], the value's live objects written by `writer`.
  void setPlayerMark(PlayerBase& player, std::string_view mark, const Value& value,
                     const CborObjectWriter& writer);
  // Number marks only: set to max(current ± count, 0).
  void addPlayerMark(PlayerBase& player, std::string_view mark, int64_t count = 1);
  void removePlayerMark(PlayerBase& player, std::string_view mark, int64_t count = 1);
  // Sets the banner (0 removes it), then broadcasts "SetBanner" [name,
  // value as given], the value's live objects written by `writer`.
  void setBanner(std::string_view name, Value value, const CborObjectWriter& writer);
  // The same with every object in its own form.
  void setBanner(std::string_view name, Value value) override;

  // ---- snapshot ----
  using RoomBase::serialize;
  // The room snapshot built for one view, with `you` = the view's seat id.
  // Layers above the base write only what that view may see.
  virtual Value serialize(const NotifyView& view) const;
  Value serialize(const ServerPlayerBase& player) const { return serialize(NotifyView{&player}); }
  // The bytes of a payload built for one view, such as its snapshot: the
  // ruleset writes the live objects in it as that view may see them. Here
  // they are written as they are.
  virtual std::string encodeFor(const NotifyView& view, const Value& payload) const;

  // ---- outside observers ----
  // The native connection of an entry that this room made, else null.
  NativeServerPlayer* observerConnection(const ObserverEntry& entry) const;

  // ---- EventRoom ----
  RoomBase& roomRecord() override { return *this; }
  void setGameStarted(bool started) override { game_started = started; }
  void doBroadcastNotify(std::string_view command, const Value& data) override;
  void sendLog(const LogMessage& log) override;
  // "GameLog" with the log's card objects written by `writer`.
  void sendLog(const LogMessage& log, const CborObjectWriter& writer);
  // Ends the game; winners are seat ids joined by "+", empty for a draw.
  // First every role is shown and every own connection sent back to its
  // seat ("ChangeSelf"), then summarizeGame; then, once the game has
  // started: the request timer stops, qd.GameFinished fires (only inside
  // the room's coroutine), the results are recorded when they count,
  // "GameOver" is broadcast and logged and the native room told. Inside the
  // main coroutine it suspends the room for good and does not return;
  // outside it closes the main coroutine. Once begun, later calls do
  // nothing.
  void gameOver(std::string_view winners) override;

  // The result of one player for a winners text: ResultDraw when it is
  // empty, ResultWin when the id's decimal text is one of its parts, else
  // ResultLoss.
  static GameResult victoryResult(std::string_view winners, int64_t playerId);
  static GameResult victoryResult(std::string_view winners, std::string_view playerId);
  // Whether this game's results are recorded: not with free assign on, not
  // before 45 whole seconds of play, not when a robot seat has its own robot
  // as its initial controller; otherwise as the game mode counts it.
  bool shouldUpdateWinRate() const;
  // The winners text of a winner rule's answer: the seats' ids joined by
  // "+", else its text as it is. The ruleset's room turns role names into
  // ids.
  virtual std::string winnersText(const Winners& winners) const;
  // The surrender check that begins the finishing of every request: the
  // first surrendered seat is announced and the winner rule asked again
  // (guarded); winners end the game, none (or a failing rule) takes the
  // surrender back. Nothing without a pending surrender.
  void checkSurrender();

  // ---- the room's generator ----
  // A real in [0, 1); an integer 1 … m; an integer m … n.
  virtual double random();
  virtual int64_t random(int64_t m);
  virtual int64_t random(int64_t m, int64_t n);
  Rand* generator() override { return &_rng; }
  // Reseeds the generator, to replay a game.
  void randomseed(std::optional<int64_t> x, std::optional<int64_t> y = std::nullopt);
  // Shuffles in place: two elements take one real draw, longer lists one
  // draw random(i) for i from the length down to 2.
  template <typename T>
  void shuffleTable(std::vector<T>& list) {
    table::shuffle(list, *this);
  }
  // One element drawn with random(1, length); nullopt for an empty list.
  template <typename T>
  std::optional<T> tableRandomPick(const std::vector<T>& list) {
    std::vector<T> picked = tableRandomPick(list, 1);
    if (picked.empty()) return std::nullopt;
    return std::move(picked.front());
  }
  // Up to n elements at distinct positions, in the order drawn, each with
  // random(1, count left).
  template <typename T>
  std::vector<T> tableRandomPick(const std::vector<T>& list, int64_t n) {
    std::vector<T> out;
    std::vector<T> rest = list;
    while (static_cast<int64_t>(out.size()) < n && !rest.empty()) {
      const int64_t i = random(1, static_cast<int64_t>(rest.size()));
      QD_CHECK(i >= 1 && i <= static_cast<int64_t>(rest.size()));
      out.push_back(std::move(rest[static_cast<size_t>(i - 1)]));
      rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
    return out;
  }

  // ---- robots ----
  // A robot seat placed just before `nextPlayer` (a seat of the room): a
  // reserved robot, else a new one from the host; announced with "AddNpc"
  // and a new seat arrangement.
  ServerPlayerBase& addNpc(PlayerBase& nextPlayer);

  // ---- stored states of the room ----
  // Through the native room, with warnings when it lacks the operation or
  // the data does not convert. The global saves may suspend the room when
  // the host answers later.
  int64_t getSessionId();
  Value getSessionData();
  void setSessionData(const Value& data);
  void saveGlobalState(std::string_view key, const Value& data);
  Value getGlobalSaveState(std::string_view key);

  // ---- room skills ----
  // Adds the engine's skill of that name to the room; an unknown name (or
  // no engine) does nothing.
  virtual void addSkill(std::string_view skillName);
  // Adds a skill and, once each, its related skills, their related skills
  // and so on: a status skill joins the room's list of its kind (kept once,
  // announced with "AddStatusSkill" every time), a trigger skill the
  // logic's trigger tables.
  virtual void addSkill(Skill& skill);
  // Whether the room's list of its kind (status skill) or the logic's
  // trigger tables (trigger skill) hold it; false for anything else and for
  // an unknown name.
  bool hasSkill(std::string_view skillName) const;
  bool hasSkill(const Skill& skill) const;
  // Gives the seat the pre-lit skill of that name and hooks the trigger
  // effects of its skeleton; an unknown name raises "Skill not found".
  void addFakeSkill(ServerPlayerBase& player, std::string_view skillName);

  // ---- hooks of the layers above ----
  // The game mode of that name; null when none is known (the base knows no
  // modes: the ruleset's registry answers).
  virtual const GameMode* findGameMode(std::string_view name) const;
  // The game mode that the setting "gameMode" names, or null.
  const GameMode* gameMode() const;
  // The room's status skills live in the card-game room, which files one in
  // its list for the skill's kind unless it is there and answers whether it
  // is there; the base keeps none.
  virtual void fileStatusSkill(StatusSkill& skill);
  virtual bool hasStatusSkill(const StatusSkill& skill) const;
  // Hooks a trigger skill in the logic's trigger tables (nothing before the
  // logic exists), and whether the table of one of its timing points holds
  // it.
  virtual void addTriggerSkill(TriggerSkill& skill);
  virtual bool hasTriggerSkill(const TriggerSkill& skill) const;
  // The request protocol's part of a reconnect: when a request still waits
  // for `viewed` (the seat the reconnecting connection was viewing), the
  // connection is still marked thinking and that seat has no result, the
  // request sends that seat's packet again ("ChangeSelf" first when it is
  // another seat).
  virtual void resendRequestAfterReconnect(ServerPlayerBase& seat, ServerPlayerBase& viewed);
  // The ruleset's part of game over after the roles are shown and every
  // connection is back at its own seat: the generals' win rates and the
  // "GameSummary" banner. Nothing here.
  virtual void summarizeGame(std::string_view winners);
  // Sends one native connection the running game from the first seat's
  // view ("Observe" with the snapshot, "RoomOwner"), directly, and binds it
  // to that seat as an outside observer.
  virtual void tellRoomToObserver(NativeServerPlayer& connection);
  // The handlers of "reconnect", "observe", "leave" and "surrender".
  virtual void playerReconnect(int64_t playerId);
  // A connection that already observes is ignored: it would get every
  // packet twice, and "leave" removes one entry only.
  virtual void addObserver(int64_t playerId);
  virtual void removeObserver(int64_t playerId);
  // Marks the seat surrendered and asks the winner rule; without winners
  // the mark is cleared and nothing sent. Otherwise the room flags the
  // surrender, tells everybody "CancelRequest" and is resumed without a
  // reason, so that the waiting request stops and checks it.
  virtual void handleSurrender(int64_t playerId, std::span<const std::string> fields);

  // Keeps the typed seat list in step and points each seat at this room;
  // a seat that is no ServerPlayerBase is refused.
  void seatsChanged() override;

 private:
  // Whether the code running now is the room's main coroutine.
  bool insideMainCoroutine() const;
  // Suspends the main coroutine with "__handleRequest" and the value.
  Value suspendMain(Value value);

  // Adds one skill unless `seen` has it, then its related skills.
  void addSkillOnce(Skill& skill, std::vector<const Skill*>& seen);
  // Shows every role and sends every own connection back to its seat.
  void revealForGameOver();
  // The rest of guardNotifyFlood, once the count is reached.
  void pauseForFlood();
  // The bytes to each seat of `to` (all seats when empty).
  void broadcastEncoded(std::string_view command, const std::string& bytes,
                        std::span<ServerPlayerBase* const> to);

  // players() as server seats.
  SeatArray<ServerPlayerBase*> seats_;
  // The adapters of the entries this room put in `observers`.
  std::vector<std::unique_ptr<NativeObserver>> observerLinks_;
  // Set when game over begins: a nested or later call does nothing.
  bool ending_ = false;
  std::unique_ptr<Coroutine> main_co_;
  // The list a resume of main_co_ passes in place (see resume).
  ValueList wakeValues_;
  // The wake filter; empty accepts every reason.
  WakeFilter resume_fn_;
  std::map<std::string, Callback, std::less<>> callbacks_;
  // An error that ended the main coroutine's body, with its trace.
  std::optional<std::string> mainError_;
};

}  // namespace qd
