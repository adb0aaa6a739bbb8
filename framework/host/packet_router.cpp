// The packet audit installed on a host room for a while.
#include "framework/host/packet_router.h"

#include <utility>

namespace qd {

ScopedPacketAudit::ScopedPacketAudit(std::shared_ptr<PacketAuditPoint> point, PacketAudit& audit)
    : point_(std::move(point)), previous_(point_->audit_) {
  point_->audit_ = &audit;
}

ScopedPacketAudit::~ScopedPacketAudit() { point_->audit_ = previous_; }

}  // namespace qd
