// The local host's in-process client and its log lines.
#include "framework/host/local/client_recorder.h"

#include <fmt/format.h>

#include <exception>

#include "framework/client/client_base.h"
#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/host/host_services.h"

namespace qd {

// Runs a game client inside the process and turns its game log into plain lines. onRequest,
// onNotify and feed all end in deliver, which hands one packet to the client; the client shows its
// log through the UI callback, where each GameLog text is counted, stripped and passed to the
// sink. An exception from a packet is counted and logged there, and record() reads the replay from
// the client object.
std::string stripMarkup(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&lt;", "<"},  {"&gt;", ">"},   {"&quot;", "\""},
      {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"},
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '<') {
      const size_t end = text.find('>', i);
      // A "<" that is never closed drops the rest of the text: "a<b" gives "a".
      if (end == std::string_view::npos) break;
      i = end + 1;
      continue;
    }
    if (c == '&') {
      bool replaced = false;
      // Decoded text is not scanned again, so "&amp;lt;" gives "&lt;" and not "<". An "&" that
      // starts none of these entities is copied as it is.
      for (const auto& [entity, plain] : kEntities) {
        if (text.substr(i).starts_with(entity)) {
          out += plain;
          i += entity.size();
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    out += (c == '\n' || c == '\r') ? ' ' : c;
    ++i;
  }
  return out;
}

std::string recordFileName(std::string_view label) {
  std::string out;
  out.reserve(label.size());
  for (size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    if (c == '/') {
      out += "%2f";
    } else if (c == '\\') {
      out += "%5c";
    } else if (c == '%') {
      // Escaping "%" keeps labels apart: "a/b" becomes "a%2fb", while the label "a%2fb" becomes
      // "a%252fb".
      out += "%25";
    } else if (c == '.' && i == 0) {
      // One escaped dot is enough: ".." becomes "%2e.", which names no parent folder.
      out += "%2e";
    } else if (c == '\0') {
      out += "%00";
    } else {
      out += c;
    }
  }
  return out.empty() ? std::string("record") : out;
}

ClientRecorder::ClientRecorder(int selfId, std::string screenName, LineSink sink)
    : client_(selfId, std::move(screenName)), sink_(std::move(sink)) {
  // Set before CreateClient, so that a line shown during creation is caught too. It captures this,
  // so the recorder must not move.
  client_.ui().cb = [this](std::string_view command, const Value& data) {
    if (command != "GameLog" || !data.isText()) return;
    ++lines_;
    if (sink_) sink_(stripMarkup(data.asText()));
  };
  CreateClient(client_);
}

ClientRecorder::~ClientRecorder() = default;

void ClientRecorder::onRequest(NativeServerPlayer&, std::string_view command,
                               std::string_view data) {
  deliver(command, data, /*isRequest=*/true);
}

void ClientRecorder::onNotify(NativeServerPlayer&, std::string_view command,
                              std::string_view data) {
  deliver(command, data, /*isRequest=*/false);
}

void ClientRecorder::feed(std::string_view command, const Value& data) {
  deliver(command, encodeCbor(data), /*isRequest=*/false);
}

void ClientRecorder::deliver(std::string_view command, std::string_view data, bool isRequest) {
  std::optional<std::string> failure;
  try {
    // Both guards end with the try block, so they are undone before the warning is logged, also
    // when the client throws.
    RoomInstanceGuard noServerRoom(nullptr);
    SelfGuard self(ClientSelf());
    // Set on whichever client object is current: a packet may replace it.
    if (auto* client = dynamic_cast<ClientBase*>(client_.clientHolder().current.get());
        client && seesAllCards_)
      client->setSeesAllCards(true);
    ClientCallback(client_, command, data, isRequest);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure) {
    ++failures_;
    hostServices().qWarning(fmt::format("The local client failed on {}: {}", command, *failure));
  }
}

std::optional<ClientRecorder::Record> ClientRecorder::record() {
  if (!client_.clientHolder().current) return std::nullopt;
  ClientEntryScope scope(client_);
  auto* client = dynamic_cast<ClientBase*>(&scope.client());
  // A usable record is a list of at least 10 entries with the label at index 1; anything else
  // counts as no record.
  if (!client || !client->record.isList() || client->record.size() < 10) return std::nullopt;
  return Record{encodeCbor(client->record), client->record.at(1).textOr("")};
}

}  // namespace qd
