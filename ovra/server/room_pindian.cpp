// Pindians: running the pindian executor, and number changes.
#include <algorithm>

#include "framework/server/game_logic.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/events/pindian.h"
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "ovra/server/room_moves.h"
#include "ovra/server/server_player.h"

namespace qd {

// The outcome stays in the record, so whoever passed it in reads the results there after this
// returns.
void RoomMoves::pindian(const RecordRef<PindianData>& data) {
  (void)runAction(*refs_.record.logic, executor::Pindian(), data);
}

void RoomMoves::changePindianNumber(PindianData& d, Player& player, int number,
                                    std::string_view skillName) {
  // Points at the record's own card pointer, so that a copy can be put in its place. It stays null
  // for a player who is neither the initiator nor among the results; no number changes then, but
  // the log is still sent.
  const Card** slot = nullptr;
  if (&player == d.from) {
    slot = &d.fromCard;
  } else if (auto it = d.results.find(&player); it != d.results.end()) {
    slot = &it->second.toCard;
  }
  Value before = "";
  Value after = "";
  if (slot && *slot) {
    // Numbers change on the record's own copy, never on a real card.
    auto owned = std::find_if(d.copies.begin(), d.copies.end(),
                              [card = *slot](const auto& c) { return c.get() == card; });
    // The first change swaps in a copy, which becomes the last entry of copies; the iterator is
    // taken anew because adding may move the entries. A later change finds that copy and works on
    // it again.
    if (owned == d.copies.end()) {
      *slot = makePindianCopy(d, **slot);
      owned = d.copies.end() - 1;
    }
    Card& copy = **owned;
    before = copy.number;
    // The number stays within 1 to 13: 11 with +4 gives 13, and 2 with -5 gives 1. The log reports
    // the number after this limit, not the change asked for.
    copy.number = std::clamp(copy.number + number, 1, 13);
    after = copy.number;
  }
  refs_.record.sendLog({.type = "#ChangePindianNumber",
                        .to = {player.id()},
                        .arg = Value(std::string(skillName)),
                        .arg2 = before,
                        .arg3 = after,
                        .toast = true});
}

RecordRef<PindianData> ServerPlayer::pindian(std::vector<Player*> tos, std::string_view reason,
                                             const Card* fromCard) {
  // The caller gets back the very record that was run, with its results in it.
  auto data = makeRecord<PindianData>(PindianDataSpec{
      .from = this, .tos = std::move(tos), .fromCard = fromCard, .reason = std::string(reason)});
  serverRoom().moves().pindian(data);
  return data;
}

}  // namespace qd
