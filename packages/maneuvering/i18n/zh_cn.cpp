// The maneuvering package's Chinese texts: its eleven card kinds, their
// prompts, its equipment skills and recasting.
#include "packages/maneuvering/i18n/tables.h"

namespace qd::maneuvering {
namespace {

// clang-format off
constexpr TextEntry kTexts[] = {
    {"maneuvering", "军争"},
    {"thunder__slash", "雷击斩"},
    {":thunder__slash", "基本牌<br/>与【斩击】相同，但造成的伤害为雷电伤害。"},
    {"fire__slash", "火焰斩"},
    {":fire__slash", "基本牌<br/>与【斩击】相同，但造成的伤害为火焰伤害。"},
    {"analeptic", "烈酒"},
    {":analeptic", "基本牌<br/>每回合限一次，出牌阶段对你使用：本回合你使用的下一张【斩击】伤害+1。你处于濒死状态时对你使用：回复1点体力。"},
    {"iron_chain", "铁链"},
    {":iron_chain", "锦囊牌<br/>出牌阶段，对一至两名角色使用：目标横置或重置其武将牌。此牌也可以重铸。"},
    {"fire_attack", "火攻"},
    {":fire_attack", "锦囊牌<br/>出牌阶段，对一名有手牌的角色使用：其展示一张手牌，然后你可以弃置一张与之花色相同的手牌，对其造成1点火焰伤害。"},
    {"supply_shortage", "断粮"},
    {":supply_shortage", "延时锦囊牌<br/>出牌阶段，置入距离为1的一名其他角色的判定区。其判定阶段判定：若结果不为梅花，其跳过本回合的摸牌阶段。"},
    {"guding_blade", "古锭刀"},
    {":guding_blade", "装备牌·武器<br/>攻击范围：2<br/>锁定技，你使用【斩击】对没有手牌的角色造成伤害时，此伤害+1。"},
    {"fan", "朱雀扇"},
    {":fan", "装备牌·武器<br/>攻击范围：4<br/>你使用普通的【斩击】时，可以将其改为【火焰斩】。"},
    {"vine", "藤甲"},
    {":vine", "装备牌·防具<br/>锁定技，普通的【斩击】、【蛮族来袭】和【箭雨】对你无效；你受到的火焰伤害+1。"},
    {"silver_lion", "银狮盔"},
    {":silver_lion", "装备牌·防具<br/>锁定技，你受到大于1点的伤害时，此伤害改为1点。此牌离开你的装备区后，你回复1点体力。"},
    {"hualiu", "骅骝"},
    {":hualiu", "装备牌·防御马<br/>其他角色计算与你的距离+1。"},
    {"#thunder__slash_skill", "选择攻击范围内的一名角色作为【雷击斩】的目标"},
    {"#thunder__slash_skill_multi", "选择攻击范围内至多%arg名角色作为【雷击斩】的目标"},
    {"#fire__slash_skill", "选择攻击范围内的一名角色作为【火焰斩】的目标"},
    {"#fire__slash_skill_multi", "选择攻击范围内至多%arg名角色作为【火焰斩】的目标"},
    {"#analeptic_skill", "饮下【烈酒】，本回合下一张【斩击】伤害+1"},
    {"#iron_chain_skill", "选择一至两名角色，横置或重置其武将牌"},
    {"#fire_attack_skill", "选择一名有手牌的角色进行火攻"},
    {"#supply_shortage_skill", "选择距离为1的一名其他角色，断其粮草"},
    {"#fire_attack-show", "%src 对你火攻，请展示一张手牌"},
    {"#fire_attack-discard", "你可以弃置一张%arg手牌，对 %src 造成1点火焰伤害"},
    {"#guding_blade_skill", "古锭刀"},
    {"#fan_skill", "朱雀扇"},
    {"#vine_skill", "藤甲"},
    {"#silver_lion_skill", "银狮盔"},
    {"fire_attack_skill", "火攻"},
    {"analeptic_skill", "烈酒"},
    {"recast", "重铸"},
    {":recast", "将此牌置入弃牌堆，然后摸一张牌。"},
    {"#recast", "重铸所选的牌，摸等量的牌"},
    {"_normal_use", "正常使用"},
};
// clang-format on

}  // namespace

// Loaded by declarePackage without a language name, so these texts go in under the default of
// loadTexts, while the other two tables name theirs. Descriptions quote card titles in brackets,
// so a changed title has to be changed wherever it is quoted: the fan's text, for example, quotes
// the title of fire__slash. The plain slash and the two cards named in the vine's text have no
// title here, and their quoted names must agree with the table that holds them. A weapon's
// description has its range on a line of its own, between type and effect.
std::span<const TextEntry> zhCNTexts() { return kTexts; }

}  // namespace qd::maneuvering
