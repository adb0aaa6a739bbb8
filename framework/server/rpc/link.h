// The child's end of the link: reads inbound messages in either framing,
// serves them against the method table, and makes the blocking outbound
// calls that keep serving nested inbound messages while they wait.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/value.h"
#include "framework/server/rpc/json_rpc.h"
#include "framework/server/rpc/transport.h"

namespace qd::rpc {

// What the proxies call the parent through.
class Caller {
 public:
  virtual ~Caller() = default;
  // The call's result, or nullopt when the call failed (an error answer, the
  // end of the input, "bye").
  virtual std::optional<Value> call(std::string_view method, ValueList params) = 0;
  virtual Framing framing() const = 0;
};

class Link final : public Caller {
 public:
  // Bytes of one inbound JSON line or CBOR item. A longer line is answered
  // with parse_error as soon as the limit is passed and skipped to its line
  // break; a longer CBOR item is answered with parse_error and ends the link,
  // since the stream cannot be resynchronised without reading all of it.
  static constexpr size_t kFrameLimit = size_t{16} << 20;
  // Inbound messages served inside one another while calls wait for their
  // answers. Past it, inbound messages wait in arrival order and are served
  // as the nested calls return; answers still reach their calls at once.
  static constexpr int kMaxServeDepth = 16;

  // The transport must outlive the link.
  Link(Framing framing, Transport& transport);

  // The inbound methods; handlers may make outbound calls.
  MethodTable& methods() { return methods_; }
  const JsonRpc& rpc() const { return rpc_; }
  Framing framing() const override { return rpc_.framing(); }

  // Sends one message in the framing (a JSON line, or one CBOR item).
  void send(const Value& message);
  void notify(std::string_view method, ValueList params);

  // The blocking call. Only the answer with its own id ends it; an answer
  // (or error answer) to an outer call that is still waiting is kept for
  // that call; error answers of unknown ids are logged at critical level;
  // everything else is served as an inbound message. The same holds for
  // each element of a batch: answers in it go to their calls and the other
  // elements are served as a batch.
  std::optional<Value> call(std::string_view method, ValueList params) override;

  // Serves inbound messages until the end of input or "bye".
  void serve();

  // Inbound messages read and waiting for the nested serving to unwind.
  size_t waiting() const { return waiting_.size(); }

  // Set by "bye": no further input is read.
  bool finished() const { return finished_; }
  void finish() { finished_ = true; }
  // The input ended, or a CBOR item could not be delimited and the stream
  // could not be resynchronised: the child exits non-zero in that case.
  bool inputEnded() const { return inputEnded_; }
  bool broken() const { return broken_; }

  // Log lines of the link itself, sent as calls ("qWarning", "qCritical").
  // A failure while such a line is being sent goes to standard error, so an
  // error answer to a log call cannot report itself without end.
  void logWarning(std::string text) { logLine("qWarning", std::move(text)); }
  void logCritical(std::string text) { logLine("qCritical", std::move(text)); }

 private:
  // An inbound message and its ids as messageIds reads them.
  struct Inbound {
    Value message;
    std::vector<MessageId> ids;
  };
  struct Pending {
    MessageId id;
    std::string method;
    const Value* params;
    std::optional<Value> kept{};  // an answer that arrived inside a nested call
  };

  // The next decoded inbound message, or nullopt at the end of input (or
  // once finished). Lines that are not JSON and delimited CBOR items that do
  // not decode are answered with parse_error here.
  std::optional<Inbound> readMessage();
  std::optional<Inbound> readLine();
  std::optional<Inbound> readCborItem();
  bool fill();
  // Answers one inbound message or batch, one serving level deeper.
  void serveOne(const Inbound& inbound);
  // Whether the message is an answer (success or error) to some call.
  bool isAnswer(const Value& message) const;
  // Files an answer with the waiting call of its id, or logs an error
  // answer that no call waits for; false when the message is neither and is
  // to be served. `me` is the innermost call, named in the log line.
  bool claimAnswer(const Pending& me, const Value& message, const MessageId& id);
  std::optional<Value> finishCall(const Pending& call, const Value& answer);
  std::string errorText(const Pending& call, const Value& error) const;
  void logLine(std::string_view method, std::string text);

  JsonRpc rpc_;
  Transport* transport_;
  MethodTable methods_;
  std::string lineBuffer_;
  size_t lineStart_ = 0;       // where the next line starts in lineBuffer_
  size_t scanned_ = 0;         // lineBuffer_ holds no line break before this
  bool skippingLine_ = false;  // dropping the rest of a line over the limit
  CborStreamReader cbor_;
  std::deque<Inbound> waiting_;
  int serving_ = 0;
  std::vector<Pending*> pending_;  // innermost last
  bool finished_ = false;
  bool inputEnded_ = false;
  bool broken_ = false;
  bool logging_ = false;
};

}  // namespace qd::rpc
