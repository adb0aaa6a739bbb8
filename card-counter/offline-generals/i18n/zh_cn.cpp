// zh_CN texts of the offline package: its title, the general, his prefix and
// title, both skills with their descriptions, and the strike's prompt.
#include "card-counter/offline-generals/i18n/tables.h"

namespace qd::offline_generals {

std::span<const TextEntry> zhCNTexts() {
  static constexpr TextEntry kTexts[] = {
      {"quendrel_offline_lusu", "离线武将"},
      {"quendrel__lusu", "鲁肃"},
      {"quendrel", "离线"},
      {"#quendrel__lusu", "九雷震鼓"},
      {"qrlusu__leitong", "雷统"},
      {":qrlusu__leitong",
       "锁定技，你造成的锦囊牌伤害均视为雷电伤害；当你使用牌时，若你使用的上一张牌未造成过雷电伤害，"
       "你选择至多两名角色（可以包括你），对其各造成1点雷电伤害。"},
      {"qrlusu__zhenlei", "震雷"},
      {":qrlusu__zhenlei",
       "限定技，出牌阶段或当你进入濒死状态时，你可以将体力回复至1点。此后你使用手牌时，"
       "若你的护甲小于你本轮使用非装备牌的数量，你获得1点护甲（本轮使用数超过5时，护甲上限相应提高至下轮开始）。"
       "你的回合开始时，若你上一轮未受到过雷电伤害，此技能视为未发动过。"},
      {"#qrlusu-leitong", "雷统：选择一至两名角色，对其各造成1点雷电伤害"},
  };
  return kTexts;
}

}  // namespace qd::offline_generals
