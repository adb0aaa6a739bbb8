// The forms of the room actions that only reshape their arguments.
#include "ovra/core/room_actions.h"

namespace qd {

RecordRef<SkillEffectData> RoomActions::useSkill(Player& player, const Skill& skill,
                                                 const std::function<bool()>& effect) {
  SkillUseData data{.from = &player};
  RecordRef<SkillEffectData> record = useSkill(player, skill, effect, data);
  record->skill_data = nullptr;
  return record;
}

void RoomActions::handleAddLoseSkills(Player& player, std::string_view skill_names,
                                      const AddLoseSkillsOptions& options) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= skill_names.size()) {
    size_t bar = skill_names.find('|', start);
    if (bar == std::string_view::npos) bar = skill_names.size();
    if (bar > start) names.emplace_back(skill_names.substr(start, bar - start));
    start = bar + 1;
  }
  if (!names.empty()) handleAddLoseSkills(player, std::span<const std::string>(names), options);
}

}  // namespace qd
