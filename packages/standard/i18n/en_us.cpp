// The standard package's English texts: the main table, the names of the
// request auxiliary skills, and the role mode's texts.
#include "packages/standard/i18n/tables.h"

namespace qd::standard {
namespace {

// clang-format off
constexpr TextEntry kMain[] = {
    {"standard", "Standard"},
    {"wei", "Wei"},
    {"shu", "Shu"},
    {"wu", "Wu"},
    {"qun", "Warlords"},

    {"caocao", "Cao Cao"},
    {"jianxiong", "Turn the Blade"},
    {":jianxiong", "After you take damage from a card whose cards all lie in the processing area, you may take that card."},
    {"hujia", "Royal Guard"},
    {":hujia", "Lord skill. When you need to use or play a Dodge, you may ask the other Wei players, in seat order, to play one for you; the first who does gives it to you as your own."},
    {"#hujia-ask", "%src needs a Dodge: play one on their behalf?"},

    {"simayi", "Sima Yi"},
    {"guicai", "Rewrite Fate"},
    {":guicai", "Before any player's judgement takes effect, you may play one of your hand cards to replace the judgement card."},
    {"#guicai-ask", "Rewrite Fate: you may play a hand card to replace the judgement card of %dest"},
    {"fankui", "Retort"},
    {":fankui", "After you take damage, you may take one card from the source's hand or equipment (only from the equipment when you are the source)."},

    {"xiahoudun", "Xiahou Dun"},
    {"ganglie", "Unbending"},
    {":ganglie", "After you take damage, you may judge: unless it is a heart, the source discards two hand cards or takes 1 damage from you."},

    {"zhangliao", "Zhang Liao"},
    {"tuxi", "Swift Raid"},
    {":tuxi", "At the start of your draw phase, you may draw nothing and instead take one hand card from each of up to two other players."},
    {"#tuxi-ask", "Swift Raid: pick up to two other players with hand cards and take one card from each"},

    {"xuchu", "Xu Chu"},
    {"luoyi", "Shed the Armour"},
    {":luoyi", "In your draw phase you may draw one card fewer; if you do, the damage of your Strikes and Showdowns this turn is raised by 1."},

    {"guojia", "Guo Jia"},
    {"tiandu", "Heaven's Gift"},
    {":tiandu", "After your judgement card takes effect, you may take it."},
    {"yiji", "Last Counsel"},
    {":yiji", "After you take 1 point of damage, you may look at the top two cards of the draw pile and hand them out as you like among any players."},
    {"#yiji-give", "Last Counsel: hand these cards out to any players"},

    {"zhenji", "Zhen Ji"},
    {"luoshen", "River Goddess"},
    {":luoshen", "At the start of your start phase you may judge; while the result is black, you may judge again. Every black judgement card becomes yours."},
    {"qingguo", "Beguiling Grace"},
    {":qingguo", "You may use or play a black hand card as a Dodge."},
    {"#qingguo", "Beguiling Grace: use or play a black hand card as a Dodge"},

    {"liubei", "Liu Bei"},
    {"rende", "Benevolence"},
    {":rende", "In your play phase you may give any number of hand cards to another player. When the cards you gave this way in this phase first reach two in total, you recover 1 HP."},
    {"#rende-active", "Benevolence: give any number of hand cards to another player"},
    {"jijiang", "Call to Arms"},
    {":jijiang", "Lord skill. When you need to use or play a Strike, you may ask the other Shu players, in seat order, to play one for you; the first who does gives it to you as your own. If none does in your play phase, you cannot ask again in that phase."},
    {"#jijiang-ask", "%src needs a Strike: play one on their behalf?"},

    {"guanyu", "Guan Yu"},
    {"wusheng", "War Saint"},
    {":wusheng", "You may use or play a red card as a Strike."},
    {"#wusheng", "War Saint: use or play a red card as a Strike"},

    {"zhangfei", "Zhang Fei"},
    {"paoxiao", "Roar"},
    {":paoxiao", "Compulsory. You may use any number of Strikes."},

    {"zhugeliang", "Zhuge Liang"},
    {"guanxing", "Stargazing"},
    {":guanxing", "At the start of your start phase, you may look at the top X cards of the draw pile (X is the number of living players, at most 5) and put any of them back on top and the rest at the bottom, each part in the order you choose."},
    {"kongcheng", "Empty Fort"},
    {":kongcheng", "Compulsory. While you have no hand card, you cannot be the target of a Strike or a Showdown."},

    {"zhaoyun", "Zhao Yun"},
    {"longdan", "Dragon Courage"},
    {":longdan", "You may use or play a Strike as a Dodge, or a Dodge as a Strike."},
    {"#longdan", "Dragon Courage: use or play a Strike as a Dodge, or a Dodge as a Strike"},

    {"machao", "Ma Chao"},
    {"mashu", "Horsemanship"},
    {":mashu", "Compulsory. You count your distance to other players as 1 less."},
    {"tieqi", "Iron Hooves"},
    {":tieqi", "Once your Strike is aimed at a target, you may judge: on red, that target cannot answer the Strike."},

    {"huangyueying", "Huang Yueying"},
    {"jizhi", "Ingenuity"},
    {":jizhi", "When you use a common trick that is not converted from other cards, you may draw 1 card."},
    {"qicai", "Rare Talent"},
    {":qicai", "Compulsory. Your trick cards ignore distance."},

    {"sunquan", "Sun Quan"},
    {"zhiheng", "Balance"},
    {":zhiheng", "Once per play phase, you may discard any number of cards and then draw as many."},
    {"#zhiheng-active", "Balance: discard any number of cards, then draw as many"},
    {"jiuyuan", "Aid the Sovereign"},
    {":jiuyuan", "Lord skill, compulsory. When another Wu player's Peach makes you recover, you recover 1 more."},

    {"ganning", "Gan Ning"},
    {"qixi", "Surprise Raid"},
    {":qixi", "You may use a black card as a Dismantle."},
    {"#qixi", "Surprise Raid: use a black card as a Dismantle"},

    {"lvmeng", "Lü Meng"},
    {"keji", "Patience"},
    {":keji", "If you neither used nor played a Strike in this turn's play phase, you may skip this turn's discard phase."},

    {"huanggai", "Huang Gai"},
    {"kurou", "Self-sacrifice"},
    {":kurou", "In your play phase, you may lose 1 HP and then draw 2 cards, any number of times."},
    {"#kurou-active", "Self-sacrifice: lose 1 HP, then draw 2 cards"},

    {"zhouyu", "Zhou Yu"},
    {"yingzi", "Dashing"},
    {":yingzi", "In your draw phase, you may draw one more card."},
    {"fanjian", "Sow Doubt"},
    {":fanjian", "Once per play phase, you may have another player name a suit and then take one of your hand cards, face up: if its suit is not the one named, you deal them 1 damage."},
    {"#fanjian-active", "Sow Doubt: pick another player to guess a suit"},

    {"daqiao", "Da Qiao"},
    {"guose", "Peerless Beauty"},
    {":guose", "You may use a diamond card as Idle Pleasures."},
    {"#guose", "Peerless Beauty: use a diamond card as Idle Pleasures"},
    {"liuli", "Deflect"},
    {":liuli", "When you are aimed at by a Strike, you may discard a card and pick a player in your attack range other than its user: the Strike is aimed at that player instead of you."},
    {"#liuli-target", "Deflect: discard a card to turn the Strike to a player in your attack range"},

    {"luxun", "Lu Xun"},
    {"qianxun", "Humility"},
    {":qianxun", "Compulsory. You cannot be the target of Snatch or Idle Pleasures."},
    {"lianying", "Endless Schemes"},
    {":lianying", "After you lose the last card in your hand, you may draw 1 card."},

    {"sunshangxiang", "Sun Shangxiang"},
    {"xiaoji", "Bow Maiden"},
    {":xiaoji", "After you lose a card from your equipment area, you may draw 2 cards, once for each card lost."},
    {"jieyin", "Marriage Alliance"},
    {":jieyin", "Once per play phase, you may discard two hand cards and pick a wounded male player: they and then you, if wounded, each recover 1 HP."},
    {"#jieyin-active", "Marriage Alliance: discard two hand cards and pick a wounded male player"},

    {"huatuo", "Hua Tuo"},
    {"qingnang", "Healing Hands"},
    {":qingnang", "Once per play phase, you may discard a hand card so that a wounded player recovers 1 HP."},
    {"#qingnang-active", "Healing Hands: discard a hand card so that a wounded player recovers 1 HP"},
    {"jijiu", "First Aid"},
    {":jijiu", "Outside your turn, you may use a red card as a Peach."},
    {"#jijiu", "First Aid: use a red card as a Peach"},

    {"lvbu", "Lü Bu"},
    {"wushuang", "Unrivalled"},
    {":wushuang", "Compulsory. A target of your Strike needs two Dodges to cancel it; whoever faces you in a Showdown must play two Strikes each time."},

    {"diaochan", "Diao Chan"},
    {"lijian", "Stir Strife"},
    {":lijian", "Once per play phase, you may discard a card and pick two other male players: the second one picked counts as using a Showdown, which cannot be countered, on the first."},
    {"#lijian-active", "Stir Strife: discard a card and pick two other male players"},
    {"lijian_tip_1", "faces the Showdown"},
    {"lijian_tip_2", "starts the Showdown"},
    {"biyue", "Moonlit Beauty"},
    {":biyue", "At the start of your finish phase, you may draw 1 card."},
};

// Keys here are matched against strings in the skill code, so the left column is not free text.
// "userealcard_skill", "virtual_viewas" and "reveal_skill&" repeat the names those skills pass to
// CreateSkill, trailing "&" included, and "#reveal_skill&" is the string given to SkillPrompt as
// the prompt of the reveal action. A key changed on one side only no longer meets its text. The
// right column can be reworded freely as long as placeholders such as %arg stay. The array takes
// its size from its rows, so adding one needs no count elsewhere.
constexpr TextEntry kAux[] = {
    {"discard_skill", "Discard"},
    {"choose_cards_skill", "Choose cards"},
    {"choose_players_skill", "Choose players"},
    {"ex__choose_skill", "Choose cards and players"},
    {"distribution_select_skill", "Hand out"},
    {"choose_players_to_move_card_in_board", "Move a card on the board"},
    {"userealcard_skill", "Use a real card"},
    {"virtual_viewas", "Use as"},

    {"reveal_skill&", "Reveal"},
    {"#reveal_skill&", "Choose which hidden general to reveal"},
    {":reveal_skill&", "In your play phase, you may reveal one of your hidden generals."},
    {"revealMain", "Reveal the main general %arg"},
    {"revealDeputy", "Reveal the deputy general %arg"},

    {"game_rule", "Game rule"},
    // The skill name of the cards drawn for killing a rebel.
    {"kill", "Kill reward"},
};

// Some keys here are whole sentences, such as "time limitation: 5 min", with spaces and a colon
// inside; they are identifiers all the same and have to stay letter for letter. "anjiang" is also
// more than a label: the reveal rules compare a player's general and deputy general with that very
// string to tell that the place is hidden, so only its English text may change here. It stands in
// this table alone, so a reader of the main or auxiliary texts by themselves finds no name for a
// hidden general. The skills listed here have names but no ":" description rows.
constexpr TextEntry kRole[] = {
    {"time limitation: 5 min", "The game has lasted 5 minutes"},
    {"left you alive", "Only you are left of your side, against a single other side"},
    {"loyalist never surrender", "A loyalist never surrenders"},
    {"civilian never surrender", "A civilian never surrenders"},
    {"anjiang", "Hidden General"},
    // The role mode's option skills.
    {"baihu_emblem&", "White Tiger Emblem"},
    {"qinglong_emblem&", "Azure Dragon Emblem"},
    {"xuanwu_emblem&", "Black Tortoise Emblem"},
    {"zhuque_emblem&", "Vermilion Bird Emblem"},
    {"m_feiyang", "Soaring"},
    {"m_bahu", "Domineering"},
    {"lord_designating_heir&", "Designate Heir"},
    {"renegade_loyalty&", "Turn Loyal"},
    {"renegade_wild&", "Go Wild"},
    {"m_role_wild_draw&", "Wild Provisions"},
};
// clang-format on

}  // namespace

// The first character of a key tells what its text is: "tuxi" is the skill's name, ":tuxi" its
// description and "#tuxi-ask" the prompt shown when it asks. The prefix keeps the three apart in
// one flat table, so a new skill needs a row for each text it shows. Rows follow the generals,
// each with his skills after him, and are not sorted by key, so a search that relies on sorted
// keys would miss entries. %src and %dest inside a prompt are placeholders and must survive
// rewording. Names such as "Lü Bu" hold a letter outside ASCII, so a length counted in bytes
// exceeds the letters seen.
std::span<const TextEntry> enUSMainTexts() { return kMain; }
// The two reveal rows work together with the choices in reveal_skill.cpp. For a hidden main
// general "caocao" the widget entry is "revealMain:::caocao": the part before the colons is the
// key in this table, and %arg in its text marks where the general goes. The use then tests the
// chosen entry with starts_with("revealMain") or starts_with("revealDeputy"), so renaming either
// key means changing the entry built there and that test as well. The span is a read-only view; a
// caller that wants to alter or merge texts has to copy the rows first.
std::span<const TextEntry> enUSAuxTexts() { return kAux; }
// The returned span owns nothing, but it stays valid for the whole run because the table is a
// constexpr array at namespace scope. Being constant-initialized, the table is ready even if
// another file's static initializer calls this before main. The array converts to the span with
// its length taken from the type: the 15 rows of the role table give a span of size 15, with no
// end marker row to skip. The tables sit in the unnamed namespace, so these three functions are
// the way other files reach them, and a table for another language can reuse the names kMain, kAux
// and kRole in its own file without a clash.
std::span<const TextEntry> enUSRoleTexts() { return kRole; }

}  // namespace qd::standard
