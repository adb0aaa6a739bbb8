// The timing-class descriptors of the pindian module.
#include "ovra/core/events/pindian.h"

#include "ovra/core/card.h"
#include "ovra/core/events/timing_class.h"

namespace qd {

// Defines the descriptors of the pindian points and makes a record's own copy of a card. The copy
// is stored in `copies`, so the returned raw pointer holds as long as the record keeps that entry.
const Card* makePindianCopy(PindianDataSpec& data, const Card& card) {
  std::shared_ptr<Card> copy = card.clone(card.suit, card.number);
  // Without an effective id the copy keeps whatever sub-cards clone() gave it.
  if (std::optional<int> id = card.getEffectiveId()) copy->subcards = {*id};
  data.copies.push_back(copy);
  return copy.get();
}

QD_TIMING_CLASS(PindianEvent, "PindianEvent", TriggerEvent::klass())
QD_TIMING_CLASS(StartPindian, "qd.StartPindian", PindianEvent())
QD_TIMING_CLASS(PindianCardsDisplaying, "qd.PindianCardsDisplaying", PindianEvent())
QD_TIMING_CLASS(PindianCardsDisplayed, "qd.PindianCardsDisplayed", PindianEvent())
QD_TIMING_CLASS(PindianFinished, "qd.PindianFinished", PindianEvent())
QD_TIMING_CLASS(SinglePindianEvent, "SinglePindianEvent", TriggerEvent::klass())
QD_TIMING_CLASS(PindianResultConfirmed, "qd.PindianResultConfirmed", SinglePindianEvent())

}  // namespace qd
