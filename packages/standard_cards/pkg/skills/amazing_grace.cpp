// Amazing grace: as many cards as targets are shown from the draw pile and
// each target in turn takes one into his hand.
#include "packages/standard_cards/pkg/skills/trick_rules.h"
#include "packages/strategy_helpers.h"

namespace qd::standard_cards::amazing_grace {
namespace {

constexpr std::string_view kSkill = "amazing_grace_skill";
// The shown ids still to pick, while the box is open.
constexpr std::string_view kFilled = "AGFilled";
// The picks in order, each [player id, card id]; kept after the use.
constexpr std::string_view kResult = "AGResult";

Value idList(std::span<const int> ids) {
  Value list = Value::list();
  for (int id : ids) list.asList().push_back(Value(int64_t{id}));
  return list;
}

// The ids of the list that still lie in the processing area.
std::vector<int> stillShown(const RoomActions& room, const Value& ids) {
  std::vector<int> out;
  for (int id : Card::getIdList(ids))
    if (room.state().cards().getCardArea(id) == CardArea::Processing) out.push_back(id);
  return out;
}

void openBox(RoomActions& room, CardUseData& use) {
  if (!use.extra_data.isMap()) use.extra_data = Value::map();
  ValueMap& extra = use.extra_data.asMap();
  const Value& orig = extra.get("orig_cards");
  const std::vector<int> ids = orig.isList()
                                   ? Card::getIdList(orig)
                                   : room.queries().getNCards(static_cast<int>(use.tos.size()));
  if (!ids.empty())
    room.moveCardTo(ids, CardArea::Processing, nullptr,
                    {.reason = ReasonPut, .skillName = std::string(kSkill), .proposer = use.from});
  // Everybody sees the box, the dead too.
  room.asks().fillAG(room.state().cardPlayers(), idList(ids));
  extra.set(kFilled, idList(ids));
  extra.set(kResult, Value::list());
}

void closeBox(RoomActions& room, CardUseData& use) {
  if (!use.extra_data.isMap()) return;
  ValueMap& extra = use.extra_data.asMap();
  const Value filled = extra.get(kFilled);
  if (filled.isNil()) return;
  room.asks().closeAG();
  const std::vector<int> left = stillShown(room, filled);
  if (!left.empty())
    room.moveCardTo(left, CardArea::DiscardPile, nullptr,
                    {.reason = ReasonPutIntoDiscardPile, .skillName = std::string(kSkill)});
  extra.erase(kFilled);
}

// Each pass over the targets opens a box of its own and closes it after.
void onAction(const Skill&, RoomActions& room, CardUseData& use, bool finished) {
  if (finished) {
    closeBox(room, use);
  } else {
    openBox(room, use);
  }
}

// Nothing left to pick: the target is passed over.
bool aboutToEffect(const Skill&, RoomActions&, CardEffectData& effect) {
  const Value& filled = effect.extra_data.get(kFilled);
  return !filled.isList() || filled.size() == 0;
}

void onEffect(const Skill&, RoomActions& room, CardEffectData& effect) {
  Player* to = effect.to;
  if (!to || to->dead() || !effect.extra_data.isMap()) return;
  ValueMap& extra = effect.extra_data.asMap();
  AskToAGParams params{.id_list = extra.get(kFilled), .skill_name = std::string(kSkill)};
  const std::optional<int> id = room.asks().askToAG(*to, params);
  if (!id) return;
  room.asks().disableAG();
  room.asks().takeAG(*to, *id);
  if (!extra.get(kResult).isList()) extra.set(kResult, Value::list());
  extra.get(kResult).asList().push_back(Value::list({Value(to->id()), Value(int64_t{*id})}));
  const int taken[] = {*id};
  room.obtainCard(
      *to, taken,
      {.visible = true, .reason = ReasonPrey, .proposer = to, .skillName = std::string(kSkill)});
  extra.set(kFilled, idList(stillShown(room, extra.get(kFilled))));
}

// Both seats take one of the two shown cards; nothing stays in the
// processing area. The use admits no nullification.
void selfTest(RoomActions& room, Player& self) {
  dealDrawPile(self);
  std::shared_ptr<Card> card = rulesetEngine().cloneCard("amazing_grace", Suit::Heart, 3);
  QD_CHECK(self.canUse(*card));
  const PlayerList all = room.queries().getAlivePlayers();
  std::vector<size_t> before;
  for (Player* p : all) before.push_back(p->getCardIds(PlayerCardArea::Hand).size());
  CardUseData use{.from = &self, .card = card, .extra_data = Value::map()};
  use.prohibitedCardNames.push_back("nullification");
  room.uses().useCard(use);
  for (size_t i = 0; i < all.size(); ++i)
    QD_CHECK_EQ(all[i]->getCardIds(PlayerCardArea::Hand).size(), before[i] + 1);
  QD_CHECK(room.state().cards().processing_area().empty());
  QD_CHECK_EQ(use.extra_data.get(kResult).size(), all.size());
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = std::string(kSkill)});
  skel->addEffect("cardskill", CardSkillSpec{.prompt = SkillPrompt("#amazing_grace_skill"),
                                             .can_use = &fixedTargetCanUse,
                                             .mod_target_filter = &anyTarget,
                                             .on_action = &onAction,
                                             .about_to_effect = &aboutToEffect,
                                             .on_effect = &onEffect});
  skel->addTest(&selfTest);
  strategy::addCardStrategy(*skel, {.keep_value = -1, .use_value = 3, .use_priority = 1.2});
  return skel;
}

}  // namespace qd::standard_cards::amazing_grace
