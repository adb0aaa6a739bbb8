// The default translation and card texts of an event room.
#include "framework/server/event_room.h"

#include "framework/core/engine_base.h"

namespace qd {

std::string EventRoom::translate(std::string_view key) const {
  if (EngineBase* engine = currentEngine()) return engine->translate(key);
  return std::string(key);
}

std::string EventRoom::cardLogText(int64_t cardId) const { return std::to_string(cardId); }

}  // namespace qd
