// JSON-RPC 2.0 message layer: builders, error registry, ids, and the answer
// to inbound messages and batches.
#include "framework/server/rpc/json_rpc.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "framework/core/codec.h"

namespace qd::rpc {
namespace {

// Invalid-request answers quote the offending message; in a batch it sits
// three levels down (list, answer, error object). A quote nested deeper than
// this budget is left out so that the answer always encodes.
constexpr int kQuoteNestingBudget = kMaxValueDepth - 4;

// Whether the value nests within `depth` levels and its content (texts, and
// eight bytes for each other value) fits the byte budget, which it uses up.
bool fitsQuote(const Value& v, int depth, size_t& bytes) {
  const size_t own = v.isText() ? v.asText().size() + 2 : 8;
  if (own > bytes) return false;
  bytes -= own;
  if (v.isList()) {
    if (depth <= 0) return false;
    for (const Value& e : v.asList())
      if (!fitsQuote(e, depth - 1, bytes)) return false;
  } else if (v.isMap()) {
    if (depth <= 0) return false;
    for (const auto& [k, e] : v.asMap())
      if (!fitsQuote(e, depth - 1, bytes)) return false;
  }
  return true;
}

// The offending message as an invalid-request answer quotes it: itself when
// small and shallow enough, else nothing.
Value quoted(const Value& message) {
  size_t bytes = kMaxQuoteBytes;
  return fitsQuote(message, kQuoteNestingBudget, bytes) ? message : Value();
}

// Finds why a text is not JSON, for the parse error's data. It only scans
// (nothing is built), so deep or long input costs no stack and no memory.
class JsonDiagnosis : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::string message;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    message = ex.what();
    return false;
  }

 private:
  bool enter() {
    if (++depth_ <= JsonLimits{}.maxDepth) return true;
    message = "JSON text nested too deeply";
    return false;
  }
  bool leave() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

std::string jsonErrorMessage(std::string_view text) {
  if (text.size() > JsonLimits{}.maxBytes) return "JSON text too large";
  JsonDiagnosis diagnosis;
  nlohmann::json::sax_parse(text.begin(), text.end(), &diagnosis);
  return diagnosis.message.empty() ? "JSON text not accepted" : diagnosis.message;
}

bool isPositiveNumber(const Value& v) {
  if (v.isInt()) return v.asInt() > 0;
  if (v.isNumber()) return std::isfinite(v.asNumber()) && v.asNumber() > 0;
  return false;
}

bool isVersion(const Value& v) { return v.isText() && v.asText() == kVersion; }

const Keys kJsonKeys{.jsonrpc = "jsonrpc",
                     .method = "method",
                     .params = "params",
                     .error = "error",
                     .id = "id",
                     .result = "result",
                     .errorCode = "code",
                     .errorMessage = "message",
                     .errorData = "data"};
const Keys kCborKeys{.jsonrpc = 100,
                     .method = 101,
                     .params = 102,
                     .error = 103,
                     .id = 104,
                     .result = 105,
                     .errorCode = 200,
                     .errorMessage = 201,
                     .errorData = 202};

}  // namespace

Framing framingFromMode(const char* mode) {
  return mode != nullptr && std::string_view(mode) == "cbor" ? Framing::Cbor : Framing::Json;
}

Framing framingFromEnvironment() { return framingFromMode(std::getenv(kRpcModeVariable)); }

const Keys& keysOf(Framing framing) { return framing == Framing::Cbor ? kCborKeys : kJsonKeys; }

// ---- ErrorRegistry ----

ErrorRegistry::ErrorRegistry() {
  entries_ = {
      {std::string(kParseError), {-32700, "Parse error"}},
      {std::string(kInvalidRequest), {-32600, "Invalid request"}},
      {std::string(kMethodNotFound), {-32601, "Method not found"}},
      {std::string(kInvalidParams), {-32602, "Invalid params"}},
      {std::string(kInternalError), {-32603, "Internal error"}},
      {std::string(kServerError), {-32000, "Server error"}},
  };
}

ErrorRegistry& ErrorRegistry::process() {
  static ErrorRegistry registry;
  return registry;
}

bool ErrorRegistry::isStandardName(std::string_view name) {
  return name == kParseError || name == kInvalidRequest || name == kMethodNotFound ||
         name == kInvalidParams || name == kInternalError || name == kServerError;
}

std::optional<ErrorObject> ErrorRegistry::getErrorObject(std::string_view name) const {
  for (const auto& [n, object] : entries_)
    if (n == name) return object;
  return std::nullopt;
}

const ErrorObject& ErrorRegistry::objectOrInternal(std::string_view name) const {
  const ErrorObject* internal = nullptr;
  for (const auto& [n, object] : entries_) {
    if (n == name) return object;
    if (n == kInternalError) internal = &object;
  }
  return *internal;  // a standard name is never removed
}

ErrorObject ErrorRegistry::addErrorObject(std::string_view name, ErrorObject object) {
  if (isStandardName(name)) throw Error("Errors defined in the standard cannot be changed");
  if (object.code < -32099 || object.code > -32000)
    throw Error("User defined error codes should be between -32000 and -32099.");
  for (const auto& [n, o] : entries_)
    if (o.code == object.code && n != name)
      throw Error(fmt::format("Error code {} is already assigned to {}", object.code, n));
  for (auto& [n, o] : entries_) {
    if (n == name) {
      o = object;
      return object;
    }
  }
  entries_.emplace_back(std::string(name), object);
  return object;
}

bool ErrorRegistry::removeErrorObject(std::string_view name) {
  if (isStandardName(name)) return false;
  std::erase_if(entries_, [&](const auto& e) { return e.first == name; });
  return true;
}

// ---- IdCounter ----

IdCounter& IdCounter::process() {
  static IdCounter counter;
  return counter;
}

int64_t IdCounter::assign(std::optional<int64_t> explicitId) {
  int64_t id = explicitId.value_or(next_);
  if (id == next_) next_ = id >= kMaxId ? 1 : id + 1;
  return id;
}

// ---- MethodFailure ----

MethodFailure::MethodFailure(std::optional<std::string> errorName, Value data)
    : Error(errorName ? *errorName : std::string(kInvalidParams)),
      errorName_(std::move(errorName)),
      data_(std::move(data)) {}

// ---- JsonRpc ----

JsonRpc::JsonRpc(Framing framing, IdCounter* ids, ErrorRegistry* errors)
    : framing_(framing), keys_(&keysOf(framing)), ids_(ids), errors_(errors) {
  QD_CHECK(ids != nullptr);
  QD_CHECK(errors != nullptr);
}

Value JsonRpc::notification(std::string_view method, Value params) const {
  if (method.empty()) throw Error("A method in an RPC cannot be empty");
  QD_CHECK(params.isNil() || params.isList() || params.isMap());
  ValueMap m;
  m.reserve(4);
  m.set(keys_->jsonrpc, kVersion);
  m.set(keys_->method, method);
  m.set(keys_->params, std::move(params));
  return m;
}

Value JsonRpc::request(std::string_view method, Value params, std::optional<int64_t> id) const {
  if (id) QD_CHECK_LT(0, *id);
  Value message = notification(method, std::move(params));
  message.asMap().set(keys_->id, ids_->assign(id));
  return message;
}

Value JsonRpc::responseResult(const Value& request, Value result) const {
  ValueMap m;
  m.reserve(3);
  m.set(keys_->jsonrpc, kVersion);
  m.set(keys_->id, request.get(keys_->id));
  // A nil result would vanish from the map; it answers as an empty list.
  m.set(keys_->result, result.isNil() ? Value::list() : std::move(result));
  return m;
}

Value JsonRpc::responseError(const Value& request, std::string_view errorName, Value data) const {
  // Value::get gives nil for anything but a map, and errorAnswer drops the id
  // of parse errors and invalid requests, so any value may stand here.
  return errorAnswer(request.get(keys_->id), errorName, std::move(data));
}

// A nil id leaves the id member out, as do parse errors and invalid requests.
Value JsonRpc::errorAnswer(const Value& id, std::string_view errorName, Value data) const {
  const ErrorObject& object = errors_->objectOrInternal(errorName);
  ValueMap error;
  error.reserve(3);
  error.set(keys_->errorCode, object.code);
  error.set(keys_->errorMessage, object.message);
  error.set(keys_->errorData, std::move(data));
  ValueMap m;
  m.reserve(3);
  m.set(keys_->jsonrpc, kVersion);
  m.set(keys_->error, std::move(error));
  if (object.code != -32700 && object.code != -32600) m.set(keys_->id, id);
  return m;
}

std::string JsonRpc::encodeRpc(Constructor constructor, std::string_view method, Value params,
                               std::optional<int64_t> id) const {
  switch (constructor) {
    case Constructor::Notification:
      return encode(notification(method, std::move(params)));
    case Constructor::Request:
      return encode(request(method, std::move(params), id));
  }
  throw Error("Function cannot be found");
}

std::string JsonRpc::encode(const Value& message) const {
  return framing_ == Framing::Cbor ? encodeCbor(message) : toJson(message);
}

std::optional<Value> JsonRpc::decode(std::string_view framed) const {
  return framing_ == Framing::Cbor ? decodeCbor(framed) : parseJson(framed);
}

std::optional<Value> JsonRpc::serverResponseText(const MethodTable& methods,
                                                 std::string_view jsonText) const {
  std::optional<Value> message = parseJson(jsonText);
  if (!message) return errorAnswer({}, kParseError, jsonErrorMessage(jsonText));
  return serverResponse(methods, *message);
}

std::optional<Value> JsonRpc::serverResponse(const MethodTable& methods,
                                             const Value& message) const {
  if (!message.isList() || message.asList().empty()) return answerOne(methods, message);
  if (message.size() > kMaxBatchSize) {
    return errorAnswer({}, kInvalidRequest,
                       Value(fmt::format("batch of more than {} messages", kMaxBatchSize)));
  }
  ValueList answers;
  for (const Value& element : message.asList())
    if (std::optional<Value> answer = answerOne(methods, element))
      answers.push_back(std::move(*answer));
  if (answers.empty()) return std::nullopt;
  return Value(std::move(answers));
}

std::optional<std::string> JsonRpc::respond(const MethodTable& methods,
                                            std::string_view framed) const {
  std::optional<Value> answer;
  if (framing_ == Framing::Json) {
    answer = serverResponseText(methods, framed);
  } else if (std::optional<Value> message = decodeCbor(framed)) {
    answer = serverResponse(methods, *message);
  } else {
    answer = errorAnswer({}, kParseError, "CBOR item not well-formed");
  }
  if (!answer) return std::nullopt;
  return encode(*answer);
}

// One message, or one element of a batch.
std::optional<Value> JsonRpc::answerOne(const MethodTable& methods, const Value& message) const {
  const ValueMap* m = message.isMap() ? &message.asMap() : nullptr;
  const Value* version = m ? m->find(keys_->jsonrpc) : nullptr;
  const Value* method = m ? m->find(keys_->method) : nullptr;
  const Value* id = m ? m->find(keys_->id) : nullptr;
  const Value* params = m ? m->find(keys_->params) : nullptr;
  if (!m || !version || !isVersion(*version) || !method || !method->isText() ||
      (id && !isPositiveNumber(*id)) || (params && !params->isList() && !params->isMap())) {
    return errorAnswer({}, kInvalidRequest, quoted(message));
  }
  Value idValue = id ? *id : Value();

  auto handler = methods.find(method->asText());
  if (handler == methods.end()) return errorAnswer(idValue, kMethodNotFound, {});

  // Answers are built after the handler is left: a handler may run inside a
  // coroutine, and nothing may suspend inside a catch block.
  ValueList results;
  std::optional<std::string> failureName;
  Value failureData;
  bool failed = false;
  try {
    results = handler->second(params ? *params : Value::list());
  } catch (const MethodFailure& failure) {
    failed = true;
    failureName = failure.errorName();
    failureData = failure.data();
  } catch (const std::exception& e) {
    failed = true;
    failureName = std::string(kInternalError);
    failureData = std::string(e.what());
  }
  if (failed) return errorAnswer(idValue, failureName ? *failureName : kInvalidParams, failureData);
  if (!id) return std::nullopt;

  Value result;
  if (results.size() == 1) {
    result = std::move(results.front());
  } else if (!results.empty()) {
    result = Value(std::move(results));
  }
  ValueMap answer;
  answer.reserve(3);
  answer.set(keys_->jsonrpc, kVersion);
  answer.set(keys_->id, std::move(idValue));
  answer.set(keys_->result, result.isNil() ? Value::list() : std::move(result));
  return Value(std::move(answer));
}

}  // namespace qd::rpc
