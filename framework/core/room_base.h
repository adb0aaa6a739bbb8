// RoomBase: the record of a room that every board game shares (seats,
// observers, current player, banners, settings, request handlers) and the
// base layer of its snapshot.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/player_base.h"
#include "framework/core/seat_array.h"
#include "framework/core/value.h"

namespace qd {

// What the room reads of an outside observer's native connection for the
// snapshot's player setup tuple. The host's connection objects provide it.
class ObserverConnection {
 public:
  virtual ~ObserverConnection() = default;
  virtual int64_t id() const = 0;
  virtual std::string screenName() const = 0;
  virtual std::string avatar() const = 0;
  virtual int64_t totalGameTime() const = 0;
};

// An outside observer: the seat it watches, its connection (owned by the
// host) and the connection's id.
struct ObserverEntry {
  int64_t watchedId = 0;
  ObserverConnection* connection = nullptr;
  int64_t connectionId = 0;
};

// The emulated UI of one request, built per request for a player. The
// request layer derives the real handlers; the room only builds and runs them.
class RequestHandlerBase {
 public:
  virtual ~RequestHandlerBase() = default;
  // Builds the first state of the emulated UI.
  virtual void setup() = 0;
  // Sends the change set to the UI front-end.
  virtual void notifyUI() = 0;
  // The changes not yet sent to the UI front-end. While the handler has no
  // change set (hasChange() false) nothing is recorded into it.
  ValueMap& change() { return change_; }
  bool hasChange() const { return hasChange_; }
  // Starts a new empty change set, which records from then on.
  void startChange() {
    change_.clear();
    hasChange_ = true;
  }

 private:
  ValueMap change_;
  bool hasChange_ = false;
};

class Rand;
class RoomBase;
// The parts a ruleset's server room is made of, as its game events, seats and
// robots reach them. Only declared here: the ruleset on top defines it, so
// that its code reaches the parts by type through rulesetParts().
struct RulesetParts;

// Makes the handler of one request command for a player and the request data.
using RequestHandlerFactory = std::function<std::unique_ptr<RequestHandlerBase>(
    RoomBase& room, PlayerBase& player, const Value& data)>;

class RoomBase {
 public:
  RoomBase();
  RoomBase(const RoomBase&) = delete;
  RoomBase& operator=(const RoomBase&) = delete;
  virtual ~RoomBase();

  // A number no other room of the process has had; tells a new room from
  // an old one that stood at the same address.
  uint64_t serial() const { return serial_; }

  // The number of seats.
  int capacity = 0;
  // The default answer time of a request, in seconds.
  int timeout = 0;
  // The room settings: the board game's under "_game", the game mode's under
  // "_mode", the general keys ("gameMode" …) at the top level.
  Value settings = Value::map();
  // Outside observers, in the order they came.
  std::vector<ObserverEntry> observers;

  // Takes a new seat, after the existing ones; an eleventh raises qd::Error.
  PlayerBase& addPlayer(std::unique_ptr<PlayerBase> player);
  // The seats, in seat order once arranged.
  std::span<PlayerBase* const> players() const { return players_.span(); }
  // Gives up a seat and hands it back (null when it is none of this room's):
  // a player whose next was it gets its next instead, and the current
  // player is cleared when it was the one.
  std::unique_ptr<PlayerBase> removePlayer(PlayerBase& player);
  // Puts the seats in a new order; `order` must hold each seat exactly once.
  void setPlayerOrder(std::span<PlayerBase* const> order);

  // The first seat with that id or seat number, or nullptr.
  virtual PlayerBase* getPlayerById(int64_t id) const;
  virtual PlayerBase* getPlayerBySeat(int seat) const;

  // The current player: whose turn it is and where every ring walk starts.
  virtual void setCurrent(PlayerBase* player);
  // The current player as the room answers it; a derived room may answer
  // none at times when current() is set (between turns).
  virtual PlayerBase* getCurrent() const { return current_; }
  // The field itself.
  PlayerBase* current() const { return current_; }

  // The room's own seeded generator, which every random pick of its game
  // draws from so that the game replays from its seed; null for a room
  // that keeps none (a client).
  virtual Rand* generator() { return nullptr; }

  // The ruleset's parts of this room; null for a room that has none (a
  // client, a room of the framework alone).
  virtual RulesetParts* rulesetParts() { return nullptr; }

  // Room-wide marks that every client sees; 0 and nil remove a banner.
  virtual void setBanner(std::string_view name, Value value);
  // Nil when absent (banners do not read as 0); a list or map comes back as
  // a one-level copy, a live object as itself.
  Value getBanner(std::string_view name) const;
  const ValueMap& banners() const { return banners_; }

  // The value under key in "_mode" when that level holds one (false counts),
  // else the same in "_game", else the top-level value; nil when none.
  Value getSettings(std::string_view key) const;

  // Registers or replaces the request UI of a request command.
  void addRequestHandler(std::string_view command, RequestHandlerFactory handler);
  // The factory registered for the command, or null.
  const RequestHandlerFactory* requestHandlerFactory(std::string_view command) const;
  // Builds the handler of the command for the player and data, gives it an
  // empty change set, runs its setup and sends its scene to the UI front-end;
  // it becomes the current handler. An unregistered command raises qd::Error.
  RequestHandlerBase& setupRequestHandler(PlayerBase& player, std::string_view command,
                                          const Value& data);
  // The request UI the client is running, or nullptr.
  RequestHandlerBase* current_request_handler() const { return currentRequestHandler_.get(); }
  // Replaces the current handler, destroying the one it replaces.
  void setCurrentRequestHandler(std::unique_ptr<RequestHandlerBase> handler);
  // Replaces the current handler and hands back the one it replaced alive.
  std::unique_ptr<RequestHandlerBase> exchangeCurrentRequestHandler(
      std::unique_ptr<RequestHandlerBase> handler) {
    currentRequestHandler_.swap(handler);
    return handler;
  }

  // The tag decoders of this room: players by id; derived rooms add cards,
  // skills and generals. An id without an object decodes to nil and is
  // counted through noteUnresolvedTag().
  const CborTagTable& cborTags() const { return tags_; }
  // Decodes CBOR bytes of a snapshot layer against this room. Raises
  // qd::Error naming `what` when the bytes do not decode or name an object
  // that this room does not have.
  Value decodeSnapshotData(std::string_view bytes, std::string_view what) const;

  // Writes one player's layer of the room snapshot.
  using PlayerLayerWriter = std::function<Value(const PlayerBase& player)>;
  // The base layer of the room snapshot: circle, current, capacity, timeout,
  // settings, banners (CBOR bytes, their objects written by `writer`, the
  // recipient's writer), players (id to the layer `playerLayer` writes) and
  // observers. Derived classes add their keys to the same map.
  Value serialize(const CborObjectWriter& writer, const PlayerLayerWriter& playerLayer) const;
  // The same with every object in its own form and each player's own
  // layer; a room whose objects read differently per recipient writes its
  // snapshot for a recipient instead.
  virtual Value serialize() const;
  // Reads the base layer into a room whose derived class has already created
  // the players of the circle. Raises qd::Error on a malformed layer or a
  // player id that the room does not have, and then changes nothing.
  // Observers are not read here.
  virtual void deserialize(const Value& snapshot);

  // The base layer read and checked, with each player's layer.
  struct SnapshotLayer {
    PlayerBase* current = nullptr;
    int capacity = 0;
    int timeout = 0;
    Value settings;
    std::vector<std::pair<PlayerBase*, std::unique_ptr<PlayerBase::SnapshotLayer>>> players;
    ValueMap banners;
  };
  // Reads and checks the base layer and the players' layers without
  // changing the room or its players; raises qd::Error on a malformed one.
  // Public for the parts a game's room builds on this record, which read
  // their own layers beside it.
  SnapshotLayer readRoomLayer(const Value& snapshot) const;
  // Applies what readRoomLayer gave; never raises.
  void applyRoomLayer(SnapshotLayer& layer);

  // The tag table, for a part that adds its own decoders, and the count a
  // tag decoder raises when it cannot resolve its id.
  CborTagTable& mutableCborTags() { return tags_; }
  void noteUnresolvedTag() const { ++unresolvedTags_; }

 protected:
  // Called after a seat was added or the seats were reordered. A derived
  // room keeps its typed views of the seats in step here, calling each
  // part's version; raising refuses a new seat, which is then taken back.
  virtual void seatsChanged();

 private:
  uint64_t serial_;
  SeatArray<PlayerBase*> players_;
  std::vector<std::unique_ptr<PlayerBase>> ownedPlayers_;
  PlayerBase* current_ = nullptr;
  ValueMap banners_;
  std::map<std::string, RequestHandlerFactory, std::less<>> requestHandlers_;
  std::unique_ptr<RequestHandlerBase> currentRequestHandler_;
  CborTagTable tags_;
  mutable int unresolvedTags_ = 0;
};

// Makes a handler the room's current one for the guard's lifetime; the
// handler it replaced is current again afterwards, and the guarded handler is
// destroyed then.
class CurrentRequestHandlerScope {
 public:
  CurrentRequestHandlerScope(RoomBase& room, std::unique_ptr<RequestHandlerBase> handler)
      : room_(room), handler_(handler.get()),
        previous_(room.exchangeCurrentRequestHandler(std::move(handler))) {}
  CurrentRequestHandlerScope(const CurrentRequestHandlerScope&) = delete;
  CurrentRequestHandlerScope& operator=(const CurrentRequestHandlerScope&) = delete;
  ~CurrentRequestHandlerScope() { room_.exchangeCurrentRequestHandler(std::move(previous_)); }
  RequestHandlerBase* handler() const { return handler_; }

 private:
  RoomBase& room_;
  RequestHandlerBase* handler_;
  std::unique_ptr<RequestHandlerBase> previous_;
};

// The current room seen as one of the interfaces a derived room provides,
// or null when there is none or it does not provide it. The cast is made
// once per change of the current room, not on every call: rule queries
// that have no object of their own to ask come through here often.
template <typename View>
View* currentRoomAs() {
  struct Cache {
    const RoomBase* room = nullptr;
    uint64_t serial = 0;
    View* view = nullptr;
  };
  static Cache cache;  // one thread runs every room
  RoomBase* room = currentRoom();
  if (!room) return nullptr;
  if (room != cache.room || room->serial() != cache.serial)
    cache = {room, room->serial(), dynamic_cast<View*>(room)};
  return cache.view;
}

}  // namespace qd
