// Player: removal from the seating, the seat walks round the ring, distance,
// attack range and hand limit, each corrected by the room's status skills.
#include <fmt/format.h>

#include <algorithm>

#include "framework/core/error.h"
#include "framework/host/host_services.h"
#include "ovra/core/abstract_room.h"
#include "ovra/core/card_types.h"
#include "ovra/core/engine.h"
#include "ovra/core/player.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/core/mark_enum.h"
#include "ovra/core/status_walk.h"
#include "ovra/core/target_questions.h"

namespace qd {

namespace {

AbstractRoom& requireRoom(AbstractRoom* room, std::string_view what) {
  if (!room) throw Error(fmt::format("{} needs the player seated in a card-game room", what));
  return *room;
}

bool excluded(const std::vector<std::string>& names, const Skill& skill) {
  return std::find(names.begin(), names.end(), skill.name) != names.end();
}

Player* nextOf(const Player* p) {
  const AbstractRoom* room = p->room();
  Player* next = p->next() && room ? room->asPlayer(p->next()) : nullptr;
  if (!next) throw Error(fmt::format("the ring of seats is broken after player {}", p->id()));
  return next;
}

}  // namespace

bool Player::isRemoved() const {
  TargetQuestions* batch = TargetQuestions::current();
  if (batch)
    if (std::optional<bool> kept = batch->removed(*this)) return *kept;
  const bool removed =
      hasMark(MarkEnum::PlayerRemoved) ||
      anyStatusSkill<TargetModSkill>(ownRoom(),
                                     [&](const TargetModSkill& s) { return s.isRemoved(*this); });
  if (batch) batch->keepRemoved(*this, removed);
  return removed;
}

// ---- exclusions ----

void Player::addEquipSkillExclusions(std::span<const int> excludeIds,
                                     std::vector<std::string>& names) const {
  for (int id : excludeIds) {
    const Card* card = getVirtualEquip(id);
    if (!card && std::find(equips().begin(), equips().end(), id) != equips().end())
      card = rulesetEngine().getCardById(id);
    const auto* equip = dynamic_cast<const EquipCard*>(card);
    if (!equip) continue;
    for (const Skill* s : equip->getEquipSkills(this)) {
      if (s && std::find(names.begin(), names.end(), s->name) == names.end())
        names.push_back(s->name);
    }
  }
}

std::vector<std::string>& Player::exclusions(const RangeQuery& query,
                                             std::vector<std::string>& own) const {
  std::vector<std::string>& names = query.excludeSkills ? *query.excludeSkills : own;
  addEquipSkillExclusions(query.excludeIds, names);
  return names;
}

// ---- distance ----

int Player::distanceTo(const Player& other, const DistanceQuery& query) const {
  // First, so that a call that ends early still extends the caller's list.
  std::vector<std::string> own;
  const std::vector<std::string>& skip = exclusions(query.range, own);
  if (&other == this) return 0;
  if (other.dead() && !query.ignore_dead) return -1;
  // Each seat is asked once whether it sits out: the status skills that
  // decide it see the players read-only and act on nothing.
  TargetQuestions batch;
  if (isRemoved() || other.isRemoved()) return -1;
  AbstractRoom& room = requireRoom(ownRoom(), "distanceTo");

  // Rightward: this seat and every counted seat strictly between. Eleven
  // steps reach every seat of a ring of twelve.
  int right = 0;
  const Player* seat = this;
  for (int step = 0; step < 11 && seat != &other; ++step) {
    if ((seat->isAlive() || query.ignore_dead) && !seat->isRemoved()) ++right;
    seat = nextOf(seat);
  }
  if (seat != &other) hostServices().print("Distance malfunction: start and end does not match.");

  // Leftward: the seats counted, less the rightward ones and the living
  // removed ones (a dead removed seat stays in when dead seats count).
  const int counted = static_cast<int>(
      (query.ignore_dead ? room.roomBase().players() : room.alive_players()).size());
  int livingRemoved = 0;
  for (PlayerBase* base : room.alive_players())
    if (room.asPlayer(base)->isRemoved()) ++livingRemoved;
  const int left = counted - right - livingRemoved;

  int distance = query.mode == DistanceMode::Left    ? left
                 : query.mode == DistanceMode::Right ? right
                                                     : std::min(left, right);
  // The first fixed distance ends the walk and replaces the corrections
  // summed before it.
  const Card* card = query.range.cardForUsing;
  anyStatusSkill<DistanceSkill>(&room, [&](const DistanceSkill& s) {
    if (excluded(skip, s)) return false;
    if (std::optional<int> fixed = s.getFixed(*this, other, card)) {
      distance = *fixed;
      return true;
    }
    distance += s.getCorrect(*this, other, card);
    return false;
  });
  return std::max(distance, 1);
}

bool Player::compareDistance(const Player& other, int num, std::string_view op) const {
  const int distance = distanceTo(other);
  if (distance < 0 || num < 0) return false;
  if (op == ">") return distance > num;
  if (op == "<") return distance < num;
  if (op == "==") return distance == num;
  if (op == ">=") return distance >= num;
  if (op == "<=") return distance <= num;
  if (op == "~=") return distance != num;
  return false;
}

// ---- attack range ----

int Player::getAttackRange(const RangeQuery& query) const {
  std::vector<std::string> own;
  std::vector<std::string>& skip = query.excludeSkills ? *query.excludeSkills : own;
  const AbstractRoom* room = ownRoom();

  int base = 1;
  std::optional<int> weaponRange;
  for (int id : getEquipments(CardSubtype::SubtypeWeapon)) {
    if (std::find(query.excludeIds.begin(), query.excludeIds.end(), id) != query.excludeIds.end())
      continue;
    const auto* weapon = dynamic_cast<const Weapon*>(areaCardOf(id));
    if (!weapon || !weapon->AvailableAttackRange(*this)) continue;
    weaponRange = std::max(weaponRange.value_or(0), weapon->getAttackRange(this));
  }
  if (weaponRange) base = *weaponRange;

  forEachStatusSkill<AttackRangeSkill>(room, [&](const AttackRangeSkill& s) {
    if (!excluded(skip, s)) base = std::max(base, s.getVirtualWeaponAttackRange(*this).value_or(0));
  });

  // Only now: a virtual weapon range stays even when its equipment is used.
  addEquipSkillExclusions(query.excludeIds, skip);
  // The first final range decides alone; otherwise the largest fixed value
  // is a floor under the base before the corrections are added.
  std::optional<int> final;
  int fixed = 0, corrections = 0;
  anyStatusSkill<AttackRangeSkill>(room, [&](const AttackRangeSkill& s) {
    if (excluded(skip, s)) return false;
    final = s.getFinal(*this);
    if (final) return true;
    if (std::optional<int> f = s.getFixed(*this)) fixed = std::max(fixed, *f);
    corrections += s.getCorrect(*this, nullptr);
    return false;
  });
  if (final) return std::max(*final, 0);
  return std::max(std::max(base, fixed) + corrections, 0);
}

bool Player::inMyAttackRange(const Player& other, int fixLimit, const RangeQuery& query) const {
  TargetQuestions batch;
  if (&other == this || other.dead() || other.isRemoved() || isRemoved()) return false;
  std::vector<std::string> own;
  std::vector<std::string>& skip = exclusions(query, own);
  // Out of range is asked of every skill before in range.
  const AbstractRoom* room = ownRoom();
  if (anyStatusSkill<AttackRangeSkill>(room, [&](const AttackRangeSkill& s) {
        return !excluded(skip, s) && s.withoutAttackRange(*this, other);
      }))
    return false;
  if (anyStatusSkill<AttackRangeSkill>(room, [&](const AttackRangeSkill& s) {
        return !excluded(skip, s) && s.withinAttackRange(*this, other);
      }))
    return true;
  const RangeQuery passed{
      .excludeIds = query.excludeIds, .excludeSkills = &skip, .cardForUsing = query.cardForUsing};
  const int distance = distanceTo(other, {.range = passed});
  return distance <= getAttackRange(passed) + fixLimit;
}

// ---- hand limit ----

int Player::getMaxCards() const {
  // The largest fixed value replaces the hit points as the base.
  const AbstractRoom* room = ownRoom();
  int base = std::max(hp(), 0);
  std::optional<int> fixed;
  forEachStatusSkill<MaxCardsSkill>(room, [&](const MaxCardsSkill& s) {
    if (std::optional<int> f = s.getFixed(*this)) fixed = std::max(fixed.value_or(*f), *f);
  });
  if (fixed) base = std::max(*fixed, 0);
  forEachStatusSkill<MaxCardsSkill>(room,
                                    [&](const MaxCardsSkill& s) { base += s.getCorrect(*this); });
  return std::max(base, 0);
}

bool Player::isExcludedFromMaxCards(const Card& card) const {
  return anyStatusSkill<MaxCardsSkill>(
      ownRoom(), [&](const MaxCardsSkill& s) { return s.excludeFrom(*this, card); });
}

int Player::getMaxCardsCountedNum() const {
  int counted = 0;
  for (int id : hand()) {
    const Card* card = id == -1 ? nullptr : rulesetEngine().getCardById(id);
    if (!card || !isExcludedFromMaxCards(*card)) ++counted;
  }
  return counted;
}

// ---- seat walks ----

bool Player::countsAsPresent(const SeatWalk& walk) const {
  if (dead() && !(walk.ignoreRest && rest() > 0)) return false;
  return walk.ignoreRemoved || !isRemoved();
}

Player* Player::getNextAlive(const SeatWalk& walk) const {
  Player* self = const_cast<Player*>(this);
  AbstractRoom& room = requireRoom(ownRoom(), "getNextAlive");
  if (room.alive_players().empty()) {
    Player* next = nextOf(this);
    return rest() > 0 && next->rest() > 0 ? next : self;
  }
  if (!walk.ignoreRemoved) {
    const auto alive = room.alive_players();
    if (std::all_of(alive.begin(), alive.end(),
                    [&](PlayerBase* p) { return room.asPlayer(p)->isRemoved(); }))
      return self;
  }
  // A walk that passes every seat without finding a present one means a
  // ring that does not hold the room's living players.
  const int seats = static_cast<int>(room.roomBase().players().size());
  Player* seat = self;
  for (int i = 0; i < walk.num; ++i) {
    seat = nextOf(seat);
    for (int passed = 0; !seat->countsAsPresent(walk); ++passed) {
      if (passed > seats) throw Error("the ring of seats holds no present seat");
      seat = nextOf(seat);
    }
  }
  return seat;
}

Player* Player::getLastAlive(const SeatWalk& walk) const {
  AbstractRoom& room = requireRoom(ownRoom(), "getLastAlive");
  int present = 0;
  for (PlayerBase* base : room.roomBase().players())
    if (room.asPlayer(base)->countsAsPresent(walk)) ++present;
  // From a seat that is not present, the first present seat ahead is one
  // step of the walk, so the walk takes one step more.
  const int steps = present - walk.num + (countsAsPresent(walk) ? 0 : 1);
  SeatWalk forward = walk;
  forward.num = steps;
  return getNextAlive(forward);
}

}  // namespace qd
