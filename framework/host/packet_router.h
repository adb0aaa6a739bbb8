// The paths a packet to an in-process connection takes besides the host:
// the router, an in-process client that gets the connection's packets, and
// the packet audit, which sees every notification as it is sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/host/server_host.h"

namespace qd {

// Where an in-process connection's packets go: the client of a seat.
class PacketRouter {
 public:
  virtual ~PacketRouter() = default;
  // The id of the client's own player, nullopt while it has none.
  // Notifications reach a router only from the server player of this id;
  // requests always do.
  virtual std::optional<int> selfId() const = 0;
  virtual void onRequest(NativeServerPlayer& player, std::string_view command,
                         std::string_view data) = 0;
  virtual void onNotify(NativeServerPlayer& player, std::string_view command,
                        std::string_view data) = 0;
  // The client's oldest prepared reply, removed; nullopt when none is left.
  virtual std::optional<std::string> takeReply() { return std::nullopt; }
};

// Sees every notification that an in-process connection (the self-test
// host's players, the local host's connections) receives, as it arrives:
// the ruleset's audit proves with it that no connection is sent a card id
// its view may not see. While a ScopedPacketAudit lives, its audit is asked;
// with none installed nothing is.
class PacketAudit {
 public:
  virtual ~PacketAudit() = default;
  virtual void onNotify(const NativeServerPlayer& to, std::string_view command,
                        std::string_view data) = 0;
};

// Hands the notification to the installed audit, if any.
void auditNotify(const NativeServerPlayer& to, std::string_view command, std::string_view data);

// Installs an audit for its lifetime; guards nest, the previous one comes
// back.
class ScopedPacketAudit {
 public:
  explicit ScopedPacketAudit(PacketAudit& audit);
  ~ScopedPacketAudit();
  ScopedPacketAudit(const ScopedPacketAudit&) = delete;
  ScopedPacketAudit& operator=(const ScopedPacketAudit&) = delete;

 private:
  PacketAudit* previous_;
};

}  // namespace qd
