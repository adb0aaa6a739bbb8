// Judgements: running the judge executor, and retrials.
#include "framework/server/game_logic.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/events/judge.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/judge.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room_moves.h"

namespace qd {
namespace {

// Runs judgements through the judge executor and swaps the judgement card on a retrial.
// changeJudge edits the caller's live record: it brings the new card into Processing, makes it the
// record's card, logs the change and then clears the old card out of Processing. cardArg serves
// that log, casting away const to hand the card to Value::ref.
Value cardArg(const Card* card) { return Value::ref(const_cast<Card*>(card)); }

}  // namespace

void RoomMoves::judge(const RecordRef<JudgeData>& data) {
  (void)runAction(*refs_.record.logic, executor::Judge(), data);
}

void RoomMoves::changeJudge(const RetrialParams& params) {
  if (!params.card || !params.data) return;
  JudgeData::Fields& f = params.data->live();
  const std::optional<int> newId = params.card->getEffectiveId();
  // The old id must be read before f.card is overwritten below, or the replaced card could not be
  // found and moved away.
  const std::optional<int> oldId = f.card ? f.card->getEffectiveId() : std::nullopt;
  // A card without an effective id skips this move but still becomes the judgement card.
  if (newId && refs_.zones.cards().getCardArea(*newId) != CardArea::Processing) {
    refs_.actions.moveCardTo(*params.card, CardArea::Processing, nullptr,
                             {.reason = params.response ? ReasonResponse : ReasonJustMove,
                              .skillName = params.skillName});
  }
  // A filtered card belonging to the previous judgement card must not outlive the change; it stays
  // only when it is the very card being set.
  if (f.filtered.get() != params.card) f.filtered.reset();
  f.card = params.card;
  refs_.record.sendLog(
      {.type = "#ChangedJudge",
       .from = params.player ? std::optional<int64_t>(params.player->id()) : std::nullopt,
       .to = {f.who ? f.who->id() : 0},
       .arg = Value(params.skillName),
       .arg2 = cardArg(params.card)});
  // The area is asked again because the move above may not have left the card in Processing.
  if (newId && refs_.zones.cards().getCardArea(*newId) == CardArea::Processing)
    holdFilteredJudgeCard(refs_.actions, refs_.zones, f, *newId);
  if (oldId && refs_.zones.cards().getCardArea(*oldId) == CardArea::Processing) {
    const std::vector<int> old{*oldId};
    // Without exchange, or with a null or dead player, the old card goes to the discard pile.
    if (params.exchange && params.player && params.player->isAlive()) {
      refs_.actions.moveCardTo(old, CardArea::PlayerHand, params.player,
                               {.reason = ReasonJustMove, .skillName = params.skillName});
    } else {
      refs_.actions.moveCardTo(old, CardArea::DiscardPile, nullptr,
                               {.reason = ReasonJudge, .skillName = params.skillName});
    }
  }
}

}  // namespace qd
