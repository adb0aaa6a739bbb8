// Timing points of pindians, with their families and the plain record of
// one target's result.
#pragma once

#include <string>
#include <string_view>

#include "framework/core/trigger_data.h"

namespace qd {

class Card;
class Player;
class TriggerEventClass;

// One target's result, built afresh per target: changes stay in it.
struct SinglePindianDataSpec {
  static constexpr std::string_view kRecordName = "SinglePindianData";
  Player* from = nullptr;
  Player* to = nullptr;
  const Card* fromCard = nullptr;
  const Card* toCard = nullptr;
  std::string reason{};
  // Null on equal numbers unless a skill named one.
  Player* winner = nullptr;
};
using SinglePindianData = PlainRecord<SinglePindianDataSpec>;

// The family of qd.StartPindian, qd.PindianCardsDisplaying, qd.PindianCardsDisplayed,
// qd.PindianFinished.
const TriggerEventClass& PindianEvent();
const TriggerEventClass& StartPindian();
const TriggerEventClass& PindianCardsDisplaying();
const TriggerEventClass& PindianCardsDisplayed();
const TriggerEventClass& PindianFinished();
// The family of qd.PindianResultConfirmed.
const TriggerEventClass& SinglePindianEvent();
const TriggerEventClass& PindianResultConfirmed();

}  // namespace qd
