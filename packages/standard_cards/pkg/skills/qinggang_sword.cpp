// Qinggang sword: the target of the holder's slash ignores armour from the
// aim until the slash's effect on him ends. The aim raises his
// "mark__armor_nullified" and writes his id into the use's qinggang_tag;
// the first of four points of that effect's end takes one entry off again,
// and the end of the use whatever is left. The clean-up is hooked into the
// room at the first aim, so it runs whoever holds the sword by then.
#include "ovra/core/extension.h"
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::standard_cards::qinggang_sword {
namespace {

constexpr std::string_view kTag = "qinggang_tag";

bool aimCan(const Skill& skill, TriggerCall& c) {
  const AimData& aim = c.data<AimRecord>();
  return c.target == &c.player && aim.from == &c.player && c.player.hasSkill(skill) &&
         isSlash(aim.card.get()) && aim.to && !aim.to->dead();
}

bool aimCost(const Skill& skill, TriggerCall& c) {
  const AimData& aim = c.data<AimRecord>();
  c.event.setCostData(skill, Value::map({{"tos", Value::list({Value(aim.to->id())})}}));
  return true;
}

bool aimUse(const Skill&, TriggerCall& c) {
  AimRecord& aim = c.data<AimRecord>();
  c.room.uses().addQinggangTag(*aim.to, aim);
  return false;
}

// ---- the clean-up ----

bool is(const GameEvent* event, const EventClass& kind) {
  return event && &event->event() == &kind;
}

bool isSlashEffect(const GameEvent* event) {
  if (!is(event, executor::SkillEffect())) return false;
  const Skill* skill = event->effectSkill();
  return skill && skill->trueName == "slash_skill" && is(event->parent(), executor::CardEffect());
}

// Removes one occurrence (all with `every`) of the id; how many went.
int dropId(Value& extra, int64_t id, bool every) {
  if (!extra.isMap()) return 0;
  Value* tag = extra.asMap().find(kTag);
  if (!tag || !tag->isList()) return 0;
  auto& list = tag->asList();
  int removed = 0;
  for (size_t i = 0; i < list.size();) {
    if (list[i].isNumeric() && list[i].asInt() == id) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      ++removed;
      if (!every) break;
    } else {
      ++i;
    }
  }
  return removed;
}

bool tagHolds(const Value& extra, int64_t id) {
  if (!extra.isMap()) return false;
  const Value& tag = extra.get(kTag);
  if (!tag.isList()) return false;
  for (const Value& v : tag.asList())
    if (v.isNumeric() && v.asInt() == id) return true;
  return false;
}

// The card-effect event the point belongs to, when it is one whose entry
// for P is still open.
GameEvent* openEffect(const TriggerEventClass& point, TriggerCall& c) {
  GameEvent* current = c.room.queries().currentEvent();
  GameEvent* effectEvent = nullptr;
  if (&point == &BeforeHpChanged()) {
    const auto& change = c.data<HpChangedData>();
    if (change.who != &c.player || change.reason != "damage" || !is(current, executor::ChangeHp()))
      return nullptr;
    GameEvent* damage = current->parent();
    if (!is(damage, executor::Damage()) || !isSlashEffect(damage->parent())) return nullptr;
    effectEvent = damage->parent()->parent();
  } else if (&point == &DamageFinished()) {
    const auto& damage = c.data<DamageData>();
    if (!damage.card || damage.to != &c.player || !isSlashEffect(current)) return nullptr;
    effectEvent = current->parent();
  } else {
    if (!is(current, executor::CardEffect())) return nullptr;
    effectEvent = current;
  }
  auto* effect = recordOf<CardEffectRecord>(effectEvent->data());
  if (!effect || effect->to != &c.player || effect->fields.get("qinggang_clean").truthy())
    return nullptr;
  if (!is(effectEvent->parent(), executor::UseCard())) return nullptr;
  const auto* use = recordOf<CardUseRecord>(effectEvent->parent()->data());
  if (!use || use->additionalEffect != 0 || !tagHolds(use->extra_data, c.player.id()))
    return nullptr;
  return effectEvent;
}

template <const TriggerEventClass& (*Point)()>
bool earlyCan(const Skill&, TriggerCall& c) {
  return openEffect(Point(), c) != nullptr;
}

template <const TriggerEventClass& (*Point)()>
void earlyClean(const Skill&, TriggerCall& c) {
  GameEvent* effectEvent = openEffect(Point(), c);
  if (!effectEvent) return;
  auto* effect = recordOf<CardEffectRecord>(effectEvent->data());
  effect->fields.set("qinggang_clean", true);
  auto* use = recordOf<CardUseRecord>(effectEvent->parent()->data());
  c.room.uses().lowerArmorNullified(c.player, dropId(use->extra_data, c.player.id(), false));
}

bool finalCan(const Skill&, TriggerCall& c) {
  return tagHolds(c.data<CardUseRecord>().extra_data, c.player.id());
}

void finalClean(const Skill&, TriggerCall& c) {
  c.room.uses().lowerArmorNullified(
      c.player, dropId(c.data<CardUseRecord>().extra_data, c.player.id(), true));
}

// A black slash from the holder hurts through the nioh shield; once the
// sword is gone the shield stops it again.
void throughNioh(RoomActions& room, Player& self) {
  Player* other = room.queries().getOtherPlayers(self)[0];
  other->setHp(4), other->setMaxHp(other->hp());
  const int sword = equipPrinted(room, self, "qinggang_sword");
  equipPrinted(room, *other, "nioh_shield", Suit::Club, 2);
  auto slash = [&] {
    CardUseData use{.from = &self, .card = rulesetEngine().cloneCard("slash", Suit::Spade, 7)};
    use.addTarget(*other);
    use.unoffsetableList.push_back(other);
    use.extraUse = true;
    room.uses().useCard(use);
  };
  slash();
  QD_CHECK_EQ(other->hp(), 3);
  QD_CHECK_EQ(other->getMark(MarkEnum::MarkArmorNullified).intOr(0), 0);
  room.throwCard(std::vector<int>{sword}, &self);
  slash();
  QD_CHECK_EQ(other->hp(), 3);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = "#qinggang_sword_skill",
                           .tags = {"Compulsory"},
                           .attached_equip = "qinggang_sword"});
  skel->addEffect(TargetSpecified(),
                  TriggerSpec{.can_trigger = &aimCan, .on_cost = &aimCost, .on_use = &aimUse});
  skel->addEffect(CardUseFinished(),
                  TriggerSpec{.can_refresh = &finalCan, .on_refresh = &finalClean});
  skel->addEffect(BeforeHpChanged(), TriggerSpec{.can_refresh = &earlyCan<&BeforeHpChanged>,
                                                 .on_refresh = &earlyClean<&BeforeHpChanged>});
  skel->addEffect(DamageFinished(), TriggerSpec{.can_refresh = &earlyCan<&DamageFinished>,
                                                .on_refresh = &earlyClean<&DamageFinished>});
  skel->addEffect(CardEffectFinished(),
                  TriggerSpec{.can_refresh = &earlyCan<&CardEffectFinished>,
                              .on_refresh = &earlyClean<&CardEffectFinished>});
  skel->addEffect(CardEffectCancelledOut(),
                  TriggerSpec{.can_refresh = &earlyCan<&CardEffectCancelledOut>,
                              .on_refresh = &earlyClean<&CardEffectCancelledOut>});
  skel->addTest(&throughNioh);
  return skel;
}

}  // namespace qd::standard_cards::qinggang_sword
