// The six horses: a defensive horse puts its holder one step further from
// every other player, an offensive one brings every other player one step
// nearer to its holder.
#include <fmt/format.h>

#include "ovra/core/extension.h"
#include "packages/standard_cards/pkg/skills/equip_rules.h"

namespace qd::standard_cards {
namespace {

int defensive(const Skill& skill, const Player&, const Player& to, const Card*) {
  return to.hasSkill(skill) ? 1 : 0;
}
int offensive(const Skill& skill, const Player& from, const Player&, const Card*) {
  return from.hasSkill(skill) ? -1 : 0;
}

std::unique_ptr<EffectSkeleton> horse(const char* card, bool isDefensive) {
  auto skel = CreateSkill({.name = fmt::format("#{}_skill", card),
                           .tags = {"Compulsory"},
                           .attached_equip = std::string(card)});
  skel->addEffect("distance", DistanceSpec{.correct_func = isDefensive ? &defensive : &offensive});
  return skel;
}

// Every other player's distance to the holder grows by 1.
void diluTest(RoomActions& room, Player& self) {
  std::vector<int> before;
  const auto others = room.queries().getOtherPlayers(self);
  for (Player* other : others) before.push_back(other->distanceTo(self));
  equipPrinted(room, self, "dilu");
  QD_CHECK(self.hasSkill("#dilu_skill"));
  for (size_t i = 0; i < others.size(); ++i)
    QD_CHECK_EQ(others[i]->distanceTo(self), before[i] + 1);
}

// The holder reaches the next seat at distance 1 (the least there is); the
// correction itself is -1.
void chituTest(RoomActions& room, Player& self) {
  equipPrinted(room, self, "chitu");
  QD_CHECK(self.hasSkill("#chitu_skill"));
  Player* other = room.queries().getOtherPlayers(self)[0];
  QD_CHECK_EQ(self.distanceTo(*other), 1);
  const Skill* skill = Util::Name2SkillMapper("#chitu_skill");
  QD_CHECK(skill != nullptr);
  const auto* distance = skillAs<DistanceSkill>(skill);
  QD_CHECK(distance != nullptr);
  QD_CHECK_EQ(distance->getCorrect(self, *other, nullptr), -1);
}

}  // namespace

namespace dilu {
std::unique_ptr<EffectSkeleton> declare() {
  auto skel = horse("dilu", true);
  skel->addTest(&diluTest);
  return skel;
}
}  // namespace dilu
namespace jueying {
std::unique_ptr<EffectSkeleton> declare() { return horse("jueying", true); }
}  // namespace jueying
namespace zhuahuangfeidian {
std::unique_ptr<EffectSkeleton> declare() { return horse("zhuahuangfeidian", true); }
}  // namespace zhuahuangfeidian
namespace chitu {
std::unique_ptr<EffectSkeleton> declare() {
  auto skel = horse("chitu", false);
  skel->addTest(&chituTest);
  return skel;
}
}  // namespace chitu
namespace dayuan {
std::unique_ptr<EffectSkeleton> declare() { return horse("dayuan", false); }
}  // namespace dayuan
namespace zixing {
std::unique_ptr<EffectSkeleton> declare() { return horse("zixing", false); }
}  // namespace zixing

}  // namespace qd::standard_cards
