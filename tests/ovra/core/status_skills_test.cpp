// How the rule queries combine the answers of several status skills of one
// kind in the room's order: distance, hand limit and its exclusions, attack
// range, card visibility and card filters, and walks whose hooks add skills
// to the room while they run.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovra/core/skill_type/card_skill.h"
#include "tests/ovra/core/checks_fixture.h"
#include "tests/ovra/core/player_rules_fixture.h"

namespace qd::testing {
namespace {

using StatusSkills = PlayerRulesTest;

// One table runs all the rules, with a room of its own per row. The order of the skills in a row
// is the order in which they are added and asked, so rows with swapped skills show where order
// matters.
TEST_F(StatusSkills, NumericRulesCombineInTheRoomsOrder) {
  // Every distance, hand-limit and attack-range skill answers for anyone.
  int spyAsked = 0;
  // Would change the distance by either hook (fixed 4 or +7) and counts each question. A count of
  // 0 therefore proves that it was not asked at all, not merely that its answer was dropped.
  auto& spy = effect<TestDistance>("spy");
  spy.fixed = [&spyAsked](const Player&, const Player&, const Card*) {
    ++spyAsked;
    return std::optional(4);
  };
  spy.correct = [&spyAsked](const Player&, const Player&, const Card*) {
    ++spyAsked;
    return 7;
  };
  // The parameters are captured by value, because the hooks run long after this helper has
  // returned.
  auto distance = [this](std::string name, std::optional<int> fixed, int correct) {
    auto& s = effect<TestDistance>(std::move(name));
    s.fixed = [fixed](const Player&, const Player&, const Card*) { return fixed; };
    s.correct = [correct](const Player&, const Player&, const Card*) { return correct; };
    return &s;
  };
  auto limit = [this](std::string name, std::optional<int> fixed, int correct) {
    auto& s = effect<TestMaxCards>(std::move(name));
    s.fixed = [fixed](const Player&) { return fixed; };
    s.correct = [correct](const Player&) { return correct; };
    return &s;
  };
  // Takes a function that sets the hooks, since each range skill uses a different one and leaves
  // the others unset.
  auto range = [this](std::string name, std::function<void(TestAttackRange&)> set) {
    auto& s = effect<TestAttackRange>(std::move(name));
    set(s);
    return &s;
  };
  StatusSkill* plus1 = distance("plus1", std::nullopt, 1);
  StatusSkill* fixed1 = distance("fixed1", 1, 0);
  StatusSkill* minus5 = distance("minus5", std::nullopt, -5);
  StatusSkill* keep2 = limit("keep2", 2, 0);
  StatusSkill* keep5 = limit("keep5", 5, 0);
  StatusSkill* less10 = limit("less10", std::nullopt, -10);
  StatusSkill* more1 = limit("more1", std::nullopt, 1);
  StatusSkill* final0 = range("final0", [](auto& s) { s.final = [](const Player&) { return 0; }; });
  StatusSkill* fixed3 = range("fixed3", [](auto& s) { s.fixed = [](const Player&) { return 3; }; });
  StatusSkill* plus2 =
      range("plus2", [](auto& s) { s.correct = [](const Player&, const Player*) { return 2; }; });
  // Both of these answer yes for any pair of players, so a row that holds the two shows which one
  // has precedence.
  StatusSkill* within = range(
      "within", [](auto& s) { s.within = [](const Player&, const Player&) { return true; }; });
  StatusSkill* without = range(
      "without", [](auto& s) { s.without = [](const Player&, const Player&) { return true; }; });

  // Asked of A (id 1, 3 hp, no weapon) about C (id 3, two seats away).
  using Query = std::function<int(const Player& a, const Player& c)>;
  const Query distanceAC = [](const Player& a, const Player& c) { return a.distanceTo(c); };
  const Query handLimit = [](const Player& a, const Player&) { return a.getMaxCards(); };
  const Query attackRange = [](const Player& a, const Player&) { return a.getAttackRange(); };
  const Query inRange = [](const Player& a, const Player& c) {
    // The cast lets the yes-or-no question share the int result of the table: 1 is in range, 0 is
    // not.
    return static_cast<int>(a.inMyAttackRange(c));
  };
  struct Case {
    const char* name;
    std::vector<StatusSkill*> skills;
    // Refers to one of the named queries above, which live until the end of the test.
    const Query& query;
    int expected;
  };
  // A and C are 2 apart. The fixed 1 ends the distance walk and drops a +1 collected before it.
  // Without a fixed value the sum is 2 - 5 + 1 = -2, raised to 1. Hand limits work differently:
  // the largest fixed value wins and corrections count wherever they stand, so +1 before a fixed 2
  // gives 3, and 5 - 10 is raised to 0. For the attack range a final value replaces everything,
  // otherwise 3 + 2 = 5.
  const Case kCases[] = {
      {"distance: +1, then fixed 1", {plus1, fixed1, &spy}, distanceAC, 1},
      {"distance: fixed 1, then +1", {fixed1, plus1, &spy}, distanceAC, 1},
      {"distance: corrections below 1", {minus5, plus1}, distanceAC, 1},
      {"distance: the spy fixes it when first", {&spy, fixed1}, distanceAC, 4},
      {"hand limit: fixed 2 and 5", {keep2, keep5}, handLimit, 5},
      {"hand limit: fixed 5 and 2, then +1", {keep5, keep2, more1}, handLimit, 6},
      {"hand limit: a correction before the fixed value", {more1, keep2}, handLimit, 3},
      {"hand limit: fixed 5, corrected by -10", {keep5, less10}, handLimit, 0},
      {"attack range: a final 0 beats a fixed 3", {fixed3, plus2, final0}, attackRange, 0},
      {"attack range: fixed 3 plus 2", {plus2, fixed3}, attackRange, 5},
      {"in range: by the distance alone", {}, inRange, 0},
      {"in range: within", {within}, inRange, 1},
      {"in range: without beats within", {within, without}, inRange, 0},
      {"in range: without beats within, either order", {without, within}, inRange, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh ring of five per row keeps the skills of earlier rows out. From seat 1 to seat 3 it
    // is 2 steps one way and 3 the other.
    std::unique_ptr<RulesRoom> r = makeRing(5);
    // Makes this row's room the current one for as long as the row runs.
    RoomInstanceGuard guard(r.get());
    for (StatusSkill* s : c.skills) r->addStatusSkill(s);
    Player& a = player(*r, 1);
    a.setHp(3);
    // The counter is shared by all rows and starts again at 0 for each.
    spyAsked = 0;
    EXPECT_EQ(c.query(a, player(*r, 3)), c.expected);
    // A skill after the first fixed distance is not asked at all.
    if (!c.skills.empty() && c.skills.back() == &spy) {
      EXPECT_EQ(spyAsked, 0);
    }
  }
}

TEST_F(StatusSkills, ExcludedCardsLeaveTheHandLimitCount) {
  Player& a = seat(1);
  Player& b = seat(2);
  place(*ring, CardArea::PlayerHand, {1, 2, 3}, &a);  // slash, jink, peach
  place(*ring, CardArea::PlayerHand, {10}, &b);       // slash
  auto& none = effect<TestMaxCards>("none");
  // A "no" from this skill, which is added first, must not end the walk: the peach is left out as
  // soon as one skill of the room excludes it.
  none.exclude = [](const Player&, const Card&) { return false; };
  auto& peaches = effect<TestMaxCards>("peaches");
  // The rule depends on the player as well as the card, so the same peach is excluded for A and
  // not for B.
  peaches.exclude = [](const Player& p, const Card& card) {
    return p.id() == 1 && card.trueName == "peach";
  };
  EXPECT_EQ(a.getMaxCardsCountedNum(), 3);
  ring->addStatusSkill(&none);
  ring->addStatusSkill(&peaches);
  // Of slash, jink and peach only the first two still count.
  EXPECT_EQ(a.getMaxCardsCountedNum(), 2);
  EXPECT_TRUE(a.isExcludedFromMaxCards(*engine.getCardById(3)));
  EXPECT_FALSE(b.isExcludedFromMaxCards(*engine.getCardById(3)));

  // A slash that a filter makes a peach for A counts as the peach it is.
  auto& toPeach = effect<TestFilter>("to_peach");
  // Turns card 1 alone, whoever asks; B's slash is card 10 and stays as it is.
  toPeach.turns = [](const Card& card, const PlayerBase*, bool) { return card.id == 1; };
  toPeach.view = [](const PlayerBase*, const Card& card) {
    return rulesetEngine().cloneCard("peach", card.suit, card.number);
  };
  ring->addStatusSkill(&toPeach);
  // The filtered version has to be made before the count can see it. Cards 1 and 3 are then both
  // peaches for A, which leaves only the jink: 3 - 2 = 1.
  ring->applyFilters(1, &a);
  EXPECT_EQ(a.getMaxCardsCountedNum(), 1);
  // B's one slash is neither turned nor excluded, so B's count is the full hand.
  EXPECT_EQ(b.getMaxCardsCountedNum(), 1);
}

TEST_F(StatusSkills, TheFirstVisibilityAnswerDecides) {
  // Card 1 lies in A's hand, card 2 in B's.
  auto answer = [this](std::string name, std::optional<bool> visible) {
    auto& s = effect<TestVisibility>(std::move(name));
    // The answer has three states: true and false decide, while nullopt passes the question to the
    // next skill.
    s.card = [visible](const Player&, const Card&) { return visible; };
    return &s;
  };
  StatusSkill* silent = answer("silent", std::nullopt);
  StatusSkill* hide = answer("hide", false);
  StatusSkill* show = answer("show", true);
  struct Case {
    const char* name;
    std::vector<StatusSkill*> skills;
    bool own, others;
  };
  // Without an opinion a player sees the own card and not another's. The first skill with an
  // opinion settles both, so {silent, hide, show} hides even the own card, and {show, hide} shows
  // both.
  const Case kCases[] = {
      {"no skill", {}, true, false},
      {"no opinion leaves the default", {silent}, true, false},
      {"hidden from its own owner", {hide}, false, false},
      {"shown to another", {show}, true, true},
      {"past no opinion, hiding first", {silent, hide, show}, false, false},
      {"showing first", {show, hide}, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RulesRoom> r = makeRing(3);
    RoomInstanceGuard guard(r.get());
    place(*r, CardArea::PlayerHand, {1}, &player(*r, 1));
    place(*r, CardArea::PlayerHand, {2}, &player(*r, 2));
    for (StatusSkill* s : c.skills) r->addStatusSkill(s);
    // Both questions go to player 1: card 1 is in the own hand, card 2 in the neighbour's.
    EXPECT_EQ(player(*r, 1).cardVisible(1), c.own);
    EXPECT_EQ(player(*r, 1).cardVisible(2), c.others);
  }
}

TEST_F(StatusSkills, CardFiltersTheLastSkillAndChainedViews) {
  // Fetched past the filters, since the test sets the skill on the real card and not on a filtered
  // copy.
  Card& slash = *engine.getCardById(1, /*ignoreFilter=*/true);
  CardSkill& own = loose<CardSkill>("own_skill");
  CardSkill& early = loose<CardSkill>("early_skill");
  CardSkill& late = loose<CardSkill>("late_skill");
  slash.skill = &own;
  // The hook returns the name of a skill, and getSkill is expected to return the very CardSkill
  // created under that name above.
  auto skillGiver = [this](std::string name, std::optional<std::string> skill) {
    auto& s = effect<TestFilter>(std::move(name));
    s.cardSkill = [skill](const Card&, const PlayerBase*) { return skill; };
    return &s;
  };
  // Both turn every card; one views it as nothing, the other as a jink.
  auto viewer = [this](std::string name, std::optional<std::string> as) {
    auto& s = effect<TestFilter>(std::move(name));
    s.turns = [](const Card&, const PlayerBase*, bool) { return true; };
    s.view = [as](const PlayerBase*, const Card& card) -> std::shared_ptr<Card> {
      // The skill said that it turns the card but offers no view. Null must leave the card as it
      // was, without ending the chain.
      if (!as) return nullptr;
      return rulesetEngine().cloneCard(*as, card.suit, card.number);
    };
    return &s;
  };
  StatusSkill* giveEarly = skillGiver("give_early", "early_skill");
  StatusSkill* giveLate = skillGiver("give_late", "late_skill");
  StatusSkill* quiet = skillGiver("quiet", std::nullopt);
  StatusSkill* asNothing = viewer("as_nothing", std::nullopt);
  StatusSkill* asJink = viewer("as_jink", "jink");
  struct Case {
    const char* name;
    std::vector<StatusSkill*> skills;
    const CardSkill* skill;
    std::string seenAs;
  };
  // Here the last answer wins, unlike with visibility, where the first does. A nullopt is no
  // answer: quiet comes after give_early and does not bring back the card's own skill. In the last
  // row as_nothing yields no card, so as_jink starts from the slash.
  const Case kCases[] = {
      {"no filter", {}, &own, "slash"},
      {"two skill filters: the later wins", {giveEarly, giveLate}, &late, "slash"},
      {"the other order", {giveLate, giveEarly}, &early, "slash"},
      {"a filter without an answer", {giveEarly, quiet}, &early, "slash"},
      {"a view of nothing leaves the card", {asNothing}, &own, "slash"},
      {"the next view starts from the unchanged card", {asNothing, asJink}, &own, "jink"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RulesRoom> r = makeRing(2);
    RoomInstanceGuard guard(r.get());
    for (StatusSkill* s : c.skills) r->addStatusSkill(s);
    // Asked of the real slash. The viewing filters set no cardSkill hook, so its own skill remains
    // even in the row where player 1 sees a jink.
    EXPECT_EQ(slash.getSkill(&player(*r, 1)), c.skill);
    const Card* seen = r->applyFilters(1, &player(*r, 1));
    EXPECT_EQ(seen->name, c.seenAs);
    // The jink is a clone, yet it has to carry the number of the card it stands for, because areas
    // and filters refer to cards by id.
    EXPECT_EQ(seen->id, 1);
    // A filtered version is stored only when a view really replaced the card, so the rows that end
    // as a slash leave no entry.
    EXPECT_EQ(r->filtered_cards.count(1), c.seenAs == "slash" ? 0u : 1u);
  }
}

TEST_F(StatusSkills, AWalkAsksOnlyTheSkillsPresentWhenItStarts) {
  // Each hook of the first filter adds many more filters, so that the room's
  // list moves in memory while the walk runs; the added ones would change
  // every answer if they were asked.
  CardSkill& own = loose<CardSkill>("own_skill");
  // Has to exist, so that the name given by an added filter would lead to a real skill and change
  // the answer if the walk asked it.
  loose<CardSkill>("late_skill");
  // These skills exist from the start but join a room only when the grower is asked.
  std::vector<TestFilter*> added;
  for (int i = 0; i < 64; ++i) {
    auto& s = effect<TestFilter>("added" + std::to_string(i));
    // Each hook gives an answer that differs from the expected one, so asking even a single added
    // filter would show in the result of its walk.
    s.cardSkill = [](const Card&, const PlayerBase*) {
      return std::optional<std::string>("late_skill");
    };
    s.pic = [](const Card&) { return std::optional<std::string>("late"); };
    s.handly = [](const PlayerBase*) { return std::vector<int>{9}; };
    s.turns = [](const Card&, const PlayerBase*, bool) { return true; };
    s.view = [](const PlayerBase*, const Card& card) {
      return rulesetEngine().cloneCard("jink", card.suit, card.number);
    };
    added.push_back(&s);
  }
  auto& grower = effect<TestFilter>("grower");
  // Adds to the current room, so the same function serves each row. The list is captured by
  // reference and lives as long as the hooks do.
  const auto grow = [&added] {
    for (TestFilter* s : added) currentAbstractRoom()->addStatusSkill(s);
  };
  // Grows the room first and answers neutrally after that, so the walk has to go on from a list
  // that has just changed. The other three hooks work alike.
  grower.cardSkill = [grow](const Card&, const PlayerBase*) {
    grow();
    return std::nullopt;
  };
  grower.pic = [grow](const Card&) {
    grow();
    return std::nullopt;
  };
  grower.handly = [grow](const PlayerBase*) {
    grow();
    return std::vector<int>{};
  };
  grower.turns = [grow](const Card&, const PlayerBase*, bool) {
    grow();
    return false;
  };
  // Asked after the grower, from the list as it was.
  auto& bystander = effect<TestFilter>("bystander");
  Card& slash = *engine.getCardById(1, /*ignoreFilter=*/true);
  slash.skill = &own;

  struct Case {
    const char* name;
    std::function<bool(const Player&)> unchanged;
  };
  const Case kCases[] = {
      {"the card's skill", [&](const Player& p) { return slash.getSkill(&p) == &own; }},
      {"the card's picture", [&](const Player&) { return !slash.getPicName(); }},
      {"the cards used as if in hand",
       [](const Player& p) { return p.getHandlyIds(false).empty(); }},
      {"the filtered version",
       [](const Player& p) {
         // Runs the filters for player 1 first; the lookup after it, which does not skip the
         // filters, then returns the version that player sees.
         rulesetEngine().filterCard(1, &p);
         return rulesetEngine().getCardById(1)->name == "slash";
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RulesRoom> r = makeRing(2);
    RoomInstanceGuard guard(r.get());
    r->addStatusSkill(&grower);
    r->addStatusSkill(&bystander);
    EXPECT_TRUE(c.unchanged(player(*r, 1)));
    // Grower, bystander and the 64 added filters make 66. A smaller number would mean that the
    // grower was never asked and the row had proved nothing.
    EXPECT_EQ(r->statusSkills(StatusSkillKind::Filter).size(), 66u);
  }
}

// The same for the walks of use limits, equipment skills and effectiveness:
// a rule that adds rules of its kind while it is asked moves the list; the
// added ones would change each answer if the walk asked them.
TEST_F(StatusSkills, LimitEquipmentAndEffectivenessWalksAskOnlyTheSkillsPresentAtTheStart) {
  // Each rule answers as set; the grower of a case adds 64 rules of its kind
  // when the hook under test asks it, and answers neutrally itself.
  struct Mod : TargetModSkill {
    using TargetModSkill::TargetModSkill;
    // Residue and bypass have separate triggers, since both are hooks of the same kind of skill
    // and each row is about only one of them.
    std::function<void()> onResidue, onBypass;
    int residue = 0;
    bool bypass = false;
    // The trigger runs before the member is read. With no trigger and the default values this rule
    // changes nothing: residue 0, no bypass.
    int getResidueNum(const Player&, const Skill&, int, const Card*, const Player*) const override {
      if (onResidue) onResidue();
      return residue;
    }
    bool bypassTimesCheck(const Player&, const Skill&, int, const Card*,
                          const Player*) const override {
      if (onBypass) onBypass();
      return bypass;
    }
  };
  struct Equip : FilterSkill {
    using FilterSkill::FilterSkill;
    std::function<void()> onAsk;
    std::optional<bool> answer;
    // An unset answer is nullopt, which has no opinion; the added rules of this kind say true
    // instead.
    std::optional<bool> equipSkillFilter(const Skill&, const Player*) const override {
      if (onAsk) onAsk();
      return answer;
    }
  };
  struct Voids : InvaliditySkill {
    using InvaliditySkill::InvaliditySkill;
    std::function<void()> onAsk;
    bool voids = false;
    bool getInvalidity(const Player*, const Skill&) const override {
      if (onAsk) onAsk();
      return voids;
    }
  };
  // Owns the added rules of all three kinds for the whole test, while the rooms get plain
  // pointers. The vector may grow, but the rules themselves stay where they are, so the pointers
  // collected by many remain valid.
  std::vector<std::unique_ptr<StatusSkill>> owned;
  auto many = [&](auto configure) {
    std::vector<StatusSkill*> made;
    for (int i = 0; i < 64; ++i) {
      // The number comes from the size of the shared owner list, so the names run on from added0
      // to added191 and none is used twice across the kinds.
      owned.push_back(configure("added" + std::to_string(owned.size())));
      made.push_back(owned.back().get());
    }
    return made;
  };
  // One of these asked would raise the limit from 0 to 1, and its bypass would lift the limit
  // altogether.
  const std::vector<StatusSkill*> mods = many([](std::string name) {
    auto m = std::make_unique<Mod>(std::move(name));
    m->residue = 1;
    m->bypass = true;
    return m;
  });
  const std::vector<StatusSkill*> equips = many([](std::string name) {
    auto e = std::make_unique<Equip>(std::move(name));
    e->answer = true;
    return e;
  });
  const std::vector<StatusSkill*> voids = many([](std::string name) {
    auto v = std::make_unique<Voids>(std::move(name));
    v->voids = true;
    return v;
  });

  UsableSkill limited("limited");
  // A limit of 0 is used up before any use is recorded, so "not within the limit" holds without a
  // history, and any added residue would be noticed at once.
  limited.maxUseTime(HistoryScope::Turn) = 0;
  Skill plain("plain");
  // Passed to both limit questions, because target mods are asked only when a card is given.
  const Card& slash = *rulesetEngine().getCardById(1);
  // The three growers keep their neutral answers, so a changed result could come only from the
  // added rules.
  Mod modGrower("mod_grower");
  Equip equipGrower("equip_grower");
  Voids voidGrower("void_grower");
  struct Case {
    const char* walk;
    StatusSkill* grower;
    StatusSkillKind kind;
    std::function<bool(const Player&)> unchanged;
  };
  // Each predicate states what holds without the added rules: limit 0, limit exhausted, no
  // equipment skill, effectable. The added rules would turn each of them round.
  const Case kCases[] = {
      {"use limit residues", &modGrower, StatusSkillKind::TargetMod,
       [&](const Player& p) { return limited.getMaxUseTime(p, HistoryScope::Turn, &slash) == 0; }},
      {"use limit bypasses", &modGrower, StatusSkillKind::TargetMod,
       [&](const Player& p) { return !limited.withinTimesLimit(p, HistoryScope::Turn, &slash); }},
      {"equipment skills", &equipGrower, StatusSkillKind::Filter,
       [&](const Player& p) { return !plain.isEquipmentSkill(&p); }},
      {"effectiveness", &voidGrower, StatusSkillKind::Invalidity,
       [&](const Player& p) { return plain.isEffectable(&p); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.walk);
    std::unique_ptr<RulesRoom> r = makeRing(2);
    RoomInstanceGuard guard(r.get());
    // The returned hook refers to the row's own r, so it is valid only during that row. That is
    // why the hooks are set again in each one.
    auto grow = [&r](const std::vector<StatusSkill*>& list) {
      return [&r, &list] {
        for (StatusSkill* s : list) r->addStatusSkill(s);
      };
    };
    // Clears the hooks of the row before, which would refer to a room that is gone. It also leaves
    // only the trigger under test to add rules.
    modGrower.onResidue = nullptr;
    modGrower.onBypass = nullptr;
    // The string_view makes this a comparison of the text; two plain char pointers would be
    // compared by address.
    if (c.walk == std::string_view("use limit residues")) modGrower.onResidue = grow(mods);
    if (c.walk == std::string_view("use limit bypasses")) modGrower.onBypass = grow(mods);
    // Set in each row, but without effect unless this grower is the one added to the room.
    equipGrower.onAsk = grow(equips);
    voidGrower.onAsk = grow(voids);
    r->addStatusSkill(c.grower);
    EXPECT_TRUE(c.unchanged(player(*r, 1)));
    // The grower was asked, so the list did move.
    EXPECT_EQ(r->statusSkills(c.kind).size(), 65u);
  }
}

}  // namespace
}  // namespace qd::testing
