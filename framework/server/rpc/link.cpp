// The child's end of the link: message reading in both framings, the serve
// loop and the blocking outbound call.
#include "framework/server/rpc/link.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <utility>

namespace qd::rpc {

namespace {

CborDecodeOptions linkCborOptions() {
  CborDecodeOptions options;
  options.limits.maxBytes = Link::kFrameLimit;
  return options;
}

}  // namespace

Link::Link(Framing framing, Transport& transport)
    : rpc_(framing), transport_(&transport), cbor_(linkCborOptions()) {}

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
    // Drop the lines already read before the buffer grows.
    if (lineStart_ > 0 && lineStart_ * 2 >= lineBuffer_.size()) {
      lineBuffer_.erase(0, lineStart_);
      scanned_ -= lineStart_;
      lineStart_ = 0;
    }
    lineBuffer_ += *bytes;
  } else {
    cbor_.feed(*bytes);
  }
  return true;
}

std::optional<Link::Inbound> Link::readMessage() {
  if (finished_) return std::nullopt;
  return rpc_.framing() == Framing::Json ? readLine() : readCborItem();
}

std::optional<Link::Inbound> Link::readLine() {
  const JsonLimits limits{.maxBytes = kFrameLimit};
  auto refuseLong = [&] {
    send(rpc_.responseError(Value(), kParseError,
                            Value(fmt::format("line longer than {} bytes", kFrameLimit))));
  };
  while (!finished_) {
    // Only the bytes that arrived since the last look are searched.
    const size_t end = lineBuffer_.find('\n', scanned_);
    if (end == std::string::npos) {
      scanned_ = lineBuffer_.size();
      if (!skippingLine_ && scanned_ - lineStart_ > kFrameLimit) {
        refuseLong();
        skippingLine_ = true;
      }
      // The start of an over-long line is not kept.
      if (skippingLine_) {
        lineBuffer_.clear();
        lineStart_ = scanned_ = 0;
      }
      if (fill()) continue;
      // A last line without its line break still counts.
      if (lineStart_ == lineBuffer_.size()) return std::nullopt;
      lineBuffer_ += '\n';
      continue;
    }
    std::string_view line(lineBuffer_.data() + lineStart_, end - lineStart_);
    lineStart_ = scanned_ = end + 1;
    if (skippingLine_) {
      skippingLine_ = false;
      continue;
    }
    if (line.size() > kFrameLimit) {
      refuseLong();
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    JsonParse parsed = parseJsonReporting(line, limits);
    if (parsed.value) {
      std::vector<MessageId> ids = rpc_.messageIds(*parsed.value, line);
      return Inbound{*std::move(parsed.value), std::move(ids)};
    }
    send(rpc_.responseError(Value(), kParseError, Value(parsed.error)));
  }
  return std::nullopt;
}

std::optional<Link::Inbound> Link::readCborItem() {
  while (!finished_) {
    Value item;
    switch (cbor_.next(&item)) {
      case CborStreamReader::Status::Item: {
        std::vector<MessageId> ids = rpc_.messageIds(item, cbor_.lastItem());
        return Inbound{std::move(item), std::move(ids)};
      }
      case CborStreamReader::Status::NeedMore:
        if (fill()) continue;
        if (cbor_.buffered() > 0) {
          send(rpc_.responseError(Value(), kParseError, Value("input ended inside a CBOR item")));
        }
        return std::nullopt;
      case CborStreamReader::Status::Error:
        send(rpc_.responseError(Value(), kParseError, Value(std::string(cbor_.errorReason()))));
        if (cbor_.errorResynced()) continue;
        // No way to find the next message: stop reading for good. The
        // parent cannot answer a log call any more, so the line goes to
        // standard error.
        std::fprintf(stderr, "[RPC] %.*s, the stream cannot be resynchronised\n",
                     static_cast<int>(cbor_.errorReason().size()), cbor_.errorReason().data());
        broken_ = true;
        inputEnded_ = true;
        finished_ = true;
        return std::nullopt;
    }
  }
  return std::nullopt;
}

bool Link::isAnswer(const Value& message) const {
  if (!message.isMap()) return false;
  const Value version = message.get(rpc_.keyJsonrpc());
  if (!version.isText() || version.asText() != kVersion) return false;
  return !message.get(rpc_.keyMethod()).isText();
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

bool Link::claimAnswer(const Pending& me, const Value& message, const MessageId& id) {
  if (!isAnswer(message)) return false;
  // The waiting call of that id, innermost first; an outer one keeps its
  // answer until the calls nested in it have returned. Ids compare by value:
  // an integral real (a CBOR float 1.0) is the integer.
  for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
    if ((*it)->id == id && !(*it)->kept) {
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
  Pending me{MessageId(request.get(rpc_.keyId())), std::string(method), &paramList};
  pending_.push_back(&me);
  struct Pop {
    std::vector<Pending*>& stack;
    ~Pop() { stack.pop_back(); }
  } pop{pending_};

  send(request);
  for (;;) {
    if (me.kept) return finishCall(me, *me.kept);
    if (finished_) return std::nullopt;
    if (!waiting_.empty() && serving_ < kMaxServeDepth) {
      // Messages that arrived while the stack was full come first.
      const Inbound next = std::move(waiting_.front());
      waiting_.pop_front();
      serveOne(next);
      continue;
    }
    std::optional<Inbound> message = readMessage();
    if (!message) return std::nullopt;
    if (message->message.isList() && message->message.size() > 0) {
      // A batch may carry answers to waiting calls among its requests: those
      // go to their calls, the rest is served as a batch.
      const ValueList& elements = message->message.asList();
      ValueList rest;
      std::vector<MessageId> restIds;
      for (size_t i = 0; i < elements.size(); ++i) {
        if (claimAnswer(me, elements[i], message->ids[i])) continue;
        rest.push_back(elements[i]);
        restIds.push_back(message->ids[i]);
      }
      if (rest.empty()) continue;
      *message = Inbound{Value(std::move(rest)), std::move(restIds)};
    } else if (claimAnswer(me, message->message, message->ids[0])) {
      continue;
    }
    if (serving_ >= kMaxServeDepth || !waiting_.empty()) {
      waiting_.push_back(std::move(*message));
      continue;
    }
    serveOne(*message);
  }
}

void Link::serveOne(const Inbound& inbound) {
  ++serving_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{serving_};
  std::optional<std::string> answer = rpc_.respondTo(methods_, inbound.message, inbound.ids);
  if (!answer) return;
  if (rpc_.framing() == Framing::Json) *answer += '\n';
  transport_->write(*answer);
}

void Link::serve() {
  while (!finished_) {
    if (!waiting_.empty()) {
      const Inbound next = std::move(waiting_.front());
      waiting_.pop_front();
      serveOne(next);
      continue;
    }
    std::optional<Inbound> message = readMessage();
    if (!message) return;
    serveOne(*message);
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
