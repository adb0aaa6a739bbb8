// The role mode's Chinese texts: surrender conditions, the titles and help of
// its settings, the battle-royal rule and the hidden general's name.
#include "packages/standard/i18n/tables.h"

namespace qd::standard {
namespace {

// clang-format off
constexpr TextEntry kTexts[] = {
    {"time limitation: 5 min", "游戏时长已满5分钟"},
    {"left you alive", "你方仅剩你一人，且场上只剩另一方"},
    {"loyalist never surrender", "忠臣永不投降"},
    {"civilian never surrender", "平民永不投降"},

    {"role_misc_change", "身份杂项"},
    {"help: role_misc_change", "调整主公身份等杂项设置。"},
    {"LordIsWhat", "主公的真实身份"},
    {"help: LordIsWhat", "选择坐在主公位的玩家实际扮演的身份；“否”表示就是主公。"},
    {"False", "否"},
    {"m_korvath_enhance", "主公强化"},
    {"help: m_korvath_enhance", "为主公一方增添额外规则。"},
    {"KorvathBattleRoyal", "大逃杀"},
    {"help: KorvathBattleRoyal", "每回合结束时，当前回合角色需弃置两张牌，否则失去1点体力。"},
    {"KorvathFourEmblems", "四象之印"},
    {"help: KorvathFourEmblems", "游戏开始时，主公随机获得四枚印记之一。"},
    {"tovash_role_change", "身份变化"},
    {"help: tovash_role_change", "仅在8人局中生效。"},
    {"DesignateHeir", "指定继承人"},
    {"help: DesignateHeir", "主公可以指定一名继承人，在其阵亡后继承主公之位。"},
    {"RenegadeLoyalty", "内奸归顺"},
    {"help: RenegadeLoyalty", "内奸可以选择转投主公一方。"},
    {"RenegadeWild", "内奸野心"},
    {"help: RenegadeWild", "内奸可以选择成为独自求胜的野心家。"},
    {"role_double_renegade", "双内奸"},
    {"help: role_double_renegade", "仅在至少6人的局中生效。"},
    {"MakeCivilian", "平民"},
    {"help: MakeCivilian", "将一名反贼改为平民，平民随任何获胜方一同获胜。"},
    {"DoubleRenegade", "双内奸"},
    {"help: DoubleRenegade", "将一名反贼改为内奸。"},
    {"RenegadeTogether", "内奸结盟"},
    {"help: RenegadeTogether", "两名内奸互为友方，可以共同获胜。"},

    {"@[:]KorvathBattleRoyal", ""},
    {":KorvathBattleRoyal", "每个回合的所有行动结束后，当前回合角色需将两张牌置入弃牌堆，否则失去1点体力；此过程中其武将技能均不生效。"},

    {"anjiang", "暗将"},
};
// clang-format on

}  // namespace

// The span views a static array, so it stays valid for the whole run, and its length follows the
// table when entries are added. A setting's title sits under its bare key and its explanation
// under "help: " plus the same key, with one space after the colon. The battle-royal penalty, two
// cards or 1 health, is written out in the help text, in ":KorvathBattleRoyal" and in the "-ask"
// prompt of the option-skill tables, so those three texts have to change together.
std::span<const TextEntry> roleModeTexts() { return kTexts; }

}  // namespace qd::standard
