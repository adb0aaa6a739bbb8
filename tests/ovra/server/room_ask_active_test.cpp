// The room's requests to use a named skill, discard, pick cards, players and
// choices: defaults, forced answers, fallbacks; and the check of every reply
// before the room acts on it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/host/host_services.h"
#include "framework/server/ai_base.h"
#include "ovra/core/request_type/reply_replay.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/core/skill_type/status_skills.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/core/request_type/handler_fixture.h"
#include "tests/ovra/server/room_scene.h"

namespace qd::testing {
namespace {

// Discards, card picks, player choices and named skills all go out under this one command; the
// skill name at the head of the payload tells them apart.
constexpr std::string_view kAsk = "AskForUseActiveSkill";

// An integer of the skill's extra data in the current room.
int64_t extraInt(std::string_view skill, std::string_view key, int64_t otherwise = 0) {
  const AbstractRoom::SkillRequestState* state = currentSkillRequestState(skill);
  if (!state) return otherwise;
  const Value& v = state->extra_data.get(key);
  return v.isInt() ? v.asInt() : otherwise;
}

bool holds(std::span<const int> ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Leaves out slashes whoever holds them. The discard cases all run with this skill in the room,
// but only the one asked under "phase_discard" may feel it.
class ExcludeSlashes : public MaxCardsSkill {
 public:
  using MaxCardsSkill::MaxCardsSkill;
  bool excludeFrom(const Player&, const Card& card) const override { return card.name == "slash"; }
};

// One hand card and a number from 1 to 5; its cost hook and its uses are
// the test's.
class HookedActive : public ScriptedActive {
 public:
  explicit HookedActive(std::string name) : ScriptedActive(std::move(name)) {
    max_card_num = 1;
    max_target_num = 0;
    // Takes a card only while none is selected, so a second click cannot add to the first.
    cards = [](const Player& p, int id, std::span<const int> selected, std::span<const int64_t>) {
      return selected.empty() && holds(p.getCardIds(PlayerCardArea::Hand), id);
    };
    interaction = [](const Skill&, const Player&) {
      return UI::Spin(Value::map({{"from", 1}, {"to", 5}}));
    };
  }
  // The hook may throw, and the error passes through to the caller. The nil returned here lets the
  // use go on to onUse.
  Value onCost(Player& p, const SkillUseData& spec, const Value&) const override {
    if (cost) cost(p, spec);
    return Value();
  }
  // The method is const, hence the mutable counter. The skill outlives the rooms of a test, so a
  // test with several cases has to set the count back itself.
  void onUse(RoomActions&, SkillUseData&) const override { ++uses; }
  std::function<void(Player&, const SkillUseData&)> cost;
  mutable int uses = 0;
};

// A server room of three seats over the card world, with stand-ins of the
// auxiliary skills that read their numbers from the request's extra data.
class AskActiveTest : public RoomSceneTest {
 protected:
  AskActiveTest() {
    // Discard and own cards: num at most, min_num at least, of the hand
    // (and the equipment with include_equip) or the expand pile.
    for (ScriptedActive* s : {&discard, &chooseCards}) {
      const std::string name = s->name;
      s->max_target_num = 0;
      s->cards = [name](const Player& p, int id, std::span<const int> selected,
                        std::span<const int64_t>) {
        const AbstractRoom::SkillRequestState* state = currentSkillRequestState(name);
        if (!state) return false;
        // A list of its own, so that the ids of the pile can be added below without touching the
        // player's cards.
        std::vector<int> own = state->extra_data.get("include_equip").truthy()
                                   ? p.getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip})
                                   : p.getCardIds(PlayerCardArea::Hand);
        const Value& pile = state->extra_data.get("expand_pile");
        if (pile.isText())
          for (int id : p.getPile(pile.asText())) own.push_back(id);
        // The count is checked before the card is added: with num 2 and two cards selected, 2 < 2
        // fails and a third is refused.
        return static_cast<int64_t>(selected.size()) < extraInt(name, "num") && holds(own, id);
      };
      // Both limits are inclusive: with min_num 1 and num 2, one or two cards make OK pressable,
      // none or three do not.
      s->ok = [name](const Player&, std::span<const int64_t>, std::span<const int> cards) {
        const auto n = static_cast<int64_t>(cards.size());
        return n >= extraInt(name, "min_num") && n <= extraInt(name, "num");
      };
    }
    // Players: of the listed targets, min_num to num of them.
    choosePlayers.max_card_num = 0;
    // Ten is only a ceiling above the three seats; the limit that counts is the request's num,
    // checked in the filter.
    choosePlayers.max_target_num = 10;
    choosePlayers.players = [](const Player&, const Player& to, std::span<const int64_t> selected,
                               std::span<const int>) {
      const AbstractRoom::SkillRequestState* state =
          currentSkillRequestState("choose_players_skill");
      if (!state ||
          static_cast<int64_t>(selected.size()) >= extraInt("choose_players_skill", "num"))
        return false;
      // The request lists the candidates by id. Without such a list nobody can be chosen, so a
      // missing list never means everybody.
      const Value& list = state->extra_data.get("targets");
      if (!list.isList()) return false;
      for (const Value& id : list.asList())
        if (id == Value(to.id())) return true;
      return false;
    };
    choosePlayers.ok = [](const Player&, std::span<const int64_t> targets, std::span<const int>) {
      const auto n = static_cast<int64_t>(targets.size());
      return n >= extraInt("choose_players_skill", "min_num") &&
             n <= extraInt("choose_players_skill", "num");
    };
    // Cards and players: only asked here, never answered.
    exChoose.max_card_num = 2;
    exChoose.max_target_num = 2;
    // The casts bring two different classes to one pointer type, without which the braced list has
    // no common type. The engine gets pointers to the fixture's own members.
    for (Skill* s : {static_cast<Skill*>(&discard), static_cast<Skill*>(&chooseCards),
                     static_cast<Skill*>(&choosePlayers), static_cast<Skill*>(&exChoose),
                     static_cast<Skill*>(&scripted)})
      engine.addSkill(s);
  }

  // Positions count from 0 while connections and ids count from 1: seat(room, 0) is the player
  // behind connection 1.
  static Player& seat(Room& room, size_t i) { return *room.cardPlayers()[i]; }
  // Seat 1 holds 1 2 3 in hand and 6 equipped; seat 2 holds 10.
  void deal(Room& room) {
    linkSeats(room);
    place(room, CardArea::PlayerHand, {1, 2, 3}, &seat(room, 0));
    place(room, CardArea::PlayerEquip, {6}, &seat(room, 0));
    place(room, CardArea::PlayerHand, {10}, &seat(room, 1));
  }
  // How many requests of the command reached the seat.
  static size_t asked(QdTest& t, int seatId, std::string_view command = kAsk) {
    size_t n = 0;
    for (const auto& r : t.connection(seatId).requests())
      if (r.command == command) ++n;
    return n;
  }
  // Gathered from the host of this one QdTest, which is why the tables build a new one for each
  // case and can demand an exact number of warnings.
  std::vector<std::string> warnings(QdTest& t) { return t.host().logsAt(LogLevel::Warning); }

  ScriptedActive discard{"discard_skill"};
  ScriptedActive chooseCards{"choose_cards_skill"};
  ScriptedActive choosePlayers{"choose_players_skill"};
  ScriptedActive exChoose{"ex__choose_skill"};
  HookedActive scripted{"scripted_skill"};
};

using AskActive = AskActiveTest;
using ReplyReplay = AskActiveTest;

// Each case asks seat 1 once in a fresh room and compares three things: how many requests went
// out, which ids came back, and whether those cards left the hand.
TEST_F(AskActive, DiscardTable) {
  struct Case {
    std::string what;
    AskToDiscardParams params;
    std::vector<Value> replies;
    size_t requests;
    // The ids returned; empty with random set: that many of the hand.
    std::vector<int> result;
    size_t randomCount = 0;
    // False where the returned ids, if there are any, must still be in the hand afterwards.
    bool thrown = true;
  };
  // The hand has slashes 1 and 10, jink 2 and peach 3. The pattern "slash" leaves just 1 and 10,
  // as many as must go, so nobody is asked. In the discard phase those two are left out, which
  // leaves 2 and 3, again the exact number.
  const Case kCases[] = {
      {"forced two of two",
       {.min_num = 2, .max_num = 2, .pattern = "slash", .cancelable = false},
       {},
       0,
       {1, 10}},
      {"three discardable and a time-out",
       {.min_num = 2, .max_num = 2, .cancelable = false},
       {},
       1,
       {},
       2},
      {"the discard phase leaves out an excluded card",
       {.skill_name = "phase_discard", .min_num = 2, .max_num = 2, .cancelable = false},
       {},
       0,
       {2, 3}},
      {"declined", {.min_num = 1, .max_num = 2}, {Value("__cancel")}, 1, {}, 0, false},
      {"chosen with skip",
       {.min_num = 1, .max_num = 2, .skip = true},
       {QdTest::ReplyDiscard({3, 1})},
       1,
       {3, 1},
       0,
       false},
      {"answered", {.min_num = 1, .max_num = 2}, {QdTest::ReplyDiscard({2})}, 1, {2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    // Replies are queued before the game runs. A case with an empty list leaves the request
    // unanswered, which counts as a time-out.
    QdTest::setNextReplies(t.connection(1), c.replies);
    ExcludeSlashes exclude("exclude_slashes");
    std::vector<int> got;
    std::vector<int> handBefore;
    play(t, [&](Room& room) {
      deal(room);
      // Seat 1's hand: slashes 1 and 10, jink 2, peach 3.
      place(room, CardArea::PlayerHand, {10}, &seat(room, 0));
      // Seat 2 got card 10 in the deal; its list is emptied so that the card is not found in two
      // hands.
      room.cards().liveCardsByArea(CardArea::PlayerHand, &seat(room, 1), std::nullopt)->clear();
      room.addStatusSkill(&exclude);
      // The call fills in the prompt, so it works on a copy and leaves the table's entry as it
      // was.
      AskToDiscardParams params = c.params;
      // Taken before the request, since thrown cards are gone from the hand when the random result
      // is checked.
      handBefore = seat(room, 0).getCardIds(PlayerCardArea::Hand);
      got = room.asks().askToDiscard(seat(room, 0), params);
      // The default prompt names the maximum first: limits 1 to 2 give "#AskForDiscard:::2:1".
      EXPECT_EQ(params.prompt,
                c.params.prompt.empty()
                    ? fmt::format("#AskForDiscard:::{}:{}", c.params.max_num, c.params.min_num)
                    : c.params.prompt);
      const std::vector<int> hand = seat(room, 0).getCardIds(PlayerCardArea::Hand);
      // With skip the chosen cards come back but stay in hand, because throwing them is then left
      // to the caller.
      for (int id : got) EXPECT_EQ(holds(hand, id), !c.thrown) << id;
    });
    EXPECT_EQ(asked(t, 1), c.requests);
    // Which cards a time-out takes is random, so only the count, their being different and their
    // coming from the old hand can be checked.
    if (c.randomCount) {
      ASSERT_EQ(got.size(), c.randomCount);
      EXPECT_NE(got[0], got[1]);
      for (int id : got) EXPECT_TRUE(holds(handBefore, id)) << id;
    } else {
      EXPECT_EQ(got, c.result);
    }
  }
}

TEST_F(AskActive, CardsFromHandAndPile) {
  // No request at all for a maximum of 0.
  {
    QdTest t(options<>(3));
    play(t, [&](Room& room) {
      deal(room);
      AskToCardsParams params{.min_num = 0, .max_num = 0};
      EXPECT_EQ(room.asks().askToCards(seat(room, 0), params), std::vector<int>{});
    });
    EXPECT_EQ(asked(t, 1), 0u);
  }
  // One candidate for a minimum of 2: asked for 1, and a time-out gives it.
  {
    QdTest t(options<>(3));
    play(t, [&](Room& room) {
      deal(room);
      AskToCardsParams params{.min_num = 2, .max_num = 2, .pattern = "peach", .cancelable = false};
      // Card 3 is the only peach, one short of the minimum. The request is still sent, and its
      // result may hold fewer cards than the caller asked for.
      EXPECT_EQ(room.asks().askToCards(seat(room, 0), params), std::vector<int>{3});
      // The prompt keeps the caller's limits of 2 and 2, although the minimum in the payload is
      // lowered to what can be met.
      EXPECT_EQ(params.prompt, "#AskForCard:::2:2");
    });
    ASSERT_EQ(asked(t, 1), 1u);
    // The payload is a list of skill name, prompt, whether it may be declined, and the extra data,
    // which is at index 3.
    const Value payload = *decodeCbor(t.connection(1).requests()[0].data);
    EXPECT_EQ(payload.asList()[3].get("min_num"), Value(1));
  }
  // An expand pile under the default pattern stays out of the candidates.
  {
    QdTest t(options<>(3));
    play(t, [&](Room& room) {
      deal(room);
      // With the hand empty, only the equipped 6 and card 4 in the pile remain, and the default
      // pattern takes neither. Even a request that may not be declined then ends in an empty list.
      room.cards().liveCardsByArea(CardArea::PlayerHand, &seat(room, 0), std::nullopt)->clear();
      place(room, CardArea::PlayerSpecial, {4}, &seat(room, 0), "pile");
      AskToCardsParams params{
          .min_num = 1, .max_num = 1, .expand_pile = Value("pile"), .cancelable = false};
      EXPECT_EQ(room.asks().askToCards(seat(room, 0), params), std::vector<int>{});
      EXPECT_EQ(params.pattern, ".|.|.|hand");
    });
    EXPECT_EQ(asked(t, 1), 0u);
  }
}

TEST_F(AskActive, ChoosePlayers) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    deal(room);
    AskToChoosePlayersParams params{
        .targets = {&seat(room, 1)}, .min_num = 2, .max_num = 2, .cancelable = false};
    // One target for a minimum of two leaves nothing to decide, so he is returned without a
    // request, although the minimum is not reached.
    EXPECT_EQ(room.asks().askToChoosePlayers(seat(room, 0), params),
              std::vector<Player*>{&seat(room, 1)});
    // A minimum of 2 over a maximum of 1 is an error of the caller. It is thrown before anything
    // is sent, whatever the targets are.
    AskToChoosePlayersParams wrong{.targets = {&seat(room, 1)}, .min_num = 2, .max_num = 1};
    EXPECT_EQ(errorOf([&] { room.asks().askToChoosePlayers(seat(room, 0), wrong); }),
              "limits error: The lower limit should be less than the upper limit");
  });
  EXPECT_EQ(asked(t, 1), 0u);
  // The forced choice is still shown to the others by an indicating line. There is just one, so
  // the call that threw has shown nothing.
  const std::vector<Value> shown = received(t.connection(2), "Animate");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].get("type"), Value("Indicate"));
  EXPECT_EQ(shown[0].get("to"), Value::list({Value::list({2})}));
}

TEST_F(AskActive, CardsAndChoiceDefaultFirstAndTimeOut) {
  QdTest t(options<>(3));
  CardsAndChoiceAnswer got;
  play(t, [&](Room& room) {
    deal(room);
    AskToChooseCardsAndChoiceParams params{.cards = {1, 2},
                                           .choices = {"a", "b"},
                                           .default_choice = "d",
                                           .all_cards = std::vector<int>{1, 2, 3},
                                           .min_num = 1,
                                           .max_num = 2};
    got = room.asks().askToChooseCardsAndChoice(seat(room, 0), params);
    // The default "d" was not among the choices; it is put in front of them in the caller's params
    // as well as in the payload.
    EXPECT_EQ(params.choices, (std::vector<std::string>{"d", "a", "b"}));
  });
  ASSERT_EQ(asked(t, 1, "AskForCardsAndChoice"), 1u);
  const Value payload = *decodeCbor(t.connection(1).requests()[0].data);
  EXPECT_EQ(payload.get("choices"), Value::list({"d", "a", "b"}));
  // Disabled are the cards shown but not offered: 1 2 3 less 1 2 leaves 3.
  EXPECT_EQ(payload.get("disabled"), Value::list({3}));
  EXPECT_EQ(got.choice, "d");
  // A time-out gives the default choice together with min_num random cards, here one, and never
  // the disabled 3.
  ASSERT_EQ(got.cards.size(), 1u);
  EXPECT_TRUE(got.cards[0] == 1 || got.cards[0] == 2);
}

// The check of the skill comes before the request, so the player sees nothing: the result is
// empty, and one warning names the skill.
TEST_F(AskActive, NonActiveSkillIsRefusedWithoutARequest) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    deal(room);
    AskToUseActiveSkillParams params{.skill_name = "exclude_slashes"};
    EXPECT_FALSE(room.asks().askToUseActiveSkill(seat(room, 0), params));
  });
  EXPECT_EQ(asked(t, 1), 0u);
  EXPECT_EQ(warnings(t),
            std::vector<std::string>{"Attempt ask for use non-active skill: exclude_slashes"});
}

// Forged replies: each is refused with a warning, the method's fallback
// applies and the game goes on.
TEST_F(ReplyReplay, ForgedRepliesTakeTheFallback) {
  // The cards are a valid answer by themselves; only the shape of "targets" is wrong, so the
  // refusal can come from nothing else.
  Value listForMap = QdTest::ReplyDiscard({1, 2});
  listForMap.asMap().set("targets", Value::map({{"x", 1}}));
  struct Case {
    std::string what;
    Value reply;
    std::string reason;  // a part of the warning
  };
  // Seat 1 owns 1 2 3 and 6, seat 2 owns 10, and 13 lies in the draw pile. Each reply breaks one
  // rule: ownership, place, repetition, count, skill or shape.
  const Case kCases[] = {
      {"another seat's cards", QdTest::ReplyDiscard({1, 10}), "10"},
      {"a draw-pile card", QdTest::ReplyDiscard({1, 13}), "13"},
      {"a card twice", QdTest::ReplyDiscard({1, 1}), "twice"},
      {"one card for two", QdTest::ReplyDiscard({1}), ""},
      {"five cards for two", QdTest::ReplyDiscard({1, 2, 3, 6, 10}), ""},
      {"another skill", QdTest::ReplyUseSkill("scripted_skill", {}, {1, 2}), "another skill"},
      {"a map where a list belongs", listForMap, "targets"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    QdTest::setNextReplies(t.connection(1), {c.reply});
    // Set as the last step of the scene, so it stays false if the request throws or the game ends
    // early.
    std::vector<int> got;
    bool goesOn = false;
    play(t, [&](Room& room) {
      deal(room);
      place(room, CardArea::DrawPile, {13});
      // This request may be declined, so its fallback is an empty answer and not a random pair of
      // cards.
      AskToDiscardParams params{.min_num = 2, .max_num = 2, .cancelable = true};
      got = room.asks().askToDiscard(seat(room, 0), params);
      // Both hands are compared, as a refused reply must move neither the cards that were valid in
      // it nor those of the other seat.
      EXPECT_EQ(seat(room, 0).getCardIds(PlayerCardArea::Hand), (std::vector<int>{1, 2, 3}));
      EXPECT_EQ(seat(room, 1).getCardIds(PlayerCardArea::Hand), std::vector<int>{10});
      goesOn = true;
    });
    EXPECT_TRUE(goesOn);
    EXPECT_EQ(got, std::vector<int>{});
    const std::vector<std::string> w = warnings(t);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("Invalid reply to AskForUseActiveSkill from seat 1"), std::string::npos)
        << w[0];
    // An empty reason is found at position 0 of any text, so those cases check only the general
    // part of the warning.
    EXPECT_NE(w[0].find(c.reason), std::string::npos) << w[0];
  }
}

TEST_F(ReplyReplay, ForgedTargetAndChoice) {
  {
    QdTest t(options<>(3));
    // Seat 3 exists and is alive but is not among the targets, so being a player of the room is
    // not enough to be accepted.
    QdTest::setNextReplies(t.connection(1), {QdTest::ReplyChoosePlayer({3})});
    play(t, [&](Room& room) {
      deal(room);
      AskToChoosePlayersParams params{
          .targets = {&seat(room, 1)}, .min_num = 1, .max_num = 1, .cancelable = false};
      // The fallback of a request that may not be declined: the one target.
      EXPECT_EQ(room.asks().askToChoosePlayers(seat(room, 0), params),
                std::vector<Player*>{&seat(room, 1)});
    });
    ASSERT_EQ(warnings(t).size(), 1u);
    EXPECT_NE(warnings(t)[0].find("Photo 3"), std::string::npos) << warnings(t)[0];
  }
  struct Case {
    std::string what;
    Value reply;
    std::string reason;
  };
  // Card 3 is shown but not offered, and "back" is valid only without cards. In all four cases one
  // part of the reply is acceptable, yet the whole reply is dropped.
  const Case kCases[] = {
      {"an unoffered choice", Value::map({{"cards", Value::list({1})}, {"choice", "z"}}),
       "choice z"},
      {"a disabled card", Value::map({{"cards", Value::list({3})}, {"choice", "a"}}), "card 3"},
      {"a map for cards", Value::map({{"cards", Value::map()}, {"choice", "a"}}), "cards"},
      {"a cancel choice with a card", Value::map({{"cards", Value::list({1})}, {"choice", "back"}}),
       "choice back"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    QdTest::setNextReplies(t.connection(1), {c.reply});
    CardsAndChoiceAnswer got;
    play(t, [&](Room& room) {
      deal(room);
      // With one card and one ordinary choice on offer, the fallback can only be 1 and "a", which
      // lets the test compare a random result exactly.
      AskToChooseCardsAndChoiceParams params{.cards = {1},
                                             .choices = {"a"},
                                             .cancel_choices = {"back"},
                                             .all_cards = std::vector<int>{1, 3}};
      got = room.asks().askToChooseCardsAndChoice(seat(room, 0), params);
    });
    EXPECT_EQ(got.choice, "a");
    EXPECT_EQ(got.cards, std::vector<int>{1});
    ASSERT_EQ(warnings(t).size(), 1u);
    EXPECT_NE(warnings(t)[0].find(c.reason), std::string::npos) << warnings(t)[0];
  }
  // A valid cancel choice without cards is taken as it came.
  QdTest t(options<>(3));
  QdTest::setNextReplies(t.connection(1),
                         {Value::map({{"cards", Value::list()}, {"choice", "back"}})});
  play(t, [&](Room& room) {
    deal(room);
    AskToChooseCardsAndChoiceParams params{
        .cards = {1}, .choices = {"a"}, .cancel_choices = {"back"}};
    CardsAndChoiceAnswer got = room.asks().askToChooseCardsAndChoice(seat(room, 0), params);
    EXPECT_EQ(got.choice, "back");
    EXPECT_EQ(got.cards, std::vector<int>{});
  });
  // No warning, so the empty card list came from the reply and not from a fallback.
  EXPECT_EQ(warnings(t), std::vector<std::string>{});
}

}  // namespace
}  // namespace qd::testing

namespace qd::testing {
namespace {

// The cost hook runs with this room's reason and widget value; a room
// resumed meanwhile sees neither; skip leaves onUse unrun; a throwing hook
// leaves the room's state as it was.
TEST_F(AskActive, UseHooksAndTheRoomsOwnState) {
  // Card 2 is in seat 1's hand and 3 lies within the spin's range of 1 to 5, so the reply passes
  // the check and the cost hook is reached.
  Value reply = QdTest::ReplyUseSkill("scripted_skill", {}, {2});
  reply.asMap().set("interaction_data", 3);
  struct Case {
    std::string what;
    bool skip;
    bool throws;
    int uses;
  };
  const Case kCases[] = {
      {"used", false, false, 1}, {"skip", true, false, 0}, {"a throwing cost", false, true, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The skill belongs to the fixture and is shared by the three cases; without this reset the
    // first case's use would be counted again.
    scripted.uses = 0;
    std::vector<std::string> seen;
    scripted.cost = [&](Player&, const SkillUseData& spec) {
      const std::optional<std::string>& reason = rulesetEngine().currentResponseReason();
      const AbstractRoom::SkillRequestState* state = currentSkillRequestState("scripted_skill");
      // Records the reason, the widget value in the room's state and the one in the use data. The
      // request's skillName "why" and the reply's 3 give "why 3 3".
      seen.push_back(reason.value_or("-") + " " +
                     (state ? state->interaction_data.toDebugString() : "-") + " " +
                     spec.interaction_data.toDebugString());
      {
        // Another game's room, as a resume of it would make current.
        RoomInstanceGuard other(room.get());
        // While the guard lives, both lookups go to the other room and give "- -". It ends with
        // this block, so the replay below works on the asking room again.
        const AbstractRoom::SkillRequestState* o = currentSkillRequestState("scripted_skill");
        seen.push_back(rulesetEngine().currentResponseReason().value_or("-") + " " +
                       (o ? o->interaction_data.toDebugString() : "-"));
      }
      // A replay inside the hook (a nested request's check) gives every
      // skill's request state back whole.
      EXPECT_EQ(replayRefusal(*currentAbstractRoom(), *spec.from, kAsk,
                              Value::list({"scripted_skill", "", true, Value::map()}), reply),
                std::nullopt);
      // Thrown after both entries are recorded and the replay is done, so the failing case leaves
      // the same two lines as the others.
      if (c.throws) throw Error("cost failed");
    };
    QdTest t(options<>(3));
    QdTest::setNextReplies(t.connection(1), {reply});
    play(t, [&](Room& room) {
      deal(room);
      AskToUseActiveSkillParams params{.skill_name = "scripted_skill",
                                       .extra_data = Value::map({{"skillName", "why"}}),
                                       .skip = c.skip};
      std::optional<ActiveSkillAnswer> answer;
      // The error is caught inside the scene, because the room's state has to be looked at after
      // the hook has thrown and while the room still exists.
      const std::string error =
          errorOf([&] { answer = room.asks().askToUseActiveSkill(seat(room, 0), params); });
      EXPECT_EQ(error, c.throws ? "cost failed" : "");
      // The reason is valid only during the request and has to be cleared on both ways out, by
      // return and by error.
      EXPECT_EQ(room.currentResponseReason, std::nullopt);
      // A used skill leaves its widget value of 3 behind; after the error the value is nil, as it
      // was before the request.
      const Value widget = room.skill_request_states["scripted_skill"].interaction_data;
      if (c.throws) {
        EXPECT_TRUE(widget.isNil());
        return;
      }
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->cards, std::vector<int>{2});
      EXPECT_EQ(answer->interaction, Value(3));
      EXPECT_EQ(widget, Value(3));
    });
    // The entries are the same in all three cases: skip holds back onUse but not the cost hook.
    EXPECT_EQ(seen, (std::vector<std::string>{"why 3 3", "- -"}));
    EXPECT_EQ(scripted.uses, c.uses);
  }
}

}  // namespace
}  // namespace qd::testing

namespace qd::testing {
namespace {

// A computer player that answers "AskForUseActiveSkill" through the
// handler, as a robot does: its own cards clicked while they are enabled
// and OK is not yet pressable, each listed target likewise, then OK.
class HandlerRobot : public AI {
 public:
  // The counter is held by reference and shared by all the robots of a test, so it must outlive
  // them.
  explicit HandlerRobot(ServerPlayerBase& seat, int& answers) : AI(seat) {
    setHandler("AskForUseActiveSkill", [&answers](AI& ai, const Value& data) -> Value {
      auto* room = dynamic_cast<AbstractRoom*>(ai.room);
      auto* me = dynamic_cast<Player*>(ai.player);
      // Nil stands for no answer. The length is checked first because the skill name at index 0
      // and the extra data at index 3 are read below.
      if (!room || !me || !data.isList() || data.asList().size() < 4) return Value();
      // As a client does, the asked skill reads the request's extra data
      // while the handler runs.
      const auto saved = room->skill_request_states;
      // Puts the saved states back on each way out, also when the handler throws. It refers to the
      // copy made just before, which is declared first and so is destroyed after it.
      struct Restore {
        AbstractRoom& room;
        const std::map<std::string, AbstractRoom::SkillRequestState, std::less<>>& states;
        ~Restore() { room.skill_request_states = states; }
      } restore{*room, saved};
      // This has to come before the handler is set up: the skill's filters read their limits from
      // here, and without them would enable no card.
      room->skill_request_states[data.asList()[0].asText()].extra_data = data.asList()[3];
      ReqActiveSkill h(*room, *me, data);
      h.setup();
      // Stops as soon as OK is pressable, so the robot gives the fewest cards that will do: one
      // for a discard of one to two.
      for (int id : me->getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip})) {
        if (h.feasible()) break;
        // A card may have no item in the scene, or become disabled by an earlier click, so the
        // item is looked up anew for each card.
        const Item* item = h.scene().item("CardItem", Value(int64_t{id}));
        if (item && item->enabled())
          h.update("CardItem", id, "click", ReqActiveSkill::selectedData(true));
      }
      for (Player* p : room->cardPlayers()) {
        if (h.feasible()) break;
        const Item* item = h.scene().item("Photo", Value(p->id()));
        if (item && item->enabled())
          h.update("Photo", p->id(), "click", ReqActiveSkill::selectedData(true));
      }
      // If the clicks did not lead to a valid answer, nothing is sent and the counter stays as it
      // is; it counts only real replies.
      if (!h.feasible()) return Value();
      ++answers;
      return h.doOKButton();
    });
  }
};

// Robots on seats 2 and 3 answer discards and player choices through their
// handlers; the server accepts every reply. (A room of robots alone would
// end at once, so seat 1 stays a human.)
TEST_F(ReplyReplay, ComputerPlayersRepliesAreNeverRejected) {
  QdTest t(options<>(3));
  int answers = 0;
  play(t, [&](Room& room) {
    deal(room);
    // Only these two connections become robots, although each seat gets an AI further down.
    for (int id : {2, 3}) t.connection(id).setState(Player_Robot);
    room.randomseed(7);
    place(room, CardArea::PlayerHand, {4, 5}, &seat(room, 1));
    place(room, CardArea::PlayerHand, {7, 8, 9}, &seat(room, 2));
    for (ServerPlayerBase* s : room.serverPlayers())
      s->ai = std::make_unique<HandlerRobot>(*s, answers);
    // Seat 2 starts with 10 4 5 and seat 3 with 7 8 9, and each loses one card a round. In the
    // third round a single card is left for a minimum of one, so it goes without a request.
    for (int round = 0; round < 3; ++round) {
      for (size_t i = 1; i < 3; ++i) {
        Player& who = seat(room, i);
        AskToDiscardParams discard{.min_num = 1, .max_num = 2, .cancelable = false};
        EXPECT_EQ(room.asks().askToDiscard(who, discard).size(), 1u);
        AskToChoosePlayersParams choose{
            .targets = {&seat(room, (i + 1) % 3)}, .min_num = 1, .max_num = 1, .cancelable = false};
        // A single target for exactly one is still asked for, unlike a single card to discard;
        // these six requests and four discards make up the ten answers.
        EXPECT_EQ(room.asks().askToChoosePlayers(who, choose).size(), 1u);
      }
    }
  });
  // Twelve requests, less the two last discards that were forced.
  EXPECT_EQ(answers, 10);
  EXPECT_EQ(warnings(t), std::vector<std::string>{});
}

}  // namespace
}  // namespace qd::testing

namespace qd::testing {
namespace {

// "two" is enabled only with two cards chosen.
class OnlyWithTwo : public ChoiceFilter {
 public:
  // "two" with one card gives false, with two cards true; the other choices do not depend on the
  // cards.
  bool enabled(std::span<const int> cards, std::string_view choice, const Value&) const override {
    return choice != "two" || cards.size() == 2;
  }
};

// A skeleton's choice filter refuses a disabled choice; the default choice
// is enabled whatever it says.
TEST_F(ReplyReplay, ChoiceFilterOfTheSkeleton) {
  OnlyWithTwo filter;
  EffectSkeleton skeleton("filtered");
  // The skeleton holds a mere reference to the filter, and the skill a pointer to the skeleton.
  // All three are declared outside the loop so that they outlive each case's room.
  skeleton.extra = Value::map({{"choiceFilter", Value::ref(&filter)}});
  Skill filtered("filtered");
  filtered.skeleton = &skeleton;
  engine.addSkill(&filtered);
  struct Case {
    std::string what;
    Value reply;
    std::string choice;  // the answer
    size_t warnings;
  };
  // "two" is refused with one card, so the second case falls back to "one", the first choice, with
  // one warning. The third gives the same choice as a valid reply, and only the missing warning
  // tells them apart.
  const Case kCases[] = {
      {"enabled", Value::map({{"cards", Value::list({1, 2})}, {"choice", "two"}}), "two", 0},
      {"disabled", Value::map({{"cards", Value::list({1})}, {"choice", "two"}}), "one", 1},
      {"the default", Value::map({{"cards", Value::list({1})}, {"choice", "one"}}), "one", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    QdTest::setNextReplies(t.connection(1), {c.reply});
    CardsAndChoiceAnswer got;
    play(t, [&](Room& room) {
      deal(room);
      // The filter is not passed itself: the request names the skeleton, and the filter is found
      // through it.
      AskToChooseCardsAndChoiceParams params{
          .cards = {1, 2}, .choices = {"one", "two"}, .filter_skel_name = "filtered", .max_num = 2};
      got = room.asks().askToChooseCardsAndChoice(seat(room, 0), params);
    });
    EXPECT_EQ(got.choice, c.choice);
    EXPECT_EQ(warnings(t).size(), c.warnings);
  }
}

}  // namespace
}  // namespace qd::testing

namespace qd::testing {
namespace {

TEST_F(AskActive, CardsAndPlayersTimeOutAndViewing) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    deal(room);
    // Not to be declined and unanswered: random targets and cards, and
    // false.
    AskToChooseCardsAndPlayersParams params{.targets = {&seat(room, 1), &seat(room, 2)},
                                            .min_num = 1,
                                            .max_num = 2,
                                            .min_card_num = 2,
                                            .max_card_num = 2,
                                            .cancelable = false};
    const CardsAndPlayersAnswer got = room.asks().askToChooseCardsAndPlayers(seat(room, 0), params);
    // The players and cards are filled in all the same; this flag is the only sign that they were
    // drawn at random.
    EXPECT_FALSE(got.answered);
    // The minimum of one target is taken, not the maximum of two. The two cards may include the
    // equipped 6.
    ASSERT_EQ(got.players.size(), 1u);
    ASSERT_EQ(got.cards.size(), 2u);
    EXPECT_NE(got.cards[0], got.cards[1]);
    for (int id : got.cards) EXPECT_TRUE(holds(std::vector<int>{1, 2, 3, 6}, id)) << id;
    // No candidate card: no request.
    AskToChooseCardsAndPlayersParams none{.targets = {&seat(room, 1)},
                                          .min_num = 1,
                                          .max_num = 1,
                                          .min_card_num = 1,
                                          .max_card_num = 1,
                                          .pattern = "nullification",
                                          .cancelable = false};
    EXPECT_FALSE(room.asks().askToChooseCardsAndPlayers(seat(room, 0), none).answered);
    // Viewing: "OK" alone, no card to choose, the first choice on time-out.
    room.asks().viewCards(seat(room, 0), {.cards = {10}});
    EXPECT_EQ(
        room.asks().askToViewCardsAndChoice(seat(room, 0), {.cards = {10}, .choices = {"x", "y"}}),
        "x");
  });
  // The request without a candidate card sent nothing, so only the first of the two calls is
  // counted.
  EXPECT_EQ(asked(t, 1), 1u);
  ASSERT_EQ(asked(t, 1, "AskForCardsAndChoice"), 2u);
  // Request 0 was the one for cards and players, so index 1 is the plain viewing and index 2 the
  // viewing with a choice.
  const Value view = *decodeCbor(t.connection(1).requests()[1].data);
  EXPECT_EQ(view.get("choices"), Value::list({"OK"}));
  EXPECT_EQ(view.get("prompt"), Value("$ViewCards"));
  // A maximum of 0 makes the card one to look at only; it may then belong to another seat, as 10
  // does here.
  EXPECT_EQ(view.get("max"), Value(0));
}

using AskPickCardsJoint = AskActiveTest;

// Seat 1 holds 1 2 3 in hand and 6 equipped, seat 2 holds 10, seat 3
// nothing; all three are asked together.
TEST_F(AskPickCardsJoint, OnlyPlayersWithAChoiceAreAskedAndRepliesAreReplayed) {
  struct Case {
    std::string what;
    AskToJointCardsParams params;
    Value reply;  // seat 1's; nil: time-out
    // Requests per seat.
    std::vector<size_t> requests;
    // Seat 1's result; with anyOne, one card of these.
    std::vector<int> first;
    std::vector<int> second;
    bool anyOne = false;
  };
  // Where declining is not allowed, a seat is asked only if it has more cards than it must give:
  // seat 2 hands over its 10 and seat 3 gives nothing. Where declining is allowed, all three are
  // asked, even seat 3 with no card.
  const std::vector<Case> cases = {
      {"seat 2 has just one card, seat 3 none",
       {.min_num = 1, .max_num = 1, .cancelable = false},
       Value(),
       {1, 0, 0},
       {1, 2, 3},
       {10},
       true},
      {"answered",
       {.min_num = 1, .max_num = 1, .cancelable = false},
       QdTest::ReplyChooseCards({2}),
       {1, 0, 0},
       {2},
       {10}},
      {"another player's card takes the random default",
       {.min_num = 1, .max_num = 1, .cancelable = false},
       QdTest::ReplyChooseCards({10}),
       {1, 0, 0},
       {1, 2, 3},
       {10},
       true},
      {"declinable: everybody asked, nothing by default",
       {.min_num = 1, .max_num = 1},
       Value(),
       {1, 1, 1},
       {},
       {}},
      {"declinable and answered",
       {.min_num = 1, .max_num = 1},
       QdTest::ReplyChooseCards({3}),
       {1, 1, 1},
       {3},
       {}},
      {"one matching card each: nobody asked",
       {.min_num = 1,
        .max_num = 1,
        .include_equip = true,
        .cancelable = false,
        .pattern = "crossbow"},
       Value(),
       {0, 0, 0},
       {6},
       {}},
      {"cards to throw",
       {.min_num = 1, .max_num = 2, .cancelable = false, .will_throw = true},
       QdTest::ReplyDiscard({1, 3}),
       {1, 0, 0},
       {1, 3},
       {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    // A nil reply is not queued at all, which leaves the request to run into its time-out.
    if (!c.reply.isNil()) QdTest::setNextReplies(t.connection(1), {c.reply});
    PlayerMap<std::vector<int>> got;
    std::vector<Player*> players;
    play(t, [&](Room& room) {
      deal(room);
      // The players exist only once the room runs. The pointers are kept outside the scene and
      // serve afterwards just as keys to the result.
      players = {&seat(room, 0), &seat(room, 1), &seat(room, 2)};
      AskToJointCardsParams params = c.params;
      params.players = players;
      got = room.asks().askToJointCards(seat(room, 0), params);
    });
    for (int id = 1; id <= 3; ++id)
      EXPECT_EQ(asked(t, id), c.requests[static_cast<size_t>(id - 1)]) << id;
    // Each player has an entry, even one who was not asked or gave nothing, so the lookups below
    // can be dereferenced.
    ASSERT_EQ(got.size(), 3u);
    const std::vector<int>& first = *got.find(players[0]);
    if (c.anyOne) {
      ASSERT_EQ(first.size(), 1u);
      EXPECT_TRUE(holds(c.first, first[0])) << first[0];
    } else {
      EXPECT_EQ(first, c.first);
    }
    EXPECT_EQ(*got.find(players[1]), c.second);
    EXPECT_EQ(*got.find(players[2]), std::vector<int>{});
    // Where seat 1 was not asked there is no payload to decode.
    if (c.requests[0] == 0) continue;
    const Value payload = *decodeCbor(t.connection(1).requests()[0].data);
    // Cards to be thrown are asked for with the discard skill, others with the skill for choosing
    // cards; the prompt is of the same form for both.
    EXPECT_EQ(payload.at(0), Value(c.params.will_throw ? "discard_skill" : "choose_cards_skill"));
    EXPECT_EQ(payload.at(1), Value(fmt::format("#AskForCard:::{}:1", c.params.max_num)));
    EXPECT_EQ(payload.at(3).get("skillName"), Value("AskForCardChosen"));
    // Everybody is shown the focus, asked or not.
    EXPECT_EQ(last(t.connection(2), "MoveFocus").at(0), Value::list({1, 2, 3}));
  }
}

}  // namespace
}  // namespace qd::testing
