// ServerPlayer: what the seat reads and marks while a card or a skill is
// used: the armour-ignoring tag of an aim at it, and the switch state of the
// skill effect being run.
#include "framework/core/error.h"
#include "framework/server/game_logic.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/skill_use_data.h"
#include "ovra/server/events/skill.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"

namespace qd {

void ServerPlayer::addQinggangTag(AimRecord& data) {
  Room& room = serverRoom();
  // Its refresh effects take the marks off again for every seat, whoever
  // holds the sword; the room keeps them once.
  room.addSkill("#qinggang_sword_skill");
  if (data.fields.get("qinggang_used").truthy()) return;
  data.fields.set("qinggang_used", true);
  room.addPlayerMark(*this, MarkEnum::MarkArmorNullified, 1);
  if (data.extra_data.isNil()) data.extra_data = Value::map();
  if (!data.extra_data.isMap()) throw Error("the aim's extra data is no table");
  // The map is shared with the use and its effects: grow it in place.
  ValueMap& extra = data.extra_data.asMap();
  if (!extra.contains("qinggang_tag")) extra.set("qinggang_tag", Value::list());
  extra.get("qinggang_tag").asList().push_back(Value(Player::id()));
}

std::optional<int> ServerPlayer::currentSwitchState() const {
  const Room& room = serverRoom();
  if (!room.logic) return std::nullopt;
  auto* effect = dynamic_cast<SkillEffectExecutor*>(room.logic->getCurrentEvent());
  if (!effect) return std::nullopt;
  const SkillEffectData* record = recordOf<SkillEffectData>(effect->data());
  if (!record || !record->skill_data) return std::nullopt;
  return record->skill_data->switch_state;
}

}  // namespace qd
