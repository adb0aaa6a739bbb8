// The installed packet audit of the in-process connections.
#include "framework/host/packet_router.h"

namespace qd {

namespace {
PacketAudit* gPacketAudit = nullptr;
}  // namespace

ScopedPacketAudit::ScopedPacketAudit(PacketAudit& audit) : previous_(gPacketAudit) {
  gPacketAudit = &audit;
}

ScopedPacketAudit::~ScopedPacketAudit() { gPacketAudit = previous_; }

void auditNotify(const NativeServerPlayer& to, std::string_view command, std::string_view data) {
  if (gPacketAudit) gPacketAudit->onNotify(to, command, data);
}

}  // namespace qd
