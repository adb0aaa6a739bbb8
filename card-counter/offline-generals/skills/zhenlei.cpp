// Zhenlei (limited): the owner recovers to 1 hp, in his play phase or as he
// enters dying; afterwards each hand-card use gives him a shield point while
// his shield is below the number of non-equipment cards he used this round,
// raising the shield cap by that number's excess over 5 until the next
// round starts. It resets at his turn start after a round in which he took
// no thunder damage.
#include <algorithm>
#include <string>

#include "card-counter/offline-generals/skills/init.h"
#include "ovra/core/extension.h"

namespace qd::offline_generals::zhenlei {
namespace {

// Hidden marks of the owner.
constexpr std::string_view kCards = "qrlusu_cards-round";
constexpr std::string_view kThunder = "qrlusu_thunder";
constexpr std::string_view kPreviousThunder = "qrlusu_previous_thunder";
constexpr std::string_view kBonus = "qrlusu_shield_bonus";

int64_t mark(const Player& p, std::string_view name) { return p.getMark(name).intOr(0); }

bool unused(const Player& p) { return p.usedSkillTimes(kZhenlei, HistoryScope::Game) == 0; }

// At hp 1 or more nothing is recovered, yet the use still counts.
void restore(RoomActions& room, Player& owner) {
  if (owner.hp() >= 1) return;
  room.hp().recover(makeRecord<RecoverData>(RecoverDataSpec{.who = &owner,
                                                            .num = 1 - owner.hp(),
                                                            .recoverBy = &owner,
                                                            .skillName = std::string(kZhenlei)}));
}

// The cap raise of this round taken back, the shield cut down to the cap.
void releaseBonus(RoomActions& room, Player& owner) {
  const int64_t bonus = mark(owner, kBonus);
  if (bonus <= 0) return;
  room.board().setPlayerMark(owner, MarkEnum::MaxShieldChanged,
                             mark(owner, MarkEnum::MaxShieldChanged) - bonus);
  room.board().setPlayerMark(owner, kBonus, 0);
  const int cap = owner.getMaxShield();
  if (owner.shield() > cap) room.hp().changeShield(owner, cap - owner.shield());
}

bool ownTarget(const Skill& skill, TriggerCall& c) {
  return c.target == &c.player && c.player.hasSkill(skill);
}

bool dyingCan(const Skill& skill, TriggerCall& c) {
  return ownTarget(skill, c) && unused(c.player);
}
bool dyingUse(const Skill&, TriggerCall& c) {
  restore(c.room, c.player);
  return false;
}

// Counts the use, then gives the shield point once the skill is used.
void countUse(const Skill&, TriggerCall& c) {
  const CardUseRecord& use = c.data<CardUseRecord>();
  Player& owner = c.player;
  if (use.card && use.card->type != CardType::TypeEquip)
    c.room.board().setPlayerMark(owner, kCards, mark(owner, kCards) + 1);
  const int64_t count = mark(owner, kCards);
  if (unused(owner) || !use.isUsingHandcard(&owner) || owner.shield() >= count) return;
  const int64_t extra = std::max<int64_t>(0, count - 5);
  const int64_t old = mark(owner, kBonus);
  if (extra > old) {
    c.room.board().setPlayerMark(owner, MarkEnum::MaxShieldChanged,
                                 mark(owner, MarkEnum::MaxShieldChanged) + extra - old);
    c.room.board().setPlayerMark(owner, kBonus, extra);
  }
  c.room.hp().changeShield(owner, 1);
}

bool thunderTaken(const Skill& skill, TriggerCall& c) {
  const DamageData& d = c.data<DamageData>();
  return ownTarget(skill, c) && d.damageType == kThunderDamage && d.damage > 0;
}
void noteThunder(const Skill&, TriggerCall& c) {
  c.room.board().setPlayerMark(c.player, kThunder, 1);
}

bool holds(const Skill& skill, TriggerCall& c) { return c.player.hasSkill(skill); }
void moveRoundOn(const Skill&, TriggerCall& c) {
  c.room.board().setPlayerMark(c.player, kPreviousThunder, mark(c.player, kThunder));
  c.room.board().setPlayerMark(c.player, kThunder, 0);
  releaseBonus(c.room, c.player);
}

bool resetCan(const Skill& skill, TriggerCall& c) {
  return ownTarget(skill, c) && mark(c.player, kPreviousThunder) == 0;
}
void reset(const Skill&, TriggerCall& c) {
  c.player.setSkillUseHistory(kZhenlei, 0, HistoryScope::Game);
}

// Used at full hp the skill recovers nothing but counts; used at 0 hp it
// brings the owner to 1.
void selfTest(RoomActions& room, Player& self) {
  room.board().handleAddLoseSkills(self, std::string(kZhenlei));
  const auto* skill = skillAs<ActiveSkill>(Qd().skills.at(std::string(kZhenlei)));
  QD_CHECK(skill != nullptr);
  auto use = [&] {
    QD_CHECK(skill->canUse(self, nullptr, Value()));
    SkillUseData data{.from = &self};
    room.uses().useSkill(
        self, *skill,
        [&] {
          skill->onUse(room, data);
          return false;
        },
        data);
    QD_CHECK_EQ(self.usedSkillTimes(kZhenlei, HistoryScope::Game), 1);
    QD_CHECK(!skill->canUse(self, nullptr, Value()));
  };
  self.setHp(4), self.setMaxHp(self.hp());
  use();
  QD_CHECK_EQ(self.hp(), 4);
  self.setSkillUseHistory(kZhenlei, 0, HistoryScope::Game);
  self.setHp(0);
  use();
  QD_CHECK_EQ(self.hp(), 1);
}

}  // namespace

std::unique_ptr<EffectSkeleton> declare() {
  auto skel = CreateSkill({.name = std::string(kZhenlei), .tags = {"Limited"}});
  skel->addEffect("active", ActiveSpec{.anim_type = "support",
                                       .target_num = 0,
                                       .card_num = 0,
                                       .on_use =
                                           [](const Skill&, RoomActions& room, SkillUseData& use) {
                                             if (use.from) restore(room, *use.from);
                                           },
                                       .can_use = [](const Skill&, const Player& p) {
                                         return unused(p);
                                       }});
  skel->addEffect(EnterDying(), TriggerSpec{.anim_type = "support",
                                            .can_trigger = &dyingCan,
                                            .on_use = &dyingUse});
  skel->addEffect(CardUsing(), TriggerSpec{.can_refresh = &ownTarget, .on_refresh = &countUse});
  skel->addEffect(Damaged(), TriggerSpec{.can_refresh = &thunderTaken, .on_refresh = &noteThunder});
  skel->addEffect(RoundStart(), TriggerSpec{.can_refresh = &holds, .on_refresh = &moveRoundOn});
  skel->addEffect(TurnStart(), TriggerSpec{.can_refresh = &resetCan, .on_refresh = &reset});
  skel->addLoseEffect([](const EffectSkeleton&, RoomActions& room, Player& player, bool) {
    releaseBonus(room, player);
  });
  skel->addTest(&selfTest);
  return skel;
}

}  // namespace qd::offline_generals::zhenlei
