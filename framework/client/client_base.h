// ClientBase: what every board game's client keeps and does beside its room
// record: the native client, the command callbacks, the room's people
// (players, observers, seats, ready and owner flags) and the forwarding of
// marks, banners, properties, chat and log lines to the UI front-end.
// ClientPlayerBase: what a client player adds to its seat. ClientClass: the
// descriptor by which a board game names its client.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/player_base.h"
#include "framework/core/room_base.h"
#include "framework/core/value.h"
#include "framework/host/client_host.h"

namespace qd {

class ClientBase;
// The hook lists that a card game's client runs inside its methods; the
// card game's client defines them.
struct ClientHooks;

// The client class of a board game: its name and the factory that makes a
// client object on the native client. Board games name it by `client_klass`.
struct ClientClass {
  std::string name;
  std::function<std::unique_ptr<ClientBase>(NativeClient& client)> create;
  // Shared by every client object made from the class, so that hooks added
  // later reach objects that exist already; null for a class whose clients
  // keep no draw pile, which takes no hooks.
  std::shared_ptr<ClientHooks> hooks{};
};

// The client layer of a seat: its native player, which the host owns and
// keeps in its map by id, and the room flags the client shows.
class ClientPlayerBase : public virtual PlayerBase {
 public:
  explicit ClientPlayerBase(NativeClientPlayer& native);

  NativeClientPlayer& native() const { return *native_; }
  void setNative(NativeClientPlayer& native) { native_ = &native; }
  // The native player's, a host call.
  std::string screenName() const override { return native_->getScreenName(); }

  // Display settings of the player's marks (key "visible", shown when
  // absent); the client only carries them along.
  Value markArea = Value::map();
  bool ready = false;
  bool owner = false;

  // The base snapshot with the client's keys.
  Value serialize(const CborObjectWriter& writer) const override;
  // Re-sends the player's visible state to the UI after a room summary was
  // loaded; nothing at this layer.
  virtual void sendDataToUI() {}

 protected:
  // Adds setup_data [id, screen name, avatar, false, total game time],
  // ready, owner and markArea to a snapshot map.
  Value withClientLayer(Value snapshot) const;

 private:
  NativeClientPlayer* native_;
};

// An outside observer as the client knows it: the values the server sent.
// Its connection is always online.
class ClientObserver final : public ObserverConnection {
 public:
  ClientObserver(int64_t id, std::string name, std::string avatar, int64_t totalGameTime)
      : id_(id), name_(std::move(name)), avatar_(std::move(avatar)), time_(totalGameTime) {}
  int64_t id() const override { return id_; }
  std::string screenName() const override { return name_; }
  std::string avatar() const override { return avatar_; }
  int64_t totalGameTime() const override { return time_; }

 private:
  int64_t id_;
  std::string name_;
  std::string avatar_;
  int64_t time_;
};

class ClientBase : public RoomBase {
 public:
  // A command's handler, given the client object whose table holds it and
  // the decoded data, which it may edit before an echo sends it on.
  using Callback = std::function<void(ClientBase& client, Value& data)>;
  enum class Echo : uint8_t { No, Yes };

  // Registers the callbacks every board game's client has.
  explicit ClientBase(NativeClient& client);
  ~ClientBase() override;

  NativeClient& client() const { return *client_; }
  // The class this object was made from; null for an object made directly.
  // Set by whoever makes the object from its class.
  const ClientClass* klass() const { return klass_; }
  void setKlass(const ClientClass* klass) { klass_ = klass; }

  // A later registration of a command replaces the earlier one. With echo,
  // the command and its (possibly edited) data go to the UI after the
  // handler, also when it changed nothing.
  void addCallback(std::string_view command, Callback handler, Echo echo);
  // The command's handler (echo included), or null.
  const Callback* callback(std::string_view command) const;

  void notifyUI(std::string_view command, const Value& value) const;

  // ---- state the client object carries ----

  // The replay record: ten header fields, then packet entries.
  bool recording = false;
  Value record = Value::list();
  // [own id, name, avatar, own total time, observee's total time] of an
  // observer; nil when the user never observed.
  Value observer_setup_data{};
  // The CBOR text of the last room-entry list [capacity, timeout, settings].
  std::string enter_room_data;
  bool gameStarted = false;
  // Host clock time of the start, in whole seconds.
  int64_t gameStartTime = 0;

  // What the ruleset's room record keeps and this layer reads and writes.
  virtual bool isObserving() const = 0;
  virtual void setObserving(bool flag) = 0;
  virtual bool isReplaying() const = 0;
  virtual void setReplaying(bool flag) = 0;
  virtual bool isReplayingShow() const = 0;
  virtual void setReplayingShow(bool flag) = 0;
  // A client of a host that sends it every card id (a local full-view
  // recorder) shows every card; no server room sets it.
  virtual bool seesAllCards() const = 0;
  virtual void setSeesAllCards(bool flag) = 0;
  // Clears the current response pattern and reason.
  virtual void clearResponsePattern() = 0;
  virtual std::vector<std::string>& disabledPacks() = 0;
  // The living players become a copy of the players.
  virtual void resetAlivePlayers() = 0;

  // ---- operations ----

  // A new client player of this board game on the native player.
  virtual std::unique_ptr<PlayerBase> createPlayer(NativeClientPlayer& native) = 0;
  // Sets the player's synced field of that name.
  virtual void setPlayerProperty(PlayerBase& player, std::string_view property, const Value& value);
  // The log text of a message map {type, arg, arg2 … arg9, toast}.
  virtual std::string parseMsg(const Value& message, bool nocolor) const;
  // UI "GameLog" with the text, and "ShowToast" too for a toast.
  virtual void appendLog(const Value& message);
  // The banners whose name begins with "@" to the UI, in insertion order.
  virtual void sendDataToUI(const Value& summary);
  // Whether the UI gets 0 for this mark's value; no mark is hidden at this
  // layer.
  virtual bool markHiddenInUI(std::string_view name, const Value& value,
                              const PlayerBase& player) const;

  // The room entry ("EnterRoom" [capacity, timeout, settings]): makes the
  // client object of the settings' board game, installs it and fills it;
  // returns it. This object is replaced, not changed.
  ClientBase& enterRoom(const Value& data);
  // The settings change ("ChangeRoom" [name, capacity, timeout, settings]):
  // the same people in a new client object, which it returns; `data`
  // becomes the edited [capacity, timeout, settings].
  ClientBase& changeRoom(Value& data);
  // "StartGame".
  virtual void startGame(const Value& data);

  // The replay record's start and end.
  void startRecording();
  void stopRecording(std::string_view result);

  // ---- room summaries, observing and game over ----

  // The observer's own client player, made on its own native player; null
  // until ensureObserverIdentity makes it. Not one of the players.
  PlayerBase* observer_player = nullptr;
  // Rebuilds the client from a room summary: the room entry replaces this
  // object, and the rest is read into the new one, which it returns.
  ClientBase& loadRoomSummary(const Value& summary);
  // "Reconnect" and "Observe". A summary that would not load whole (its
  // `you` names no player, `players` lacks a seat of `circle`, or the
  // room's reading refuses it) is refused with a warning, and the client
  // stays as it was.
  void reconnect(const Value& summary);
  void observe(const Value& summary);
  // The observer's own client player, made when needed; null when the user
  // never observed.
  PlayerBase* ensureObserverIdentity();
  // "GameOver" with the winners' ids joined by "+" (empty for a draw).
  void gameOver(std::string_view winners);
  // Lets Self see every hand once the game is over; nothing at this layer.
  virtual void showEveryHand() {}
  // Rebuilds the client for the room's waiting page: the same people (no
  // robots) in a new client object, which it returns, without the game.
  ClientBase& resetClient();

  // The client player whose id is `id`, or null.
  ClientPlayerBase* clientPlayer(int64_t id) const;
  // The client layer of a seat or of Self, or null.
  static ClientPlayerBase* asClientPlayer(PlayerBase* player);
  // Self and the client's Self between packets, together.
  static void setSelfPlayer(PlayerBase* player);

  // Makes this object's replacement the client object from now on: the
  // native client's holder keeps it, ClientInstance answers it for the rest
  // of the running entry, and this object stays alive until the entry
  // returns.
  ClientBase& installReplacement(std::unique_ptr<ClientBase> replacement);

 protected:
  // Keeps a player that is no seat (Self of an observer, a player that
  // left) alive as long as this object.
  PlayerBase& keepLoose(std::unique_ptr<PlayerBase> player);
  // Hands the disabled lists to the waiting page's new object: the
  // packages at this layer.
  virtual void carryDisabledLists(ClientBase& fresh);
  // The bytes of this client's own copy of what it was told (a summary,
  // its room) for its records: every live object as it came. The plain
  // encoder at this layer; the ruleset names the cards' writer.
  virtual std::string encodeOwnCopy(const Value& value) const;
  // Gives up a loose player to another client object; null when it is none
  // of this object's.
  std::unique_ptr<PlayerBase> releaseLoose(PlayerBase* player);
  // Takes a seat out of the players, keeping the object alive.
  void dropSeat(PlayerBase& player);
  // Seats a new client player on the native player.
  ClientPlayerBase& seatNew(NativeClientPlayer& native);
  // An observer entry [0, record, id] with a record of these values.
  void addObserverRecord(int64_t id, std::string name, std::string avatar, int64_t totalTime);
  // "AddPlayer" and "AddNpc" [id, name, avatar, ready, total time]; the
  // replay check starts a replay whose room is full.
  void addPlayerCallback(const Value& data, std::string_view uiCommand, bool replayCheck);

 private:
  // What a replacing client object takes over from the one it replaces.
  struct Carried {
    bool observing = false;
    Value observer_setup_data;
    bool replaying = false;
    bool replaying_show = false;
    bool sees_all_cards = false;
    bool recording = false;
    Value record;
  };
  Carried carried() const;
  // Why the summary would not load whole into a client object, read on a
  // scratch native client; empty when it loads.
  std::string summaryRefusal(const Value& summary) const;
  // A new client object of the game mode's board game on a native client,
  // not installed.
  static std::unique_ptr<ClientBase> makeForMode(std::string_view mode, NativeClient& native);
  void restore(const Carried& values);
  // A new client object of the game mode's board game on the same native
  // client, installed as the replacement.
  ClientBase& replaceForMode(std::string_view mode);
  void setRoomEntry(const Value& capacity, const Value& timeout, const Value& settings);

  // The callbacks of the table every client registers.
  void removePlayerCallback(const Value& data);
  void switchToObserver(const Value& data);
  void switchToPlayer(const Value& data);
  void arrangeSeats(const Value& data);
  void setPlayerMark(const Value& data);
  void chat(Value& data);
  void setup(const Value& data);

  NativeClient* client_;
  const ClientClass* klass_ = nullptr;
  std::map<std::string, Callback, std::less<>> callbacks_;
  std::vector<std::unique_ptr<PlayerBase>> loose_;
  std::vector<std::unique_ptr<ClientObserver>> observerRecords_;
};

// Log-text placeholders: every occurrence of `from` replaced literally; and
// "%arg" replaced only where no digit follows, so that a numbered
// placeholder whose argument is absent stays in the text.
void replaceLiteral(std::string& text, std::string_view from, std::string_view to);
void replacePlainArg(std::string& text, std::string_view to);

// The current client object (ClientInstance) as a client, or null.
ClientBase* currentClient();

}  // namespace qd
