// Tests of a card skill's offset step: the jinks a slash asks for, the
// nullification candidates, prompts and extra data of a trick, the pause
// before nullifying a nullification, and the response pattern's clean-up.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ovra/core/skill_type/card_skill.h"
#include "ovra/core/skill_type/status_skills.h"
#include "tests/ovra/core/room_actions_double.h"
#include "tests/ovra/core/room_fixture.h"

namespace qd::testing {
namespace {

// Records every offset request; each answer is a use that cancels the
// effect out (true) or a refusal (false).
class OffsetRoom : public RoomActionsDouble {
 public:
  using RoomActionsDouble::RoomActionsDouble;
  // A snapshot of one request. The tests read it after preEffect has returned, when the engine's
  // response pattern is already cleared, so the pattern has to be copied while the request is
  // running.
  struct Ask {
    std::vector<int64_t> players;
    std::string prompt;
    std::string pattern;
    std::optional<std::string> currentPattern;
  };
  // A jink request names a single player. It is stored as a list of one so that both kinds of
  // request can be compared through the same Ask.
  RecordRef<CardUseRecord> askToUseCard(Player& player,
                                          const AskToUseCardParams& params) override {
    return record({player.id()}, params);
  }
  // The list of players may be empty. The request is still recorded then, which lets a test tell
  // "asked with nobody" from "not asked".
  RecordRef<CardUseRecord> askToNullification(std::span<Player* const> players,
                                                const AskToUseCardParams& params) override {
    std::vector<int64_t> ids;
    for (const Player* p : players) ids.push_back(p->id());
    return record(ids, params);
  }
  // Plays the part of the offered card's effect: it marks the effect of the latest accepted
  // request as cancelled. After a refusal there is no such effect and the call changes nothing.
  void useCard(CardUseData&) override {
    if (answering) answering->isCancellOut = true;
  }
  // Notes the length of the pause instead of waiting, so the tests run without delay.
  void animDelay(int seconds) override { delays.push_back(seconds); }

  // Taken from the front, one per request. Once the queue is empty, further requests count as
  // refused.
  std::deque<bool> answers;
  std::vector<Ask> asks;
  std::vector<int> delays;

 private:
  RecordRef<CardUseRecord> record(std::vector<int64_t> ids, const AskToUseCardParams& params) {
    asks.push_back(
        {std::move(ids), params.prompt, params.pattern, rulesetEngine().currentResponsePattern()});
    // The answer is read before the pop, and both steps check for an empty queue, because front
    // and pop_front on an empty deque are undefined.
    const bool answer = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
    // A refusal resets the pointer, so a later useCard cannot cancel an effect that an earlier
    // request belonged to.
    answering = answer ? params.event_data : nullptr;
    if (!answer) return nullptr;
    // The caller learns of a use from a non-null record, so empty use data is enough here; null
    // stands for the refusal.
    return makeRecord<CardUseRecord>(CardUseData{});
  }
  // Not owned. It points at the effect the test holds on its stack, which has to outlive any
  // useCard call.
  CardEffectData* answering = nullptr;
};

class CardOffsets : public RoomTest {
 protected:
  std::shared_ptr<Card> card(std::string_view name) {
    return engine.cloneCard(name, std::nullopt, std::nullopt);
  }
  static std::vector<std::string> prompts(const OffsetRoom& r) {
    std::vector<std::string> out;
    for (const auto& a : r.asks) out.push_back(a.prompt);
    return out;
  }
  // One plain card skill serves both slashes and tricks: the tests change the card in the effect,
  // not the skill, to reach the different offset steps.
  CardSkill skill{"test_card_skill"};
};

TEST_F(CardOffsets, SlashAsksForEveryNeededJink) {
  struct Case {
    const char* what;
    int times;
    bool withUser;
    // May hold more answers than are used: in "first refused: stop" the second one, true, is left
    // over because no second request follows the refusal.
    std::deque<bool> answers;
    // The expected requests in order. With two jinks needed the prompt ends in 1:2 and then 2:2,
    // the number of the request followed by the total.
    std::vector<std::string> prompts;
    // True only where each needed jink is given: with two needed, the answers true and false leave
    // the slash in force.
    bool cancelled;
  };
  const std::vector<Case> cases = {
      {"one needed, given", 1, true, {true}, {"#slash-jink:1"}, true},
      {"one needed, refused", 1, true, {false}, {"#slash-jink:1"}, false},
      {"two needed, one given",
       2,
       true,
       {true, false},
       {"#slash-jink-multi:1::1:2", "#slash-jink-multi:1::2:2"},
       false},
      {"two needed, both given",
       2,
       true,
       {true, true},
       {"#slash-jink-multi:1::1:2", "#slash-jink-multi:1::2:2"},
       true},
      {"first refused: stop", 2, true, {false, true}, {"#slash-jink-multi:1::1:2"}, false},
      {"no user: empty prompt", 1, false, {true}, {""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OffsetRoom r(room.get());
    r.answers = c.answers;
    CardEffectData effect{
        .from = c.withUser ? &player(1) : nullptr, .card = card("slash"), .to = &player(2)};
    // A count of one is not set, so those rows also check that an effect needs one answer by
    // default.
    if (c.times != 1) effect.setResponseTimes(c.times);
    skill.preEffect(r, effect);
    EXPECT_EQ(prompts(r), c.prompts);
    EXPECT_EQ(effect.isCancellOut, c.cancelled);
    for (const auto& a : r.asks) {
      EXPECT_EQ(a.players, std::vector<int64_t>{2});
      // The pattern is active during each request, while the check after the loop expects it to be
      // gone again.
      EXPECT_EQ(a.currentPattern, std::optional<std::string>("jink"));
    }
    EXPECT_EQ(effect.extra_data.get("players"), Value::list({Value(int64_t{2})}));
    // A slash without a user leaves effectFrom nil, and the players entry is filled in either way.
    EXPECT_EQ(effect.extra_data.get("effectFrom").isNil(), !c.withUser);
    EXPECT_FALSE(rulesetEngine().currentResponsePattern());
  }
}

TEST_F(CardOffsets, SlashUnoffsetableOrWithItsOwnOffset) {
  // Unoffsetable for its target: nobody is asked, the result stays.
  OffsetRoom r(room.get());
  CardEffectData barred{.from = &player(1), .card = card("fire__slash"), .to = &player(2)};
  barred.unoffsetableList = {&player(2)};
  // Set beforehand so that the check below can tell a result left alone from one reset to false.
  barred.isCancellOut = true;
  skill.preEffect(r, barred);
  EXPECT_TRUE(r.asks.empty());
  EXPECT_TRUE(barred.isCancellOut);

  // An own offset replaces the jink request, once per answer needed; the
  // pattern it runs under is the effect's own.
  int calls = 0;
  CardEffectData own{.from = &player(1), .card = card("slash"), .to = &player(2)};
  own.setResponseTimes(3);
  own.currentResponsePattern = "jink,peach";
  // The callback reads the pattern from the engine, not from the effect, to prove that the
  // effect's pattern was put in force before the call.
  own.offsetFunc = [&](RoomActions&, CardEffectData&) {
    ++calls;
    EXPECT_EQ(rulesetEngine().currentResponsePattern(), std::optional<std::string>("jink,peach"));
    return true;
  };
  skill.preEffect(r, own);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(own.isCancellOut);
  // The same double served the barred slash above, so this also confirms that neither effect led
  // to a request.
  EXPECT_TRUE(r.asks.empty());

  // A throwing offset still clears the pattern.
  own.offsetFunc = [](RoomActions&, CardEffectData&) -> bool { throw Error("offset failed"); };
  // The error has to reach the caller, and the pattern "jink,peach", still set on this effect,
  // must not stay behind in the engine.
  EXPECT_THROW(skill.preEffect(r, own), Error);
  EXPECT_FALSE(rulesetEngine().currentResponsePattern());
}

TEST_F(CardOffsets, TrickAsksEveryCandidateForANullification) {
  struct Case {
    const char* what;
    const char* cardName;
    // Seats holding a nullification in hand.
    Ids holders;
    // These point at the fixture's players and are used only for their ids; the loop looks up the
    // same seats in the case's own room.
    std::vector<Player*> disresponsiveList;
    bool withTarget;
    // Empty does not mean that no request is made: one request still goes out, with an empty list
    // of players.
    std::vector<int64_t> asked;
    std::string prompt;
    // A pause of 2 needs both a nullification as the trick and a candidate to answer it; the first
    // and third rows each lack one of the two.
    std::vector<int> delays;
  };
  const std::vector<Case> cases = {
      {"no candidate: asked with nobody, no pause",
       "nullification",
       {},
       {},
       true,
       {},
       "#AskForNullification::2:nullification",
       {}},
      {"nullifying a nullification pauses",
       "nullification",
       {3},
       {},
       true,
       {3},
       "#AskForNullification::2:nullification",
       {2}},
      {"another trick does not pause",
       "snatch",
       {3},
       {},
       true,
       {3},
       "#AskForNullification::2:snatch",
       {}},
      {"a disresponsive holder is no candidate",
       "snatch",
       {3},
       {&player(3)},
       true,
       {},
       "#AskForNullification::2:snatch",
       {}},
      {"no target: the user's prompt",
       "snatch",
       {3},
       {},
       false,
       {3},
       "#AskForNullificationWithoutTo:1::snatch",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto fresh = makeRoom(3);
    // Declared after the room, so it is destroyed first and the room is no longer current when it
    // goes away.
    RoomInstanceGuard scope(fresh.get());
    // Card 4 is what makes a seat a candidate. As it is a single card, a row can name one holder
    // at most.
    for (int seat : c.holders) place(*fresh, CardArea::PlayerHand, {4}, &player(*fresh, seat));
    OffsetRoom r(fresh.get());
    CardEffectData effect{.from = &player(*fresh, 1),
                          .card = card(c.cardName),
                          .to = c.withTarget ? &player(*fresh, 2) : nullptr};
    for (Player* p : c.disresponsiveList)
      effect.disresponsiveList.push_back(&player(*fresh, p->id()));
    skill.preEffect(r, effect);
    // Stops the test on a wrong count, since the checks below index the first request.
    ASSERT_EQ(r.asks.size(), 1u);
    EXPECT_EQ(r.asks[0].players, c.asked);
    EXPECT_EQ(r.asks[0].prompt, c.prompt);
    EXPECT_EQ(r.asks[0].currentPattern, std::optional<std::string>("nullification"));
    EXPECT_EQ(r.delays, c.delays);
    // Built even when nobody is asked, so the extra data must then hold an empty list and not nil.
    ValueList ids;
    for (int64_t id : c.asked) ids.emplace_back(id);
    EXPECT_EQ(effect.extra_data.get("players"), Value(std::move(ids)));
    EXPECT_EQ(effect.extra_data.get("effectCardId"), Value(int64_t{effect.card->id}));
    EXPECT_FALSE(rulesetEngine().currentResponsePattern());
  }
}

TEST_F(CardOffsets, AViewAsSkillThatMakesANullificationMakesACandidate) {
  // A skill that can offer a card without one in hand. It also checks that the effect to be
  // nullified is passed on to the question.
  class Maker : public ViewAsSkill {
   public:
    using ViewAsSkill::ViewAsSkill;
    bool enabledAtNullification(const Player&, const CardEffectData* effect) const override {
      EXPECT_NE(effect, nullptr);
      return enabled;
    }
    bool enabled = true;
  };
  Maker makesIt("makes_it");
  makesIt.pattern = "nullification";
  Maker makesOther("makes_other");
  // Seat 1's skill is enabled but makes a jink, and seat 3's makes a nullification but is
  // disabled. Only seat 2 meets both conditions.
  makesOther.pattern = "jink";
  Maker disabled("disabled");
  disabled.pattern = "nullification";
  disabled.enabled = false;
  player(1).addSkill(makesOther);
  player(2).addSkill(makesIt);
  player(3).addSkill(disabled);
  OffsetRoom r(room.get());
  CardEffectData effect{.from = &player(1), .card = card("snatch"), .to = &player(2)};
  skill.preEffect(r, effect);
  ASSERT_EQ(r.asks.size(), 1u);
  EXPECT_EQ(r.asks[0].players, std::vector<int64_t>{2});

  // Barred from using a nullification: no candidate.
  class NoNullification : public ProhibitSkill {
   public:
    using ProhibitSkill::ProhibitSkill;
    bool prohibitUse(const Player& player, const Card& card) const override {
      return player.id() == 2 && card.trueName == "nullification";
    }
  };
  NoNullification bar("bar");
  room->addStatusSkill(&bar);
  // A new double over the same room: seat 2 still has its skill, so the rule alone takes the
  // candidate away.
  OffsetRoom barred(room.get());
  CardEffectData again{.from = &player(1), .card = card("snatch"), .to = &player(2)};
  skill.preEffect(barred, again);
  ASSERT_EQ(barred.asks.size(), 1u);
  EXPECT_TRUE(barred.asks[0].players.empty());
}

TEST_F(CardOffsets, TrickTargetsBarsAndOwnOffset) {
  place(CardArea::PlayerHand, {4}, &player(3));
  // One target: no use id in the extra data; several: the use and target.
  for (size_t targets : {1u, 2u}) {
    SCOPED_TRACE(targets);
    OffsetRoom r(room.get());
    CardEffectData effect{.from = &player(1), .card = card("snatch"), .to = &player(2)};
    effect.tos = {&player(2), &player(3)};
    // Cuts the list to {2} in the first round and keeps {2, 3} in the second. The effect's own
    // target stays seat 2.
    effect.tos.resize(targets);
    // Set in both rounds, so its absence from the extra data with one target is due to the number
    // of targets.
    effect.useEventId = 7;
    r.answers = {true};
    skill.preEffect(r, effect);
    EXPECT_TRUE(effect.isCancellOut);
    const bool several = targets > 1;
    EXPECT_EQ(effect.extra_data.get("useEventId"), several ? Value(int64_t{7}) : Value());
    EXPECT_EQ(effect.extra_data.get("effectTo"), several ? Value(int64_t{2}) : Value());
  }

  // Barred as a whole or by name: nobody is asked.
  for (int bar = 0; bar < 3; ++bar) {
    SCOPED_TRACE(bar);
    OffsetRoom r(room.get());
    CardEffectData effect{.from = &player(1), .card = card("snatch"), .to = &player(2)};
    // Each bar is tried alone while seat 3 still holds its card, so the missing request comes from
    // the bar and not from a lack of candidates.
    if (bar == 0) effect.prohibitedCardNames = {"nullification"};
    if (bar == 1) effect.disresponsive = true;
    if (bar == 2) effect.unoffsetable = true;
    skill.preEffect(r, effect);
    EXPECT_TRUE(r.asks.empty());
    EXPECT_FALSE(effect.isCancellOut);
  }

  // A card that is neither a slash nor a trick asks nothing.
  OffsetRoom r(room.get());
  CardEffectData basic{.from = &player(1), .card = card("jink"), .to = &player(2)};
  skill.preEffect(r, basic);
  EXPECT_TRUE(r.asks.empty());

  // An own offset gets the candidates in the extra data; a throw clears the
  // pattern.
  CardEffectData own{.from = &player(1), .card = card("snatch"), .to = &player(2)};
  own.offsetFunc = [](RoomActions&, CardEffectData& e) -> bool {
    // Seat 3 is the one holder, and the list has to be filled in before the offset runs for the
    // callback to see it.
    EXPECT_EQ(e.extra_data.get("players"), Value::list({Value(int64_t{3})}));
    throw Error("offset failed");
  };
  EXPECT_THROW(skill.preEffect(r, own), Error);
  EXPECT_FALSE(rulesetEngine().currentResponsePattern());
}

}  // namespace
}  // namespace qd::testing
