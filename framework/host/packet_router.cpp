// The packet audit installed on a host room for a while.
#include "framework/host/packet_router.h"

namespace qd {

ScopedPacketAudit::ScopedPacketAudit(PacketAuditPoint& point, PacketAudit& audit)
    : point_(point), previous_(point.audit_) {
  point_.audit_ = &audit;
}

ScopedPacketAudit::~ScopedPacketAudit() { point_.audit_ = previous_; }

}  // namespace qd
