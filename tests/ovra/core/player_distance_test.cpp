// Seat order, distance, attack range and hand limit over a ring of five
// seats: dead, resting and removed seats, distance and attack-range skills,
// weapons and the exclusions of a card being used, the broken-ring message,
// and the seat walks from present and absent seats.
#include <functional>

#include "ovra/core/card_types.h"
#include "tests/ovra/core/player_rules_fixture.h"

namespace qd::testing {
namespace {

using Distance = PlayerRulesTest;

// The ring of five seats A … E (ids 1 … 5) a case sets up.
using RingSetup = std::function<void(RulesRoom&)>;

// Marks the seats dead first and rebuilds the list of living players once at the end; without that
// last call the list would still hold the dead. The next links stay as makeRing set them, so a
// dead seat remains in the ring and the walks have to step past it. Each id must belong to a seat
// of the room, as the result of the lookup is used at once.
void kill(RulesRoom& room, std::initializer_list<int64_t> ids) {
  for (int64_t id : ids) room.playerById(id)->setDead(true);
  room.recomputeAlivePlayers();
}

// Rightward distance counts the steps along the next links, leftward distance is the number of
// counted seats less those steps, and the default mode takes the smaller. A to E is 4 rightward
// and 5 - 4 = 1 leftward, so 1. With C dead four seats count, and A to D is 2 either way. An
// absent seat at either end gives -1, unless the query lets dead seats count.
TEST_F(Distance, WalksTheRingPastDeadAndRemovedSeats) {
  // The "-turn" suffix is one of the scope suffixes under which the mark still removes a seat.
  // With D gone, A to E is 3 rightward (B, C, E) and 4 - 3 = 1 leftward.
  auto removeD = [](RulesRoom& r) { r.playerById(4)->setMark("PlayerRemoved-turn", 1); };
  struct Case {
    const char* name;
    RingSetup setup;
    int64_t from, to;
    DistanceQuery query;
    int expected;
  };
  const DistanceQuery left{.mode = DistanceMode::Left};
  const DistanceQuery right{.mode = DistanceMode::Right};
  const DistanceQuery dead{.ignore_dead = true};
  const RingSetup none = [](RulesRoom&) {};
  const RingSetup cDead = [](RulesRoom& r) { kill(r, {3}); };
  // C is absent on two grounds here. When dead seats count, the walk from A to E still skips C as
  // removed and takes three steps (B, D, E), while the total stays at five, so leftward is 5 - 3 =
  // 2. When they do not count, the total is four and leftward is 4 - 3 = 1.
  const RingSetup cDeadRemoved = [](RulesRoom& r) {
    kill(r, {3});
    r.playerById(3)->setMark("PlayerRemoved", 1);
  };
  const Case kCases[] = {
      {"A to B", none, 1, 2, {}, 1},
      {"A to C", none, 1, 3, {}, 2},
      {"A to D", none, 1, 4, {}, 2},
      {"A to E", none, 1, 5, {}, 1},
      {"A to E rightward", none, 1, 5, right, 4},
      {"A to B leftward", none, 1, 2, left, 4},
      {"to oneself", none, 1, 1, {}, 0},
      {"C dead: A to D", cDead, 1, 4, {}, 2},
      {"C dead: A to D rightward", cDead, 1, 4, right, 2},
      {"C dead: A to D leftward", cDead, 1, 4, left, 2},
      {"C dead: A to C", cDead, 1, 3, {}, -1},
      {"C dead, dead seats count: A to C", cDead, 1, 3, dead, 2},
      {"D removed: A to D", removeD, 1, 4, {}, -1},
      {"D removed: D to A", removeD, 4, 1, {}, -1},
      {"D removed: A to E rightward", removeD, 1, 5, right, 3},
      {"D removed: A to E", removeD, 1, 5, {}, 1},
      {"D removed: C to E", removeD, 3, 5, {}, 1},
      {"a mark without a scope suffix removes nobody",
       [](RulesRoom& r) { r.playerById(4)->setMark("PlayerRemoved-foo", 1); },
       1,
       4,
       {},
       2},
      {"B removed by a skill: A to C",
       [this](RulesRoom& r) {
         // The fixture owns the skill and the room gets a pointer, so the skill outlives the room
         // of this case. Removing B through the skill shortens A to C from 2 to 1, just as a mark
         // on B would.
         auto& mod = effect<TestTargetMod>("away");
         mod.removed = [](const Player& p) { return p.id() == 2; };
         r.addStatusSkill(&mod);
       },
       1,
       3,
       {},
       1},
      // Only living removed seats come off the leftward count.
      {"C dead and removed, dead seats count: A to E", cDeadRemoved, 1, 5, dead, 2},
      {"C dead and removed, dead seats count: A to E leftward",
       cDeadRemoved,
       1,
       5,
       {.mode = DistanceMode::Left, .ignore_dead = true},
       2},
      {"C dead and removed: A to E", cDeadRemoved, 1, 5, {}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new ring for each case keeps deaths, marks and filed skills from leaking into the next
    // one. The guard is declared after the room and is therefore destroyed before it.
    std::unique_ptr<RulesRoom> r = makeRing(5);
    RoomInstanceGuard guard(r.get());
    c.setup(*r);
    EXPECT_EQ(player(*r, c.from).distanceTo(player(*r, c.to), c.query), c.expected);
  }
}

// Skills are asked in the order they were filed: corrections add up until one skill gives a fixed
// value, which replaces the sum and ends the asking. A to B with plus then three is 1 + 1 = 2,
// then 3; with three first, plus is not added, so again 3. Between two different seats the result
// is raised to at least 1: A to C with minus is 2 - 5 = -3, hence 1.
TEST_F(Distance, SkillsCorrectUntilOneFixesAndNeverGoBelowOne) {
  auto correct = [this](std::string name, int by) -> TestDistance& {
    auto& s = effect<TestDistance>(std::move(name));
    // The amount is captured by value because the stored function runs long after this helper has
    // returned. It answers 0 for a distance that does not start at A, which makes the correction
    // one-sided.
    s.correct = [by](const Player& from, const Player&, const Card*) {
      return from.id() == 1 ? by : 0;
    };
    return s;
  };
  auto fixed = [this](std::string name, int to) -> TestDistance& {
    auto& s = effect<TestDistance>(std::move(name));
    s.fixed = [to](const Player&, const Player&, const Card*) { return std::optional(to); };
    return s;
  };
  TestDistance& plus = correct("plus", 1);
  TestDistance& minus = correct("minus", -5);
  TestDistance& three = fixed("three", 3);
  TestDistance& zero = fixed("zero", 0);
  TestDistance& byCard = effect<TestDistance>("by_card");
  const Card* slash = engine.getCardById(1);
  // An empty answer means the skill fixes nothing, so the plain distance of 2 stands. The card is
  // compared by address, so the query has to carry the engine's own card object.
  byCard.fixed = [slash](const Player&, const Player&, const Card* card) {
    return card == slash ? std::optional(1) : std::nullopt;
  };

  struct Case {
    const char* name;
    std::vector<StatusSkill*> skills;
    int64_t to;
    DistanceQuery query;
    int expected;
  };
  // The query stores a pointer to this list, so the list has to live as long as the table of
  // cases. Names in it are matched against the skill's name, and a match leaves the skill unasked.
  Names skipPlus{"plus"};
  const Case kCases[] = {
      {"a correction", {&plus}, 3, {}, 3},
      {"fixed after a correction", {&plus, &three}, 2, {}, 3},
      {"fixed before a correction", {&three, &plus}, 2, {}, 3},
      {"fixed to 0", {&zero}, 3, {}, 1},
      {"corrected by -5", {&minus}, 3, {}, 1},
      {"a skill passed over by name", {&plus}, 3, {.range = {.excludeSkills = &skipPlus}}, 2},
      {"a skill that reads the card used", {&byCard}, 3, {.range = {.cardForUsing = slash}}, 1},
      {"the same skill without the card", {&byCard}, 3, {}, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RulesRoom> r = makeRing(5);
    RoomInstanceGuard guard(r.get());
    for (StatusSkill* s : c.skills) r->addStatusSkill(s);
    EXPECT_EQ(player(*r, 1).distanceTo(player(*r, c.to), c.query), c.expected);
  }
  // The skill corrects the distance from A only.
  ring->addStatusSkill(&plus);
  // With plus filed, A to C would be 2 + 1 = 3, but C to A stays at 2: a corrected distance need
  // not be the same in both directions.
  EXPECT_EQ(seat(3).distanceTo(seat(1)), 2);
}

// Three links are needed before the skill works through the card: the engine knows it by name, the
// card names it as its equip skill, and the player holds both the card and the skill. Gaining the
// skill also files it in the room, so no separate call does that. A to C is then 2 - 1 = 1, and 2
// again once card 6 is named as used.
TEST_F(Distance, AnEquipmentUsedAsTheCardLosesItsSkillsForTheQuery) {
  // A horse-like skill on the crossbow (card 6): -1 from its owner.
  auto& horse = effect<TestDistance>("crossbow_skill");
  horse.correct = [](const Player& from, const Player&, const Card*) {
    return from.hasSkill("crossbow_skill") ? -1 : 0;
  };
  engine.addSkill(&horse);
  auto& crossbow = static_cast<EquipCard&>(*engine.getCardById(6));
  crossbow.equip_skill = &horse;
  Player& a = seat(1);
  a.addCards(PlayerCardArea::Equip, Ids{6});
  a.addSkill(horse);
  EXPECT_EQ(a.distanceTo(seat(3)), 1);

  const int used[] = {6};
  Names skip;
  // The call writes to the caller's list: it adds the names of the skills of the excluded
  // equipment and then passes over the skills named there. A caller that reuses one list for
  // several queries carries these names along.
  EXPECT_EQ(a.distanceTo(seat(3), {.range = {.excludeIds = used, .excludeSkills = &skip}}), 2);
  EXPECT_EQ(skip, Names{"crossbow_skill"});
  // The list is extended even by a call that ends at once, and only once.
  Names early;
  EXPECT_EQ(a.distanceTo(a, {.range = {.excludeIds = used, .excludeSkills = &early}}), 0);
  a.distanceTo(a, {.range = {.excludeIds = used, .excludeSkills = &early}});
  EXPECT_EQ(early, Names{"crossbow_skill"});
  // An id that is not in the equip area excludes nothing.
  const int elsewhere[] = {7};
  // Card 7 is not equipped, so the -1 still applies. The query gives no list of skill names here,
  // which has to work as well.
  EXPECT_EQ(a.distanceTo(seat(3), {.range = {.excludeIds = elsewhere}}), 1);
}

TEST_F(Distance, ABrokenRingIsReportedAndTheWalkCountsOn) {
  // A → B → C → A and D → E → D: D cannot be reached from A.
  auto r = makeRing(5);
  RoomInstanceGuard guard(r.get());
  // Two links are enough to split the ring, since B still leads to C and D still leads to E. A
  // walk from A now circles through B and C without end unless it is bounded.
  r->playerById(3)->setNext(r->playerById(1));
  r->playerById(5)->setNext(r->playerById(4));
  // The captured output is emptied first, so the comparison below proves that one walk prints the
  // message exactly once. It is also read before the second distance is asked.
  host.clearCaptured();
  EXPECT_EQ(player(*r, 1).distanceTo(player(*r, 4), {.mode = DistanceMode::Right}), 11);
  EXPECT_EQ(host.printed(), Names{"Distance malfunction: start and end does not match."});
  // In the default mode the leftward count is 5 - 11 = -6, which is the smaller one, and the lower
  // bound of 1 turns it into 1.
  EXPECT_EQ(player(*r, 1).distanceTo(player(*r, 4)), 1);
}

// The base is the longest range among the weapons and virtual weapons, or 1 if there is none; a
// weapon of range 0 really gives 0. The largest fixed value then takes effect and corrections are
// added, so fixed 3 and plus 1 make 4. A final value overrides all of that whatever the filing
// order, and the result is not allowed below 0, so a final -2 gives 0.
TEST_F(Distance, AttackRangeTakesTheLongestWeaponThenFixedValuesAndCorrections) {
  auto& weapon6 = static_cast<Weapon&>(*engine.getCardById(6));
  auto& weapon7 = static_cast<Weapon&>(*engine.getCardById(7));
  auto& rangeSkill = effect<TestAttackRange>("crossbow_skill");
  // The bonus depends on a mark so that a case has to ask for it: range 3 with the mark gives 3 +
  // 2 = 5. When card 6 is excluded, both its range and this bonus must go, which leaves 1.
  rangeSkill.correct = [](const Player& from, const Player*) {
    return from.getMark("bonus").intOr(0) != 0 ? 2 : 0;
  };
  engine.addSkill(&rangeSkill);
  weapon6.equip_skill = &rangeSkill;

  auto range = [this](std::string name, std::function<void(TestAttackRange&)> set) {
    auto& s = effect<TestAttackRange>(std::move(name));
    set(s);
    return &s;
  };
  StatusSkill* virtual2 =
      range("virtual2", [](auto& s) { s.virtualWeapon = [](const Player&) { return 2; }; });
  StatusSkill* fixed3 = range("fixed3", [](auto& s) { s.fixed = [](const Player&) { return 3; }; });
  StatusSkill* fixed5 = range("fixed5", [](auto& s) { s.fixed = [](const Player&) { return 5; }; });
  StatusSkill* plus1 =
      range("plus1", [](auto& s) { s.correct = [](const Player&, const Player*) { return 1; }; });
  StatusSkill* plus3 =
      range("plus3", [](auto& s) { s.correct = [](const Player&, const Player*) { return 3; }; });
  StatusSkill* finalMinus2 =
      range("final", [](auto& s) { s.final = [](const Player&) { return -2; }; });
  auto& voids = effect<TestInvalidity>("voids");
  // Voiding goes by card: with ranges 4 and 2 on cards 6 and 7, the 4 drops out and the shorter
  // weapon decides.
  voids.voids = [&weapon6](const PlayerBase&, const Card& w) { return w.id == weapon6.id; };

  struct Case {
    const char* name;
    Ids equips;
    int range6, range7;
    std::vector<StatusSkill*> skills;
    Ids excluded;
    int expected;
    std::function<void(Player&)> setup = {};
  };
  const Case kCases[] = {
      {"no weapon", {}, 1, 1, {}, {}, 1},
      {"one weapon", {6}, 3, 1, {}, {}, 3},
      {"two weapons", {6, 7}, 2, 4, {}, {}, 4},
      {"a weapon of range 0", {6}, 0, 1, {}, {}, 0},
      {"the weapon used as the card", {6}, 3, 1, {}, {6}, 1},
      {"a virtual weapon range", {}, 1, 1, {virtual2}, {}, 2},
      {"a weapon beyond the virtual range", {7}, 1, 4, {virtual2}, {}, 4},
      {"fixed and corrected", {}, 1, 1, {fixed3, plus1}, {}, 4},
      {"the largest fixed value", {}, 1, 1, {fixed5, fixed3}, {}, 5},
      {"a final value wins", {}, 1, 1, {fixed5, finalMinus2, plus3}, {}, 0},
      {"a final value after corrections", {}, 1, 1, {plus3, finalMinus2}, {}, 0},
      {"a voided weapon range", {6, 7}, 4, 2, {&voids}, {}, 2},
      {"the weapon's own skill",
       {6},
       3,
       1,
       {&rangeSkill},
       {},
       5,
       [](Player& p) { p.setMark("bonus", 1); }},
      {"the weapon and its skill excluded",
       {6},
       3,
       1,
       {&rangeSkill},
       {6},
       1,
       [](Player& p) { p.setMark("bonus", 1); }},
      {"a dynamic range",
       {6},
       1,
       1,
       {},
       {},
       6,
       [&weapon6](Player&) {
         weapon6.dynamicAttackRange = [](const Weapon&, const PlayerBase&) { return 6; };
       }},
      {"a virtual weapon on another card",
       {8},
       1,
       1,
       {},
       {},
       4,
       [this](Player& p) {
         // The clone takes over card 8 by listing it among its subcards, and it is the clone's
         // range of 4 that counts. The cast needs the named card to be a weapon.
         std::shared_ptr<Card> blade = engine.cloneCard("blade", std::nullopt, std::nullopt);
         static_cast<Weapon&>(*blade).attack_range = 4;
         blade->subcards = {8};
         p.addVirtualEquip(blade);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RulesRoom> r = makeRing(5);
    RoomInstanceGuard guard(r.get());
    weapon6.attack_range = c.range6;
    weapon7.attack_range = c.range7;
    // The weapons belong to the engine and outlast the room of a case, so their ranges are written
    // anew each time. A dynamic range left over from an earlier case would win over the plain
    // number, so it is cleared before the setup may set one.
    weapon6.dynamicAttackRange = nullptr;
    for (StatusSkill* s : c.skills) r->addStatusSkill(s);
    Player& a = player(*r, 1);
    a.addCards(PlayerCardArea::Equip, c.equips);
    // The setup is empty in most rows, and calling an empty std::function throws.
    if (c.setup) c.setup(a);
    Names skip;
    EXPECT_EQ(a.getAttackRange({.excludeIds = c.excluded, .excludeSkills = &skip}), c.expected);
    // The weapon's skill name is reported whenever card 6 is excluded, even in the case where that
    // skill was not filed in the room.
    EXPECT_EQ(skip, c.excluded.empty() ? Names{} : Names{"crossbow_skill"});
  }
}

// A skill that says out of range decides first, then one that says in range, and last the distance
// is compared with the attack range plus the widening. C at distance 2 is outside range 1, but
// inside 1 + 1 or a weapon range of 2. Oneself, dead seats and removed seats are out of range
// before any mark can help.
TEST_F(Distance, InAttackRangeTestsOutOfRangeFirstThenInRangeThenDistance) {
  auto& weapon6 = static_cast<Weapon&>(*engine.getCardById(6));
  weapon6.attack_range = 2;
  auto& within = effect<TestAttackRange>("within");
  // A mark that was not set reads as 0, so both skills stay silent until a case sets "near" or
  // "far" on the target.
  within.within = [](const Player&, const Player& to) { return to.getMark("near") != Value(0); };
  auto& without = effect<TestAttackRange>("without");
  without.without = [](const Player&, const Player& to) { return to.getMark("far") != Value(0); };

  struct Case {
    const char* name;
    RingSetup setup;
    int64_t to;
    int fixLimit;
    Ids excluded;
    bool expected;
  };
  const RingSetup none = [](RulesRoom&) {};
  const RingSetup armed = [](RulesRoom& r) {
    r.playerById(1)->addCards(PlayerCardArea::Equip, Ids{6});
  };
  const Case kCases[] = {
      {"next seat", none, 2, 0, {}, true},
      {"two seats away", none, 3, 0, {}, false},
      {"two seats away, widened", none, 3, 1, {}, true},
      {"two seats away, armed", armed, 3, 0, {}, true},
      {"two seats away, the weapon used", armed, 3, 0, {6}, false},
      {"oneself, even when a skill says in range",
       [](RulesRoom& r) { r.playerById(1)->setMark("near", 1); },
       1,
       0,
       {},
       false},
      {"a dead player", [](RulesRoom& r) { kill(r, {2}); }, 2, 0, {}, false},
      {"a removed player",
       [](RulesRoom& r) { r.playerById(2)->setMark("PlayerRemoved", 1); },
       2,
       0,
       {},
       false},
      {"from a removed player",
       [](RulesRoom& r) { r.playerById(1)->setMark("PlayerRemoved", 1); },
       2,
       0,
       {},
       false},
      {"in range by a skill",
       [](RulesRoom& r) { r.playerById(3)->setMark("near", 1); },
       3,
       0,
       {},
       true},
      {"out of range by a skill",
       [](RulesRoom& r) { r.playerById(2)->setMark("far", 1); },
       2,
       0,
       {},
       false},
      {"out of range beats in range",
       [](RulesRoom& r) {
         r.playerById(2)->setMark("far", 1);
         r.playerById(2)->setMark("near", 1);
       },
       2,
       0,
       {},
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RulesRoom> r = makeRing(5);
    RoomInstanceGuard guard(r.get());
    // Out of range is asked of every skill first, whatever the list order.
    r->addStatusSkill(&within);
    r->addStatusSkill(&without);
    c.setup(*r);
    EXPECT_EQ(
        player(*r, 1).inMyAttackRange(player(*r, c.to), c.fixLimit, {.excludeIds = c.excluded}),
        c.expected);
  }
}

// The limit starts from the hit points or, if skills fix it, from the largest fixed value; that
// start is raised to 0 if negative, then corrections are added and the sum is raised to 0 again.
// Fixed 2 and 4 with -1 give 3. Fixed -3 with +2 gives 0 + 2 = 2, which shows that the first raise
// comes before the correction.
TEST_F(Distance, HandLimitAndDistanceComparisons) {
  auto limit = [this](std::string name, std::optional<int> fixed, int correct) {
    auto& s = effect<TestMaxCards>(std::move(name));
    s.fixed = [fixed](const Player&) { return fixed; };
    s.correct = [correct](const Player&) { return correct; };
    return &s;
  };
  struct Case {
    const char* name;
    int hp;
    std::vector<StatusSkill*> skills;
    int expected;
  };
  const Case kCases[] = {
      {"hit points", 3, {}, 3},
      {"negative hit points", -1, {}, 0},
      {"fixed values and a correction",
       1,
       {limit("two", 2, 0), limit("four", 4, 0), limit("less", std::nullopt, -1)},
       3},
      {"a negative fixed value", 4, {limit("neg", -3, 0), limit("more", std::nullopt, 2)}, 2},
      {"a large negative correction", 4, {limit("much_less", std::nullopt, -10)}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RulesRoom> r = makeRing(2);
    RoomInstanceGuard guard(r.get());
    for (StatusSkill* s : c.skills) r->addStatusSkill(s);
    player(*r, 1).setHp(c.hp);
    EXPECT_EQ(player(*r, 1).getMaxCards(), c.expected);
  }

  // A to C is 2.
  struct Compare {
    std::string_view op;
    int num;
    bool expected;
  };
  // Inequality is spelled "~="; the operator "!=" is not known and answers false even where the
  // numbers differ, as with 2 and 3.
  const Compare kCompares[] = {{">", 1, true},    {">", 2, false}, {"<", 3, true},
                               {"==", 2, true},   {">=", 2, true}, {"<=", 1, false},
                               {"~=", 2, false},  {"~=", 3, true}, {"!=", 3, false},
                               {"==", -2, false}, {"<", -1, false}};
  for (const Compare& c : kCompares) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.num));
    EXPECT_EQ(seat(1).compareDistance(seat(3), c.num, c.op), c.expected);
  }
  // The distance to a dead C is -1. Compared as a plain number with 1 it would satisfy "<", "<="
  // and "~=", so a missing distance has to answer false before any comparison.
  kill(*ring, {3});
  for (std::string_view op : {">", "<", "==", ">=", "<=", "~="})
    EXPECT_FALSE(seat(1).compareDistance(seat(3), 1, op)) << op;
}

// One step is the default and zero steps give the starting seat. Each step passes over dead and
// removed seats: with B dead, the second next from A is D (C, then D). The starting seat may
// itself be absent, and the walk must still end when no seat is present.
TEST_F(Distance, SeatWalksFromPresentAndAbsentSeats) {
  struct Case {
    const char* name;
    RingSetup setup;
    int64_t from;
    bool last;
    SeatWalk walk;
    int64_t expected;
  };
  const RingSetup none = [](RulesRoom&) {};
  const RingSetup bDead = [](RulesRoom& r) { kill(r, {2}); };
  const RingSetup aDead = [](RulesRoom& r) { kill(r, {1}); };
  const RingSetup allDead = [](RulesRoom& r) { kill(r, {1, 2, 3, 4, 5}); };
  const RingSetup cRemoved = [](RulesRoom& r) { r.playerById(3)->setMark("PlayerRemoved", 1); };
  const Case kCases[] = {
      {"next", none, 1, false, {}, 2},
      {"next from the last seat", none, 5, false, {}, 1},
      {"second next past a dead seat", bDead, 1, false, {.num = 2}, 4},
      {"no steps", none, 1, false, {.num = 0}, 1},
      {"last", none, 1, true, {}, 5},
      {"second last", none, 1, true, {.num = 2}, 4},
      {"last past a dead seat", bDead, 3, true, {}, 1},
      {"next from a dead seat", aDead, 1, false, {}, 2},
      // The preceding present seat of an absent one is the one before it.
      {"last from a dead seat", aDead, 1, true, {}, 5},
      {"second last from a dead seat", aDead, 1, true, {.num = 2}, 4},
      {"last from a removed seat",
       [](RulesRoom& r) { r.playerById(1)->setMark("PlayerRemoved", 1); },
       1,
       true,
       {},
       5},
      {"next past a resting seat",
       [](RulesRoom& r) { kill(r, {2}), r.playerById(2)->setRest(1); },
       1,
       false,
       {},
       3},
      {"next to a resting seat when resting counts",
       [](RulesRoom& r) { kill(r, {2}), r.playerById(2)->setRest(1); },
       1,
       false,
       {.ignoreRest = true},
       2},
      {"last to a resting seat when resting counts",
       [](RulesRoom& r) { kill(r, {5}), r.playerById(5)->setRest(2); },
       1,
       true,
       {.ignoreRest = true},
       5},
      {"next past a removed seat", cRemoved, 2, false, {}, 4},
      {"next to a removed seat when removal is ignored",
       cRemoved,
       2,
       false,
       {.ignoreRemoved = true},
       3},
      {"last past a removed seat", cRemoved, 4, true, {}, 2},
      {"everyone removed",
       [](RulesRoom& r) {
         // With no seat left to stop at, the walk comes back to the player it started from instead
         // of circling or giving null.
         for (PlayerBase* p : r.players()) p->setMark("PlayerRemoved", 1);
       },
       1,
       false,
       {},
       1},
      {"everyone dead, nobody resting", allDead, 1, false, {}, 1},
      {"everyone dead, this and the next seat resting",
       [&](RulesRoom& r) {
         // Resting decides the result when all are dead: with A and B both resting the next of A
         // is B, but with B alone resting, as in the case after this one, the answer is A itself.
         allDead(r);
         r.playerById(1)->setRest(1);
         r.playerById(2)->setRest(1);
       },
       1,
       false,
       {},
       2},
      {"everyone dead, only the next seat resting",
       [&](RulesRoom& r) {
         allDead(r);
         r.playerById(2)->setRest(1);
       },
       1,
       false,
       {},
       1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RulesRoom> r = makeRing(5);
    RoomInstanceGuard guard(r.get());
    c.setup(*r);
    Player& from = player(*r, c.from);
    Player* got = c.last ? from.getLastAlive(c.walk) : from.getNextAlive(c.walk);
    // A null result ends the whole test here, since the next line reads the player's id.
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->id(), c.expected);
  }
}

}  // namespace
}  // namespace qd::testing
