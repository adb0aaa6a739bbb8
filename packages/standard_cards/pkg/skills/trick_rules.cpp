// The shared steps of the area and delayed tricks.
#include "packages/standard_cards/pkg/skills/trick_rules.h"

#include <fmt/format.h>

namespace qd::standard_cards {

// Asks for one card at a time and stops at the first refusal. With two responses required, a
// target who plays one card and then refuses has spent that card and still takes the damage, once.
void playOrTakeDamage(RoomActions& room, CardEffectData& effect, std::string_view cardName,
                      std::string_view skillName) {
  Player* to = effect.to;
  if (!to || to->dead()) return;
  // The number is read once, before the first question, so it stays fixed for the whole loop.
  const int times = effect.getResponseTimes(to);
  for (int i = 1; i <= times; ++i) {
    AskToUseCardParams params{.skill_name = std::string(cardName),
                              .pattern = std::string(cardName),
                              .event_data = &effect};
    // The counted prompt is used only when more than one card is asked for: the first of two
    // slashes gives "#AskForResponseMultiCard:::slash:1:2".
    if (times > 1)
      params.prompt = fmt::format("#AskForResponseMultiCard:::{}:{}:{}", cardName, i, times);
    std::optional<RespondCardData> response = room.asks().askToResponse(*to, params);
    if (!response) {
      room.hp().damage(cardDamage(effect.from, *to, effect.card, skillName));
      return;
    }
    room.uses().responseCard(*response);
    // Playing the response may itself kill the target, so he is tested again before the next
    // question.
    if (to->dead()) return;
  }
}

std::unique_ptr<EffectSkeleton> playOrTakeDamageSkill(std::string_view trick,
                                                      std::string_view cardName) {
  // The trick's name gives the skill name and the prompt key: "savage_assault" becomes
  // "savage_assault_skill" and "#savage_assault_skill".
  const std::string skillName = fmt::format("{}_skill", trick);
  auto skel = CreateSkill({.name = skillName});
  // The callbacks outlive this call, so they capture std::string copies; a captured string_view
  // could point at text already gone.
  skel->addEffect("cardskill", CardSkillSpec{.prompt = SkillPrompt(fmt::format("#{}", skillName)),
                                             .can_use = &fixedTargetCanUse,
                                             .mod_target_filter = &otherThanUser,
                                             .on_effect = [card = std::string(cardName), skillName](
                                                              const Skill&, RoomActions& room,
                                                              CardEffectData& effect) {
                                               playOrTakeDamage(room, effect, card, skillName);
                                             }});
  // With nothing in hand the other seat loses 1 hp and the user none. The
  // use admits no nullification.
  skel->addTest([trick = std::string(trick)](RoomActions& room, Player& self) {
    std::shared_ptr<Card> card = rulesetEngine().cloneCard(trick, Suit::Spade, 7);
    QD_CHECK(self.canUse(*card));
    PlayerList others = room.queries().getOtherPlayers(self);
    QD_CHECK(!others.empty());
    // Everybody starts from 4 hp, so the checks below read 4 for an unharmed user and 4 - 1 = 3
    // for a target hit once.
    for (Player* p : room.queries().getAlivePlayers()) p->setHp(4), p->setMaxHp(p->hp());
    Player& other = *others[0];
    // With his hand thrown away the other seat has no hand card to answer with, which leads to the
    // damage branch.
    room.throwCard(other.getCardIds(PlayerCardArea::Hand), &other);
    CardUseData use{.from = &self, .card = card};
    use.prohibitedCardNames.push_back("nullification");
    // No target is added to the use, so the hp check on the other seat relies on the use supplying
    // the trick's targets itself.
    room.uses().useCard(use);
    QD_CHECK_EQ(self.hp(), 4);
    QD_CHECK_EQ(other.hp(), 3);
  });
  return skel;
}

bool judgeHolder(RoomActions& room, CardEffectData& effect, std::string_view reason,
                 std::string_view pattern) {
  // A missing target gives false, which a caller cannot tell from a judgement that did not match.
  if (!effect.to) return false;
  auto judge = makeRecord<JudgeData>(JudgeDataSpec{
      .who = effect.to, .pattern = Value(std::string(pattern)), .reason = std::string(reason)});
  // The same record is passed in and read afterwards, so the match must be asked for only once the
  // judgement has run.
  room.moves().judge(judge);
  return judge->matchPattern();
}

void discardFromProcessing(RoomActions& room, const Card& card, MoveReason reason) {
  const CardArea processing[] = {CardArea::Processing};
  // Only subcards now in the processing area are collected; those already moved elsewhere stay
  // where they are, and an empty result makes no move.
  const std::vector<int> ids = room.queries().getSubcardsByRule(card, processing);
  if (!ids.empty()) room.moveCardTo(ids, CardArea::DiscardPile, nullptr, {.reason = reason});
}

}  // namespace qd::standard_cards
