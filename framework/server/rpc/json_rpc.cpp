// JSON-RPC 2.0 message layer: builders, error registry, ids, and the answer
// to inbound messages and batches.
#include "framework/server/rpc/json_rpc.h"

#include <algorithm>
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

// Ids past the signed 64-bit range: both decoders give them as reals, which
// a token read again can make exact.
bool mayBeWideInteger(const Value& id) {
  return id.isNumber() && id.asNumber() >= 0x1p63 && id.asNumber() <= 0x1p64;
}

// Finds, in a JSON text, the unsigned integer tokens past the signed range
// that stand as "id" of the message or of each element of a batch. It only
// scans (nothing is built).
class WideIdScan : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit WideIdScan(size_t messages) : ids(messages) {}

  std::vector<std::optional<uint64_t>> ids;

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t u) override {
    if (idNext_ && u > static_cast<uint64_t>(INT64_MAX) && element_ < ids.size()) ids[element_] = u;
    return scalar();
  }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool string(string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }
  bool start_object(std::size_t) override { return open(); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override {
    if (depth_ == 0) batch_ = true;
    return open();
  }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    idNext_ = k == "id" && depth_ == (batch_ ? 2 : 1);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool open() {
    idNext_ = false;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return scalar();
  }
  // A value ended; at the top of a batch, so did an element.
  bool scalar() {
    idNext_ = false;
    if (batch_ && depth_ == 1) ++element_;
    return true;
  }

  int depth_ = 0;
  bool batch_ = false;
  bool idNext_ = false;
  size_t element_ = 0;
};

// Walks the heads of a CBOR item that has decoded already, to find the
// unsigned integers that its value holds only as reals. Any surprise stops
// the walk; what was found until then stands.
class CborHeads {
 public:
  explicit CborHeads(std::string_view bytes) : bytes_(bytes) {}

  // The unsigned id of the message, or of each element of a batch.
  std::vector<std::optional<uint64_t>> wideIds(size_t messages, uint64_t idKey) {
    std::vector<std::optional<uint64_t>> ids(messages);
    const size_t start = pos_;
    const std::optional<Head> top = head();
    if (!top) return ids;
    if (top->major != 4) {
      pos_ = start;
      (void)message(idKey, ids[0]);
      return ids;
    }
    for (size_t i = 0; i < messages && more(*top, i); ++i)
      if (!message(idKey, ids[i])) break;
    return ids;
  }

 private:
  static constexpr int kMaxDepth = kMaxValueDepth + 8;
  static constexpr uint8_t kIndefinite = 31;

  struct Head {
    uint8_t major;
    uint8_t info;
    uint64_t arg;
  };

  std::optional<Head> head() {
    if (pos_ >= bytes_.size()) return std::nullopt;
    const auto first = static_cast<uint8_t>(bytes_[pos_++]);
    Head h{static_cast<uint8_t>(first >> 5), static_cast<uint8_t>(first & 31), first & 31u};
    if (h.info >= 24 && h.info <= 27) {
      const size_t size = size_t{1} << (h.info - 24);
      if (bytes_.size() - pos_ < size) return std::nullopt;
      h.arg = 0;
      for (size_t i = 0; i < size; ++i) h.arg = h.arg << 8 | static_cast<uint8_t>(bytes_[pos_++]);
    } else if (h.info > 27 && h.info != kIndefinite) {
      return std::nullopt;
    }
    return h;
  }

  // Whether a container holds an i-th member; an indefinite one ends at its
  // break, which this consumes.
  bool more(const Head& container, uint64_t i) {
    if (container.info != kIndefinite) return i < container.arg;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\xff') {
      ++pos_;
      return false;
    }
    return pos_ < bytes_.size();
  }

  bool skip(int depth = 0) {
    if (depth > kMaxDepth) return false;
    const std::optional<Head> h = head();
    if (!h) return false;
    switch (h->major) {
      case 2:
      case 3:
        if (h->info != kIndefinite) {
          if (bytes_.size() - pos_ < h->arg) return false;
          pos_ += h->arg;
          return true;
        }
        [[fallthrough]];
      case 4:
      case 5: {
        // Every member takes a byte at least, which bounds the loop.
        const uint64_t per = h->major == 5 ? 2 : 1;
        if (h->info != kIndefinite && h->arg > (bytes_.size() - pos_) / per) return false;
        for (uint64_t i = 0; more(*h, i); ++i)
          for (uint64_t m = 0; m < per; ++m)
            if (!skip(depth + 1)) return false;
        return true;
      }
      case 6:
        return skip(depth + 1);
      default:  // integers and simple values; a lone break is no item
        return h->info != kIndefinite;
    }
  }

  // One message: a map whose member `idKey` may hold an unsigned integer.
  // Anything else is skipped.
  bool message(uint64_t idKey, std::optional<uint64_t>& id) {
    const size_t start = pos_;
    const std::optional<Head> map = head();
    if (!map) return false;
    if (map->major != 5) {
      pos_ = start;
      return skip();
    }
    for (uint64_t i = 0; more(*map, i); ++i) {
      const size_t keyStart = pos_;
      const std::optional<Head> key = head();
      if (!key) return false;
      if (key->major == 0 && key->arg == idKey) {
        const size_t valueStart = pos_;
        const std::optional<Head> value = head();
        if (!value) return false;
        if (value->major == 0) {
          id = value->arg > static_cast<uint64_t>(INT64_MAX) ? std::optional(value->arg)
                                                             : std::nullopt;
          continue;
        }
        pos_ = valueStart;
      } else {
        pos_ = keyStart;
        if (!skip()) return false;
      }
      if (!skip()) return false;
    }
    return true;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
};

void appendCborHead(std::string& out, uint8_t major, uint64_t n) {
  const auto lead = static_cast<char>(major << 5);
  if (n < 24) {
    out += static_cast<char>(lead | static_cast<char>(n));
    return;
  }
  // Additional information 24 + k: the argument follows in 2^k bytes.
  const int k = n <= 0xff ? 0 : n <= 0xffff ? 1 : n <= 0xffffffff ? 2 : 3;
  out += static_cast<char>(lead | static_cast<char>(24 + k));
  for (int i = (1 << k) - 1; i >= 0; --i) out += static_cast<char>(n >> (8 * i));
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
  // The code is always there in this type; an empty message is a missing one.
  if (object.message.empty())
    throw Error("error_code and error_message are required in an error_object");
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

// ---- MessageId ----

MessageId::MessageId(const Value& id) {
  if (id.isInt())
    v_ = id.asInt();
  else if (id.isNumber())
    v_ = id.asNumber();
  else if (id.isText())
    v_ = id.asText();
}

MessageId MessageId::exactInteger(uint64_t id) {
  MessageId m;
  if (id <= static_cast<uint64_t>(INT64_MAX))
    m.v_ = static_cast<int64_t>(id);
  else
    m.v_ = id;
  return m;
}

std::optional<uint64_t> MessageId::wideInteger() const {
  if (const uint64_t* u = std::get_if<uint64_t>(&v_)) return *u;
  return std::nullopt;
}

bool operator==(const MessageId& a, const MessageId& b) {
  // An integral real within 64 bits becomes the integer it equals.
  auto normal = [](auto v) {
    if (const double* d = std::get_if<double>(&v); d && std::floor(*d) == *d) {
      if (*d >= -0x1p63 && *d < 0x1p63)
        v = static_cast<int64_t>(*d);
      else if (*d >= 0x1p63 && *d < 0x1p64)
        v = static_cast<uint64_t>(*d);
    }
    return v;
  };
  return normal(a.v_) == normal(b.v_);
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
  return answerAll(methods, message, messageIds(message, {}), nullptr);
}

std::optional<std::string> JsonRpc::respond(const MethodTable& methods,
                                            std::string_view framed) const {
  std::optional<Value> message = decode(framed);
  if (message) return respondTo(methods, *message, messageIds(*message, framed));
  return encode(errorAnswer({}, kParseError,
                            framing_ == Framing::Json ? jsonErrorMessage(framed)
                                                      : std::string("CBOR item not well-formed")));
}

std::vector<MessageId> JsonRpc::messageIds(const Value& message, std::string_view framed) const {
  const bool batch = message.isList() && !message.asList().empty();
  std::vector<MessageId> ids;
  bool wide = false;
  auto add = [&](const Value& m) {
    const Value id = m.get(keys_->id);
    wide = wide || mayBeWideInteger(id);
    ids.emplace_back(id);
  };
  if (batch) {
    ids.reserve(message.size());
    for (const Value& element : message.asList()) add(element);
  } else {
    add(message);
  }
  if (!wide || framed.empty()) return ids;

  std::vector<std::optional<uint64_t>> exact;
  if (framing_ == Framing::Json) {
    WideIdScan scan(ids.size());
    nlohmann::json::sax_parse(framed.begin(), framed.end(), &scan);
    exact = std::move(scan.ids);
  } else {
    exact = CborHeads(framed).wideIds(ids.size(), static_cast<uint64_t>(keys_->id.asInt()));
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    // The token must be the one the value holds as a real.
    const Value id = (batch ? message.asList()[i] : message).get(keys_->id);
    if (exact[i] && mayBeWideInteger(id) && static_cast<double>(*exact[i]) == id.asNumber())
      ids[i] = MessageId::exactInteger(*exact[i]);
  }
  return ids;
}

std::optional<std::string> JsonRpc::respondTo(const MethodTable& methods, const Value& message,
                                              std::span<const MessageId> ids) const {
  std::vector<MessageId> answerIds;
  std::optional<Value> answer = answerAll(methods, message, ids, &answerIds);
  if (!answer) return std::nullopt;
  return encodeAnswers(*answer, answerIds);
}

std::optional<Value> JsonRpc::answerAll(const MethodTable& methods, const Value& message,
                                        std::span<const MessageId> ids,
                                        std::vector<MessageId>* answerIds) const {
  static const MessageId kNone;
  auto idAt = [&](size_t i) -> const MessageId& { return i < ids.size() ? ids[i] : kNone; };
  MessageId answerId;
  if (!message.isList() || message.asList().empty()) {
    std::optional<Value> answer = answerOne(methods, message, idAt(0), &answerId);
    if (answer && answerIds) answerIds->push_back(std::move(answerId));
    return answer;
  }
  if (message.size() > kMaxBatchSize) {
    if (answerIds) answerIds->emplace_back();
    return errorAnswer({}, kInvalidRequest,
                       Value(fmt::format("batch of more than {} messages", kMaxBatchSize)));
  }
  ValueList answers;
  for (size_t i = 0; i < message.size(); ++i) {
    if (std::optional<Value> answer = answerOne(methods, message.asList()[i], idAt(i), &answerId)) {
      answers.push_back(std::move(*answer));
      if (answerIds) answerIds->push_back(std::move(answerId));
    }
  }
  if (answers.empty()) return std::nullopt;
  return Value(std::move(answers));
}

std::string JsonRpc::encodeAnswers(const Value& answer,
                                   std::span<const MessageId> answerIds) const {
  const bool wide = std::any_of(answerIds.begin(), answerIds.end(),
                                [](const MessageId& id) { return id.wideInteger().has_value(); });
  if (!wide) return encode(answer);
  if (answer.isMap()) return encodeWithWideId(answer, *answerIds[0].wideInteger());
  const ValueList& answers = answer.asList();
  std::string out;
  if (framing_ == Framing::Json)
    out += '[';
  else
    appendCborHead(out, 4, answers.size());
  for (size_t i = 0; i < answers.size(); ++i) {
    if (framing_ == Framing::Json && i > 0) out += ',';
    const std::optional<uint64_t> id =
        i < answerIds.size() ? answerIds[i].wideInteger() : std::nullopt;
    out += id ? encodeWithWideId(answers[i], *id) : encode(answers[i]);
  }
  if (framing_ == Framing::Json) out += ']';
  return out;
}

// The answer map member by member, the id member written as the exact
// integer.
std::string JsonRpc::encodeWithWideId(const Value& answer, uint64_t id) const {
  const ValueMap& members = answer.asMap();
  std::string out;
  if (framing_ == Framing::Json)
    out += '{';
  else
    appendCborHead(out, 5, members.size());
  bool first = true;
  for (const auto& [key, value] : members) {
    const bool isId = key == keys_->id;
    if (framing_ == Framing::Json) {
      if (!first) out += ',';
      out += toJson(key.toValue());
      out += ':';
      out += isId ? std::to_string(id) : toJson(value);
    } else {
      encodeCbor(key.toValue(), out);
      if (isId)
        appendCborHead(out, 0, id);
      else
        encodeCbor(value, out);
    }
    first = false;
  }
  if (framing_ == Framing::Json) out += '}';
  return out;
}

// One message, or one element of a batch; `answerId` receives the id that
// the answer carries (none for an answer without one).
std::optional<Value> JsonRpc::answerOne(const MethodTable& methods, const Value& message,
                                        const MessageId& exactId, MessageId* answerId) const {
  *answerId = MessageId();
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
  if (id) *answerId = exactId;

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
