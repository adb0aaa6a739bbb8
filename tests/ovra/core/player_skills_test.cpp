// Player histories and skills: counts by scope with branches and clearing,
// the effects of a skill counted apart, nested changes through the
// replaceable operations, gaining and losing skills, holding rules (death,
// effectiveness, filters, hidden and pre-shown skills), hidden skills, the
// general skill names and attaching rules.
#include <functional>

#include "tests/ovra/core/player_rules_fixture.h"

namespace qd::testing {
namespace {

using PlayerSkills = PlayerRulesTest;
constexpr HistoryScope kPhase = HistoryScope::Phase;
constexpr HistoryScope kTurn = HistoryScope::Turn;
constexpr HistoryScope kRound = HistoryScope::Round;
constexpr HistoryScope kGame = HistoryScope::Game;

// The steps run in order on one player, so each expectation depends on all the steps before it,
// and inserting or moving a step changes the later numbers. Adding a use raises the count in all
// four scopes at once, while the setters given a scope touch that scope alone.
TEST_F(PlayerSkills, HistoriesCountByScopeAndClearOneScopeAtATime) {
  enum class Of { Card, Skill, Branch };
  struct Count {
    Of of;
    std::string name;
    HistoryScope scope;
    int count;
    std::string branch = {};
  };
  struct Step {
    const char* what;
    std::function<void(Player&)> act;
    std::vector<Count> expect;
  };
  // An empty name addresses every record and an empty branch every branch, so these three calls
  // together empty one scope. Leaving one out would let that kind of count survive the end of the
  // phase or turn. The scope is captured by value because the returned function outlives the call.
  auto endOf = [](HistoryScope scope) {
    return [scope](Player& p) {
      p.setCardUseHistory("", 0, scope);
      p.setSkillUseHistory("", 0, scope);
      p.setSkillBranchUseHistory("", "", 0, scope);
    };
  };
  // The card "slash" shows the arithmetic: two uses give 2 in each scope, the end of the phase
  // makes the phase 0, and a use of -1 leaves -1 in the phase and 1 in turn, round and game.
  // Ending the turn clears the turn alone, so the phase keeps its -1 until the phase ends again.
  const Step kSteps[] = {
      {"two uses of a card",
       [](Player& p) {
         p.addCardUseHistory("slash");
         p.addCardUseHistory("slash");
       },
       {{Of::Card, "slash", kPhase, 2}, {Of::Card, "slash", kGame, 2}}},
      {"skills and a branch",
       [](Player& p) {
         p.addSkillUseHistory("rende");
         p.addSkillBranchUseHistory("rende", "give", 2);
         p.addSkillBranchUseHistory("zhiheng", "swap");
       },
       {{Of::Skill, "rende", kTurn, 1},
        {Of::Branch, "rende", kTurn, 2, "give"},
        {Of::Branch, "rende", kTurn, 0, "take"},
        // A branch counts for nothing while its skill has no record.
        {Of::Branch, "zhiheng", kTurn, 0, "swap"},
        {Of::Skill, "never", kGame, 0},
        {Of::Branch, "never", kGame, 0, "give"}}},
      {"the phase ends",
       endOf(kPhase),
       {{Of::Card, "slash", kPhase, 0},
        {Of::Card, "slash", kTurn, 2},
        {Of::Card, "slash", kRound, 2},
        {Of::Card, "slash", kGame, 2},
        {Of::Branch, "rende", kPhase, 0, "give"},
        {Of::Branch, "rende", kTurn, 2, "give"}}},
      {"a negative use lowers every count",
       [](Player& p) { p.addCardUseHistory("slash", -1); },
       {{Of::Card, "slash", kPhase, -1}, {Of::Card, "slash", kGame, 1}}},
      {"the turn ends",
       endOf(kTurn),
       {{Of::Card, "slash", kTurn, 0},
        {Of::Card, "slash", kRound, 1},
        {Of::Skill, "rende", kTurn, 0},
        {Of::Skill, "rende", kRound, 1},
        {Of::Branch, "rende", kTurn, 0, "give"},
        {Of::Branch, "rende", kRound, 2, "give"}}},
      {"a branch set under every skill that has branches",
       [](Player& p) {
         // Both skills now have a use record, but "zhiheng" also has a branch map from its earlier
         // "swap", while "guanxing" has none. Setting "take" under every skill therefore reaches
         // "rende" and "zhiheng" and passes "guanxing" by.
         p.addSkillUseHistory("zhiheng");
         p.addSkillUseHistory("guanxing");
         p.setSkillBranchUseHistory("", "take", 4, kRound);
       },
       {{Of::Branch, "rende", kRound, 4, "take"},
        {Of::Branch, "zhiheng", kRound, 4, "take"},
        {Of::Branch, "guanxing", kRound, 0, "take"}}},
      {"one count of one skill",
       [](Player& p) { p.setSkillUseHistory("rende", 7, kGame); },
       {{Of::Skill, "rende", kGame, 7}, {Of::Skill, "rende", kRound, 1}}},
      {"a skill reset clears its branches",
       [](Player& p) { p.setSkillUseHistory("rende"); },
       {{Of::Skill, "rende", kGame, 0},
        {Of::Branch, "rende", kGame, 0, "give"},
        {Of::Branch, "zhiheng", kRound, 4, "take"}}},
      // Each setter alone brings a count back to a scope just found empty.
      {"the phase ends again", endOf(kPhase), {{Of::Card, "slash", kPhase, 0}}},
      {"a card count set in the phase",
       [](Player& p) { p.setCardUseHistory("slash", 2, kPhase); },
       {{Of::Card, "slash", kPhase, 2}}},
      {"the phase ends a third time", endOf(kPhase), {{Of::Card, "slash", kPhase, 0}}},
      {"a skill count set in the phase",
       [](Player& p) { p.setSkillUseHistory("zhiheng", 1, kPhase); },
       {{Of::Skill, "zhiheng", kPhase, 1}}},
      {"the phase ends a fourth time", endOf(kPhase), {{Of::Skill, "zhiheng", kPhase, 0}}},
      {"a branch count set in the phase",
       [](Player& p) { p.setSkillBranchUseHistory("zhiheng", "swap", 3, kPhase); },
       {{Of::Branch, "zhiheng", kPhase, 3, "swap"}}},
  };
  // Whether the scope holds a count, read from the histories themselves:
  // the quick answer must agree after every change, also once it has said
  // no (a kept "nothing counted" must not outlive the next count).
  const auto countedIn = [](const Player& p, HistoryScope scope) {
    // The scopes are numbered from 1 and a record is indexed from 0, hence the shift by one.
    const auto i = static_cast<size_t>(static_cast<int>(scope) - 1);
    const auto any = [i](const HistoryMap& map) {
      // Any number other than 0 counts as present, including the -1 that a negative use leaves
      // behind.
      for (const auto& [name, record] : map)
        if (record[i] != 0) return true;
      return false;
    };
    bool found = any(p.cardUsedHistory()) || any(p.skillUsedHistory());
    // Branch counts are kept per skill in maps of their own and have to be searched too, since a
    // scope may hold a branch count while its card and skill counts are 0.
    for (const auto& [skill, branches] : p.skillBranchUsedHistory()) found = found || any(branches);
    return found;
  };
  const auto expectQuickAnswers = [&](const Player& p) {
    for (HistoryScope scope : HistoryTable) {
      SCOPED_TRACE(static_cast<int>(scope));
      EXPECT_EQ(p.hasUseCounts(scope), countedIn(p, scope));
    }
  };
  Player& p = seat(1);
  // The quick answer is asked once before any change, so that a kept "nothing counted" may already
  // exist when the first step adds a count.
  expectQuickAnswers(p);
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    step.act(p);
    expectQuickAnswers(p);
    for (const Count& c : step.expect) {
      SCOPED_TRACE(c.name + " " + c.branch + " scope " + std::to_string(static_cast<int>(c.scope)));
      switch (c.of) {
        case Of::Card:
          EXPECT_EQ(p.usedCardTimes(c.name, c.scope), c.count);
          break;
        case Of::Skill:
          EXPECT_EQ(p.usedSkillTimes(c.name, c.scope), c.count);
          break;
        case Of::Branch:
          EXPECT_EQ(p.usedSkillTimes(c.name, c.scope, c.branch), c.count);
          break;
      }
    }
  }
  // Setting a branch under every skill must not create a branch map for a skill that had none.
  EXPECT_FALSE(p.skillBranchUsedHistory().contains("guanxing"));
  // The reset keeps the skill's (now empty) branch map.
  ASSERT_TRUE(p.skillBranchUsedHistory().contains("rende"));
  EXPECT_TRUE(p.skillBranchUsedHistory().at("rende").empty());

  // A card without a record stays without one; the default scope is the turn.
  p.setCardUseHistory("jink", 3, kTurn);
  EXPECT_FALSE(p.cardUsedHistory().contains("jink"));
  p.addCardUseHistory("jink");
  // The count is 1 and not 4, so the earlier attempt to set 3 left nothing behind.
  EXPECT_EQ(p.usedCardTimes("jink"), 1);

  // Counts of 0 and counts without a scope are refused, nothing changed.
  EXPECT_THROW(p.addCardUseHistory("slash", 0), Error);
  EXPECT_THROW(p.addSkillUseHistory("rende", 0), Error);
  EXPECT_THROW(p.addSkillBranchUseHistory("rende", "give", 0), Error);
  // A number without a scope is ambiguous and throws, in contrast to a call that gives neither,
  // which is a full reset.
  EXPECT_THROW(p.setCardUseHistory("slash", 2), Error);
  EXPECT_THROW(p.setSkillUseHistory("rende", 2), Error);
  EXPECT_THROW(p.setSkillBranchUseHistory("rende", "give", 2), Error);
  // The game count of "slash" is still 2 - 1 = 1, so neither the refused add nor the refused set
  // changed it.
  EXPECT_EQ(p.usedCardTimes("slash", kGame), 1);

  // A buried player's histories are emptied, branches included.
  p.setCardUseHistory();
  // Without a name this drops the records of every skill and the branch maps with them. A reset by
  // name behaves differently: it empties the skill's branch map but keeps the entry.
  p.setSkillUseHistory();
  EXPECT_TRUE(p.cardUsedHistory().empty());
  EXPECT_TRUE(p.skillUsedHistory().empty());
  EXPECT_TRUE(p.skillBranchUsedHistory().empty());
}

// The skill-effect executor counts a use under the effect's own name and,
// for the main effect, under the main-effect name, for another effect under
// the skill's name.
void useEffect(Player& p, const Skill& effect) {
  p.addSkillUseHistory(effect.name);
  // The effect must have a skeleton, which it gets through declare. For "tuxi" the second count
  // goes to "#tuxi_main_skill", for "#tuxi_2_trig" it goes to "tuxi", so the skill's name ends up
  // with the sum over its effects.
  const std::string& skill = effect.getSkeleton()->name;
  p.addSkillUseHistory(effect.name == skill ? "#" + skill + "_main_skill" : skill);
}

// Asking for uses of the skill reads the count under its own name, which includes every effect,
// while asking for uses of the effect of that name reads the main-effect count. One use of each
// effect therefore gives 2 for the skill and 1 for either effect.
TEST_F(PlayerSkills, ASkillCountsEveryEffectAndItsMainEffectApart) {
  Skill& tuxi = declare(effect<TriggerSkill>("tuxi"), {&effect<TriggerSkill>("#tuxi_2_trig")});
  const Skill& second = *tuxi.related_skills[0];
  Player& p = seat(1);
  useEffect(p, tuxi);
  useEffect(p, second);
  EXPECT_EQ(p.usedSkillTimes("tuxi"), 2);
  EXPECT_EQ(p.usedEffectTimes("tuxi"), 1);
  EXPECT_EQ(p.usedEffectTimes("#tuxi_2_trig"), 1);
  EXPECT_EQ(p.usedEffectTimes("never"), 0);

  // Setting a count of the skeleton's name sets its main effect's too; a
  // reset of the name leaves the main effect alone, clearing does not.
  p.setSkillUseHistory("tuxi", 5, kTurn);
  EXPECT_EQ(p.usedSkillTimes("tuxi"), 5);
  EXPECT_EQ(p.usedEffectTimes("tuxi"), 5);
  p.setSkillUseHistory("tuxi");
  EXPECT_EQ(p.usedSkillTimes("tuxi", kGame), 0);
  EXPECT_EQ(p.usedEffectTimes("tuxi"), 5);

  // The second effect now stands at 2 for the turn, because the reset of "tuxi" above left its own
  // record alone. The clearing that follows takes the phase from the skill and all its effects but
  // leaves the turn: 2 for this effect, 5 for the main one.
  useEffect(p, second);
  p.clearSkillHistory("tuxi", kPhase);
  EXPECT_EQ(p.usedEffectTimes("#tuxi_2_trig", kPhase), 0);
  EXPECT_EQ(p.usedEffectTimes("#tuxi_2_trig", kTurn), 2);
  EXPECT_EQ(p.usedEffectTimes("tuxi", kPhase), 0);
  EXPECT_EQ(p.usedEffectTimes("tuxi", kTurn), 5);
  // Without a scope the clearing covers every scope and again reaches every effect listed in the
  // skeleton.
  p.clearSkillHistory("tuxi");
  for (HistoryScope scope : HistoryTable) {
    EXPECT_EQ(p.usedSkillTimes("tuxi", scope), 0);
    EXPECT_EQ(p.usedEffectTimes("tuxi", scope), 0);
    EXPECT_EQ(p.usedEffectTimes("#tuxi_2_trig", scope), 0);
  }
  // Clearing an effect's name clears that name only.
  useEffect(p, second);
  p.clearSkillHistory("#tuxi_2_trig");
  EXPECT_EQ(p.usedEffectTimes("#tuxi_2_trig"), 0);
  // The last use was also counted under the skill's name, and that 1 remains after the effect's
  // own record is cleared.
  EXPECT_EQ(p.usedSkillTimes("tuxi"), 1);
}

// Records the calls of the replaceable operations, as the server's player
// tells clients of each after it ran.
class RecordingPlayer : public Player {
 public:
  // The base operation runs first and the record is written after it, so a replaceable operation
  // called from inside the base one is logged before the outer one. A missing number is logged as
  // -1, and the scope is not logged.
  void setSkillUseHistory(std::string_view name, std::optional<int> num,
                          std::optional<HistoryScope> scope) override {
    Player::setSkillUseHistory(name, num, scope);
    calls.push_back(fmt::format("SetSkillUseHistory {} {}", name, num ? *num : -1));
  }
  void setSkillBranchUseHistory(std::string_view name, std::string_view branch,
                                std::optional<int> num,
                                std::optional<HistoryScope> scope) override {
    Player::setSkillBranchUseHistory(name, branch, num, scope);
    calls.push_back(fmt::format("SetSkillBranchUseHistory {} {}", name, branch));
  }
  std::vector<std::string> calls;
};

// Clearing works through the skeleton's effect names in order, main effect first, and takes the
// skill's own name last. Each full reset empties the branches through the replaceable operation,
// so that call shows up just before the reset it belongs to.
TEST_F(PlayerSkills, NestedHistoryChangesGoThroughTheReplaceableOperationsInnerFirst) {
  declare(effect<TriggerSkill>("tuxi"), {&effect<TriggerSkill>("#tuxi_2_trig")});
  RecordingPlayer p;
  p.clearSkillHistory("tuxi");
  EXPECT_EQ(
      p.calls,
      (Names{"SetSkillBranchUseHistory #tuxi_main_skill ", "SetSkillUseHistory #tuxi_main_skill -1",
             "SetSkillBranchUseHistory #tuxi_2_trig ", "SetSkillUseHistory #tuxi_2_trig -1",
             "SetSkillBranchUseHistory tuxi ", "SetSkillUseHistory tuxi -1"}));
  p.calls.clear();
  // With a scope the counts are set to 0 instead of being reset, and no branch operation is
  // called.
  p.clearSkillHistory("tuxi", kTurn);
  EXPECT_EQ(p.calls, (Names{"SetSkillUseHistory #tuxi_main_skill 0",
                            "SetSkillUseHistory #tuxi_2_trig 0", "SetSkillUseHistory tuxi 0"}));
  p.calls.clear();
  // All arguments are spelled out because the overrides declare no default ones, and C++ takes
  // default arguments from the class the call is made through.
  p.setSkillUseHistory("", std::nullopt, std::nullopt);
  EXPECT_EQ(p.calls, (Names{"SetSkillBranchUseHistory  ", "SetSkillUseHistory  -1"}));
}

// The result lists the related effects in the order they were declared and then the skill itself.
// Filing splits them by kind: trigger skills are hooked into the game logic, status skills go to
// the room's list for their kind.
TEST_F(PlayerSkills, GainingGivesTheNewSkillsRelatedFirstAndFilesThemInTheRoom) {
  auto& distance = effect<TestDistance>("#qiaobian_2_distance");
  Skill& qiaobian = declare(effect<TriggerSkill>("qiaobian"),
                            {&distance, &effect<TriggerSkill>("#qiaobian_3_trig")});
  Player& a = seat(1);
  EXPECT_EQ(namesOf(a.addSkill("qiaobian")),
            (Names{"#qiaobian_2_distance", "#qiaobian_3_trig", "qiaobian"}));
  EXPECT_EQ(ring->hooked, (Names{"#qiaobian_3_trig", "qiaobian"}));
  EXPECT_EQ(namesOf(ring->statusSkills(StatusSkillKind::Distance)), Names{"#qiaobian_2_distance"});
  EXPECT_EQ(namesOf(std::vector<Skill*>(a.player_skills().begin(), a.player_skills().end())),
            Names{"qiaobian"});
  // The skill itself is kept among the player's skills, its related effects under an entry with
  // the skill as their source. That is why the list of all skills begins with the main skill,
  // while the list of gained ones ends with it.
  ASSERT_EQ(a.derivative_skills().size(), 1u);
  EXPECT_EQ(a.derivative_skills()[0].first, &qiaobian);
  EXPECT_EQ(namesOf(a.derivative_skills()[0].second),
            (Names{"#qiaobian_2_distance", "#qiaobian_3_trig"}));
  for (const char* name : {"qiaobian", "#qiaobian_2_distance", "#qiaobian_3_trig"})
    EXPECT_TRUE(a.hasSkill(name)) << name;
  EXPECT_EQ(namesOf(a.getAllSkills()),
            (Names{"qiaobian", "#qiaobian_2_distance", "#qiaobian_3_trig"}));

  // Held already: nothing new, nothing changes.
  EXPECT_TRUE(a.addSkill(qiaobian).empty());
  EXPECT_EQ(a.player_skills().size(), 1u);
  EXPECT_EQ(a.derivative_skills()[0].second.size(), 2u);
  EXPECT_EQ(ring->hooked.size(), 2u);

  // Another player's gain files the status skill once; a client room (no
  // server logic) hooks nothing but files status skills all the same.
  EXPECT_EQ(seat(2).addSkill(qiaobian).size(), 3u);
  EXPECT_EQ(ring->statusSkills(StatusSkillKind::Distance).size(), 1u);
  // The hooks grow from 2 to 4 because the room is handed the trigger skills on each player's
  // gain, and this test room records each call. The status list stays at one entry.
  EXPECT_EQ(ring->hooked.size(), 4u);

  EXPECT_THROW(a.addSkill("nothing"), Error);
  // An unknown source skill is an error too, even though the skill to be gained is registered.
  EXPECT_THROW(a.addSkill("qiaobian", "nothing"), Error);
  EXPECT_THROW(a.loseSkill("nothing"), Error);
}

// A skill may be held in its own right and also as a derivative of another, and losing one hold
// gives back nothing while the other remains. A caller can thus treat the returned list as the
// skills the player really stopped having.
TEST_F(PlayerSkills, LosingGivesWhatIsNoLongerHeldAtAll) {
  Skill& yingzi =
      declare(effect<TriggerSkill>("yingzi"), {&effect<TestMaxCards>("#yingzi_2_maxcards")});
  Skill& hunzi = declare(effect<TriggerSkill>("hunzi"));

  Player& a = seat(1);
  a.addSkill(yingzi);
  // The second hold adds an entry for "hunzi" but returns nothing, since the player already had
  // the skill. The player does not need to hold "hunzi" for this.
  EXPECT_TRUE(a.addSkill(yingzi, &hunzi).empty());
  // Still held under hunzi: nothing is lost, but the skill's own derivatives
  // go.
  EXPECT_TRUE(a.loseSkill(yingzi).empty());
  EXPECT_TRUE(a.hasSkill(yingzi));
  EXPECT_TRUE(a.hasSkill("#yingzi_2_maxcards"));
  ASSERT_EQ(a.derivative_skills().size(), 1u);
  EXPECT_EQ(a.derivative_skills()[0].first, &hunzi);
  // The hold under "hunzi" was the last one, so the skill is returned and the emptied entry
  // disappears. The related effect is not in the returned list, although it is no longer held
  // afterwards either; when the skill is lost in its own right, as below, the effect is returned
  // first.
  EXPECT_EQ(namesOf(a.loseSkill("yingzi", "hunzi")), Names{"yingzi"});
  EXPECT_TRUE(a.derivative_skills().empty());
  EXPECT_FALSE(a.hasSkill("#yingzi_2_maxcards"));

  Player& b = seat(2);
  b.addSkill(yingzi);
  EXPECT_EQ(namesOf(b.loseSkill(yingzi)), (Names{"#yingzi_2_maxcards", "yingzi"}));
  EXPECT_TRUE(b.player_skills().empty());
  // Losing a skill not held gives the skill, which is not held at all.
  EXPECT_EQ(namesOf(b.loseSkill(yingzi)), Names{"yingzi"});
  // The room keeps what was gained.
  EXPECT_EQ(namesOf(ring->statusSkills(StatusSkillKind::MaxCards)), Names{"#yingzi_2_maxcards"});
}

// Each row asks the same questions of one player: whether the main skill is held, whether its
// related status effect is, and whether the main skill counts as shown on the server and on a
// client. The related effect does not read the "off" mark itself, yet it stops being held when the
// main skill stops taking effect.
TEST_F(PlayerSkills, HoldingFollowsDeathEffectivenessFiltersAndHiddenSkills) {
  Skill& guose =
      declare(effect<SwitchableSkill>("guose"), {&effect<TestDistance>("#guose_2_distance")});
  Skill& source = declare(effect<TriggerSkill>("source"));
  auto& grant = loose<TestFilter>("grant");
  // The filter gives the skill without adding it to the player's own list. The player pointer may
  // be null in this interface, so it is tested before the mark is read.
  grant.grants = [](const PlayerBase* p) {
    return p && p->getMark("granted") != Value(0) ? Names{"guose"} : Names{};
  };

  struct Case {
    const char* name;
    std::function<void(RulesRoom&, RulesPlayer&)> setup;
    SkillQuery query;
    bool main, status;
    // hasShownSkill of the main skill on the server and on a client.
    bool shownServer, shownClient;
  };
  auto own = [&](RulesRoom&, RulesPlayer& p) { p.addSkill(guose); };
  const Case kCases[] = {
      {"not held", [](RulesRoom&, RulesPlayer&) {}, {}, false, false, false, false},
      {"owned", own, {}, true, true, true, true},
      {"dead",
       [&](RulesRoom& r, RulesPlayer& p) { own(r, p), p.setDead(true); },
       {},
       false,
       false,
       false,
       false},
      {"dead, asked to ignore it",
       [&](RulesRoom& r, RulesPlayer& p) { own(r, p), p.setDead(true); },
       {.ignoreAlive = true},
       true,
       true,
       true,
       true},
      {"not effective",
       [&](RulesRoom& r, RulesPlayer& p) { own(r, p), p.setMark("off", 1); },
       {},
       false,
       false,
       false,
       false},
      {"not effective, asked to ignore it",
       [&](RulesRoom& r, RulesPlayer& p) { own(r, p), p.setMark("off", 1); },
       {.ignoreNullified = true},
       true,
       true,
       true,
       true},
      {"granted by a filter",
       [&](RulesRoom& r, RulesPlayer& p) {
         // The filter is filed in this case's room and the mark is set on its player; both are
         // needed. Such a skill counts as shown on the server but not on a client.
         r.addStatusSkill(&grant);
         p.setMark("granted", 1);
       },
       {},
       true,
       true,
       true,
       false},
      {"a derivative of another skill",
       [&](RulesRoom&, RulesPlayer& p) { p.addSkill(guose, &source); },
       {},
       true,
       true,
       true,
       true},
      {"a derivative of another skill, not effective",
       [&](RulesRoom&, RulesPlayer& p) {
         // The source is not given to the player, so the skill is held through the derivative
         // entry alone.
         p.addSkill(guose, &source);
         p.setMark("off", 1);
       },
       {},
       false,
       false,
       false,
       false},
      {"granted by a filter, not effective",
       [&](RulesRoom& r, RulesPlayer& p) {
         r.addStatusSkill(&grant);
         p.setMark("granted", 1);
         p.setMark("off", 1);
       },
       {},
       false,
       false,
       false,
       false},
      {"hidden and owned",
       [&](RulesRoom& r, RulesPlayer& p) {
         own(r, p);
         // Hiding an owned skill leaves the main skill held but takes away its status effect. The
         // server then says it is not shown, while a client says it is.
         p.addFakeSkill(guose);
       },
       {},
       true,
       false,
       false,
       true},
      {"hidden, owned and pre-shown",
       [&](RulesRoom& r, RulesPlayer& p) {
         own(r, p);
         p.addFakeSkill(guose);
         p.prelighted.push_back(&guose);
       },
       {},
       true,
       false,
       false,
       true},
      {"hidden and pre-shown only",
       [&](RulesRoom&, RulesPlayer& p) {
         // Here the player does not own the skill, so being pre-shown is the sole reason the main
         // skill counts as held, and neither side sees it as shown.
         p.addFakeSkill(guose);
         p.prelighted.push_back(&guose);
       },
       {},
       true,
       false,
       false,
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RulesRoom> r = makeRing(2);
    RoomInstanceGuard guard(r.get());
    auto& p = static_cast<RulesPlayer&>(player(*r, 1));
    c.setup(*r, p);
    EXPECT_EQ(p.hasSkill(guose, c.query), c.main);
    EXPECT_EQ(p.hasSkill("#guose_2_distance", c.query), c.status);
    // The same player is asked under both roles of the room, so any difference between the two
    // answers comes from the role alone. The flag goes back to false because a new room starts as
    // a client's.
    r->server = true;
    EXPECT_EQ(p.hasShownSkill(guose, c.query), c.shownServer);
    r->server = false;
    EXPECT_EQ(p.hasShownSkill(guose, c.query), c.shownClient);
  }
  // Asking about an unregistered name answers false, whereas gaining or losing one throws.
  EXPECT_FALSE(seat(1).hasSkill("nothing"));
  EXPECT_FALSE(seat(1).hasShownSkill("nothing"));
}

// Adding returns the skill if it was new and null if it was already hidden, and losing mirrors
// this. The related effect comes and goes along with the skill, and the list holds the main skill
// first, the reverse of the order in which gained skills are returned.
TEST_F(PlayerSkills, HiddenSkillsComeAndGoWithTheirRelatedSkills) {
  Skill& guose =
      declare(effect<TriggerSkill>("guose"), {&effect<TestDistance>("#guose_2_distance")});
  Player& p = seat(1);
  EXPECT_EQ(p.addFakeSkill("guose"), &guose);
  EXPECT_EQ(namesOf(std::vector<Skill*>(p.fake_skills().begin(), p.fake_skills().end())),
            (Names{"guose", "#guose_2_distance"}));
  EXPECT_EQ(p.addFakeSkill(guose), nullptr);
  EXPECT_EQ(p.fake_skills().size(), 2u);
  EXPECT_TRUE(p.isFakeSkill("guose"));
  EXPECT_EQ(errorOf([&] { p.addFakeSkill("nothing"); }), "Skill not found");
  // Unlike the question whether a skill is held, the question whether it is hidden throws for an
  // unregistered name.
  EXPECT_THROW(p.isFakeSkill("nothing"), Error);

  EXPECT_EQ(p.loseFakeSkill("guose"), &guose);
  EXPECT_TRUE(p.fake_skills().empty());
  EXPECT_EQ(p.loseFakeSkill(guose), nullptr);
  EXPECT_FALSE(p.isFakeSkill(guose));
}

TEST_F(PlayerSkills, SkillNamesListGeneralSkillsAndAttachingFollowsTags) {
  Skill& rende = declare(effect<TriggerSkill>("rende"));
  Skill& aux = loose("rende_aux");
  // The skill shares the skeleton of "rende" but has another name, so it counts as a part of that
  // skill and not as a general's skill of its own.
  aux.skeleton = &skeletonOf(rende);
  Skill& horse = declare(effect<TriggerSkill>("horse_skill"));
  skeletonOf(horse).attached_equip = "crossbow";
  Player& p = seat(1);
  for (Skill* s : {&rende, &loose("#hidden"), &loose("liuma&"), &horse, &aux, &loose("plain")})
    p.addSkill(*s);
  // Four of the six are left out: the name starting with "#", the name ending in "&", the skill
  // attached to equipment and the one whose skeleton bears another name. "plain" stays although it
  // has no skeleton, and the order is that of gaining.
  EXPECT_EQ(p.getSkillNameList(), (Names{"rende", "plain"}));

  declare(effect<TriggerSkill>("jijiang"), {}, {"Lord"});
  Skill& wei = declare(effect<TriggerSkill>("wei_only"), {}, {"AttachedKingdom"});
  skeletonOf(wei).attached_kingdom = {"wei", "jin"};
  declare(effect<TriggerSkill>("main_only"), {}, {"MainPlace"});
  declare(effect<TriggerSkill>("deputy_only"), {}, {"DeputyPlace"});
  // A lord skill needs the current game mode to be listed under the role modes, so the list gets
  // the one mode that the lord setup selects.
  engine.main_mode_list["role_mode"] = {"aaa_role_mode"};

  struct Case {
    const char* name;
    std::function<void(Player&)> setup;
    std::string skill;
    std::optional<std::string_view> place;
    bool expected;
  };
  // This meets all three conditions of a lord skill: the role, its being shown, and the mode. The
  // failing cases call it first and then spoil one condition, which shows that each of them is
  // needed.
  auto lord = [this](Player& q) {
    q.setRole("lord");
    q.setRoleShown(true);
    ring->settings.asMap().set("gameMode", "aaa_role_mode");
  };
  const Case kCases[] = {
      {"unregistered", [](Player&) {}, "nothing", std::nullopt, false},
      {"plain", [](Player&) {}, "rende", "d", true},
      {"lord skill of a shown lord in a role mode", lord, "jijiang", std::nullopt, true},
      {"lord skill of a hidden lord", [&](Player& q) { lord(q), q.setRoleShown(false); }, "jijiang",
       std::nullopt, false},
      {"lord skill of a loyalist", [&](Player& q) { lord(q), q.setRole("loyalist"); }, "jijiang",
       std::nullopt, false},
      {"lord skill outside a role mode",
       [&](Player& q) { lord(q), ring->settings.asMap().set("gameMode", "other"); }, "jijiang",
       std::nullopt, false},
      {"kingdom skill of wei", [](Player& q) { q.setKingdom("wei"); }, "wei_only", std::nullopt,
       true},
      {"kingdom skill of shu", [](Player& q) { q.setKingdom("shu"); }, "wei_only", std::nullopt,
       false},
      {"main place skill on the main general", [](Player&) {}, "main_only", "m", true},
      {"main place skill on the deputy", [](Player&) {}, "main_only", "d", false},
      {"main place skill, no place", [](Player&) {}, "main_only", std::nullopt, true},
      {"deputy place skill on the deputy", [](Player&) {}, "deputy_only", "d", true},
      {"deputy place skill on the main general", [](Player&) {}, "deputy_only", "m", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Player& q = seat(2);
    // All cases share one seat and one room, so role, kingdom and settings are put back before
    // each setup. Replacing the settings with an empty map also drops the game mode of an earlier
    // case.
    q.setRole({});
    q.setRoleShown(std::nullopt);
    q.setKingdom("qun");
    ring->settings = Value::map();
    c.setup(q);
    // The place matters just for skills tagged with one: "m" stands against a deputy skill and "d"
    // against a main one, while without a place the main-place skill may be attached.
    EXPECT_EQ(q.canAttachSkill(c.skill, c.place), c.expected);
  }
}

}  // namespace
}  // namespace qd::testing
