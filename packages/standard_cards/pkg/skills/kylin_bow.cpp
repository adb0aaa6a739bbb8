// Kylin bow: the holder's slash about to deal damage may throw away one of
// the damaged player's horses instead of nothing; the damage goes on.
#include "packages/standard_cards/pkg/skills/equip_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::kylin_bow {
namespace {

// Lets the holder's slash throw away one horse of the player it is about to damage, leaving the
// damage itself alone. horsesOf supplies the candidates to all three steps: canTrigger needs at
// least one, onUse offers them to the holder, and shouldInvoke has the AI rate them.
bool isHorse(const Card* card) {
  return card && (card->sub_type == CardSubtype::SubtypeDefensiveRide ||
                  card->sub_type == CardSubtype::SubtypeOffensiveRide);
}

// A horse without an effective id is left out, since both the choice and the throw work on ids.
std::vector<int> horsesOf(RoomActions& room, const Player& player) {
  std::vector<int> out;
  for (const Card* card : room.queries().getEquipCards(player)) {
    if (!isHorse(card)) continue;
    if (std::optional<int> id = card->getEffectiveId()) out.push_back(*id);
  }
  return out;
}

bool canTrigger(const Skill& skill, TriggerCall& c) {
  const DamageData& damage = c.data<DamageData>();
  return c.target == &c.player && damage.from == &c.player && c.player.hasSkill(skill) &&
         damage.by_user && isSlash(damage.card.get()) && damage.to &&
         !horsesOf(c.room, *damage.to).empty();
}

bool onUse(const Skill& skill, TriggerCall& c) {
  Player* to = c.data<DamageData>().to;
  // The list is built afresh at use time, and an empty one ends the skill without a question.
  // Dereferencing to relies on canTrigger having found it set.
  const std::vector<int> horses = horsesOf(c.room, *to);
  if (horses.empty()) return false;
  Value ids = Value::list();
  for (int id : horses) ids.asList().push_back(Value(int64_t{id}));
  // Limits the choice to one named group of cards: horses 5 and 9 give card_data =
  // [["equip_horse", [5, 9]]].
  const Value flag =
      Value::map({{"card_data", Value::list({Value::list({Value("equip_horse"), ids})})}});
  const int id = c.room.asks().askToChooseCard(
      c.player, {.target = to, .flag = flag, .skill_name = skill.name});
  // An answer that is not one of the offered horses throws nothing.
  if (id > 0 && contains(horses, id))
    c.room.throwCard(std::vector<int>{id}, to, {.skillName = skill.name, .thrower = &c.player});
  return false;
}

// The best horse of the damaged player must be worth throwing away.
std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  const DamageData* damage = strategy::resolving<DamageData>(ai);
  if (!damage || !damage->to) return false;
  AIAskToChooseCardsParams params{.cards = horsesOf(ai.dashboard().room(), *damage->to),
                                  .skill_name = "#kylin_bow_skill",
                                  .data = {.toArea = CardArea::DiscardPile,
                                           .reason = ReasonDiscard,
                                           .proposer = &ai.player()}};
  if (params.cards.empty()) return false;
  // A benefit of exactly 0 still counts as worth it; having no horse to choose was already refused
  // above.
  return ai.askToChooseCards(params).benefit >= 0;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "#kylin_bow_skill", .attached_equip = "kylin_bow"});
  skel->addEffect(DamageCaused(), TriggerSpec{.can_trigger = &canTrigger, .on_use = &onUse});
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::standard_cards::kylin_bow
