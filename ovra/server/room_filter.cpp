// The server room's card filter: the base's filtering, the voice line and
// animation of each filter skill that turned the card, and the "FilterCard"
// that has every client filter the same card.
#include "framework/core/skill.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {

void Room::onFilterApplied(const FilterSkill& filter, const Player* player) {
  // Without a holder nobody speaks the line: the card is only looked at.
  if (filter.mute || !player) return;
  auto* seat = dynamic_cast<ServerPlayer*>(getPlayerById(player->id()));
  if (!seat) return;
  const SkillSkeleton* skel = filter.getSkeleton();
  const std::string& name = skel ? skel->name : filter.name;
  Value index = filter.audio_index;
  if (index.isList()) {
    const ValueList& choices = index.asList();
    index = choices.empty() ? Value()
                            : choices[static_cast<size_t>(
                                  roomRandom()->random(static_cast<int64_t>(choices.size())) - 1)];
  }
  seat->broadcastSkillInvoke(name, index.isInt() ? static_cast<int>(index.asInt()) : -1);
  doAnimate(
      "InvokeSkill",
      Value::map({{"name", name}, {"player", player->id()}, {"skill_type", filter.anim_type}}));
}

Card* Room::filterCard(int id, const Player* player, bool judgeEvent) {
  Card* card = AbstractRoom::filterCard(id, player, judgeEvent);
  const Value payload = Value::list(
      {int64_t{id}, player ? Value::ref(const_cast<Player*>(player)) : Value(), judgeEvent});
  // A card in a public place is no secret; elsewhere the filter would tell
  // a view that may not see the card which card it is.
  if (!hostOptions().mask_hidden_cards || cardVisibleFor(*this, nullptr, id)) {
    doBroadcastNotify("FilterCard", payload, {});
    return card;
  }
  const std::string bytes = encodeCbor(payload);
  NotifyPayloads payloads(
      [this, id](const NotifyView& view) -> int64_t { return visibleTo(view, id) ? 1 : 0; },
      [&bytes](int64_t key) -> std::string_view { return key == 1 ? bytes : std::string_view(); });
  doBroadcastNotify("FilterCard", payloads);
  return card;
}

}  // namespace qd
