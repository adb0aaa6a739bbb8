// The card-move executor: its text form and its main step.
#include "ovra/server/events/movecard.h"

#include <fmt/format.h>

#include <array>

#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "ovra/core/engine.h"
#include "ovra/server/room.h"

namespace qd {
namespace {

std::string_view areaText(CardArea area) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "Unknown",    "PlayerHand", "PlayerEquip", "PlayerJudge", "PlayerSpecial",
      "Processing", "DrawPile",   "DiscardPile", "Void"};
  const auto i = static_cast<size_t>(area);
  return i < kNames.size() ? kNames[i] : "Unknown";
}

std::string playerText(const Player* player) { return player ? player->toString() : "nil"; }

}  // namespace

MoveCardsExecutor::MoveCardsExecutor(GameLogic& logic, const EventClass& klass)
    : GameEvent(logic, klass), room_(dynamic_cast<Room*>(&logic.room())) {
  QD_CHECK(room_ != nullptr);
}

std::string MoveCardsExecutor::toString() const {
  std::string out = "<MoveCards ";
  // data() fills itself on first asking; the text form only reads it.
  auto* self = const_cast<MoveCardsExecutor*>(this);
  if (const CardsMoveBatch* batch = recordOf<CardsMoveBatch>(self->data())) {
    for (const MoveCardsData& move : batch->moves) {
      size_t i = 0;
      while (i < move.moveInfo.size()) {
        const CardArea from = move.moveInfo[i].fromArea;
        std::string cards;
        for (; i < move.moveInfo.size() && move.moveInfo[i].fromArea == from; ++i) {
          const int id = move.moveInfo[i].cardId;
          const Card* card = rulesetEngine().getCardById(id, true);
          if (!cards.empty()) cards += ", ";
          cards += card ? card->toString() : std::to_string(id);
        }
        out += fmt::format("[{}]: {} of {} => {} of {}", cards, areaText(from),
                           playerText(move.from), areaText(move.toArea), playerText(move.to));
      }
    }
  }
  return out + fmt::format(" #{}>", id());
}

Value MoveCardsExecutor::main() { return room_->runCardsMove(*this, batch()); }

}  // namespace qd
