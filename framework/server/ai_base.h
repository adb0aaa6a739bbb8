// AI: the base of a seat's computer player ("Base.AI"). It answers a request
// by the handler its class registered for the command, and cancels any
// command it has no handler for.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "framework/core/value.h"

namespace qd {

class RoomBase;
class ServerPlayerBase;

class AI : public Object {
 public:
  // Answers one command: gets the payload, gives the reply (nil or "" for
  // a cancel).
  using Handler = std::function<Value(AI& ai, const Value& data)>;

  // Binds the seat; the room is the room current now.
  explicit AI(ServerPlayerBase& seat);

  // The registered class name.
  virtual std::string_view className() const { return "Base.AI"; }

  // The room current when the AI was made; may be null outside a room.
  RoomBase* room;
  ServerPlayerBase* player;
  // The request being answered, set by the request before each reply.
  std::string command;
  Value data;
  // Writes a debug line with the command, the time taken and the reply.
  bool _debug = false;

  // The reply to `command` with `data`: "__cancel" without a handler for
  // the command or when the handler gives nothing or the empty text. Sets
  // Self to the seat while the handler runs. A handler's error propagates;
  // the request runs this guarded. A derived computer player wraps it to
  // set up what its answer reads.
  virtual Value makeReply();

  // Whether the class answers the command by a handler of its own.
  bool hasHandler(std::string_view command) const;

  // "Base.AI: <seat>".
  std::string toString() const override;

 protected:
  // Registers the handler of a command ("PlayCard" for handlePlayCard);
  // derived classes call it in their constructors.
  void setHandler(std::string_view command, Handler handler);

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace qd
