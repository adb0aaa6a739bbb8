// The standard deck's Chinese texts: card vocabulary, the 32 kinds, their
// skills and prompts.
#include "packages/standard_cards/i18n/tables.h"

namespace qd::standard_cards {
namespace {

// Pairs each text key with its Chinese wording and hands the whole table out as one read-only
// view. The rest of the deck code refers to these texts by key: card kinds by their plain name,
// skills and prompts by the strings in the skill files. A plain key gives a label, and the same
// key with a leading colon gives the long description. A key with a leading # is a prompt or the
// label of a skill whose own name starts with #. Keys must therefore match those strings character
// for character, including the trailing & of spear_skill&.
constexpr TextEntry kTexts[] = {
    {"standard_cards", "标准卡牌"},
    {"unknown_card", "<b><font color=\"#B5BA00\">未知牌</font></b>"},

    {"log_spade", "♠"},
    {"log_heart", "<font color=\"#CC3131\">♥</font>"},
    {"log_club", "♣"},
    {"log_diamond", "<font color=\"#CC3131\">♦</font>"},
    {"log_nosuit", "X"},
    {"log_unknown", "?"},

    {"spade", "黑桃"},
    {"heart", "红桃"},
    {"club", "梅花"},
    {"diamond", "方块"},
    {"nosuit", "无花色"},
    {"unknown", "未知"},
    {"black", "黑色"},
    {"red", "<font color=\"#CC3131\">红色</font>"},
    {"nocolor", "<font color=\"grey\">无色</font>"},
    {"suit", "花色"},
    {"color", "颜色"},
    {"number", "点数"},

    {"basic_char", "基"},
    {"trick_char", "锦"},
    {"equip_char", "装"},
    {"non_basic_char", "非基"},
    {"basic", "基本牌"},
    {"trick", "锦囊牌"},
    {"equip", "装备牌"},
    {"non_basic", "非基本牌"},
    {"weapon", "武器"},
    {"armor", "防具"},
    {"defensive_horse", "防御马"},
    {"defensive_ride", "防御马"},
    {"offensive_horse", "进攻马"},
    {"offensive_ride", "进攻马"},
    {"equip_horse", "坐骑"},
    {"treasure", "宝物"},
    {"delayed_trick", "延时锦囊"},
    {"damage_card-", "伤害牌"},
    {"multiple_targets-", "多目标"},

    {"type_weapon", "武器栏"},
    {"type_armor", "防具栏"},
    {"type_defensive_horse", "防御马栏"},
    {"type_offensive_horse", "进攻马栏"},
    {"type_horse", "坐骑栏"},

    {"method_use", "使用"},
    {"method_response_play", "打出"},
    {"method_response", "响应"},
    {"method_draw", "摸取"},
    {"method_discard", "弃置"},
    {"prohibit", "禁止"},

    {"reason_justmove", "移动"},
    {"reason_draw", "摸牌"},
    {"reason_discard", "弃置"},
    {"reason_give", "交给"},
    {"reason_put", "放置"},
    {"reason_put_in_discard", "置入弃牌堆"},
    {"reason_prey", "获得"},
    {"reason_exchange", "交换"},
    {"reason_use", "使用"},
    {"reason_response", "打出"},
    {"reason_judge", "判定"},
    {"reason_recast", "重铸"},

    {"slash", "斩击"},
    {":slash",
     "基本牌<br/"
     ">出牌阶段，对你攻击范围内的一名其他角色使用，其需使用一张【闪避】，否则你对其造成1点伤害。每"
     "个出牌阶段限使用一次。"},
    {"#slash_skill", "选择攻击范围内的一名角色作为【斩击】的目标"},
    {"#slash_skill_multi", "选择攻击范围内至多%arg名角色作为【斩击】的目标"},
    {"#slash-jink", "%src 对你使用了【斩击】，请使用一张【闪避】"},
    {"#slash-jink-multi", "%src 对你使用了【斩击】，请使用第%arg张【闪避】（共需%arg2张）"},

    {"jink", "闪避"},
    {":jink", "基本牌<br/>当你成为【斩击】的目标后需要时使用，抵消该【斩击】对你的效果。"},

    {"peach", "仙桃"},
    {":peach",
     "基本牌<br/"
     ">出牌阶段，你已受伤时对自己使用，回复1点体力；或一名角色处于濒死状态时对其使用，令其回复1点体"
     "力。"},
    {"#peach_skill", "对自己使用【仙桃】，回复1点体力"},
    {"#peach_dying", "%dest 濒死，是否对其使用【仙桃】？"},

    {"dismantlement", "拆解"},
    {":dismantlement",
     "锦囊牌<br/>出牌阶段，对区域里有牌的一名其他角色使用：你弃置其区域里的一张牌。"},
    {"#dismantlement_skill", "选择一名区域里有牌的其他角色，弃置其一张牌"},

    {"snatch", "顺取"},
    {":snatch",
     "锦囊牌<br/>出牌阶段，对距离为1且区域里有牌的一名其他角色使用：你获得其区域里的一张牌。"},
    {"#snatch_skill", "选择距离为1的一名区域里有牌的其他角色，获得其一张牌"},

    {"duel", "单挑"},
    {":duel",
     "锦囊牌<br/"
     ">出牌阶段，对一名其他角色使用：由其开始，其与你轮流打出一张【斩击】，先不打出者受到对方造成的"
     "1点伤害。"},
    {"#duel_skill", "选择一名其他角色与你决斗"},

    {"collateral", "借兵"},
    {":collateral",
     "锦囊牌<br/"
     ">出牌阶段，对装备区里有武器牌的一名其他角色使用，并选择其攻击范围内的另一名角色：目标需对该角"
     "色使用一张【斩击】，否则将其武器牌交给你。"},
    {"#collateral_skill", "选择一名装备了武器的其他角色"},
    {"#collateral_skill1", "选择 %src 攻击范围内的一名角色作为【斩击】的目标"},
    {"#collateral_skill2", "令 %src 对 %dest 使用【斩击】"},
    {"#collateral-slash", "%src 令你对 %dest 使用一张【斩击】，否则你的武器交给 %src"},

    {"ex_nihilo", "凭空取物"},
    {":ex_nihilo", "锦囊牌<br/>出牌阶段，对你使用：你摸两张牌。"},
    {"#ex_nihilo_skill", "使用【凭空取物】，摸两张牌"},

    {"nullification", "化解"},
    {":nullification",
     "锦囊牌<br/"
     ">一张锦囊牌对一名目标生效前使用：抵消其对该目标的效果。也可用于抵消另一张【化解】。"},

    {"savage_assault", "蛮族来袭"},
    {":savage_assault",
     "锦囊牌<br/"
     ">出牌阶段，对所有其他角色使用：每名目标需打出一张【斩击】，否则受到你造成的1点伤害。"},
    {"#savage_assault_skill", "使用【蛮族来袭】，所有其他角色需打出【斩击】"},

    {"archery_attack", "箭雨"},
    {":archery_attack",
     "锦囊牌<br/"
     ">出牌阶段，对所有其他角色使用：每名目标需打出一张【闪避】，否则受到你造成的1点伤害。"},
    {"#archery_attack_skill", "使用【箭雨】，所有其他角色需打出【闪避】"},

    {"god_salvation", "众生回春"},
    {":god_salvation", "锦囊牌<br/>出牌阶段，对所有角色使用：每名已受伤的目标回复1点体力。"},
    {"#god_salvation_skill", "使用【众生回春】，所有受伤角色回复1点体力"},

    {"amazing_grace", "丰收分粮"},
    {":amazing_grace",
     "锦囊牌<br/"
     ">出牌阶段，对所有角色使用：亮出牌堆顶与目标数相同的牌，每名目标依次选择并获得其中一张。"},
    {"#amazing_grace_skill", "使用【丰收分粮】，亮牌后每人选一张"},

    {"lightning", "雷击"},
    {":lightning",
     "延时锦囊牌<br/"
     ">出牌阶段，置入你的判定区。判定阶段判定：若为黑桃2~"
     "9，你受到3点无来源的雷电伤害，并将其置入弃牌堆；否则将其移至下家的判定区。"},
    {"#lightning_skill", "将【雷击】置入你的判定区"},

    {"indulgence", "乐而忘返"},
    {":indulgence",
     "延时锦囊牌<br/"
     ">出牌阶段，置入一名其他角色的判定区。其判定阶段判定：若结果不为红桃，其跳过本回合的出牌阶段"
     "。"},
    {"#indulgence_skill", "选择一名其他角色，将【乐而忘返】置入其判定区"},

    {"#default_equip_skill", "装备【%arg】"},
    {"#AskForResponseMultiCard", "请打出第%arg2张【%arg】（共需%arg3张）"},

    {"crossbow", "连弩"},
    {":crossbow", "装备牌·武器<br/>攻击范围：1<br/>锁定技，你于出牌阶段使用【斩击】无次数限制。"},
    {"#crossbow_skill", "连弩"},
    {"qinggang_sword", "青釭剑"},
    {":qinggang_sword",
     "装备牌·武器<br/>攻击范围：2<br/"
     ">锁定技，你的【斩击】指定目标后，该目标的防具在此【斩击】对其结算完毕前无效。"},
    {"#qinggang_sword_skill", "青釭剑"},
    {"ice_sword", "寒霜剑"},
    {":ice_sword",
     "装备牌·武器<br/>攻击范围：2<br/"
     ">你使用【斩击】对目标造成伤害时，若其有牌，你可以防止此伤害，然后依次弃置其至多两张牌。"},
    {"#ice_sword_skill", "寒霜剑"},
    {"double_swords", "雌雄剑"},
    {":double_swords",
     "装备牌·武器<br/>攻击范围：2<br/"
     ">你的【斩击】指定一名与你性别不同的角色后，你可以令其选择一项：弃置一张手牌；或令你摸一张牌"
     "。"},
    {"#double_swords_skill", "雌雄剑"},
    {"#double_swords-invoke", "%src 发动了雌雄剑，请弃置一张手牌，否则其摸一张牌"},
    {"blade", "青龙偃月刀"},
    {":blade",
     "装备牌·武器<br/>攻击范围：3<br/"
     ">你使用的【斩击】被抵消后，你可以对同一目标再使用一张【斩击】。"},
    {"#blade_skill", "青龙偃月刀"},
    {"#blade_slash", "青龙偃月刀：你可以再对 %src 使用一张【斩击】"},
    {"spear", "丈八蛇矛"},
    {":spear", "装备牌·武器<br/>攻击范围：3<br/>你可以将两张手牌当【斩击】使用或打出。"},
    {"spear_skill&", "丈八蛇矛"},
    {":spear_skill&", "你可以将两张手牌当【斩击】使用或打出。"},
    {"#spear_skill&", "选择两张手牌当【斩击】"},
    {"axe", "开山斧"},
    {":axe",
     "装备牌·武器<br/>攻击范围：3<br/"
     ">你使用的【斩击】被抵消后，你可以弃置两张牌（此斧除外），令此【斩击】依然对目标生效。"},
    {"#axe_skill", "开山斧"},
    {"#axe-invoke", "开山斧：你可以弃置两张牌，令此【斩击】对 %dest 依然生效"},
    {"halberd", "方天画戟"},
    {":halberd",
     "装备牌·武器<br/>攻击范围：4<br/"
     ">你使用的【斩击】若是你所有的手牌，可以额外指定至多两个目标。"},
    {"#halberd_skill", "方天画戟"},
    {"kylin_bow", "麒麟弓"},
    {":kylin_bow",
     "装备牌·武器<br/>攻击范围：5<br/"
     ">你使用【斩击】对目标造成伤害时，你可以弃置其装备区里的一张坐骑牌。"},
    {"#kylin_bow_skill", "麒麟弓"},
    {"eight_diagram", "八卦镜"},
    {":eight_diagram",
     "装备牌·防具<br/"
     ">当你需要使用或打出【闪避】时，你可以进行判定：若为红色，视为你使用或打出了一张【闪避】。"},
    {"#eight_diagram_skill", "八卦镜"},
    {"nioh_shield", "护体盾"},
    {":nioh_shield", "装备牌·防具<br/>锁定技，黑色的【斩击】对你无效。"},
    {"#nioh_shield_skill", "护体盾"},
    {"dilu", "的卢"},
    {":dilu", "装备牌·防御马<br/>其他角色计算与你的距离+1。"},
    {"#dilu_skill", "的卢"},
    {"jueying", "绝影"},
    {":jueying", "装备牌·防御马<br/>其他角色计算与你的距离+1。"},
    {"#jueying_skill", "绝影"},
    {"zhuahuangfeidian", "爪黄飞电"},
    {":zhuahuangfeidian", "装备牌·防御马<br/>其他角色计算与你的距离+1。"},
    {"#zhuahuangfeidian_skill", "爪黄飞电"},
    {"chitu", "赤兔"},
    {":chitu", "装备牌·进攻马<br/>你计算与其他角色的距离-1。"},
    {"#chitu_skill", "赤兔"},
    {"dayuan", "大宛"},
    {":dayuan", "装备牌·进攻马<br/>你计算与其他角色的距离-1。"},
    {"#dayuan_skill", "大宛"},
    {"zixing", "紫骍"},
    {":zixing", "装备牌·进攻马<br/>你计算与其他角色的距离-1。"},
    {"#zixing_skill", "紫骍"},
};

}  // namespace

// The span points straight into the constant array, which lasts for the whole run, so the caller
// may keep it and nothing is copied. Its length comes from the array itself, so a new entry needs
// no change here. Entries come out in the order written above.
std::span<const TextEntry> zhCNTexts() { return kTexts; }

}  // namespace qd::standard_cards
