// The server room's answer to a card filter that applied: the voice line
// and animation of the filter skill that turned the card.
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

}  // namespace qd
