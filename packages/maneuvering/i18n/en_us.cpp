// The maneuvering package's English texts: its eleven card kinds, their
// prompts, its equipment skills and recasting.
#include "packages/maneuvering/i18n/tables.h"

namespace qd::maneuvering {
namespace {

// clang-format off
constexpr TextEntry kTexts[] = {
    {"maneuvering", "Maneuvers"},
    {"thunder__slash", "Thunder Strike"},
    {":thunder__slash", "Basic card<br/>Works as a Strike, but its damage is thunder damage."},
    {"fire__slash", "Fire Strike"},
    {":fire__slash", "Basic card<br/>Works as a Strike, but its damage is fire damage."},
    {"analeptic", "Strong Wine"},
    {":analeptic", "Basic card<br/>Once per turn, in your play phase, use on yourself: your next Strike this turn deals 1 more damage. When you are dying, use on yourself to recover 1 HP."},
    {"iron_chain", "Iron Chain"},
    {":iron_chain", "Trick card<br/>In your play phase, use on one or two players: each target becomes chained, or unchained if already chained. This card may also be recast."},
    {"fire_attack", "Fire Assault"},
    {":fire_attack", "Trick card<br/>In your play phase, use on a player with hand cards: they show one hand card; then you may discard a hand card of the same suit to deal them 1 fire damage."},
    {"supply_shortage", "Cut Supplies"},
    {":supply_shortage", "Delayed trick<br/>In your play phase, place it in the judgement area of another player at distance 1. In their judge phase they judge: unless it is a club, they skip the draw phase of that turn."},
    {"guding_blade", "Ancient Blade"},
    {":guding_blade", "Weapon, range 2<br/>Compulsory: when your Strike damages a player who has no hand card, the damage is raised by 1."},
    {"fan", "Flame Fan"},
    {":fan", "Weapon, range 4<br/>When you use a plain Strike, you may turn it into a Fire Strike."},
    {"vine", "Vine Armour"},
    {":vine", "Armour<br/>Compulsory: plain Strikes, Barbarian Raids and Volleys have no effect on you; fire damage to you is raised by 1."},
    {"silver_lion", "Silver Lion Helm"},
    {":silver_lion", "Armour<br/>Compulsory: damage of more than 1 to you is lowered to 1. After this card leaves your equipment area, you recover 1 HP."},
    {"hualiu", "Hualiu"},
    {":hualiu", "Defence mount<br/>Other players count their distance to you as 1 more."},
    {"#thunder__slash_skill", "Choose a player within your attack range for the Thunder Strike"},
    {"#thunder__slash_skill_multi", "Choose up to %arg players within your attack range for the Thunder Strike"},
    {"#fire__slash_skill", "Choose a player within your attack range for the Fire Strike"},
    {"#fire__slash_skill_multi", "Choose up to %arg players within your attack range for the Fire Strike"},
    {"#analeptic_skill", "Drink the Strong Wine: your next Strike this turn deals 1 more damage"},
    {"#iron_chain_skill", "Choose one or two players to chain or unchain"},
    {"#fire_attack_skill", "Choose a player with hand cards to assault with fire"},
    {"#supply_shortage_skill", "Choose another player at distance 1 to cut their supplies"},
    {"#fire_attack-show", "%src assaults you with fire: show a hand card"},
    {"#fire_attack-discard", "You may discard a hand card of %arg to deal 1 fire damage to %src"},
    {"#guding_blade_skill", "Ancient Blade"},
    {"#fan_skill", "Flame Fan"},
    {"#vine_skill", "Vine Armour"},
    {"#silver_lion_skill", "Silver Lion Helm"},
    {"fire_attack_skill", "Fire Assault"},
    {"recast", "Recast"},
    {":recast", "Put this card into the discard pile, then draw 1 card."},
    {"#recast", "Recast the chosen cards and draw as many"},
    {"_normal_use", "Use normally"},
};
// clang-format on

}  // namespace

// Hands out a view of the constant table above, so nothing is copied and the span stays valid for
// the whole run; declarePackage loads it as "en_US". The keys are strings used in the code, so
// renaming a card or prompt there means renaming it here too: a bare kind name is its title, the
// same name behind a colon its description. Placeholders must survive editing: in
// "#fire_attack-discard", %src stands for the target and %arg for the suit. Numbers in the texts
// repeat the rules by hand, such as the fan's range 4, which kinds() sets separately.
std::span<const TextEntry> enUSTexts() { return kTexts; }

}  // namespace qd::maneuvering
