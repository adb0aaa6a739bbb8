// A stand-in for the room's actions for tests: every action interface
// inert (nothing done, empty results) behind one handle, answering a choice
// or option box with its first text; tests override what they watch.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/error.h"
#include "framework/server/request.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/ai/inert_room_actions.h"

namespace qd::testing {

class RoomActionsDouble : public InertRoomActions {
 public:
  explicit RoomActionsDouble(const AbstractRoom* room = nullptr) : InertRoomActions(room) {}

  // Where a test watches no answer, the first offered text and a general
  // put back stand for a room that went on.
  bool returnToGeneralPile(std::vector<std::string>&, std::string_view) override { return true; }
  std::string askToChoice(Player&, const AskToChoiceParams& params) override {
    return params.choices.empty() ? std::string() : params.choices.front();
  }
  std::string askToOption(Player&, const AskToOptionParams& params) override {
    return params.options.empty() ? std::string() : params.options.front();
  }
};

}  // namespace qd::testing
