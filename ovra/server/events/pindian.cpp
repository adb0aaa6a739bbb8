// The pindian executor's text form and steps.
#include "ovra/server/events/pindian.h"

#include <fmt/format.h>

#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "ovra/server/room.h"

namespace qd {

PindianExecutor::PindianExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass), room_(dynamic_cast<Room*>(&logic.room())) {
  QD_CHECK(room_ != nullptr);
}

std::string PindianExecutor::toString() const {
  // data() fills itself on first asking; the text form only reads it.
  auto* self = const_cast<PindianExecutor*>(this);
  const PindianData* d = recordOf<PindianData>(self->data());
  if (!d) return fmt::format("<Pindian #{}>", id());
  std::string tos;
  for (const Player* to : d->tos) {
    if (!tos.empty()) tos += ", ";
    tos += to ? to->toString() : "nil";
  }
  return fmt::format("<Pindian {}: {} => [{}] #{}>", d->reason,
                     d->from ? d->from->toString() : "nil", tos, id());
}

Value PindianExecutor::main() {
  room_->runPindian(record());
  return {};
}

void PindianExecutor::clear() { room_->clearPindian(record()); }

}  // namespace qd
