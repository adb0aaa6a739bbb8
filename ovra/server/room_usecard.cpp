// The room's card-use and card-effect actions: each runs a record through
// its executor; the caller reads the outcome from its record or spec.
#include "ovra/core/engine.h"
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"

namespace qd {

void Room::doCardEffect(const RecordRef<CardEffectRecord>& effect) {
  (void)runAction(*logic, executor::CardEffect(), effect);
}

void Room::useCard(CardUseData& use) {
  auto record = makeRecord<CardUseRecord>(logic->recordPool(), use);
  (void)runAction(*logic, executor::UseCard(), record);
  // The caller reads the outcome from its own data.
  use = *record;
}

std::optional<CardUseData> Room::useVirtualCard(std::string_view name, Player& from,
                                                std::span<Player* const> tos,
                                                const UseVirtualCardParams& params) {
  std::optional<std::string> skill;
  if (!params.skillName.empty()) skill = params.skillName;
  std::shared_ptr<Card> card =
      rulesetEngine().cloneCard(name, std::nullopt, std::nullopt, std::move(skill));
  if (!card || from.prohibitUse(*card)) return std::nullopt;
  CardUseData use{.from = &from};
  for (Player* to : tos)
    if (to && !from.isProhibited(*to, *card)) use.addTarget(*to);
  if (use.tos.empty()) return std::nullopt;
  card->addSubcards(params.subcards);
  use.card = std::move(card);
  use.extraUse = params.extraUse;
  use.extra_data = params.extraData;
  useCard(use);
  return use;
}

void Room::responseCard(RespondCardData& response) {
  auto record = makeRecord<RespondCardRecord>(logic->recordPool(), response);
  (void)runAction(*logic, executor::RespondCard(), record);
  response = *record;
}

}  // namespace qd
