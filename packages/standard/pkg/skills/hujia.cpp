// Escort: the lord skill of caocao. Asked for a jink, the lord may have the
// other Wei players, in turn, play one for him; the first one played
// answers his request as a jink of his own.
#include <fmt/format.h>

#include "packages/standard/pkg/skills/hero_common.h"
#include "packages/strategy_helpers.h"

namespace qd::standard::hujia {
namespace {

bool canTrigger(const Skill& skill, TriggerCall& c) {
  const AskForCardData& ask = c.data<AskForCardData>();
  if (ask.user != &c.player || !c.player.hasSkill(skill)) return false;
  // A Wei lord asked on another lord's behalf passes nothing on.
  if (ask.extraData.isMap() &&
      (!ask.extraData.get("hujia_ask").isNil() || hero::extraFlag(ask.extraData, "not_passive")))
    return false;
  return hero::patternAdmits(ask.pattern, "jink") && hero::otherOfKingdom(c.player, "wei");
}

bool onUse(const Skill&, TriggerCall& c) {
  Player& owner = c.player;
  AskForCardData& ask = c.data<AskForCardData>();
  const std::string prompt = fmt::format("#hujia-ask:{}", owner.id());
  for (Player* p : c.room.queries().getOtherPlayers(owner)) {
    if (p->dead() || p->kingdom() != "wei") continue;
    std::optional<RespondCardData> response =
        c.room.asks().askToResponse(*p, {.skill_name = "jink",
                                         .pattern = "jink",
                                         .prompt = prompt,
                                         .cancelable = true,
                                         .extra_data = Value::map({{"hujia_ask", true}})});
    if (!response) continue;
    response->skipDrop = true;
    c.room.uses().responseCard(*response);
    std::shared_ptr<Card> jink = hero::virtualCard("jink", "hujia");
    const CardArea processing[] = {CardArea::Processing};
    jink->addSubcards(c.room.queries().getSubcardsByRule(*response->card, processing));
    ask.result = recordValue(makeRecord<CardUseRecord>(CardUseData{.from = &owner, .card = jink}));
    return true;
  }
  return false;
}

// Worth asking when a friendly Wei player may dodge with his armour, or
// when the owner's own jinks are few.
std::optional<bool> shouldInvoke(InvokeStrategy&, SmartAI& ai) {
  Player& self = ai.player();
  int jinks = 0;
  for (int id : self.getHandlyIds()) {
    const Card* card = rulesetEngine().getCardById(id);
    if (card && card->trueName == "jink") ++jinks;
  }
  for (Player* p : ai.dashboard().room().queries().getOtherPlayers(self)) {
    if (p->kingdom() != "wei" || !ai.isFriend(*p)) continue;
    if (p->hasSkill("#eight_diagram_skill") || jinks <= 1) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "hujia", .tags = {"Lord"}});
  const TriggerSpec spec{.anim_type = "defensive", .can_trigger = &canTrigger, .on_use = &onUse};
  skel->addEffect(AskForCardUse(), spec);
  skel->addEffect(AskForCardResponse(), spec);
  strategy::addInvoke(*skel, &shouldInvoke);
  return skel;
}

}  // namespace qd::standard::hujia
