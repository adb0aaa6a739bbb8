// The paths a packet to an in-process connection takes besides the host:
// the router, an in-process client that gets the connection's packets, and
// the packet audit of the connection's room, which sees every notification
// as it is sent.
#pragma once

#include <memory>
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

// Sees every notification that the in-process connections of one host room
// (the self-test host's players, the local host's connections) receive, as
// it arrives: the ruleset's audit proves with it that no connection is sent
// a card id its view may not see.
class PacketAudit {
 public:
  virtual ~PacketAudit() = default;
  virtual void onNotify(const NativeServerPlayer& to, std::string_view command,
                        std::string_view data) = 0;
};

// Where the connections of one host room hand their notifications to the
// audit installed on that room (by a ScopedPacketAudit); with none nothing
// is asked. The room owns it and gives it to every connection it takes in,
// so that a room's audit never sees another room's packets.
class PacketAuditPoint {
 public:
  PacketAuditPoint() = default;
  PacketAuditPoint(const PacketAuditPoint&) = delete;
  PacketAuditPoint& operator=(const PacketAuditPoint&) = delete;

  void notify(const NativeServerPlayer& to, std::string_view command, std::string_view data) const {
    if (audit_) audit_->onNotify(to, command, data);
  }

 private:
  friend class ScopedPacketAudit;
  PacketAudit* audit_ = nullptr;
};

// A host room whose in-process connections can be audited.
class AuditedHostRoom {
 public:
  // Shared: a guard installed on it may outlive the room.
  virtual std::shared_ptr<PacketAuditPoint> packetAudit() = 0;

 protected:
  ~AuditedHostRoom() = default;
};

// Installs an audit on one room for its lifetime; guards nest, the previous
// one comes back.
class ScopedPacketAudit {
 public:
  ScopedPacketAudit(std::shared_ptr<PacketAuditPoint> point, PacketAudit& audit);
  ~ScopedPacketAudit();
  ScopedPacketAudit(const ScopedPacketAudit&) = delete;
  ScopedPacketAudit& operator=(const ScopedPacketAudit&) = delete;

 private:
  // Kept alive by the guard: a room may go before the audit installed on it.
  std::shared_ptr<PacketAuditPoint> point_;
  PacketAudit* previous_;
};

}  // namespace qd
