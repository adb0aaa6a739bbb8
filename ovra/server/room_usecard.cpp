// The room's card-use, card-effect and skill-effect actions: each runs a
// record through its executor; the caller reads the outcome from its record
// or spec.
#include "framework/core/error.h"
#include "framework/server/server_room_base.h"
#include "ovra/core/engine.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/room_actions.h"
#include "ovra/server/events/game_event_wrappers.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room_uses.h"
#include "ovra/server/server_player.h"

namespace qd {

// Card uses, responses and effects each run as an executor on a record, and what runAction returns
// is discarded. Uses and responses are copied into a pooled record and copied back afterwards,
// whereas a card effect runs directly on the caller's record. A skill effect hands its new record
// back, and a virtual use builds its data and then goes through the ordinary use.
RecordRef<SkillEffectData> RoomUses::useSkill(Player& player, const Skill& skill,
                                              const std::function<bool()>& effect,
                                              SkillUseData& data) {
  QD_CHECK(record_.logic != nullptr);
  GameLogic& logic = *record_.logic;
  auto record = makeRecord<SkillEffectData>(
      logic.recordPool(),
      SkillEffectDataSpec{
          .who = &player, .skill = &skill, .skill_cb = effect, .skill_data = &data});
  // An effect that raised leaves trigger_break unset; the record tells.
  (void)runAction(logic, executor::SkillEffect(), record);
  return record;
}

void RoomUses::addQinggangTag(Player& target, AimRecord& aim) {
  auto* seat = dynamic_cast<ServerPlayer*>(&target);
  QD_CHECK(seat != nullptr);
  seat->addQinggangTag(aim);
}

// A count of zero or less leaves the mark untouched.
void RoomUses::lowerArmorNullified(Player& player, int count) {
  if (count > 0) actions_.board().removePlayerMark(player, MarkEnum::MarkArmorNullified, count);
}

void RoomUses::doCardEffect(const RecordRef<CardEffectRecord>& effect) {
  (void)runAction(*record_.logic, executor::CardEffect(), effect);
}

// While the executor runs, changes land on the record; the caller's use still shows its old
// contents until the copy back.
void RoomUses::useCard(CardUseData& use) {
  GameLogic& logic = *record_.logic;
  auto record = makeRecord<CardUseRecord>(logic.recordPool(), use);
  (void)runAction(logic, executor::UseCard(), record);
  // The caller reads the outcome from its own data.
  use = *record;
}

// Returns nothing when the card cannot be made, the user may not use it, or no target remains; in
// those cases no use is started.
std::optional<CardUseData> RoomUses::useVirtualCard(std::string_view name, Player& from,
                                                    std::span<Player* const> tos,
                                                    const UseVirtualCardParams& params) {
  std::optional<std::string> skill;
  // An empty skill name is passed on as absent, not as a skill named "".
  if (!params.skillName.empty()) skill = params.skillName;
  std::shared_ptr<Card> card =
      rulesetEngine().cloneCard(name, std::nullopt, std::nullopt, std::move(skill));
  if (!card || from.prohibitUse(*card)) return std::nullopt;
  CardUseData use{.from = &from};
  // Null and prohibited targets are dropped one by one: of three targets with one prohibited, the
  // use goes ahead on the other two.
  for (Player* to : tos)
    if (to && !from.isProhibited(*to, *card)) use.addTarget(*to);
  if (use.tos.empty()) return std::nullopt;
  // Sub-cards join only now, so the prohibition checks above judged the card without them.
  card->addSubcards(params.subcards);
  // The card is moved away here, so it must come after the last check that reads it.
  use.card = std::move(card);
  use.extraUse = params.extraUse;
  use.extra_data = params.extraData;
  // This call writes the outcome back into the local data, which is what the caller receives.
  useCard(use);
  return use;
}

// Follows the same copy in, run, copy back pattern as useCard.
void RoomUses::responseCard(RespondCardData& response) {
  GameLogic& logic = *record_.logic;
  auto record = makeRecord<RespondCardRecord>(logic.recordPool(), response);
  (void)runAction(logic, executor::RespondCard(), record);
  response = *record;
}

}  // namespace qd
