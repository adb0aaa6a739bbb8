// The objects of the native server host as the system sees them: room
// thread, server, room, server player, lobby task and the host's lists.
// Texts named data are CBOR, texts named json are JSON. The scheduler, the
// requests and the rooms call these; the self-test host, the child-process
// proxies and the local host implement them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qd {

// Connection states of a server player.
enum PlayerState : int {
  Player_Invalid = 0,
  Player_Online = 1,
  Player_Trust = 2,
  Player_Run = 3,
  Player_Leave = 4,
  Player_Robot = 5,
  Player_Offline = 6,
};

// Results reported to the win-rate records.
enum GameResult : int { ResultWin = 1, ResultLoss = 2, ResultDraw = 3 };

// A list object of the host, positions from 0.
template <typename T>
class HostList {
 public:
  virtual ~HostList() = default;
  virtual int length() const = 0;
  virtual T* at(int i) const = 0;
};

// The pairs (position, element) of a host list, positions from 0.
template <typename T>
std::vector<std::pair<int, T*>> qlist(const HostList<T>& list) {
  std::vector<std::pair<int, T*>> out;
  const int n = list.length();
  out.reserve(n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) out.emplace_back(i, list.at(i));
  return out;
}

// A stored value: the json text when the host answers at once, nullopt when
// it answers by a later resume whose reason is the json text.
using StoredJson = std::optional<std::string>;

// The stored-state operations that an older host lacks. Callers ask
// hasOperation first and warn instead of calling; the child-process link
// answers from what its parent offers.
enum class HostOperation {
  SaveState,
  GetSaveState,
  SaveGlobalState,
  GetGlobalSaveState,
  GetSessionId,
  GetSessionData,
  SetSessionData,
};

class NativeServerPlayer {
 public:
  struct GameData {
    int total = 0;
    int win = 0;
    int run = 0;
  };

  virtual ~NativeServerPlayer() = default;

  // Robots have negative ids.
  virtual int getId() const = 0;
  virtual std::string getScreenName() const = 0;
  virtual std::string getAvatar() const = 0;
  // Seconds.
  virtual int64_t getTotalGameTime() const = 0;
  virtual PlayerState getState() const = 0;
  virtual GameData getGameData() const = 0;

  // Sends a request; the time-out is in seconds, the timestamp in ms.
  virtual void doRequest(std::string_view command, std::string_view data, int timeout,
                         int64_t timestamp) = 0;
  // The reply, "__notready" while none came, or "__cancel".
  virtual std::string waitForReply(int timeout) = 0;
  virtual bool thinking() const = 0;
  virtual void setThinking(bool flag) = 0;

  virtual void doNotify(std::string_view command, std::string_view data) = 0;
  virtual void emitKick() = 0;
  virtual void setDied(bool flag) = 0;

  // Storage. A save gives true when the host answers later with a resume
  // "query_done", false when it is done at once.
  virtual bool saveState(std::string_view json) = 0;
  virtual StoredJson getSaveState() = 0;
  virtual bool saveGlobalState(std::string_view key, std::string_view json) = 0;
  virtual StoredJson getGlobalSaveState(std::string_view key) = 0;
  // Whether the host offers the operation; every one by default.
  virtual bool hasOperation(HostOperation) const { return true; }
};

class NativeRoom {
 public:
  virtual ~NativeRoom() = default;

  virtual int getId() const = 0;
  virtual const HostList<NativeServerPlayer>& getPlayers() const = 0;
  virtual const HostList<NativeServerPlayer>& getObservers() const = 0;
  virtual NativeServerPlayer* getOwner() const = 0;
  virtual bool hasObserver(const NativeServerPlayer& player) const = 0;
  // Seconds.
  virtual int getTimeout() const = 0;
  // data: the room's settings.
  virtual std::string settings() const = 0;

  // Both resume the room later, with "delay_done" and "request_timer".
  virtual void delay(int ms) = 0;
  virtual void setRequestTimer(int ms) = 0;
  virtual void destroyRequestTimer() = 0;

  virtual void gameOver() = 0;
  virtual void updatePlayerWinRate(int id, std::string_view mode, std::string_view role,
                                   GameResult result) = 0;
  virtual void updateGeneralWinRate(std::string_view general, std::string_view mode,
                                    std::string_view role, GameResult result) = 0;

  // The host keeps the room while its count is raised.
  virtual void increaseRefCount() = 0;
  virtual void decreaseRefCount() = 0;

  virtual int64_t getSessionId() const = 0;
  virtual std::string getSessionData() const = 0;  // json
  virtual void setSessionData(std::string_view json) = 0;
  // A new robot player.
  virtual NativeServerPlayer* addNpc() = 0;
  // Takes back a robot that addNpc gave. The object stays valid for the
  // room's lifetime: the server room may still point at it.
  virtual void removeNpc(NativeServerPlayer& player) = 0;

  virtual bool saveGlobalState(std::string_view key, std::string_view json) = 0;
  virtual StoredJson getGlobalSaveState(std::string_view key) = 0;
  // Whether the host offers the operation; every one by default.
  virtual bool hasOperation(HostOperation) const { return true; }
};

class NativeLobbyTask {
 public:
  virtual ~NativeLobbyTask() = default;

  // Negative.
  virtual int getId() const = 0;
  virtual std::string getTaskType() const = 0;
  virtual std::string getData() const = 0;  // data
  // The player who started the task, or null.
  virtual NativeServerPlayer* getPlayer() const = 0;
  virtual void delay(int ms) = 0;
  virtual void decreaseRefCount() = 0;

  virtual bool saveGlobalState(std::string_view key, std::string_view json) = 0;
  virtual StoredJson getGlobalSaveState(std::string_view key) = 0;
  // The global store of the task's player, reached through the task.
  virtual bool savePlayerGlobalState(std::string_view key, std::string_view json) = 0;
  virtual StoredJson getPlayerGlobalSaveState(std::string_view key) = 0;

  // True for the child-process link's copy of a task: its player's store
  // is reached through the two operations above, not through the player.
  virtual bool servedOverLink() const { return false; }
};

class RoomThread {
 public:
  virtual ~RoomThread() = default;
  // Null when the thread holds no room of that id.
  virtual NativeRoom* getRoom(int id) const = 0;
  virtual bool isConsoleStart() const = 0;
};

class NativeServer {
 public:
  virtual ~NativeServer() = default;
  // Null when there is no task of that id.
  virtual NativeLobbyTask* getTask(int id) const = 0;
};

}  // namespace qd
