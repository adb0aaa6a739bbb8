// Timing points of pindians, with their families and the plain record of
// one target's result.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/trigger_data.h"

namespace qd {

class Card;
class Player;
class TriggerEventClass;

// One target's side of a pindian.
struct PindianResult {
  // Given in advance or chosen; after the cards are shown, the pindian copy.
  const Card* toCard = nullptr;
  // The initiator, the target, or null.
  Player* winner = nullptr;
};

// A pindian: the initiator's card against each target's, in `tos` order.
struct PindianDataSpec {
  static constexpr std::string_view kRecordName = "PindianData";
  Player* from = nullptr;
  std::vector<Player*> tos{};
  // Given in advance (he is not asked); after the cards are shown, the
  // pindian copy of his card.
  const Card* fromCard = nullptr;
  // One entry per target; a missing one is added empty.
  std::map<const Player*, PindianResult> results{};
  // As a rule a skill name; empty for none.
  std::string reason{};
  // A listed player's card choice takes these parameters (the extra data of
  // "choose_cards_skill"; `defaultReply` the id he plays on no answer).
  std::map<const Player*, Value> expandCards{};
  // The pindian copies the record owns: a virtual card of the same kind
  // with the card's suit and number and its effective id as the single
  // sub-card. Numbers change on them, never on the real cards.
  std::vector<std::shared_ptr<Card>> copies{};
};
using PindianData = PlainRecord<PindianDataSpec>;

// The pindian copy of the card, owned by the record.
const Card* makePindianCopy(PindianDataSpec& data, const Card& card);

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
