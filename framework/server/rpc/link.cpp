// The child's end of the link: message reading in both framings, the serve
// loop and the blocking outbound call.
#include "framework/server/rpc/link.h"

#include <fmt/format.h>

#include <cstdio>
#include <utility>

namespace qd::rpc {

Link::Link(Framing framing, Transport& transport) : rpc_(framing), transport_(&transport) {}

void Link::send(const Value& message) {
  std::string bytes = rpc_.encode(message);
  if (rpc_.framing() == Framing::Json) bytes += '\n';
  transport_->write(bytes);
}

void Link::notify(std::string_view method, ValueList params) {
  send(rpc_.notification(method, Value(std::move(params))));
}

bool Link::fill() {
  if (inputEnded_) return false;
  std::optional<std::string> bytes = transport_->readSome();
  if (!bytes) {
    inputEnded_ = true;
    return false;
  }
  if (rpc_.framing() == Framing::Json) {
    lineBuffer_ += *bytes;
  } else {
    cbor_.feed(*bytes);
  }
  return true;
}

std::optional<Value> Link::readMessage() {
  for (;;) {
    if (finished_) return std::nullopt;
    if (rpc_.framing() == Framing::Json) {
      const size_t end = lineBuffer_.find('\n');
      if (end == std::string::npos) {
        if (fill()) continue;
        // A last line without its line break still counts.
        if (lineBuffer_.empty()) return std::nullopt;
        lineBuffer_ += '\n';
        continue;
      }
      std::string line = lineBuffer_.substr(0, end);
      lineBuffer_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      JsonParse parsed = parseJsonReporting(line);
      if (parsed.value) return std::move(parsed.value);
      send(rpc_.responseError(Value(), kParseError, Value(parsed.error)));
      continue;
    }
    Value item;
    switch (cbor_.next(&item)) {
      case CborStreamReader::Status::Item:
        return item;
      case CborStreamReader::Status::NeedMore:
        if (!fill()) return std::nullopt;
        continue;
      case CborStreamReader::Status::Error:
        if (cbor_.errorResynced()) {
          send(rpc_.responseError(Value(), kParseError, Value("undecodable CBOR item")));
          continue;
        }
        // No way to find the next message: stop reading for good. The
        // parent cannot answer a log call any more, so the line goes to
        // standard error.
        std::fprintf(stderr, "[RPC] malformed CBOR input, the stream cannot be resynchronised\n");
        broken_ = true;
        inputEnded_ = true;
        finished_ = true;
        return std::nullopt;
    }
  }
}

std::optional<int64_t> Link::answerId(const Value& message) const {
  if (!message.isMap()) return std::nullopt;
  const Value version = message.get(rpc_.keyJsonrpc());
  if (!version.isText() || version.asText() != kVersion) return std::nullopt;
  if (message.get(rpc_.keyMethod()).isText()) return std::nullopt;
  const Value id = message.get(rpc_.keyId());
  if (!id.isInt()) return std::nullopt;
  return id.asInt();
}

std::string Link::errorText(const Pending& call, const Value& error) const {
  std::string params;
  try {
    params = toJson(*call.params);
  } catch (const std::exception&) {
    params = "?";
  }
  return fmt::format("method={} params={} ec={} msg={}", call.method, params,
                     error.get(rpc_.keyErrorCode()).intOr(0),
                     error.get(rpc_.keyErrorMessage()).textOr(""));
}

std::optional<Value> Link::finishCall(const Pending& call, const Value& answer) {
  const Value error = answer.get(rpc_.keyError());
  if (!error.isNil()) {
    logWarning("RPC call error: " + errorText(call, error));
    return std::nullopt;
  }
  return answer.get(rpc_.keyResult());
}

bool Link::claimAnswer(const Pending& me, const Value& message) {
  const std::optional<int64_t> id = answerId(message);
  if (!id) return false;
  // The waiting call of that id, innermost first; an outer one keeps its
  // answer until the calls nested in it have returned.
  for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
    if ((*it)->id == *id && !(*it)->kept) {
      (*it)->kept = message;
      return true;
    }
  }
  const Value error = message.get(rpc_.keyError());
  if (error.isNil()) return false;
  logCritical("RPC call error, but id is not same: " + errorText(me, error));
  return true;
}

std::optional<Value> Link::call(std::string_view method, ValueList params) {
  // After "bye" nothing is read, so no call could get its answer.
  if (finished_) return std::nullopt;
  const Value paramList(std::move(params));
  const Value request = rpc_.request(method, paramList);
  Pending me{request.get(rpc_.keyId()).asInt(), std::string(method), &paramList};
  pending_.push_back(&me);
  struct Pop {
    std::vector<Pending*>& stack;
    ~Pop() { stack.pop_back(); }
  } pop{pending_};

  send(request);
  for (;;) {
    if (me.kept) return finishCall(me, *me.kept);
    std::optional<Value> message = readMessage();
    if (!message) return std::nullopt;
    if (message->isList() && message->size() > 0) {
      // A batch may carry answers to waiting calls among its requests: those
      // go to their calls, the rest is served as a batch.
      ValueList rest;
      for (const Value& element : message->asList()) {
        if (!claimAnswer(me, element)) rest.push_back(element);
      }
      if (rest.empty()) continue;
      *message = Value(std::move(rest));
    } else if (claimAnswer(me, *message)) {
      continue;
    }
    if (std::optional<Value> answer = rpc_.serverResponse(methods_, *message)) send(*answer);
  }
}

void Link::serve() {
  while (!finished_) {
    std::optional<Value> message = readMessage();
    if (!message) return;
    if (std::optional<Value> answer = rpc_.serverResponse(methods_, *message)) send(*answer);
  }
}

void Link::logLine(std::string_view method, std::string text) {
  if (logging_) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  logging_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{logging_};
  (void)call(method, ValueList{Value(std::move(text))});
}

}  // namespace qd::rpc
