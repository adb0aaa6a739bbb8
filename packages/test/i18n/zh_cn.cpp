// The test package's Chinese texts, per skill unit.
#include <string_view>

#include "packages/test/i18n/tables.h"

namespace qd::test {
namespace {

// clang-format off
constexpr TextEntry kPackage[] = {
    {"test_p_0", "测试包"},
    {"test", "测试"},
    {"kivxusheng", "测试员"},
    {"~kivxusheng", "测试结束，收工！"},
    {"kivxusheng_endnote", "开发者专用的测试武将，不会出现在选将中。"},
    {"blank_shibing", "士兵"},
    {"blank_nvshibing", "女兵"},
};

// A bare key holds the skill's name, ":" before it the description and "#" a prompt; the tables
// below follow the same pattern.
constexpr TextEntry kTestRende[] = {
    {"test_rende", "送牌"},
    {":test_rende", "出牌阶段，你可以将任意张手牌或装备区的牌依次平均分给任意名其他角色；不选角色时，将这些牌置于牌堆顶。"},
    {"#test_rende-active", "选择要送出的牌，以及接收的角色（可不选）"},
};
// The unit gives the skill no name.
constexpr TextEntry kCheat[] = {
    {":cheat", "出牌阶段，你可以选择一种类型，然后获得一张该类型的指定牌名的牌。"},
    {"#cheat", "选择想要的牌的类型"},
};
constexpr TextEntry kControl[] = {
    {"control", "操控"},
    {":control", "出牌阶段，你可以选择任意名其他角色，开始或停止操控他们。"},
};
// Besides the skill's own texts this table names the operations and the two target tips. The
// "%arg" in the number prompt is a placeholder and must survive any rewording.
constexpr TextEntry kDamageMaker[] = {
    {"damage_maker", "制伤"},
    {":damage_maker", "出牌阶段，你可以选择一名受影响的角色和一名来源（默认为你），对其造成任意属性的伤害、令其失去或回复体力、改变其体力上限、护甲，令其休整、死亡或复活。"},
    {"#damage_maker", "选择操作与目标"},
    {"$damage_maker1", "数值随我定。"},
    {"heal_hp", "回复体力"},
    {"lose_max_hp", "减少体力上限"},
    {"heal_max_hp", "增加体力上限"},
    {"shield", "护甲"},
    {"rest", "休整"},
    {"kill", "杀死"},
    {"revive", "复活"},
    {"damage_maker_tip_1", "目标"},
    {"damage_maker_tip_2", "来源"},
    {"#damage_maker_choose_number", "选择“%arg”的数值"},
    {"#revive-ask", "选择要复活的角色"},
};
constexpr TextEntry kTestZhenggong[] = {
    {"test_zhenggong", "抢先"},
    {":test_zhenggong", "锁定技，第一轮开始时，你执行一个额外的回合。"},
};
constexpr TextEntry kChangeHero[] = {
    {"change_hero", "换将"},
    {":change_hero", "出牌阶段，你可以选择一名角色，更换其主将或副将、移除其副将，或改变其性别或势力。"},
};
// The last two entries are labels for the skill's two ways of working, with keys that begin with
// its name.
constexpr TextEntry kTestZhijian[] = {
    {"test_zhijian", "置装"},
    {":test_zhijian", "出牌阶段，你可以将任意张装备牌置入一名角色（默认为你）的装备区；不选牌时，从牌堆与弃牌堆中随机取一张装备牌。"},
    {"#test_zhijian", "选择装备牌与角色"},
    {"test_zhijian_random", "随机装备"},
    {"test_zhijian_put", "放入装备"},
};
// clang-format on

struct UnitTexts {
  // Both fields are views, so a row must refer to text and arrays of static storage, as the tables
  // above are.
  std::string_view skill;
  std::span<const TextEntry> texts;
};
// A table is found only through its row here, so a new skill unit needs both. The name must equal
// the one the unit asks with, as "change_hero" equals kName in that unit.
constexpr UnitTexts kUnits[] = {
    {"test_rende", kTestRende},
    {"cheat", kCheat},
    {"control", kControl},
    {"damage_maker", kDamageMaker},
    {"test_zhenggong", kTestZhenggong},
    {"change_hero", kChangeHero},
    {"test_zhijian", kTestZhijian},
};

}  // namespace

std::span<const TextEntry> zhCNPackageTexts() { return kPackage; }

// A linear search with exact comparison; a misspelled name gives no texts and raises no error.
std::span<const TextEntry> zhCNSkillTexts(std::string_view skill) {
  for (const UnitTexts& unit : kUnits)
    if (unit.skill == skill) return unit.texts;
  return {};
}

}  // namespace qd::test
