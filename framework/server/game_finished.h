// The timing point of a game's end, qd.GameFinished, and its record: the
// framework's game over fires it, so it sits in the framework beside the
// request points.
#pragma once

#include <string_view>
#include <vector>

#include "framework/core/trigger_data.h"

namespace qd {

class PlayerBase;
class TriggerEventClass;

struct GameFinishSpec {
  static constexpr std::string_view kRecordName = "GameFinishData";
  // The winners, in the order game over names them.
  std::vector<PlayerBase*> players{};
};
using GameFinishData = PlainRecord<GameFinishSpec>;

// The family of qd.GameFinished, and the point itself.
const TriggerEventClass& GameFinishEvent();
const TriggerEventClass& GameFinished();

}  // namespace qd
