// Playing a replay record back through the client's packet entry.
#include <fmt/format.h>

#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/host/host_services.h"

namespace qd {

namespace {

// Feeds a stored record to the client packet by packet: three opening packets, two of them filled
// from the header, then one for each valid entry after the first ten slots. A packet that fails in
// feed() does not stop the ones behind it; its error is kept and logged at the end.
constexpr size_t kHeaderFields = 10;

// One packet as the host would hand it over; the error text when it failed.
std::string feed(NativeClient& client, std::string_view command, std::string_view payload,
                 bool isRequest) {
  try {
    ClientCallback(client, command, payload, isRequest);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace

bool replayRecord(NativeClient& client, const Value& record, const PacketFeed& feedPacket) {
  if (!record.isList() || record.size() < kHeaderFields || !record.at(2).isText() ||
      !record.at(3).isText() || !client.clientHolder().current)
    return false;
  {
    // Set before the first packet, because reconnect() and observe() start a new recording unless
    // the client is replaying.
    ClientEntryScope scope(client);
    scope.client().setReplaying(true);
  }
  std::vector<std::string> failures;
  const auto play = [&](std::string_view command, std::string_view payload, bool isRequest) {
    // A caller's feedPacket takes over delivery, so its exceptions pass straight out and add
    // nothing to failures.
    if (feedPacket) {
      feedPacket(command, payload, isRequest);
      return;
    }
    std::string why = feed(client, command, payload, isRequest);
    if (!why.empty()) failures.push_back(fmt::format("{}: {}", command, why));
  };
  play("Setup", record.at(3).asText(), false);
  play("EnterRoom", record.at(2).asText(), false);
  play("StartGame", encodeCbor(Value{}), false);
  const ValueList& items = record.asList();
  for (size_t i = kHeaderFields; i < items.size(); ++i) {
    const Value& entry = items[i];
    if (!entry.at(2).isText() || !entry.at(3).isText()) {
      // Counted from one: the entry at index 10 is reported as 11.
      failures.push_back(fmt::format("entry {} is no packet", i + 1));
      continue;
    }
    play(entry.at(2).asText(), entry.at(3).asText(), entry.at(1).truthy());
  }
  for (const std::string& why : failures) hostServices().qWarning("replay: " + why);
  return true;
}

}  // namespace qd
