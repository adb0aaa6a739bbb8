// The objects of the native client host as the system sees them: the native
// client, which carries the UI front-end and the connection to the server,
// and its native players. The self-test client and the local host implement
// them; the client entry and the client objects call them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/room_base.h"
#include "framework/core/value.h"
#include "framework/host/server_host.h"

namespace qd {

// A player as the client host keeps it in its map by id.
class NativeClientPlayer {
 public:
  virtual ~NativeClientPlayer() = default;

  virtual int getId() const = 0;
  virtual void setId(int id) = 0;
  virtual std::string getScreenName() const = 0;
  virtual void setScreenName(std::string name) = 0;
  virtual std::string getAvatar() const = 0;
  virtual void setAvatar(std::string avatar) = 0;
  // Seconds; the change may be negative.
  virtual int64_t getTotalGameTime() const = 0;
  virtual void addTotalGameTime(int64_t seconds) = 0;
  virtual PlayerState getState() const = 0;
  virtual void setState(PlayerState state) = 0;
  // [games, wins, runs], positions from 0.
  virtual const HostList<int>& getGameData() const = 0;
  virtual void setGameData(int total, int win, int run) = 0;
};

// One finished game as the client stores it.
struct FinishedGameData {
  std::string mode;
  std::string general;
  std::string deputy;
  std::string role;
  // 1 won, 2 lost, 3 a draw.
  int result = 0;
  std::string label;
  // The CBOR text of the room summary and of the replay record.
  std::string room;
  std::string record;
};

// The client object that the host keeps for its native client between
// packets, and those that a packet replaced while it was handled: they stay
// alive until the outermost packet entry returns, because the replaced
// object's own method is still running.
struct ClientHolder {
  std::unique_ptr<RoomBase> current;
  std::vector<std::unique_ptr<RoomBase>> replaced;
  // Packet entries running on this client, nested ones counted.
  int depth = 0;
  // The client's Self as its last entry left it (null before the first),
  // which the next outermost entry starts from: several clients in one
  // process each come back to their own.
  PlayerBase* self = nullptr;
};

class NativeClient {
 public:
  NativeClient() = default;
  NativeClient(const NativeClient&) = delete;
  NativeClient& operator=(const NativeClient&) = delete;
  virtual ~NativeClient() = default;

  // Hands a UI command to the front-end in call order; the front-end may
  // react, and call the system, before this returns.
  virtual void notifyUI(std::string_view command, const Value& value) = 0;
  // Sends a notification to the server (only "Heartbeat" with "").
  virtual void notifyServer(std::string_view command, std::string_view text) = 0;
  // Sends the host's setup packet after the server's delay test.
  virtual void sendSetupPacket(const Value& value) = 0;
  // The server time of "Setup", in milliseconds, for lag reckoning.
  virtual void setupServerLag(int64_t ms) = 0;
  // The local user's native player; the host always has one.
  virtual NativeClientPlayer* getSelf() const = 0;
  // A new native player in the map, total game time 0; a player of the same
  // id is replaced.
  virtual NativeClientPlayer& addPlayer(int id, std::string name, std::string avatar) = 0;
  // Removes a player of the map other than the local user's.
  virtual void removePlayer(int id) = 0;
  // getSelf answers the player of that id from now on; the front-end
  // refreshes before this returns.
  virtual void changeSelf(int id) = 0;
  // Stores the CBOR text of a replay record under its label.
  virtual void saveRecord(std::string_view text, std::string_view label) = 0;
  virtual void saveGameData(const FinishedGameData& data) = 0;
  // Sends the reply to a request ("ReplyToServer" of the UI) to the server.
  virtual void replyToServer(std::string_view command, std::string_view text) = 0;
  // Sets up the key that encrypts the local user's connection to the
  // server; the host keeps the key to itself.
  virtual void installMyAESKey() = 0;

  ClientHolder& clientHolder() { return holder_; }
  const ClientHolder& clientHolder() const { return holder_; }

 private:
  ClientHolder holder_;
};

}  // namespace qd
