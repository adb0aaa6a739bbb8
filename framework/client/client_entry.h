// The client's entry points that the native client host calls: the entry's
// start-up steps, CreateClient and ClientCallback, which records, decodes
// and dispatches every server packet; and the table of fallback callbacks.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "framework/client/client_base.h"
#include "framework/core/current_room.h"
#include "framework/host/client_host.h"

namespace qd {

// Handlers consulted only for a command that the client object has no
// callback for; empty after the entry's start-up, and nothing of the system
// fills it.
std::map<std::string, ClientBase::Callback, std::less<>>& clientCallbackTable();

// The entry's own start-up: the fallback table empty, the working directory
// moved up to the game folder when the framework runs from its package
// folder, and the framework's translation tables loaded into the engine.
void startClientEntry();

// Makes the first client object, of the board game's client class (the
// card game's unless one is given), on the native client.
void CreateClient(NativeClient& client);
void CreateClient(NativeClient& client, const ClientClass& klass);

// Handles one server packet on the native client's current client object:
// records it while recording (before anything can fail), decodes it (CBOR,
// but for the host's plain-text commands) and runs its callback or hands it
// to the UI unchanged. A payload that does not decode or a failing handler
// raises to the host. A client object that the packet replaces stays alive
// until the outermost call returns.
void ClientCallback(NativeClient& client, std::string_view command, std::string_view payload,
                    bool isRequest);

// One entry into a client from its host (a packet, a front-end call): the
// holder's current object is ClientInstance and the client's Self is Self
// for the entry's length; entries may nest, and the client objects that an
// entry replaced stay alive until the outermost one returns.
class ClientEntryScope {
 public:
  explicit ClientEntryScope(NativeClient& native);
  ClientEntryScope(const ClientEntryScope&) = delete;
  ClientEntryScope& operator=(const ClientEntryScope&) = delete;

  // The holder's current client object.
  ClientBase& client() const;

 private:
  // Counted before the guards are made, and uncounted after they restore.
  struct Depth {
    explicit Depth(ClientHolder& holder);
    ~Depth();
    ClientHolder& holder;
  };
  Depth depth_;
  ClientInstanceGuard instance_;
  SelfGuard self_;
};

// Plays a replay record back on the native client's current client object,
// as the host does without pacing: the object is marked replaying, gets
// "Setup" with the recorder's [id, name, avatar], "EnterRoom" with the
// recorded room entry and "StartGame" at once, then every packet entry in
// order. False, with nothing played, for a record without its header; an
// entry that is no [time, isRequest, command, payload] or whose packet
// fails is skipped with a warning. `feed`, when given, hands each packet to
// the client in place of a plain ClientCallback.
using PacketFeed =
    std::function<void(std::string_view command, std::string_view payload, bool isRequest)>;
bool replayRecord(NativeClient& client, const Value& record, const PacketFeed& feed = {});

// Whether the payload of the command stays text.
bool isPlainTextCommand(std::string_view command);

}  // namespace qd
