// Sudden strike: in place of his draw, the holder takes one hand card from
// each of one or two other players, face down.
#include "packages/standard/pkg/skills/hero_second_lot.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::tuxi {
namespace {

// Used at three points: to offer the skill, to list its targets and, in onUse, to check each
// target again just before a card is taken.
bool hasHand(const Player& p) { return !p.dead() && !p.isKongcheng(); }

// An unset phase_end counts as not ended, so only a draw phase already marked as ended is refused.
// With no other player holding a hand card the skill is not offered, which keeps the later request
// for at least one target answerable.
bool canTrigger(const Skill& skill, TriggerCall& c) {
  if (c.target != &c.player || !c.player.hasSkill(skill)) return false;
  const PhaseData& phase = c.data<PhaseData>();
  if (phase.phase != Phase::Draw || phase.phase_end.value_or(false)) return false;
  for (Player* other : c.room.queries().getOtherPlayers(c.player))
    if (hasHand(*other)) return true;
  return false;
}

// The chosen players, in action order, become the cost's targets.
bool onCost(const Skill& skill, TriggerCall& c) {
  AskToChoosePlayersParams ask{
      .skill_name = "tuxi", .prompt = "#tuxi-ask", .min_num = 1, .max_num = 2, .cancelable = true};
  for (Player* other : c.room.queries().getOtherPlayers(c.player))
    if (hasHand(*other)) ask.targets.push_back(other);
  std::vector<Player*> chosen = c.room.asks().askToChoosePlayers(c.player, ask);
  // A refusal leaves before any cost data is written, and phase_end is still untouched, so the
  // normal draw goes on.
  if (chosen.empty()) return false;
  c.room.queries().sortByAction(chosen);
  // Player ids are stored rather than pointers; onUse looks each one up again and skips an id that
  // no longer resolves.
  Value tos = Value::list();
  for (const Player* p : chosen) tos.asList().push_back(Value(p->id()));
  c.event.setCostData(skill, Value::map({{"tos", std::move(tos)}}));
  return true;
}

bool onUse(const Skill& skill, TriggerCall& c) {
  // The draw is given up before the first card is taken, so it stays lost even if every target is
  // skipped below.
  c.data<PhaseData>().phase_end = true;
  const Value tos = c.event.getCostData(skill).get("tos");
  if (!tos.isList()) return false;
  for (const Value& id : tos.asList()) {
    // Taking a card can set off other effects. A dead holder ends the whole loop, while a target
    // who has died or lost his hand is only passed over.
    if (c.player.dead()) break;
    Player* from = id.isNumeric() ? c.room.queries().getPlayerById(id.asInt()) : nullptr;
    if (!from || !hasHand(*from)) continue;
    const int card = c.room.asks().askToChooseCard(
        c.player, {.target = from, .flag = Value("h"), .skill_name = "tuxi"});
    // Only a positive card id is a choice; any other answer skips this target and still goes on to
    // the next.
    if (card <= 0) continue;
    const int ids[] = {card};
    c.room.obtainCard(c.player, ids,
                      {.visible = false, .reason = ReasonPrey, .proposer = &c.player, .skillName = "tuxi"});
  }
  return false;
}

// Up to two players whose best hand card is worth more, together, than the
// two cards of the draw given up for them.
Outcome<std::vector<Player*>> choosePlayers(ChoosePlayersStrategy&, SmartAI& ai) {
  Player& self = ai.player();
  // The cost enters as a negative base: a two-card draw rated 100 starts the sum at -100, and the
  // cards taken must make up for it.
  AIAskToChoosePlayersParams params{
      .benefit_func =
          [&ai, &self](AIGameLogic& logic, Player& from) {
            AIAskToChooseCardsParams best{.cards = from.getCardIds(PlayerCardArea::Hand),
                                          .skill_name = "tuxi",
                                          .data = {.toArea = CardArea::PlayerHand,
                                                   .target = &self,
                                                   .reason = ReasonPrey,
                                                   .proposer = &self}};
            const std::vector<int> chosen = ai.askToChooseCards(best).chosen;
            // A target from whom nothing would be picked adds nothing to the benefit.
            if (chosen.empty()) return;
            logic.obtainCard(self, chosen,
                             {.visible = false, .reason = ReasonPrey, .skillName = "tuxi"});
          },
      .basic_benefit = -ai.getBenefitOfEvents([&self](AIGameLogic& logic) {
        logic.drawCards(self, 2, {.skillName = "phase_draw"});
      }),
      .cancelable = true,
      .max_num = 2,
      .skill_name = "tuxi"};
  AIChoice<Player*> choice = ai.askToChoosePlayers(params);
  return {.result = std::move(choice.chosen), .value = choice.benefit};
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "tuxi"});
  skel->addEffect(EventPhaseStart(), TriggerSpec{.anim_type = "control",
                                                 .can_trigger = &canTrigger,
                                                 .on_cost = &onCost,
                                                 .on_use = &onUse});
  skel->addAI(ai::newChoosePlayersStrategy({.choose_players = &choosePlayers}));
  return skel;
}

}  // namespace qd::standard::tuxi
