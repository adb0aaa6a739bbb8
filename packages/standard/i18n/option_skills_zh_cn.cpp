// The Chinese texts of the role mode's option skills, one small table per
// skill unit.
#include <string_view>

#include "packages/standard/i18n/tables.h"

namespace qd::standard {
namespace {

// clang-format off
constexpr TextEntry kBattleRoyal[] = {
    {"#KorvathBattleRoyal", "大逃杀"},
    {"#KorvathBattleRoyal-ask", "大逃杀：将两张牌置入弃牌堆，否则失去1点体力"},
};
// The three keys share the unit's name and differ by prefix: the bare name gives the title, ":"
// the full description and "#" the short prompt. The trailing "&" belongs to the name, so it has
// to stay in every key.
constexpr TextEntry kBaihu[] = {
    {"baihu_emblem&", "白虎印"},
    {":baihu_emblem&", "限一次，你可以将一张牌当【斩击】或【闪避】使用或打出。"},
    {"#baihu_emblem&", "白虎印：将一张牌当【斩击】或【闪避】"},
};
// Unlike the baihu text, this description ends with a loss condition: with no living rebel, the
// skill goes at the end of the turn. The xuanwu and zhuque descriptions repeat that sentence word
// for word, so reword all three together.
constexpr TextEntry kQinglong[] = {
    {"qinglong_emblem&", "青龙印"},
    {":qinglong_emblem&", "限一次，你可以将两张牌当【化解】使用。场上没有存活的反贼时，回合结束后失去此技能。"},
    {"#qinglong_emblem&", "青龙印：将两张牌当【化解】使用"},
};
constexpr TextEntry kXuanwu[] = {
    {"xuanwu_emblem&", "玄武印"},
    {":xuanwu_emblem&", "限一次，你可以将一张牌当【仙桃】使用。场上没有存活的反贼时，回合结束后失去此技能。"},
    {"#xuanwu_emblem&", "玄武印：将一张牌当【仙桃】使用"},
};
// The description carries two limits the prompt leaves out: the skill works only in the play
// phase, and killing a rebel with it earns no reward.
constexpr TextEntry kZhuque[] = {
    {"zhuque_emblem&", "朱雀印"},
    {":zhuque_emblem&", "限一次，出牌阶段，你可以弃置一张非基本牌，对一名角色造成1点伤害；以此杀死反贼不获得奖励。场上没有存活的反贼时，回合结束后失去此技能。"},
    {"#zhuque_emblem&", "朱雀印：弃置一张非基本牌，对一名角色造成1点伤害"},
};
// The prompt's key adds "-invoke" after the name, where the emblem tables use "#" and the name
// alone.
constexpr TextEntry kFeiyang[] = {
    {"m_feiyang", "飞扬"},
    {":m_feiyang", "判定阶段开始时，若你的判定区有牌，你可以弃置两张手牌，然后弃置你判定区里的一张牌。"},
    {"#m_feiyang-invoke", "飞扬：弃置两张手牌，然后弃置判定区里的一张牌"},
};
// There is no "#" entry here: the text describes a locked skill, and this table gives it no
// prompt.
constexpr TextEntry kBahu[] = {
    {"m_bahu", "跋扈"},
    {":m_bahu", "锁定技，准备阶段开始时，你摸一张牌；每个阶段你可以多使用一张【斩击】。"},
};
// Besides the usual title, description and prompt, this table holds texts under keys of their own:
// the heir's mark, a second prompt and the two names "heir_usurpation" and "heir_succession". In
// the second prompt "%src" is a placeholder inside the sentence, so a rewording has to keep it
// intact.
constexpr TextEntry kHeir[] = {
    {"lord_designating_heir&", "立储"},
    {":lord_designating_heir&", "第一轮内，你可以指定一名其他角色为继承人。<br/>须先预亮此技能，它会在下一个空闲时机生效。"},
    {"#lord_designating_heir&", "立储：选择一名其他角色作为继承人"},
    {"@@heir_of_throne-noclear", "继承人"},
    {"#lord_designating_heir&-xingshang", "你可以获得 %src 的所有牌"},
    {"heir_usurpation", "篡位"},
    {"heir_succession", "继位"},
};
// The last entry is a statement in the third person that the renegade has chosen loyalty, while
// the "#renegade_loyalty&" prompt addresses the player who is choosing.
constexpr TextEntry kLoyalty[] = {
    {"renegade_loyalty&", "归顺"},
    {":renegade_loyalty&", "当场上存活角色多于四名且已有忠臣或主公阵亡时，你可以在回合结束时或你出牌阶段的空闲时机，将身份改为忠臣。"},
    {"#renegade_loyalty&", "归顺：将你的身份改为忠臣"},
    {"#RenegadeChooseLoyalty", "内奸选择了归顺"},
};
// The description quotes three other skills by their Chinese titles, which are defined in
// kFeiyang, kBahu and kWildDraw; renaming one there means changing it here too. The mark
// "@!!m_role_wild" has its own title and ":" description, and that description quotes the
// kWildDraw title as well.
constexpr TextEntry kWild[] = {
    {"renegade_wild&", "野心"},
    {":renegade_wild&", "在回合结束时或你出牌阶段的空闲时机，你可以亮明身份成为野心家，获得一枚野心标记及“飞扬”“跋扈”与“野心之资”。"},
    {"#renegade_wild&", "野心：成为野心家，独自争胜"},
    {"@!!m_role_wild", "野心"},
    {":@!!m_role_wild", "野心家的标记，可以用于“野心之资”。"},
};
// Its description and prompt both give the price and the gain: one mark for two cards or 1 health.
// A change to either number has to be made in both texts.
constexpr TextEntry kWildDraw[] = {
    {"m_role_wild_draw&", "野心之资"},
    {":m_role_wild_draw&", "出牌阶段，你可以移去一枚野心标记，摸两张牌或回复1点体力。"},
    {"#m_role_wild_draw&", "野心之资：移去一枚标记，摸两张牌或回复1点体力"},
};
// clang-format on

struct UnitTexts {
  // Compared as a whole string, so a leading "#" or a trailing "&" counts: "m_bahu" is found,
  // "m_bahu&" is not.
  std::string_view unit;
  // A view, not a copy. It can point at tables of different lengths, and it stays valid for the
  // whole run because the arrays have static storage.
  std::span<const TextEntry> texts;
};
// The only link between a unit's name and its table. A new table needs a row here, or
// optionSkillTexts returns an empty span for its unit. The tables have to be defined above this
// array, since its initializer refers to them.
constexpr UnitTexts kUnits[] = {
    {"#KorvathBattleRoyal", kBattleRoyal},
    {"baihu_emblem&", kBaihu},
    {"qinglong_emblem&", kQinglong},
    {"xuanwu_emblem&", kXuanwu},
    {"zhuque_emblem&", kZhuque},
    {"m_feiyang", kFeiyang},
    {"m_bahu", kBahu},
    {"lord_designating_heir&", kHeir},
    {"renegade_loyalty&", kLoyalty},
    {"renegade_wild&", kWild},
    {"m_role_wild_draw&", kWildDraw},
};

}  // namespace

// The returned span refers to the static table itself, so a caller may keep it without copying the
// entries and has nothing to free.
std::span<const TextEntry> optionSkillTexts(std::string_view unit) {
  // A linear scan over eleven rows, comparing characters rather than pointers. For "m_bahu" the
  // first six rows fail and the seventh returns a span of two entries. If a name were listed
  // twice, the earlier row would win.
  for (const UnitTexts& u : kUnits)
    if (u.unit == unit) return u.texts;
  // An unknown name is not an error: the caller gets a span of size zero, and a loop over it does
  // nothing.
  return {};
}

}  // namespace qd::standard
