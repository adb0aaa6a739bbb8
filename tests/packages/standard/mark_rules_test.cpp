// The standard package's mark-driven global rules: the hand limit from
// "AddMaxCards", "MinusMaxCards" and the lord's rebel-chief penalty, the
// silencing of non-compulsory general skills, and the skills of a hidden
// general whose reveal is barred; the reveal action and the number request.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovra/core/skill_skeleton.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/core/skill_use_data.h"
#include "packages/standard/aux_skills_dir/init.h"
#include "tests/ovra/core/room_actions_double.h"
#include "tests/ovra/core/skill_type/skill_fixture.h"
#include "tests/packages/builtin_fixture.h"

namespace qd::testing {
namespace {

using Tags = std::vector<std::string>;

// Fixture for tests of the declared rules: addRule() puts a rule's status effects into the room,
// the test then sets marks on players, and the result is read back through the ordinary queries,
// getMaxCards() and isEffectable(). Tests that need no global rule make their own skeleton and
// skip addRule().
class MarkRules : public SkillTest {
 protected:
  // The rule's status effects join the room, as a room takes the engine's
  // global status skills when it is made.
  void addRule(std::unique_ptr<EffectSkeleton> skel) {
    // The skill is made before the loop, which walks the effects of the finished skeleton.
    skel->createSkill();
    for (Skill* effect : skel->effects) {
      auto* status = dynamic_cast<StatusSkill*>(effect);
      // A fatal assertion leaves addRule() alone; the calling test goes on after it.
      ASSERT_NE(status, nullptr) << effect->name;
      EXPECT_TRUE(status->isGlobal()) << effect->name;
      room->addStatusSkill(status);
    }
    // The room was handed bare pointers, so the skeleton has to stay alive for the rest of the
    // test. Moving the unique_ptr does not move the skeleton itself, so those pointers stay good.
    rules_.push_back(std::move(skel));
  }

 private:
  std::vector<std::unique_ptr<EffectSkeleton>> rules_;
};

TEST_F(MarkRules, HandLimitSumsEveryVariantAndTheRebelChiefPenalty) {
  addRule(standard::max_cards_skill::declare());
  struct Mark {
    std::string name;
    int value;
  };
  struct Case {
    const char* what;
    std::string role;
    int hp;
    bool chiefAlive;  // player 2 is a rebel chief, alive or dead
    std::vector<Mark> marks;
    int expected;
  };
  // The limit starts from hp. The fourth case gives 3 + 2 - 1 and one more off for the living
  // chief, so 3; the fifth gives 2 + 1 + 2 + 1 = 6, which shows that a suffix may follow further
  // text, as in "-x-round". The last one would be 1 - 5 = -4 and is held at 0.
  const Case kCases[] = {
      {"a lord loses one per living rebel chief", "lord", 3, true, {}, 2},
      {"a dead rebel chief costs nothing", "lord", 3, false, {}, 3},
      {"only a lord pays", "loyalist", 3, true, {}, 3},
      {"plain and turn marks both count",
       "lord",
       3,
       true,
       {{"AddMaxCards", 2}, {"MinusMaxCards-turn", 1}},
       3},
      {"every variant of one mark adds up",
       "rebel",
       2,
       false,
       {{"AddMaxCards-phase", 1}, {"AddMaxCards-x-round", 2}, {"AddMaxCards", 1}},
       6},
      {"a name without a temp suffix is no variant",
       "rebel",
       3,
       false,
       {{"AddMaxCards-foo", 4}},
       3},
      {"never below 0", "rebel", 1, false, {{"MinusMaxCards-noclear", 5}}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Player& p = player(1);
    // The same two players serve every case, so role, hp and life are set anew each time and
    // nothing carries over.
    p.setRole(c.role);
    p.setHp(c.hp);
    player(2).setRole("rebel_chief");
    player(2).setDead(!c.chiefAlive);
    // The room's list of living players is rebuilt after the flag changes; a list left from the
    // case before would count a dead chief or miss a living one.
    room->recomputeAlivePlayers();
    for (const Mark& m : c.marks) p.setMark(m.name, Value(m.value));
    EXPECT_EQ(p.getMaxCards(), c.expected);
    // Marks are cleared by name, since the next case need not overwrite them. The
    // "MinusMaxCards-turn" of the fourth case, if left, would turn the fifth result from 6 into 5.
    for (const Mark& m : c.marks) p.setMark(m.name, Value(0));
  }
}

TEST_F(MarkRules, UncompulsoryInvaliditySilencesOnlyOwnNonCompulsorySkills) {
  addRule(standard::uncompulsory_invalidity::declare());
  Skill& plain = skill("plain", Tags{});
  Skill& locked = skill("locked", Tags{"Compulsory"});
  Skill& armor = skill("armor_skill", Tags{});
  // Differs from `plain` only in being tied to an equipment card, which is recorded on the
  // skeleton and not on the skill.
  armor.getSkeleton()->attached_equip = "eight_diagram";
  // Here the name alone makes the difference: the trailing "&" spares the skill, though its tags
  // are as empty as those of `plain`.
  Skill& attached = skill("zhiba&", Tags{});
  Skill& mode = skill("mode_rule", Tags{});
  mode.getSkeleton()->mode_skill = true;

  // The mark is set under its "-turn" name only, so the rule has to find variants and not just the
  // bare name.
  player(1).setMark("UncompulsoryInvalidity-turn", Value(1));
  EXPECT_FALSE(plain.isEffectable(&player(1)));
  for (Skill* spared : {&locked, &armor, &attached, &mode}) {
    EXPECT_TRUE(spared->isEffectable(&player(1))) << spared->name;
  }
  EXPECT_TRUE(plain.isEffectable(&player(2))) << "only the marked player";

  // The turn's marks cleared.
  player(1).setMark("UncompulsoryInvalidity-turn", Value(0));
  EXPECT_TRUE(plain.isEffectable(&player(1)));
}

TEST_F(MarkRules, RevealProhibitedSilencesTheBarredHiddenGeneral) {
  addRule(standard::reveal_prohibited::declare());
  Skill& mainSkill = skill("main_skill", Tags{});
  // The tag is deliberate: being compulsory spares a skill from the rule of the previous test, but
  // not from this one.
  Skill& deputySkill = skill("deputy_skill", Tags{"Compulsory"});
  // The rule has to know which place a skill belongs to. The skills are therefore put on the two
  // generals, and the marks below say which general is hidden in which place.
  engine.getGeneral("liubei")->addSkill(&mainSkill);
  engine.getGeneral("guanyu")->addSkill(&deputySkill);
  Player& p = player(1);
  // "anjiang" in a general slot stands for a hidden general; the real names are then found only in
  // the two "__heg_" marks.
  p.setGeneral("anjiang");
  p.setDeputyGeneral("anjiang");
  p.setMark("__heg_general", Value("liubei"));
  p.setMark("__heg_deputy", Value("guanyu"));

  // The mark's value is a list of places, "m" for the main general and "d" for the deputy. With
  // "d" alone the main general's skill still works.
  p.setMark("RevealProhibited", Value::list({Value("d")}));
  EXPECT_TRUE(mainSkill.isEffectable(&p));
  EXPECT_FALSE(deputySkill.isEffectable(&p));

  // A variant's places join the mark's.
  p.setMark("RevealProhibited-turn", Value::list({Value("m"), Value("d")}));
  // The two lists are joined: "m" comes from the variant, and "d", now present in both, does no
  // harm by being named twice.
  EXPECT_FALSE(mainSkill.isEffectable(&p));
  EXPECT_FALSE(deputySkill.isEffectable(&p));

  // A shown main general has nothing to bar.
  p.setMark("RevealProhibited", Value(0));
  // Only "m" is left barred, so the deputy's skill works although that general is still hidden,
  // while the main skill works because its general is shown.
  p.setMark("RevealProhibited-turn", Value::list({Value("m")}));
  p.setGeneral("liubei");
  EXPECT_TRUE(mainSkill.isEffectable(&p));
  EXPECT_TRUE(deputySkill.isEffectable(&p));

  // A value that is not a list bars nothing.
  p.setGeneral("anjiang");
  // The main general is hidden again, so a list holding "m" would silence its skill here; the bare
  // string does not.
  p.setMark("RevealProhibited-turn", Value("m"));
  EXPECT_TRUE(mainSkill.isEffectable(&p));
}

// The request skills run on the same room fixture.
using AuxSkills = MarkRules;

TEST_F(AuxSkills, SpinSkillSpinsFromMinToMaxAndRefusesBadBounds) {
  auto skel = standard::spin_skill::declare();
  // createSkill() gives a bare pointer, so `skel` has to outlive each use of `spin`.
  auto* spin = dynamic_cast<ActiveSkill*>(skel->createSkill());
  ASSERT_NE(spin, nullptr);
  struct Case {
    const char* what;
    Value extra;
    Value expected;  // the spinner's from, to and default, or nil for none
  };
  // The default equals the lower bound, so 1 to 3 starts at 1. Equal bounds are still a valid
  // range of one number. The string "1" is not converted to a number, so it counts as a bad bound
  // and yields no widget.
  const Case kCases[] = {
      {"min to max", Value::map({{"min", 1}, {"max", 3}}), Value::list({1, 3, 1})},
      {"min = max", Value::map({{"min", 2}, {"max", 2}}), Value::list({2, 2, 2})},
      {"min above max", Value::map({{"min", 3}, {"max", 1}}), Value()},
      {"a bound missing", Value::map({{"min", 1}}), Value()},
      {"a bound of another kind", Value::map({{"min", "1"}, {"max", 3}}), Value()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    spin->setExtraData(c.extra);
    // `interaction` is a callable held by the skill, which is why the skill is passed to it again
    // as the first argument. It reads the bounds from the extra data set just before.
    const Value widget = spin->interaction(*spin, player(1));
    if (c.expected.isNil()) {
      EXPECT_TRUE(widget.isNil());
      continue;
    }
    ASSERT_TRUE(widget.isMap());
    EXPECT_EQ(widget.get("type"), Value("spin"));
    EXPECT_EQ(Value::list({widget.get("from"), widget.get("to"), widget.get("default")}),
              c.expected);
  }
  // No cards, no players: OK needs none of either.
  EXPECT_TRUE(spin->feasible(player(1), {}, {}));
  spin->setExtraData(Value());
}

// Bars the discard of one card and leaves another out of the hand limit.
class DiscardBars : public ProhibitSkill {
 public:
  using ProhibitSkill::ProhibitSkill;
  bool prohibitDiscard(const Player&, const Card& card) const override { return card.id == 3; }
};
// Kept apart from DiscardBars because the two rules act differently: a barred card stays dark
// under any reason tried here, while an excluded one is dark only when the reason is
// "phase_discard".
class LimitExclusion : public MaxCardsSkill {
 public:
  using MaxCardsSkill::MaxCardsSkill;
  bool excludeFrom(const Player&, const Card& card) const override { return card.id == 2; }
};

TEST_F(AuxSkills, DiscardSkillLightsOnlyCardsThePlayerMayDiscardHere) {
  auto skel = standard::discard_skill::declare();
  auto* discard = dynamic_cast<ActiveSkill*>(skel->createSkill());
  ASSERT_NE(discard, nullptr);
  status<DiscardBars>("bars");
  status<LimitExclusion>("exclusion");
  Player& p = player(1);
  // Each id stands for one kind of place: 1 to 3 in hand, 6 equipped, 10 in the player's own pile
  // and 7 in a pile of player 2.
  place(CardArea::PlayerHand, {1, 2, 3}, &p);
  place(CardArea::PlayerEquip, {6}, &p);
  place(CardArea::PlayerSpecial, {10}, &p, "mypile");
  place(CardArea::PlayerSpecial, {7}, &player(2), "otherpile");
  // A nil pattern leaves the key out of the record altogether, so "no pattern" and "a pattern of
  // the wrong kind" are separate cases below.
  const auto request = [](Value pattern, bool equip) {
    Value r = Value::map({{"num", 2}, {"min_num", 1}, {"include_equip", equip}});
    if (!pattern.isNil()) r.asMap().set("pattern", std::move(pattern));
    return r;
  };
  struct Case {
    const char* what;
    Value extra;
    std::optional<std::string> reason;
    int id;
    bool lit;
  };
  // Card 2 is tried twice with the same record and only the reason changed: dark for
  // "phase_discard", lit for "some_skill". Card 10 needs its pile named in the fourth field of the
  // pattern. A pattern that fails to parse matches nothing, while the number 5 is ignored, so card
  // 1 lights.
  const Case kCases[] = {
      {"a plain hand card", request(Value(), false), std::nullopt, 1, true},
      {"a card a prohibit rule bars", request(Value(), false), std::nullopt, 3, false},
      {"left out of the limit, discard phase", request(Value(), false), "phase_discard", 2, false},
      {"left out of the limit, another reason", request(Value(), false), "some_skill", 2, true},
      {"equipment without include_equip", request(Value(), false), std::nullopt, 6, false},
      {"equipment with include_equip", request(Value(), true), std::nullopt, 6, true},
      {"own pile not named in the pattern", request(Value("."), false), std::nullopt, 10, false},
      {"own pile named in the pattern", request(Value(".|.|.|mypile"), false), std::nullopt, 10,
       true},
      {"another seat's pile passes the pile step", request(Value(), false), std::nullopt, 7, true},
      {"a pattern the card misses", request(Value("jink"), false), std::nullopt, 1, false},
      {"a pattern that does not parse", request(Value("^("), false), std::nullopt, 1, false},
      {"a pattern of another kind reads as none", request(Value(5), false), std::nullopt, 1, true},
      {"no num: nothing lights", Value::map(), std::nullopt, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The reason lives on the engine and not in the skill's extra data, so each case sets it
    // before asking the filter, and it is reset at the end of the test.
    engine.setCurrentResponseReason(c.reason);
    discard->setExtraData(c.extra);
    EXPECT_EQ(discard->cardFilter(p, c.id, {}, {}), c.lit);
  }
  // `num` caps the choice; OK wants min_num … num cards and no player.
  discard->setExtraData(request(Value(), false));
  const int two[] = {1, 2};
  EXPECT_FALSE(discard->cardFilter(p, 10, two, {}));
  // With min_num 1 and num 2, none chosen is too few, one or two are enough, and three are too
  // many.
  EXPECT_FALSE(discard->feasible(p, {}, {}));
  const int one[] = {1};
  EXPECT_TRUE(discard->feasible(p, {}, one));
  EXPECT_TRUE(discard->feasible(p, {}, two));
  const int three[] = {1, 2, 6};
  EXPECT_FALSE(discard->feasible(p, {}, three));
  EXPECT_FALSE(discard->targetFilter(p, player(2), {}, {}, nullptr, Value()));
  engine.setCurrentResponseReason(std::nullopt);
  discard->setExtraData(Value());
}

TEST_F(AuxSkills, ChooseCardsSkillOffersOwnCardsAndTheExpandedPile) {
  auto skel = standard::choose_cards_skill::declare();
  auto* choose = dynamic_cast<ActiveSkill*>(skel->createSkill());
  ASSERT_NE(choose, nullptr);
  Player& p = player(1);
  place(CardArea::PlayerHand, {1, 2}, &p);
  place(CardArea::PlayerEquip, {6}, &p);
  place(CardArea::PlayerSpecial, {10}, &p, "mypile");
  place(CardArea::PlayerHand, {3}, &player(2));
  struct Case {
    const char* what;
    Value extra;
    int id;
    bool lit;
  };
  // `expand_pile` is either a pile's name or a list of card ids. Card 3 lies in player 2's hand
  // and lights only when listed, as the later case without the list shows. A `num` given as the
  // string "1" is not read as 1, so even an own hand card stays dark.
  const Case kCases[] = {
      {"a hand card", Value::map({{"num", 1}}), 1, true},
      {"equipment without include_equip", Value::map({{"num", 1}}), 6, false},
      {"equipment with include_equip", Value::map({{"num", 1}, {"include_equip", true}}), 6, true},
      {"a pile card without expand_pile", Value::map({{"num", 1}}), 10, false},
      {"a pile card of the named pile", Value::map({{"num", 1}, {"expand_pile", "mypile"}}), 10,
       true},
      {"a card of a listed pile", Value::map({{"num", 1}, {"expand_pile", Value::list({3})}}), 3,
       true},
      {"another seat's hand card", Value::map({{"num", 1}}), 3, false},
      {"a pattern the card misses", Value::map({{"num", 1}, {"pattern", "jink"}}), 1, false},
      {"a pattern the card matches", Value::map({{"num", 1}, {"pattern", "jink"}}), 2, true},
      {"num of another kind: nothing lights", Value::map({{"num", "1"}}), 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    choose->setExtraData(c.extra);
    EXPECT_EQ(choose->cardFilter(p, c.id, {}, {}), c.lit);
  }
  // With `num` reached no further card lights.
  choose->setExtraData(Value::map({{"num", 1}, {"expand_pile", "mypile"}}));
  const int one[] = {1};
  // Card 10 lit in the table above with this same record and nothing chosen, so here it is the
  // count, 1 of 1, that refuses it.
  EXPECT_FALSE(choose->cardFilter(p, 10, one, {}));
  choose->setExtraData(Value());
}

TEST_F(AuxSkills, ChoosePlayersSkillAsksForACardOnlyWithAPattern) {
  auto skel = standard::choose_players_skill::declare();
  auto* choose = dynamic_cast<ActiveSkill*>(skel->createSkill());
  ASSERT_NE(choose, nullptr);
  Player& p = player(1);
  place(CardArea::PlayerHand, {1, 2}, &p);
  const Value targets = Value::list({2, 3});
  // Players are passed as int64_t ids and cards as int ids, so the two kinds of selection have
  // different element types.
  const int64_t seat2[] = {2};
  const int card[] = {1};

  // The pattern "" the room sends: no card lights and OK needs none.
  choose->setExtraData(
      Value::map({{"targets", targets}, {"num", 1}, {"min_num", 1}, {"pattern", ""}}));
  EXPECT_FALSE(choose->cardFilter(p, 1, {}, {}));
  EXPECT_TRUE(choose->targetFilter(p, player(2), {}, {}, nullptr, Value()));
  EXPECT_FALSE(choose->targetFilter(p, player(1), {}, {}, nullptr, Value()));     // not offered
  EXPECT_FALSE(choose->targetFilter(p, player(3), seat2, {}, nullptr, Value()));  // num reached
  EXPECT_TRUE(choose->feasible(p, seat2, {}));
  // The number of players is right; the extra card alone makes the choice invalid.
  EXPECT_FALSE(choose->feasible(p, seat2, card));
  EXPECT_FALSE(choose->feasible(p, {}, {}));  // min_num 1

  // With a pattern: one matching card first, then the players.
  choose->setExtraData(
      Value::map({{"targets", targets}, {"num", 2}, {"min_num", 1}, {"pattern", "slash"}}));
  EXPECT_TRUE(choose->cardFilter(p, 1, {}, {}));
  EXPECT_FALSE(choose->cardFilter(p, 2, {}, {}));    // a jink
  EXPECT_FALSE(choose->cardFilter(p, 1, card, {}));  // one card only
  // The order is enforced by the filter: player 2 is on offer, but stays dark until the card the
  // pattern asks for has been chosen.
  EXPECT_FALSE(choose->targetFilter(p, player(2), {}, {}, nullptr, Value()));
  EXPECT_TRUE(choose->targetFilter(p, player(2), {}, card, nullptr, Value()));
  EXPECT_TRUE(choose->feasible(p, seat2, card));
  // The same rule holds for OK, so players without the card are not enough.
  EXPECT_FALSE(choose->feasible(p, seat2, {}));

  // `targets` of another kind offers no one.
  choose->setExtraData(Value::map({{"targets", "2"}, {"num", 1}}));
  EXPECT_FALSE(choose->targetFilter(p, player(2), {}, {}, nullptr, Value()));
  choose->setExtraData(Value());
}

TEST_F(AuxSkills, ExChooseSkillWantsEqualCountsWithEqual) {
  auto skel = standard::ex__choose_skill::declare();
  auto* choose = dynamic_cast<ActiveSkill*>(skel->createSkill());
  ASSERT_NE(choose, nullptr);
  Player& p = player(1);
  place(CardArea::PlayerHand, {1, 2, 3}, &p);
  choose->setExtraData(Value::map({{"targets", Value::list({2, 3})},
                                   {"min_c_num", 1},
                                   {"max_c_num", 2},
                                   {"min_t_num", 1},
                                   {"max_t_num", 2},
                                   {"equal", true}}));
  const int cards[] = {1, 2};
  const int64_t one[] = {2};
  const int64_t both[] = {2, 3};
  // Two cards and one player each lie within their own range of 1 to 2, so it is `equal` that
  // refuses them.
  EXPECT_FALSE(choose->feasible(p, one, cards));  // 2 and 1
  EXPECT_TRUE(choose->feasible(p, both, cards));  // 2 and 2
  EXPECT_TRUE(choose->cardFilter(p, 1, {}, {}));
  EXPECT_FALSE(choose->cardFilter(p, 3, cards, {}));  // max_c_num reached
  // The second player lights with no card chosen at all: equality is a matter for feasible(), not
  // for the filters, or the counts could not be built up one click at a time.
  EXPECT_TRUE(choose->targetFilter(p, player(3), one, {}, nullptr, Value()));
  EXPECT_FALSE(choose->targetFilter(p, player(1), {}, {}, nullptr, Value()));
  choose->setExtraData(Value());
}

// Records the reveals the action asks for.
class RevealRecorder : public RoomActionsDouble {
 public:
  using RoomActionsDouble::RoomActionsDouble;
  // Notes the flag and reveals nothing, so the player's generals stay hidden from one call to the
  // next.
  void revealGeneral(Player&, bool isDeputy) override { reveals.push_back(isDeputy); }
  std::vector<bool> reveals;
};

TEST_F(MarkRules, RevealSkillOffersTheQualifyingPlacesMainFirst) {
  auto skel = standard::reveal_skill::declare();
  auto* reveal = dynamic_cast<ActiveSkill*>(skel->createSkill());
  ASSERT_NE(reveal, nullptr);
  Skill& mainLock = skill("main_lock", Tags{"Compulsory"});
  Skill& deputyLock = skill("deputy_lock", Tags{"Compulsory"});
  Skill& mainOnly = skill("main_only", Tags{"Compulsory", "MainPlace"});
  engine.getGeneral("liubei")->addSkill(&mainLock);
  engine.getGeneral("guanyu")->addSkill(&deputyLock);
  // This skill sits on the deputy general but is tagged for the main place, so holding it must not
  // make the deputy revealable.
  engine.getGeneral("guanyu")->addSkill(&mainOnly);
  Player& p = player(1);
  p.setGeneral("anjiang");
  p.setDeputyGeneral("anjiang");
  p.setMark("__heg_general", Value("liubei"));
  p.setMark("__heg_deputy", Value("guanyu"));
  // Gives nil both when the skill has no interaction and when the interaction returns no map, so
  // "no choice" reads the same in either case.
  auto choices = [&]() -> Value {
    Value spec = reveal->interaction ? reveal->interaction(*reveal, p) : Value();
    return spec.isMap() ? spec.get("choices") : Value();
  };

  // Both generals already carry compulsory skills here. What counts is what the player holds, and
  // that is still nothing.
  EXPECT_FALSE(reveal->canUse(p, nullptr, Value())) << "no compulsory skill held";
  EXPECT_TRUE(choices().isNil());

  // A skill tied to the main place does not qualify the deputy.
  p.addSkill(mainOnly);
  EXPECT_FALSE(reveal->canUse(p, nullptr, Value()));

  // Added deputy first on purpose: the choices below come out main first, so their order follows
  // the places and not the order of the skills.
  p.addSkill(deputyLock);
  p.addSkill(mainLock);
  EXPECT_TRUE(reveal->canUse(p, nullptr, Value()));
  EXPECT_EQ(choices(), Value::list({Value("revealMain:::liubei"), Value("revealDeputy:::guanyu")}));
  EXPECT_EQ(reveal->prompt(p, {}, {}, Value()), "#reveal_skill&");

  // No rule was added to the room in this test, so the skill reads the bar from the marks itself
  // and drops the main choice.
  p.setMark("RevealProhibited-turn", Value::list({Value("m")}));
  EXPECT_EQ(choices(), Value::list({Value("revealDeputy:::guanyu")}));

  RevealRecorder actions(room.get());
  SkillUseData use{.from = &p};
  for (Value chosen :
       {Value("revealDeputy:::guanyu"), Value("revealMain:::liubei"), Value(), Value("other")}) {
    use.interaction_data = chosen;
    reveal->onUse(actions, use);
  }
  // Four answers lead to two reveals, in the order they were given: true for the deputy, false for
  // the main general. The nil answer and the unknown "other" reveal nothing.
  EXPECT_EQ(actions.reveals, (std::vector<bool>{true, false}));
}

using MarkRulesInstalled = BuiltinTest;

TEST_F(MarkRulesInstalled, TheStandardPackageMakesTheThreeRulesGlobal) {
  std::vector<std::string> globals;
  // The global skills are grouped by kind; flattening them to names keeps the test independent of
  // the kind each rule belongs to.
  for (const auto& [kind, skills] : engine().global_status_skill)
    for (const StatusSkill* s : skills) globals.push_back(s->name);
  for (const char* name : {"max_cards_skill", "uncompulsory_invalidity", "reveal_prohibited"}) {
    EXPECT_NE(std::find(globals.begin(), globals.end(), name), globals.end()) << name;
  }
  // These are looked up among the engine's skills by their full names, the "&" included, since
  // they are not status rules.
  EXPECT_TRUE(engine().skills.count("reveal_skill&"));
  EXPECT_TRUE(engine().skills.count("fastchat_m"));
  EXPECT_TRUE(engine().skills.count("fastchat_f"));
}

}  // namespace
}  // namespace qd::testing
