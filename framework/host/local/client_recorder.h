// The in-process client of one local connection: it gets the connection's
// packets as a client over the network would, and hands on each line of the
// game log it shows, markup stripped. A packet the client fails on is
// logged as a warning naming the command; the next packet goes on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/value.h"
#include "framework/host/local/local_client.h"
#include "framework/host/packet_router.h"

namespace qd {

// The text of a log line without its markup: tags dropped, the entities
// &lt; &gt; &quot; &#39; &nbsp; and &amp; written as their characters.
std::string stripMarkup(std::string_view text);

// A file name for a replay record from its label: "/" and "\" written
// "%2f" and "%5c", a leading "." as "%2e" and "%" as "%25", so that no
// label reaches outside the folder it is saved in; "record" for an empty
// label.
std::string recordFileName(std::string_view label);

class ClientRecorder final : public PacketRouter {
 public:
  using LineSink = std::function<void(const std::string& line)>;

  // The client's own player is `selfId`: a seat it plays, or an outside
  // observer. Makes the board game's client object on it.
  ClientRecorder(int selfId, std::string screenName, LineSink sink);
  ~ClientRecorder() override;
  ClientRecorder(const ClientRecorder&) = delete;
  ClientRecorder& operator=(const ClientRecorder&) = delete;

  std::optional<int> selfId() const override { return client_.selfId(); }
  void onRequest(NativeServerPlayer& player, std::string_view command,
                 std::string_view data) override;
  void onNotify(NativeServerPlayer& player, std::string_view command,
                std::string_view data) override;
  // A packet that no server sent, as the lobby sends them before a game
  // ("Setup", "EnterRoom", "AddPlayer"): the same path as the others.
  void feed(std::string_view command, const Value& data);
  // A packet as it came from the server (a replay record's entry).
  void feedPacket(std::string_view command, std::string_view payload, bool isRequest) {
    deliver(command, payload, isRequest);
  }

  // The client's replay record (CBOR) and its label; nullopt when the
  // client holds none.
  struct Record {
    std::string bytes;
    std::string label;
  };
  std::optional<Record> record();
  // The host sends this client every card id: it shows every card it gets
  // (its own visibility rules would hide another seat's draws).
  void setSeesAllCards(bool flag) { seesAllCards_ = flag; }
  int lines() const { return lines_; }
  int failures() const { return failures_; }
  LocalClient& native() { return client_; }

 private:
  void deliver(std::string_view command, std::string_view data, bool isRequest);

  LocalClient client_;
  LineSink sink_;
  int lines_ = 0;
  int failures_ = 0;
  bool seesAllCards_ = false;
};

}  // namespace qd
