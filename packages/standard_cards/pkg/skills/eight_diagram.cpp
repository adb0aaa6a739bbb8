// Eight diagram: asked for a jink, the holder may judge first; a red judge
// card answers as a jink without his hand being asked.
#include "packages/standard_cards/pkg/skills/equip_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::eight_diagram {
namespace {

std::shared_ptr<Card> newJink() {
  std::shared_ptr<Card> jink = rulesetEngine().cloneCard("jink", std::nullopt, std::nullopt);
  jink->setSkillName("eight_diagram");
  return jink;
}

// A virtual jink of no number, suit or colour meets the request.
bool asksForJink(const AskForCardData& ask) {
  try {
    return Exppattern::ParseCached(ask.pattern)->matchExp("jink|0|nosuit|none");
  } catch (const std::exception&) {
    return false;  // a pattern that does not parse asks for nothing
  }
}

bool canTrigger(const Skill& skill, TriggerCall& c, bool response) {
  const AskForCardData& ask = c.data<AskForCardData>();
  if (ask.user != &c.player || !c.player.hasSkill(skill) || !ask.result.isNil()) return false;
  if (!asksForJink(ask)) return false;
  const std::shared_ptr<Card> jink = newJink();
  if (response) return !c.player.prohibitResponse(*jink);
  return !c.player.prohibitUse(*jink) && !flagOf(ask.extraData, "not_passive");
}

bool onUse(const Skill&, TriggerCall& c) {
  AskForCardData& ask = c.data<AskForCardData>();
  auto judge = makeRecord<JudgeData>(JudgeDataSpec{
      .who = &c.player, .pattern = Value(".|.|red"), .reason = "#eight_diagram_skill"});
  c.room.moves().judge(judge);
  if (!judge->matchPattern() || c.player.dead()) return false;
  ask.result =
      recordValue(makeRecord<CardUseRecord>(CardUseData{.from = &c.player, .card = newJink()}));
  return true;
}

// The judge card is the top of the draw pile: a red one answers the slash's
// request, a black one leaves it to the hand. The holder agrees each time.
void judgesForJink(RoomActions& room, Player& self) {
  dealDrawPile(self);
  AbstractRoom* abstract = self.room();
  equipPrinted(room, self, "eight_diagram", Suit::Spade, 2);
  QD_CHECK(self.hasSkill("#eight_diagram_skill"));
  prepareSelfTestReplies(self, {Value("1"), Value("1")});
  const int red = abstract->cards().printCard("jink", Suit::Heart, 3).id;
  const int black = abstract->cards().printCard("jink", Suit::Club, 3).id;
  for (int top : {red, black}) {
    std::vector<int> pile = abstract->cards().draw_pile();
    pile.insert(pile.begin(), top);
    room.moves().changeCardArea(std::vector<int>{top}, CardArea::DrawPile, pile);
    const RecordRef<CardUseRecord> answer = room.asks().askToUseCard(
        self, {.skill_name = "jink", .pattern = "jink", .cancelable = true});
    QD_CHECK_EQ(answer != nullptr, top == red);
    if (answer) QD_CHECK_EQ(answer->card->skillName(), "eight_diagram");
  }
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "#eight_diagram_skill", .attached_equip = "eight_diagram"});
  skel->addEffect(AskForCardUse(),
                  TriggerSpec{.can_trigger = [](const Skill& s,
                                                TriggerCall& c) { return canTrigger(s, c, false); },
                              .on_use = &onUse});
  skel->addEffect(AskForCardResponse(),
                  TriggerSpec{.can_trigger = [](const Skill& s,
                                                TriggerCall& c) { return canTrigger(s, c, true); },
                              .on_use = &onUse});
  skel->addTest(&judgesForJink);
  strategy::addInvoke(*skel, [](InvokeStrategy&, SmartAI& ai) -> std::optional<bool> {
    return strategy::judgeBenefit(ai, ai.player(), "#eight_diagram_skill", ".|.|red") >= 0;
  });
  return skel;
}

}  // namespace qd::standard_cards::eight_diagram
