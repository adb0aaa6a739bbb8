// The defaults of an event room: translation, card texts and the first-choice pick.
#include "framework/server/event_room.h"

#include "framework/core/engine_base.h"
#include "framework/server/trigger_event.h"

namespace qd {

namespace {
// Takes the first choice without asking anybody.
class FirstChoice final : public TriggerChooser {
 public:
  std::string askToChoice(PlayerBase&, std::span<const std::string> choices, std::string_view,
                          std::string_view) override {
    return choices.empty() ? std::string() : choices.front();
  }
};
}  // namespace

TriggerChooser& EventRoom::triggerChooser() {
  static FirstChoice chooser;
  return chooser;
}

std::string EventRoom::translate(std::string_view key) const {
  if (EngineBase* engine = currentEngine()) return engine->translate(key);
  return std::string(key);
}

std::string EventRoom::cardLogText(int64_t cardId) const { return std::to_string(cardId); }

std::string EventRoom::cardLogText(const Object& card) const { return card.toString(); }

}  // namespace qd
