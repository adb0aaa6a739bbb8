// JSON-RPC 2.0 message layer of the child-process link: member keys of the
// JSON-line and CBOR framings, message builders, the error registry, request
// ids, and answering inbound messages against a table of methods.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/core/error.h"
#include "framework/core/value.h"

namespace qd::rpc {

// How messages travel: one JSON text per line with named members, or one CBOR
// item after another with small integer member keys.
enum class Framing : uint8_t { Json, Cbor };

// The environment variable that selects the framing of a process.
inline constexpr const char* kRpcModeVariable = "QD_RPC_MODE";

// Exactly "cbor" selects CBOR; any other text, or none, selects JSON.
Framing framingFromMode(const char* mode);
// The framing named by QD_RPC_MODE. A process reads it once and hands it to
// every part of the link, so that all agree.
Framing framingFromEnvironment();

// The member keys of one framing: names in JSON, integers in CBOR.
struct Keys {
  MapKey jsonrpc, method, params, error, id, result, errorCode, errorMessage, errorData;
};
const Keys& keysOf(Framing framing);

inline constexpr std::string_view kVersion = "2.0";

// Elements of one inbound batch; a larger batch is answered with a single
// invalid_request error and none of it is served.
inline constexpr size_t kMaxBatchSize = 1024;
// Invalid-request answers quote the offending message only up to about this
// many bytes of content; a larger message is not quoted.
inline constexpr size_t kMaxQuoteBytes = 1024;

// The standard error names; they can be neither replaced nor removed.
inline constexpr std::string_view kParseError = "parse_error";
inline constexpr std::string_view kInvalidRequest = "invalid_request";
inline constexpr std::string_view kMethodNotFound = "method_not_found";
inline constexpr std::string_view kInvalidParams = "invalid_params";
inline constexpr std::string_view kInternalError = "internal_error";
inline constexpr std::string_view kServerError = "server_error";

struct ErrorObject {
  int64_t code = 0;
  std::string message;
  friend bool operator==(const ErrorObject&, const ErrorObject&) = default;
};

// Error objects by name, starting with the six standard ones. Further codes
// must lie in -32099 ... -32000 and belong to one name each.
class ErrorRegistry {
 public:
  ErrorRegistry();
  // The registry that a process shares.
  static ErrorRegistry& process();

  std::optional<ErrorObject> getErrorObject(std::string_view name) const;
  // Registers (or replaces, for a name that is not standard) and gives the
  // object. Raises Error for a standard name, a code out of range or a code
  // held by another name.
  ErrorObject addErrorObject(std::string_view name, ErrorObject object);
  // False for a standard name, which stays; otherwise removes the name
  // (registered or not) and gives true.
  bool removeErrorObject(std::string_view name);

  static bool isStandardName(std::string_view name);
  // The object of that name, or internal_error's when it is not registered.
  const ErrorObject& objectOrInternal(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, ErrorObject>> entries_;  // registration order
};

// Request ids 1, 2, ... 10,000,000, then 1 again.
class IdCounter {
 public:
  static constexpr int64_t kMaxId = 10'000'000;

  // The counter that a process shares.
  static IdCounter& process();

  // The id that the next request without an explicit id gets.
  int64_t getNextFreeId() const { return next_; }
  // The id a request takes: the explicit one, or the counter's. The counter
  // moves on only when the id used equals it, so an explicit id that differs
  // leaves it alone.
  int64_t assign(std::optional<int64_t> explicitId);

 private:
  int64_t next_ = 1;
};

// A message id as it travels. A decoded value holds integers up to 2^63 - 1
// and turns larger ones into reals; an id read again from its own token keeps
// them exact up to 2^64 - 1, so that it is echoed and matched unchanged.
class MessageId {
 public:
  // No id: absent, or of a kind that is no id (a list, a map, a boolean).
  MessageId() = default;
  // A decoded id: an integer, a real or a text.
  explicit MessageId(const Value& id);
  // An integer of the full unsigned range.
  static MessageId exactInteger(uint64_t id);

  // The integer past 2^63 - 1 that this id holds, which a Value cannot.
  std::optional<uint64_t> wideInteger() const;

  // By value, kind aside: an integral real equals the integer.
  friend bool operator==(const MessageId& a, const MessageId& b);

 private:
  std::variant<std::monostate, int64_t, uint64_t, double, std::string> v_;
};

// Raised by a method handler to answer with an error other than an internal
// one: invalid_params when no error name is given, else the named error (an
// unregistered name answers internal_error), with the data (nil: none).
class MethodFailure : public Error {
 public:
  explicit MethodFailure(std::optional<std::string> errorName = std::nullopt, Value data = {});

  const std::optional<std::string>& errorName() const { return errorName_; }
  const Value& data() const { return data_; }

 private:
  std::optional<std::string> errorName_;
  Value data_;
};

// A method handler takes the parameters (a list, or a map for named
// parameters; an empty list when the message had none) and gives its result
// values: one value is the result itself; none, or a single nil, answers an
// empty list; several answer the list of them. It raises MethodFailure for
// invalid params or a named error; any other std::exception answers
// internal_error with the exception's message as data.
using Handler = std::function<ValueList(const Value& params)>;
using MethodTable = std::map<std::string, Handler, std::less<>>;

// Which builder encodeRpc uses.
enum class Constructor : uint8_t { Notification, Request };

// The message layer of one framing. Builders take request ids from the
// counter and answers their error objects from the registry; both default to
// the process-wide ones and must outlive this object.
class JsonRpc {
 public:
  explicit JsonRpc(Framing framing, IdCounter* ids = &IdCounter::process(),
                   ErrorRegistry* errors = &ErrorRegistry::process());

  Framing framing() const { return framing_; }
  const Keys& keys() const { return *keys_; }
  const MapKey& keyJsonrpc() const { return keys_->jsonrpc; }
  const MapKey& keyMethod() const { return keys_->method; }
  const MapKey& keyParams() const { return keys_->params; }
  const MapKey& keyError() const { return keys_->error; }
  const MapKey& keyId() const { return keys_->id; }
  const MapKey& keyResult() const { return keys_->result; }
  const MapKey& keyErrorCode() const { return keys_->errorCode; }
  const MapKey& keyErrorMessage() const { return keys_->errorMessage; }
  const MapKey& keyErrorData() const { return keys_->errorData; }

  IdCounter& ids() const { return *ids_; }
  ErrorRegistry& errors() const { return *errors_; }
  int64_t getNextFreeId() const { return ids_->getNextFreeId(); }

  // ---- Builders ----

  // Version, method and the parameters (left out when nil; else a list or a
  // map). Raises "A method in an RPC cannot be empty" for an empty method.
  Value notification(std::string_view method, Value params = {}) const;
  // A notification plus an id: the explicit one (positive), or the next one.
  Value request(std::string_view method, Value params = {},
                std::optional<int64_t> id = std::nullopt) const;
  // Success answer to a request: version, the request's id, the result.
  Value responseResult(const Value& request, Value result) const;
  // Error answer: version, the named error object (internal_error's for an
  // unregistered name) with the data unless it is nil, and the request's id.
  // Parse errors and invalid requests carry no id member and never read the
  // request, which may then be any value.
  Value responseError(const Value& request, std::string_view errorName, Value data = {}) const;
  // Builds a notification or a request and encodes it. A constructor out of
  // the enumeration raises "Function cannot be found".
  std::string encodeRpc(Constructor constructor, std::string_view method, Value params = {},
                        std::optional<int64_t> id = std::nullopt) const;

  // ---- One message on the wire ----

  // A JSON text on one line (the transport adds the line break), or the bytes
  // of one CBOR item.
  std::string encode(const Value& message) const;
  // One JSON line or one CBOR item (the codec's bounds apply); nullopt when
  // it does not decode.
  std::optional<Value> decode(std::string_view framed) const;

  // ---- Answering inbound messages ----

  // The answer to one decoded message or batch, or nullopt when nothing is to
  // be sent. Never raises for any message, and the answer always encodes (a
  // quoted message too deep to encode inside it is left out); handler errors
  // become error answers. Control-flow exceptions, which are not
  // std::exception, pass.
  std::optional<Value> serverResponse(const MethodTable& methods, const Value& message) const;
  // The same for a raw JSON text, whatever the framing: text that is not JSON
  // is answered with parse_error, the decoder's message as data.
  std::optional<Value> serverResponseText(const MethodTable& methods,
                                          std::string_view jsonText) const;
  // Decodes one framed message, answers it and encodes the answer; nullopt
  // when nothing is to be sent. A CBOR item that does not decode is answered
  // with parse_error.
  std::optional<std::string> respond(const MethodTable& methods, std::string_view framed) const;

  // The ids of a decoded message, or of each element of a batch, in order;
  // `framed` is the JSON line or CBOR item it was decoded from, read again
  // for ids past 2^63 - 1.
  std::vector<MessageId> messageIds(const Value& message, std::string_view framed) const;
  // The encoded answer to a decoded message or batch whose ids are given (as
  // messageIds reads them), echoing each id exactly; nullopt when nothing is
  // to be sent.
  std::optional<std::string> respondTo(const MethodTable& methods, const Value& message,
                                       std::span<const MessageId> ids) const;

 private:
  // The answer to a message or batch; `answerIds` (when given) receives the
  // id of each answer in it, in order.
  std::optional<Value> answerAll(const MethodTable& methods, const Value& message,
                                 std::span<const MessageId> ids,
                                 std::vector<MessageId>* answerIds) const;
  std::optional<Value> answerOne(const MethodTable& methods, const Value& message,
                                 const MessageId& id, MessageId* answerId) const;
  // Encodes an answer or a batch of them, writing the ids that a Value
  // cannot hold from `answerIds`.
  std::string encodeAnswers(const Value& answer, std::span<const MessageId> answerIds) const;
  std::string encodeWithWideId(const Value& answer, uint64_t id) const;
  Value errorAnswer(const Value& id, std::string_view errorName, Value data) const;

  Framing framing_;
  const Keys* keys_;
  IdCounter* ids_;
  ErrorRegistry* errors_;
};

}  // namespace qd::rpc
