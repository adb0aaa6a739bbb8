// Leitong (compulsory): the owner's trick damage is thunder, and a card use
// that follows a use of his without thunder damage strikes one or two
// players of his choice with thunder. Each use of the owner starts a new
// previous-card record (the use, by identity, and whether it dealt thunder
// damage), kept in the room and never sent.
#include <algorithm>
#include <string>
#include <vector>

#include "card-counter/offline-generals/skills/init.h"
#include "ovra/core/extension.h"

namespace qd::offline_generals::leitong {
namespace {

// Room tag: seat id -> {use: the use record, thunder: bool}.
constexpr std::string_view kPreviousCard = "qrlusu_previous_card";
constexpr std::string_view kExtraKey = "qrlusu_leitong";

// The owner's record, nil before his first use; maps are shared, so a
// change to the record changes the room's.
Value previousRecord(const RoomActions& room, const Player& owner) {
  const Value tag = room.queries().getTag(kPreviousCard);
  if (!tag.isMap()) return {};
  const Value* record = tag.asMap().find(owner.id());
  return record ? *record : Value();
}

Value previousTable(RoomActions& room) {
  Value tag = room.queries().getTag(kPreviousCard);
  if (!tag.isMap()) {
    tag = Value::map();
    room.board().setTag(kPreviousCard, tag);
  }
  return tag;
}

bool ownUse(const Skill& skill, TriggerCall& c) {
  return c.target == &c.player && c.player.hasSkill(skill);
}

// The use learns whether the previous one dealt thunder damage,
// then becomes the record itself.
void refreshUse(const Skill&, TriggerCall& c) {
  CardUseRecord& use = c.data<CardUseRecord>();
  const Value previous = previousRecord(c.room, c.player);
  const bool strikes = !previous.isMap() || !previous.get("thunder").truthy();
  if (!use.extra_data.isMap()) use.extra_data = Value::map();
  use.extra_data.asMap().set(kExtraKey, strikes);
  previousTable(c.room).asMap().set(c.player.id(),
                                    Value::map({{"use", c.value}, {"thunder", false}}));
}

bool strikeCan(const Skill& skill, TriggerCall& c) {
  return ownUse(skill, c) && c.data<CardUseRecord>().extra_data.get(kExtraKey).truthy() &&
         !c.room.queries().getAlivePlayers().empty();
}

// 1 to 2 players among all alive, the owner included, each still
// alive takes 1 thunder damage in action order.
bool strike(const Skill&, TriggerCall& c) {
  const PlayerList alive = c.room.queries().getAlivePlayers();
  AskToChoosePlayersParams ask{
      .skill_name = std::string(kLeitong),
      .prompt = "#qrlusu-leitong",
      .targets = std::vector<Player*>(alive.begin(), alive.end()),
      .min_num = 1,
      .max_num = std::min<int>(2, static_cast<int>(alive.size())),
      .cancelable = false,
  };
  std::vector<Player*> chosen = c.room.asks().askToChoosePlayers(c.player, ask);
  c.room.queries().sortByAction(chosen);
  for (Player* p : chosen) {
    if (p->dead()) continue;
    c.room.hp().damage(makeRecord<DamageData>(DamageDataSpec{.from = &c.player,
                                                             .to = p,
                                                             .damage = 1,
                                                             .damageType = kThunderDamage,
                                                             .skillName = std::string(kLeitong)}));
  }
  return false;
}

// The owner's trick damage is thunder.
bool trickCan(const Skill& skill, TriggerCall& c) {
  const DamageData& d = c.data<DamageData>();
  return c.target == &c.player && d.from == &c.player && c.player.hasSkill(skill) && d.card &&
         d.card->type == CardType::TypeTrick;
}
void toThunder(const Skill&, TriggerCall& c) { c.data<DamageData>().damageType = kThunderDamage; }

// Thunder damage of the recorded use's own card, dealt inside that
// very use, marks the record. Damage of the strike carries no card.
bool thunderCan(const Skill& skill, TriggerCall& c) {
  const DamageData& d = c.data<DamageData>();
  if (c.target != &c.player || d.from != &c.player || !c.player.hasSkill(skill)) return false;
  if (d.damageType != kThunderDamage || d.damage <= 0 || !d.card) return false;
  const Value previous = previousRecord(c.room, c.player);
  const auto* recorded = recordOf<CardUseRecord>(previous.get("use"));
  if (!recorded || recorded->card.get() != d.card.get()) return false;
  GameEvent* current = c.room.queries().currentEvent();
  GameEvent* useEvent =
      current ? current->findParent(executor::UseCard(), {.includeSelf = true}) : nullptr;
  return useEvent && recordOf<CardUseRecord>(useEvent->data()) == recorded;
}
void markThunder(const Skill&, TriggerCall& c) {
  previousRecord(c.room, c.player).asMap().set("thunder", true);
}

// A scripted first use strikes (no use before it), and the strike's own
// thunder damage never marks the record, so the next use strikes again.
void selfTest(RoomActions& room, Player& self) {
  room.board().handleAddLoseSkills(self, std::string(kLeitong));
  Player* other = room.queries().getOtherPlayers(self)[0];
  for (Player* p : {&self, other}) p->setHp(4), p->setMaxHp(p->hp());
  for (int round = 1; round <= 2; ++round) {
    CardUseData use{.from = &self, .card = rulesetEngine().cloneCard("slash", Suit::Spade, 7)};
    use.addTarget(*other);
    use.unoffsetableList.push_back(other);
    use.extraUse = true;
    room.uses().useCard(use);
    QD_CHECK(use.extra_data.get(kExtraKey).truthy());
    QD_CHECK_EQ(self.hp() + other->hp(), 8 - 2 * round);
  }
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = std::string(kLeitong), .tags = {"Compulsory"}});
  skel->addEffect(CardUsing(), TriggerSpec{.anim_type = "offensive",
                                           .can_trigger = &strikeCan,
                                           .on_use = &strike,
                                           .can_refresh = &ownUse,
                                           .on_refresh = &refreshUse});
  skel->addEffect(PreDamage(), TriggerSpec{.can_refresh = &trickCan, .on_refresh = &toThunder});
  skel->addEffect(Damage(), TriggerSpec{.can_refresh = &thunderCan, .on_refresh = &markThunder});
  skel->addLoseEffect([](const EffectSkeleton&, RoomActions& room, Player& player, bool) {
    Value tag = room.queries().getTag(kPreviousCard);
    if (tag.isMap()) tag.asMap().erase(player.id());
  });
  skel->addTest(&selfTest);
  return skel;
}

}  // namespace qd::offline_generals::leitong
