// The standard deck's English texts: card vocabulary, the 32 kinds, their
// skills and prompts.
#include "packages/standard_cards/i18n/tables.h"

namespace qd::standard_cards {
namespace {

// Supplies the English wording for the deck as one constant array of key and text pairs, which
// enUSTexts hands out as a view and loadDeckTexts files under "en_US". Keys are the contract with
// the other languages: vi_vn.cpp repeats them exactly, including a leading ":" on rules texts, "#"
// on prompts and a trailing "-" or "&", so a renamed key must change there too. Tokens such as
// %src, %dest and %arg stay verbatim, because values replace them. In "#slash-jink-multi" %arg is
// the position and %arg2 the total: 1 and 2 read "use Dodge number 1 of the 2 you need".
constexpr TextEntry kTexts[] = {
    {"standard_cards", "Standard Deck"},
    {"unknown_card", "<b><font color=\"#B5BA00\">Hidden card</font></b>"},

    {"log_spade", "♠"},
    {"log_heart", "<font color=\"#CC3131\">♥</font>"},
    {"log_club", "♣"},
    {"log_diamond", "<font color=\"#CC3131\">♦</font>"},
    {"log_nosuit", "X"},
    {"log_unknown", "?"},

    {"spade", "Spades"},
    {"heart", "Hearts"},
    {"club", "Clubs"},
    {"diamond", "Diamonds"},
    {"nosuit", "No suit"},
    {"unknown", "Unknown"},
    {"black", "Black"},
    {"red", "<font color=\"#CC3131\">Red</font>"},
    {"nocolor", "<font color=\"grey\">Colourless</font>"},
    {"suit", "Suit"},
    {"color", "Colour"},
    {"number", "Number"},

    {"basic_char", "B"},
    {"trick_char", "T"},
    {"equip_char", "E"},
    {"non_basic_char", "NB"},
    {"basic", "Basic"},
    {"trick", "Trick"},
    {"equip", "Equipment"},
    {"non_basic", "Non-basic"},
    {"weapon", "Weapon"},
    {"armor", "Armour"},
    {"defensive_horse", "Defence mount"},
    {"defensive_ride", "Defence mount"},
    {"offensive_horse", "Attack mount"},
    {"offensive_ride", "Attack mount"},
    {"equip_horse", "Mount"},
    {"treasure", "Treasure"},
    {"delayed_trick", "Delayed trick"},
    {"damage_card-", "Damaging"},
    {"multiple_targets-", "Several targets"},

    {"type_weapon", "Weapon slot"},
    {"type_armor", "Armour slot"},
    {"type_defensive_horse", "Defence mount slot"},
    {"type_offensive_horse", "Attack mount slot"},
    {"type_horse", "Mount slot"},

    {"method_use", "use"},
    {"method_response_play", "play"},
    {"method_response", "answer with"},
    {"method_draw", "draw"},
    {"method_discard", "discard"},
    {"prohibit", " forbids you to "},

    {"reason_justmove", "Move"},
    {"reason_draw", "Draw"},
    {"reason_discard", "Discard"},
    {"reason_give", "Give"},
    {"reason_put", "Place"},
    {"reason_put_in_discard", "Put into discard pile"},
    {"reason_prey", "Take"},
    {"reason_exchange", "Swap"},
    {"reason_use", "Use"},
    {"reason_response", "Play"},
    {"reason_judge", "Judgement"},
    {"reason_recast", "Recast"},

    {"slash", "Strike"},
    {":slash",
     "Basic card<br/>In your play phase, use on one other player within your attack range: unless "
     "they use a Dodge, you deal them 1 damage. Once per play phase."},
    {"#slash_skill", "Choose a player within your attack range to strike"},
    {"#slash_skill_multi", "Choose up to %arg players within your attack range to strike"},
    {"#slash-jink", "%src strikes at you: use a Dodge"},
    {"#slash-jink-multi", "%src strikes at you: use Dodge number %arg of the %arg2 you need"},

    {"jink", "Dodge"},
    {":jink", "Basic card<br/>Use when a Strike is aimed at you, to cancel its effect on you."},

    {"peach", "Peach"},
    {":peach",
     "Basic card<br/>In your play phase, use on yourself when wounded to recover 1 HP; or use on a "
     "dying player so that they recover 1 HP."},
    {"#peach_skill", "Eat a Peach to recover 1 HP"},
    {"#peach_dying", "%dest is dying: give them a Peach?"},

    {"dismantlement", "Dismantle"},
    {":dismantlement",
     "Trick card<br/>In your play phase, use on another player who has cards in any area: discard "
     "one of those cards."},
    {"#dismantlement_skill", "Choose another player with cards to discard one of them"},

    {"snatch", "Snatch"},
    {":snatch",
     "Trick card<br/>In your play phase, use on another player at distance 1 who has cards in any "
     "area: take one of those cards."},
    {"#snatch_skill", "Choose another player at distance 1 with cards to take one of them"},

    {"duel", "Showdown"},
    {":duel",
     "Trick card<br/>In your play phase, use on another player: starting with them, the two of you "
     "take turns playing a Strike; the first who does not takes 1 damage from the other."},
    {"#duel_skill", "Choose another player to face in a showdown"},

    {"collateral", "Borrowed Blade"},
    {":collateral",
     "Trick card<br/>In your play phase, use on another player who wields a weapon, and name a "
     "player in their attack range: the target uses a Strike on that player, or else hands you the "
     "weapon."},
    {"#collateral_skill", "Choose another player who wields a weapon"},
    {"#collateral_skill1", "Choose whom %src should strike, within their attack range"},
    {"#collateral_skill2", "Make %src strike %dest"},
    {"#collateral-slash", "%src demands that you strike %dest, or hand over your weapon to %src"},

    {"ex_nihilo", "Out of Thin Air"},
    {":ex_nihilo", "Trick card<br/>In your play phase, use on yourself: draw 2 cards."},
    {"#ex_nihilo_skill", "Draw 2 cards out of thin air"},

    {"nullification", "Counter"},
    {":nullification",
     "Trick card<br/>Use just before a trick card takes effect on one target, to cancel that "
     "effect. It can also counter another Counter."},

    {"savage_assault", "Barbarian Raid"},
    {":savage_assault",
     "Trick card<br/>In your play phase, use on every other player: each target plays a Strike or "
     "takes 1 damage from you."},
    {"#savage_assault_skill", "Raid every other player: they must play a Strike"},

    {"archery_attack", "Volley"},
    {":archery_attack",
     "Trick card<br/>In your play phase, use on every other player: each target plays a Dodge or "
     "takes 1 damage from you."},
    {"#archery_attack_skill", "Loose a volley at every other player: they must play a Dodge"},

    {"god_salvation", "Gentle Spring"},
    {":god_salvation",
     "Trick card<br/>In your play phase, use on every player: each wounded target recovers 1 HP."},
    {"#god_salvation_skill", "Every wounded player recovers 1 HP"},

    {"amazing_grace", "Harvest Share"},
    {":amazing_grace",
     "Trick card<br/>In your play phase, use on every player: reveal as many cards from the draw "
     "pile as there are targets; each target in turn takes one of them."},
    {"#amazing_grace_skill", "Reveal cards that every player shares out"},

    {"lightning", "Thunderbolt"},
    {":lightning",
     "Delayed trick<br/>In your play phase, place it in your judgement area. In the judge phase, "
     "judge: on a spade from 2 to 9 you take 3 thunder damage without a source and the card is "
     "discarded; otherwise it moves to the next player's judgement area."},
    {"#lightning_skill", "Place the Thunderbolt in your judgement area"},

    {"indulgence", "Idle Pleasures"},
    {":indulgence",
     "Delayed trick<br/>In your play phase, place it in another player's judgement area. In their "
     "judge phase they judge: unless it is a heart, they skip the play phase of that turn."},
    {"#indulgence_skill", "Choose another player to lose themselves in idle pleasures"},

    {"#default_equip_skill", "Equip %arg"},
    {"#AskForResponseMultiCard", "Play %arg number %arg2 of the %arg3 you need"},

    {"crossbow", "Repeating Crossbow"},
    {":crossbow",
     "Weapon, range 1<br/>Compulsory: in your play phase you may use any number of Strikes."},
    {"#crossbow_skill", "Repeating Crossbow"},
    {"qinggang_sword", "Qinggang Sword"},
    {":qinggang_sword",
     "Weapon, range 2<br/>Compulsory: once your Strike is aimed at a player, their armour does "
     "nothing until that Strike has finished with them."},
    {"#qinggang_sword_skill", "Qinggang Sword"},
    {"ice_sword", "Frost Sword"},
    {":ice_sword",
     "Weapon, range 2<br/>When your Strike would damage a player who has cards in hand or "
     "equipment, you may prevent that damage and discard up to two of their cards, one at a time."},
    {"#ice_sword_skill", "Frost Sword"},
    {"double_swords", "Twin Swords"},
    {":double_swords",
     "Weapon, range 2<br/>Once your Strike is aimed at a player of another gender, you may have "
     "them discard a hand card; if they do not, you draw 1 card."},
    {"#double_swords_skill", "Twin Swords"},
    {"#double_swords-invoke", "Twin Swords of %src: discard a hand card, or they draw 1 card"},
    {"blade", "Crescent Blade"},
    {":blade",
     "Weapon, range 3<br/>When your Strike is dodged, you may use another Strike on the same "
     "target."},
    {"#blade_skill", "Crescent Blade"},
    {"#blade_slash", "Crescent Blade: you may strike %src again"},
    {"spear", "Serpent Spear"},
    {":spear", "Weapon, range 3<br/>You may use or play two hand cards as a Strike."},
    {"spear_skill&", "Serpent Spear"},
    {":spear_skill&", "You may use or play two hand cards as a Strike."},
    {"#spear_skill&", "Choose two hand cards to act as a Strike"},
    {"axe", "Stone-splitting Axe"},
    {":axe",
     "Weapon, range 3<br/>When your Strike is dodged, you may discard two cards other than this "
     "axe so that the Strike hits all the same."},
    {"#axe_skill", "Stone-splitting Axe"},
    {"#axe-invoke", "Stone-splitting Axe: discard two cards so that your Strike still hits %dest"},
    {"halberd", "Sky Halberd"},
    {":halberd",
     "Weapon, range 4<br/>A Strike made of every card in your hand may take up to two more "
     "targets."},
    {"#halberd_skill", "Sky Halberd"},
    {"kylin_bow", "Kylin Bow"},
    {":kylin_bow",
     "Weapon, range 5<br/>When your Strike damages a player, you may discard one mount from their "
     "equipment."},
    {"#kylin_bow_skill", "Kylin Bow"},
    {"eight_diagram", "Eight Trigrams Mirror"},
    {":eight_diagram",
     "Armour<br/>When you need to use or play a Dodge, you may judge: on a red card you count as "
     "having used or played one."},
    {"#eight_diagram_skill", "Eight Trigrams Mirror"},
    {"nioh_shield", "Guardian Shield"},
    {":nioh_shield", "Armour<br/>Compulsory: black Strikes have no effect on you."},
    {"#nioh_shield_skill", "Guardian Shield"},
    {"dilu", "Dilu"},
    {":dilu", "Defence mount<br/>Other players count their distance to you as 1 more."},
    {"#dilu_skill", "Dilu"},
    {"jueying", "Jueying"},
    {":jueying", "Defence mount<br/>Other players count their distance to you as 1 more."},
    {"#jueying_skill", "Jueying"},
    {"zhuahuangfeidian", "Zhuahuang Feidian"},
    {":zhuahuangfeidian", "Defence mount<br/>Other players count their distance to you as 1 more."},
    {"#zhuahuangfeidian_skill", "Zhuahuang Feidian"},
    {"chitu", "Red Hare"},
    {":chitu", "Attack mount<br/>You count your distance to other players as 1 less."},
    {"#chitu_skill", "Red Hare"},
    {"dayuan", "Ferghana Steed"},
    {":dayuan", "Attack mount<br/>You count your distance to other players as 1 less."},
    {"#dayuan_skill", "Ferghana Steed"},
    {"zixing", "Purple Stallion"},
    {":zixing", "Attack mount<br/>You count your distance to other players as 1 less."},
    {"#zixing_skill", "Purple Stallion"},
};

}  // namespace

// The array converts to a span that takes its length from the array type, so a row added to or
// removed from the table needs no count updated here. Nothing is copied: the view points straight
// at kTexts, which has static storage and therefore stays valid for the whole run, however long
// the caller keeps it. Being constexpr, the table is also filled before any run-time
// initialisation, so the call does not depend on start-up order. The unnamed namespace keeps this
// kTexts private to the file; the Vietnamese table uses the same name, and this function is the
// way other files reach the English rows.
std::span<const TextEntry> enUSTexts() { return kTexts; }

}  // namespace qd::standard_cards
