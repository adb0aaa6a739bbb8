// The room's card requests: early exits, answers set by hooks, the check of
// every reply, the repeat with disabled skills and its end, replies of the
// play phase, the nullification race, and the requests to use a real or a
// virtual card, to play freely and to pick a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "ovra/core/events/misc.h"
#include "ovra/core/skill_type/widget_specs.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/core/request_type/card_handler_fixture.h"
#include "tests/ovra/server/room_scene.h"
#include "tests/ovra/server/scene_asker.h"

namespace qd::testing {
namespace {

// Notes each firing of its timing point.
class PointTrace : public TriggerSkill {
 public:
  using React = std::function<void(Value&)>;
  // Holds references to the point and to the trace, so both must outlive the skill; the tests
  // declare the trace first for that reason. The name is built from the point's name, which keeps
  // hooks on different points apart.
  PointTrace(const TriggerEventClass& point, std::vector<std::string>& trace, React react = {})
      : TriggerSkill("trace_" + std::string(point.name()), point, 1),
        point_(point),
        trace_(trace),
        react_(std::move(react)) {}
  // An event with a target counts only for that target and one without a target only for seat 1,
  // so a firing is noted once and not once for every player.
  bool triggerable(TriggerEvent&, PlayerBase* target, PlayerBase& seat, Value&) const override {
    return target ? &seat == target : seat.seat() == 1;
  }
  // Notes the point before the reaction runs. The reaction receives the event data by reference
  // and can therefore set the answer itself.
  bool effect(TriggerEvent&, PlayerBase*, PlayerBase&, Value& data) const override {
    trace_.emplace_back(point_.name());
    // Calling an empty std::function would throw, and most hooks are made without a reaction.
    if (react_) react_(data);
    return false;
  }
  // The points fired for refreshing only are seen by the refresh step.
  bool canRefresh(TriggerEvent& event, PlayerBase* target, PlayerBase& seat,
                  Value& data) const override {
    // Points are told apart by address. Limiting this to one point keeps the others from being
    // noted a second time by the refresh step.
    return &point_ == &HandleAskForPlayCard() && triggerable(event, target, seat, data);
  }
  // Only notes the point; a reaction is never run from here.
  void refresh(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const override {
    trace_.emplace_back(point_.name());
  }

 private:
  const TriggerEventClass& point_;
  // A reference, which is what lets the const methods append to it.
  std::vector<std::string>& trace_;
  React react_;
};

// A view-as skill that refuses every use it makes, naming itself.
class RefusingViewAs : public OneCardViewAs {
 public:
  using OneCardViewAs::OneCardViewAs;
  // The text returned names the skill to disable, and the room then repeats the request without
  // it. The name is this skill's own, so one refusal is enough to rule it out.
  std::optional<std::string> beforeUse(Player&, CardUseData&) const override { return name; }
};

// A view-as skill whose card the server never builds.
class EmptyViewAs : public OneCardViewAs {
 public:
  using OneCardViewAs::OneCardViewAs;
  // Returns the text alternative of the result in place of a card use, so the reply leads to no
  // card and the request is repeated.
  ViewAsUseResult onUse(RoomActions&, const SkillUseData&, std::shared_ptr<Card>,
                        const Value&) const override {
    return std::string();
  }
};

// Counts the uses of its cards.
class CountingViewAs : public OneCardViewAs {
 public:
  using OneCardViewAs::OneCardViewAs;
  // The hook is const, hence the mutable counter.
  void afterUse(Player&, const CardUseData&) const override { ++afterUses; }
  mutable int afterUses = 0;
};

class CountingActive : public ScriptedActive {
 public:
  using ScriptedActive::ScriptedActive;
  // Replaces the effect of the skill by a count, which shows whether the room really ran it.
  void onUse(RoomActions&, SkillUseData&) const override { ++uses; }
  mutable int uses = 0;
};

// Reads a number from the extra data of the request now running for the skill. It gives 0 when no
// such request is running or the entry is not an integer.
int64_t extraOf(std::string_view skill, std::string_view key) {
  const AbstractRoom::SkillRequestState* state = currentSkillRequestState(skill);
  const Value v = state ? state->extra_data.get(key) : Value();
  return v.isInt() ? v.asInt() : 0;
}

// Anything but a list counts as empty, so an absent entry makes every id unlisted.
bool listed(const Value& list, int64_t id) {
  if (!list.isList()) return false;
  for (const Value& v : list.asList())
    if (v == Value(id)) return true;
  return false;
}

// A card skill whose targets are also those its uses may be aimed at.
class AimingCardSkill : public RuleCardSkill {
 public:
  using RuleCardSkill::RuleCardSkill;
  // Accepts another player than the user as long as fewer than maxTargets are selected.
  bool modTargetFilter(const Player& p, const Player& to, std::span<const int64_t> selected,
                       const Card&, const Value&) const override {
    return static_cast<int>(selected.size()) < maxTargets && to.id() != p.id();
  }
};

//   seat 1: hand 1 slash, 2 jink, 3 peach; crossbow 6 equipped
//   seat 2: hand 10 slash, 4 nullification
//   seat 3: hand 9 fire slash, 13 snatch
class CardRequestTest : public RoomSceneTest {
 protected:
  // Replaces the rule skills of the whole card world with simple ones the tests control. The order
  // matters: first every card gets the common skill, then the answering cards are switched to the
  // passive one.
  CardRequestTest() {
    for (Card* c : engine.cards) c->skill = &cardSkill;
    // Card types are changed as well as the physical cards, because cards also come into being by
    // name, as the virtual slash of slashOn does.
    for (auto& [name, kind] : engine.all_card_types) kind->skill = &cardSkill;
    // Jinks and nullifications answer cards: passive, without targets.
    passiveSkill.minTargets = 0;
    // With no target allowed, an answering card can be played as a reply to an effect without
    // pointing at anyone.
    passiveSkill.maxTargets = 0;
    // Cards 2 and 4 are the jink of seat 1 and the nullification of seat 2.
    for (int id : {2, 4}) {
      engine.getCardById(id)->is_passive = true;
      engine.getCardById(id)->skill = &passiveSkill;
    }
    for (const char* name : {"jink", "nullification"}) {
      engine.all_card_types.at(name)->skill = &passiveSkill;
      engine.all_card_types.at(name)->is_passive = true;
    }
    // Only this card is given a special use, which lets the play-phase test send the same special
    // reply with card 3 and see it turned down.
    engine.getCardById(1)->special_skills = std::vector<std::string>{"recast"};
    // A recast takes one card and no target.
    recast.max_target_num = 0;
    recast.card_num = 1;
    recast.cards = [](const Player&, int, std::span<const int> sel, std::span<const int64_t>) {
      return sel.empty();
    };
    // The auxiliary skills: one card of cardIds; cards of the hand for a
    // virtual card; a number widget from min to max.
    realCard.max_target_num = 1;
    // Accepts a single card that is listed in the cardIds of the running request. Without such a
    // request there is no list to check against, so the card is refused.
    realCard.cards = [](const Player&, int id, std::span<const int> sel, std::span<const int64_t>) {
      const AbstractRoom::SkillRequestState* s = currentSkillRequestState("userealcard_skill");
      return sel.empty() && s && listed(s->extra_data.get("cardIds"), id);
    };
    // One target, and not the player himself; the virtual-card skill shares this filter.
    realCard.players = [](const Player& p, const Player& to, std::span<const int64_t> sel,
                          std::span<const int>) { return sel.empty() && to.id() != p.id(); };
    realCard.ok = [](const Player&, std::span<const int64_t>, std::span<const int> cards) {
      return cards.size() == 1;
    };
    virtualCard.max_target_num = 1;
    // Allows hand cards only, which keeps the equipped crossbow 6 out, and sets no upper limit;
    // the number is checked when the choice is confirmed.
    virtualCard.cards = [](const Player& p, int id, std::span<const int>,
                           std::span<const int64_t>) {
      const std::vector<int> hand = p.getCardIds(PlayerCardArea::Hand);
      return std::find(hand.begin(), hand.end(), id) != hand.end();
    };
    virtualCard.players = realCard.players;
    // Confirms with exactly two cards, matching the request that asks for two fake sub-cards.
    virtualCard.ok = [](const Player&, std::span<const int64_t>, std::span<const int> cards) {
      return cards.size() == 2;
    };
    spin.max_target_num = 0;
    spin.max_card_num = 0;
    // The bounds are read when the widget is built, so one registered skill serves requests with
    // different limits.
    spin.interaction = [](const Skill&, const Player&) {
      return UI::Spin(Value::map(
          {{"from", extraOf("spin_skill", "min")}, {"to", extraOf("spin_skill", "max")}}));
    };
    // The engine gets pointers to members of this fixture, so the skills stay owned here and must
    // last as long as the games that use them. Registering a skill does not give it to a player;
    // the tests do that seat by seat.
    for (Skill* s : std::initializer_list<Skill*>{&jinkMaker, &nullifyMaker, &slashMaker, &refusing,
                                                  &empty, &recast, &realCard, &virtualCard, &spin})
      engine.addSkill(s);
  }

  static Player& seat(Room& room, size_t i) { return *room.cardPlayers()[i]; }
  // The prohibition is added with every deal but has no rule by default, so it blocks nothing
  // until a test sets one.
  void deal(Room& room) {
    linkSeats(room);
    place(room, CardArea::PlayerHand, {1, 2, 3}, &seat(room, 0));
    place(room, CardArea::PlayerEquip, {6}, &seat(room, 0));
    place(room, CardArea::PlayerHand, {10, 4}, &seat(room, 1));
    place(room, CardArea::PlayerHand, {9, 13}, &seat(room, 2));
    room.addStatusSkill(&prohibit);
  }
  // The payloads of the command's requests that reached the seat.
  static std::vector<Value> asked(QdTest& t, int seatId, std::string_view command) {
    // A request that cannot be decoded is kept as an empty value, so the number of requests stays
    // right.
    std::vector<Value> out;
    for (const auto& r : t.connection(seatId).requests())
      if (r.command == command) {
        std::optional<Value> v = decodeCbor(r.data);
        out.push_back(v ? *v : Value());
      }
    return out;
  }
  // A slash effect of seat 2 on `to`.
  static CardEffectData slashOn(Room& room, Player& to) {
    // The slash is a virtual card without suit or number, so none of the dealt cards is used up by
    // the attack.
    return CardEffectData{.from = &seat(room, 1),
                          .card = rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt),
                          .to = &to};
  }
  // The params keep a plain pointer to the effect, so the caller's effect must stay alive until
  // the request returns.
  static AskToUseCardParams jinkAsk(CardEffectData* effect, std::string pattern = "jink") {
    return {.skill_name = "jink", .pattern = std::move(pattern), .event_data = effect};
  }
  std::vector<std::string> warnings(QdTest& t) { return t.host().logsAt(LogLevel::Warning); }

  // Shared by all cards that need a target; tests that set its usable rule must clear it again.
  AimingCardSkill cardSkill{"rule_card_skill"};
  RuleCardSkill passiveSkill{"passive_card_skill"};
  // Turns one card into a jink. In the tests it is peach 3, which shows that the card itself need
  // not match the pattern.
  OneCardViewAs jinkMaker{"jink_maker", "jink"};
  OneCardViewAs nullifyMaker{"nullify_maker", "nullification"};
  CountingViewAs slashMaker{"slash_maker", "slash"};
  RefusingViewAs refusing{"refusing", "jink"};
  EmptyViewAs empty{"empty_maker", "jink"};
  CountingActive recast{"recast"};
  // This and the next two carry the names under which the room sends its requests for a real card,
  // a virtual card and a number, so the names must not change.
  ScriptedActive realCard{"userealcard_skill"};
  ScriptedActive virtualCard{"virtual_viewas"};
  ScriptedActive spin{"spin_skill"};
  TestProhibit prohibit{"test_prohibit"};
};

using AskCardUse = CardRequestTest;
using NullifyRace = CardRequestTest;
using AskVirtual = CardRequestTest;

// The first two cases leave nothing the player could answer with, so neither a request goes out
// nor does a timing point fire. In the third, prohibiting jink still leaves peach.
TEST_F(AskCardUse, EarlyExitsSendNothingAndFireNothing) {
  struct Case {
    std::string what;
    bool disresponsive;
    std::vector<std::string> prohibited;
    std::string pattern;
    size_t requests;
  };
  const Case kCases[] = {
      {"may not respond", true, {}, "jink", 0},
      {"the only name prohibited", false, {"jink"}, "jink", 0},
      {"one of two names prohibited", false, {"jink"}, "jink,peach", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    std::vector<std::string> trace;
    // Declared after the trace, so the hooks are destroyed before the list they write to.
    std::vector<std::unique_ptr<PointTrace>> hooks;
    for (const TriggerEventClass* point :
         {&AskForCardUse(), &HandleAskForPlayCard(), &AfterAskForCardUse()})
      hooks.push_back(std::make_unique<PointTrace>(*point, trace));
    play(t, [&](Room& room) {
      deal(room);
      for (auto& hook : hooks) room.logic->addTriggerSkill(hook.get());
      CardEffectData effect = slashOn(room, seat(room, 0));
      if (c.disresponsive) effect.setDisresponsive();
      effect.prohibitedCardNames = c.prohibited;
      // The result is null in all three cases, in the last one because seat 1 has no reply
      // prepared; the number of requests and the trace are what tell them apart.
      EXPECT_EQ(room.asks().askToUseCard(seat(room, 0), jinkAsk(&effect, c.pattern)), nullptr);
    });
    const std::vector<Value> sent = asked(t, 1, "AskForUseCard");
    ASSERT_EQ(sent.size(), c.requests);
    if (c.requests == 0) {
      EXPECT_EQ(trace, std::vector<std::string>{});
      continue;
    }
    // The prohibited name must be gone from the pattern the client gets, so it cannot offer a jink
    // that would be refused.
    const std::string pattern = sent[0].at(1).asText();
    EXPECT_EQ(pattern.find("jink"), std::string::npos) << pattern;
    EXPECT_NE(pattern.find("peach"), std::string::npos) << pattern;
    // The play-card point is noted twice for this one request, between the asking and the after
    // point.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"qd.AskForCardUse", "qd.HandleAskForPlayCard",
                                        "qd.HandleAskForPlayCard", "qd.AfterAskForCardUse"}));
  }
}

// A hook can end the asking in two ways: by supplying a use, or by setting the result to true,
// which stops the request but hands no use to the caller.
TEST_F(AskCardUse, AHookAnswersBeforeAnyRequest) {
  for (bool givesUse : {true, false}) {
    SCOPED_TRACE(givesUse ? "a use" : "true");
    QdTest t(options<>(3));
    std::vector<std::string> trace;
    // Filled when the game starts, before the hook can fire; the reaction captures this variable
    // by reference and so sees the value.
    Room* current = nullptr;
    PointTrace answer(AskForCardUse(), trace, [&](Value& data) {
      auto& ask = triggerData<AskForCardData>(data);
      if (!givesUse) {
        ask.result = true;
        return;
      }
      std::shared_ptr<Card> jink = rulesetEngine().cloneCard("jink", std::nullopt, std::nullopt);
      jink->is_passive = true;
      // Only the user and the card are set here. That makes the later checks meaningful, as the
      // effect answered and its card must be filled in by the room.
      ask.result = recordValue(
          makeRecord<CardUseRecord>(CardUseData{.from = &seat(*current, 0), .card = jink}));
    });
    PointTrace after(AfterAskForCardUse(), trace);
    play(t, [&](Room& room) {
      current = &room;
      deal(room);
      room.logic->addTriggerSkill(&answer);
      room.logic->addTriggerSkill(&after);
      CardEffectData effect = slashOn(room, seat(room, 0));
      RecordRef<CardUseRecord> use = room.asks().askToUseCard(seat(room, 0), jinkAsk(&effect));
      if (!givesUse) {
        EXPECT_EQ(use, nullptr);
        return;
      }
      ASSERT_NE(use, nullptr);
      EXPECT_EQ(use->responseToEvent.get(), &effect);
      EXPECT_EQ(use->toCard, effect.card);
    });
    EXPECT_TRUE(asked(t, 1, "AskForUseCard").empty());
    // The after point still fires although no client was asked, so skills waiting for it also see
    // answers given by hooks.
    EXPECT_EQ(trace, (std::vector<std::string>{"qd.AskForCardUse", "qd.AfterAskForCardUse"}));
  }
}

// Each case sends one reply to the same jink request. Apart from the first two, each reply breaks
// one rule and has to count as no answer.
TEST_F(AskCardUse, OnlyRepliesThePlayerCouldMakeCount) {
  struct Case {
    std::string what;
    Value reply;
    bool prohibitJink;
    bool answered;
  };
  // Seat 1 holds 1, 2 and 3. Card 4 lies with seat 2, 3 is a peach, and nullify_maker is known to
  // the engine but not given to seat 1, so it differs from the skill that does not exist.
  const Case kCases[] = {
      {"own jink", QdTest::ReplyCard(2), false, true},
      {"through a view-as skill", QdTest::ReplyUseSkill("jink_maker", {}, {3}), false, true},
      {"another seat's card", QdTest::ReplyCard(4), false, false},
      {"a card of no match", QdTest::ReplyCard(3), false, false},
      {"a prohibited card", QdTest::ReplyCard(2), true, false},
      {"a skill not held", QdTest::ReplyUseSkill("nullify_maker", {}, {3}), false, false},
      {"an unknown skill", QdTest::ReplyUseSkill("no_such_skill", {}, {3}), false, false},
      {"a card id out of range", QdTest::ReplyCard(9999), false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    QdTest::setNextReplies(t.connection(1), {c.reply});
    play(t, [&](Room& room) {
      deal(room);
      // Held in every case, so a refusal of another skill cannot come from seat 1 having no
      // view-as skill at all.
      seat(room, 0).addSkill(jinkMaker);
      if (c.prohibitJink)
        prohibit.use = [](const Player&, const Card& card) { return card.id == 2; };
      CardEffectData effect = slashOn(room, seat(room, 0));
      RecordRef<CardUseRecord> use = room.asks().askToUseCard(seat(room, 0), jinkAsk(&effect));
      EXPECT_EQ(use != nullptr, c.answered);
      if (use) {
        EXPECT_EQ(use->card->name, "jink");
        EXPECT_EQ(use->from, &seat(room, 0));
        EXPECT_EQ(use->toCard, effect.card) << "a jink answers the card";
      }
      // Nothing moved: the caller uses the card.
      EXPECT_EQ(seat(room, 0).getCardIds(PlayerCardArea::Hand), (std::vector<int>{1, 2, 3}));
    });
    // The prohibition belongs to the fixture and would otherwise carry over into the next case.
    prohibit.use = nullptr;
    // A reply that fails the check is not asked for again.
    EXPECT_EQ(asked(t, 1, "AskForUseCard").size(), 1U);
    // Each refused reply leaves a warning in the host's log, so bad client data can be traced.
    if (!c.answered) {
      EXPECT_FALSE(warnings(t).empty());
    }
  }
}

TEST_F(AskCardUse, ARefusingSkillIsDisabledAndARepeatedReplyEnds) {
  // The skill refuses with its own name: asked again with it disabled.
  {
    QdTest t(options<>(3));
    // The second reply is there for the repeated request and brings no card, which ends the asking
    // without a use.
    QdTest::setNextReplies(t.connection(1),
                           {QdTest::ReplyUseSkill("refusing", {}, {3}), Value("")});
    play(t, [&](Room& room) {
      deal(room);
      seat(room, 0).addSkill(refusing);
      CardEffectData effect = slashOn(room, seat(room, 0));
      EXPECT_EQ(room.asks().askToUseCard(seat(room, 0), jinkAsk(&effect)), nullptr);
    });
    const std::vector<Value> sent = asked(t, 1, "AskForUseCard");
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0].at(5), Value::list());
    // Index 5 lists the disabled skills. It is empty in the first request and holds the refusing
    // skill in the second, so the client cannot offer it again.
    EXPECT_EQ(sent[1].at(5), Value::list({"refusing"}));
  }
  // A card the server never builds, answered the same way again and again.
  {
    QdTest t(options<>(3));
    const Value reply = QdTest::ReplyUseSkill("empty_maker", {}, {3});
    // More replies are queued than can be used: the asking must stop by itself at the third
    // identical one, leaving two unread.
    QdTest::setNextReplies(t.connection(1), {reply, reply, reply, reply, reply});
    play(t, [&](Room& room) {
      deal(room);
      seat(room, 0).addSkill(empty);
      CardEffectData effect = slashOn(room, seat(room, 0));
      EXPECT_EQ(room.asks().askToUseCard(seat(room, 0), jinkAsk(&effect)), nullptr);
    });
    EXPECT_EQ(asked(t, 1, "AskForUseCard").size(), 3U);
    const std::vector<std::string> warned = warnings(t);
    // Looks only for the command and the reason, so the rest of the warning may be worded
    // differently.
    EXPECT_TRUE(std::any_of(warned.begin(), warned.end(), [](const std::string& w) {
      return w.find("AskForUseCard") != std::string::npos &&
             w.find("three times") != std::string::npos;
    })) << ::testing::PrintToString(warned);
  }
}

// A response differs from a use in that the caller gets only the card and the event it answers.
TEST_F(AskCardUse, AResponseKeepsNoTargetsAndAnswersTheEffect) {
  QdTest t(options<>(3));
  QdTest::setNextReplies(t.connection(1), {QdTest::ReplyCard(2)});
  play(t, [&](Room& room) {
    deal(room);
    CardEffectData effect = slashOn(room, seat(room, 0));
    // The counter may already have moved during the setup, so only its change over this one call
    // is compared.
    const uint64_t sentBefore = room.asks().requestsSent();
    std::optional<RespondCardData> response =
        room.asks().askToResponse(seat(room, 0), jinkAsk(&effect));
    EXPECT_EQ(room.asks().requestsSent(), sentBefore + 1) << "a cost step compares two readings";
    ASSERT_TRUE(response);
    EXPECT_EQ(response->card->id, 2);
    EXPECT_EQ(response->responseToEvent.get(), &effect);
  });
  EXPECT_EQ(asked(t, 1, "AskForResponseCard").size(), 1U);
}

// Calls the reply handler directly, with null in place of the params, the way the play phase does.
// The result tells the caller what is left to do: a use still to be carried out, or nothing.
TEST_F(AskCardUse, PlayRepliesWithoutParams) {
  QdTest t(options<>(3));
  play(t, [&](Room& room) {
    deal(room);
    Player& me = seat(room, 0);
    me.addSkill(slashMaker);
    // A view-as card is used at once, then afterUse.
    ViewAsUseResult made = askerOf(room).handleUseCardReply(
        me, QdTest::ReplyUseSkill("slash_maker", {2}, {3}), nullptr);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(made));
    EXPECT_EQ(slashMaker.afterUses, 1);
    EXPECT_NE(room.cards().getCardArea(3), CardArea::PlayerHand);
    // A plain id comes back for the caller to use.
    ViewAsUseResult plain =
        askerOf(room).handleUseCardReply(me, QdTest::ReplyCard(1, {3}), nullptr);
    ASSERT_TRUE(std::holds_alternative<CardUseData>(plain));
    const CardUseData& use = std::get<CardUseData>(plain);
    EXPECT_EQ(use.card->id, 1);
    ASSERT_EQ(use.tos.size(), 1U);
    EXPECT_EQ(use.tos[0]->id(), 3);
    // The card's special use runs directly: no announcement, no history.
    Value special = QdTest::ReplyCard(1);
    special.asMap().set("special_skill", "recast");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        askerOf(room).handleUseCardReply(me, special, nullptr)));
    EXPECT_EQ(recast.uses, 1);
    // No use is recorded in the history, so running the recast this way cannot count towards a
    // limit.
    EXPECT_EQ(me.usedSkillTimes("recast", HistoryScope::Game), 0);
    // A special use the card does not offer is no answer.
    special.asMap().set("card", 3);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        askerOf(room).handleUseCardReply(me, special, nullptr)));
    EXPECT_EQ(recast.uses, 1);
  });
}

// All seats are asked at once and the first reply that passes the check wins. An invalid reply
// does not end the race, however early it is read.
TEST_F(NullifyRace, TheFirstValidReplyWins) {
  struct Case {
    std::string what;
    // One reply per seat, with index 0 for seat 1.
    std::vector<Value> replies;  // seats 1 to 3
    int64_t winner;              // 0: none
  };
  // The seats polled last are polled first: seat 3's reply is read first.
  const Case kCases[] = {
      {"the one valid reply", {Value("__cancel"), QdTest::ReplyCard(4), Value("__cancel")}, 2},
      {"a forged reply read first loses to a valid one",
       {Value("__cancel"), QdTest::ReplyCard(4), QdTest::ReplyCard(4)},
       2},
      {"through a view-as skill",
       {Value("__cancel"), Value("__cancel"), QdTest::ReplyUseSkill("nullify_maker", {}, {9})},
       3},
      {"nobody", {Value("__cancel"), Value("__cancel"), Value("__cancel")}, 0},
  };

  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    for (int i = 0; i < 3; ++i) QdTest::setNextReplies(t.connection(i + 1), {c.replies[i]});
    std::vector<std::string> trace;
    PointTrace after(AfterAskForNullification(), trace);
    play(t, [&](Room& room) {
      deal(room);
      room.logic->addTriggerSkill(&after);
      // Given in every case, but it matters only in the third, where seat 3 turns its fire slash 9
      // into a nullification.
      seat(room, 2).addSkill(nullifyMaker);
      std::vector<Player*> all{&seat(room, 0), &seat(room, 1), &seat(room, 2)};
      RecordRef<CardUseRecord> use = room.asks().askToNullification(
          all, {.skill_name = "nullification", .pattern = "nullification"});
      // Ids start at one, so 0 can stand for no winner.
      EXPECT_EQ(use ? use->from->id() : 0, c.winner);
      if (use) {
        EXPECT_EQ(use->card->name, "nullification");
      }
    });
    EXPECT_EQ(trace, std::vector<std::string>{"qd.AfterAskForNullification"});
    // Also the seats that lost the race were asked, each exactly once.
    for (int id = 1; id <= 3; ++id) EXPECT_EQ(asked(t, id, "AskForUseCard").size(), 1U) << id;
  }
  // Nobody asked: only the after point.
  QdTest t(options<>(3));
  std::vector<std::string> trace;
  // This hook has to stay silent with an empty list of players, as there is nobody to open a play
  // request for.
  PointTrace handle(HandleAskForPlayCard(), trace);
  PointTrace after(AfterAskForNullification(), trace);
  play(t, [&](Room& room) {
    deal(room);
    room.logic->addTriggerSkill(&handle);
    room.logic->addTriggerSkill(&after);
    EXPECT_EQ(room.asks().askToNullification(
                  {}, {.skill_name = "nullification", .pattern = "nullification"}),
              nullptr);
  });
  EXPECT_EQ(trace, std::vector<std::string>{"qd.AfterAskForNullification"});
}

// Checks which cards the client may pick from. The candidates are the player's own cards that
// match the pattern and can be used now.
TEST_F(AskVirtual, RealCardOffersTheUsableCandidates) {
  struct Case {
    std::string what;
    Value pattern;
    std::optional<bool> notPassive;
    bool cancelable;
    size_t requests;
    Value offered;
  };
  // Card 10 belongs to seat 2 and is dropped from the first list. A jink is passive, so the second
  // case still asks, but offers nothing; if that request could not be cancelled, it would not be
  // sent at all, as the last case shows.
  const Case kCases[] = {
      {"a list of ids keeps the player's own", Value::list({1, 10}), {}, true, 1, Value::list({1})},
      {"a passive card is left out", Value("jink"), {}, true, 1, Value::list()},
      {"unless not_passive is off", Value("jink"), false, true, 1, Value::list({2})},
      {"nothing usable, not cancelable", Value("jink"), {}, false, 0, Value()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options<>(3));
    play(t, [&](Room& room) {
      deal(room);
      AskToUseRealCardParams params{.pattern = c.pattern, .cancelable = c.cancelable};
      // Tests whether the setting is present, not its value: false is the very value that has to
      // be passed on.
      if (c.notPassive) params.extra_data = Value::map({{"not_passive", *c.notPassive}});
      EXPECT_FALSE(room.asks().askToUseRealCard(seat(room, 0), params));
    });
    const std::vector<Value> sent = asked(t, 1, "AskForUseActiveSkill");
    ASSERT_EQ(sent.size(), c.requests);
    if (c.requests) {
      EXPECT_EQ(sent[0].at(3).get("cardIds"), c.offered);
    }
  }
}

TEST_F(AskVirtual, RealCardAnsweredOrForced) {
  // Answered: the card on the chosen target, used.
  {
    QdTest t(options<>(3));
    // The slash 1 aimed at seat 3, a choice the skill's own filters allow.
    QdTest::setNextReplies(t.connection(1), {QdTest::ReplyUseSkill("userealcard_skill", {3}, {1})});
    play(t, [&](Room& room) {
      deal(room);
      AskToUseRealCardParams params{.pattern = Value("slash")};
      std::optional<CardUseData> use = room.asks().askToUseRealCard(seat(room, 0), params);
      ASSERT_TRUE(use);
      EXPECT_EQ(use->card->id, 1);
      ASSERT_EQ(use->tos.size(), 1U);
      EXPECT_EQ(use->tos[0]->id(), 3);
      // By default such a use counts as an extra one, apart from the normal uses of the turn.
      EXPECT_TRUE(use->extraUse);
      EXPECT_NE(room.cards().getCardArea(1), CardArea::PlayerHand);
    });
  }
  // Not cancelable and timed out: the first card with a default target.
  {
    QdTest t(options<>(3));
    play(t, [&](Room& room) {
      deal(room);
      // Both 1 and 3 fit the pattern. With no answer prepared, the room must pick by itself and
      // takes card 1, the first, with one target.
      AskToUseRealCardParams params{
          .pattern = Value("slash,peach"), .cancelable = false, .skip = true};
      std::optional<CardUseData> use = room.asks().askToUseRealCard(seat(room, 0), params);
      ASSERT_TRUE(use);
      EXPECT_EQ(use->card->id, 1);
      EXPECT_EQ(use->tos.size(), 1U);
      EXPECT_EQ(room.cards().getCardArea(1), CardArea::PlayerHand) << "skip: not used";
    });
  }
}

TEST_F(AskVirtual, VirtualCardFallbackAndFakeSubcards) {
  // Two names, the second unusable; not cancelable and timed out: the first.
  {
    QdTest t(options<>(3));
    // Rules out slash for the whole card world while this game runs; it is cleared right after, as
    // the next block needs a usable slash.
    cardSkill.usable = [](const Player&, const Card& card) { return card.name != "slash"; };
    play(t, [&](Room& room) {
      deal(room);
      AskToUseVirtualCardParams params{
          .names = {"peach", "slash"}, .cancelable = false, .skip = true, .skill_name = "test"};
      std::optional<CardUseData> use = room.asks().askToUseVirtualCard(seat(room, 0), params);
      ASSERT_TRUE(use);
      EXPECT_EQ(use->card->name, "peach");
      EXPECT_EQ(use->card->skillName(), "test");
      EXPECT_EQ(use->tos.size(), 1U);
      // The missing prompt is built from the skill name and written back into the params.
      EXPECT_EQ(params.prompt, "#AskForUseVirtualCards:::test");
    });
    cardSkill.usable = nullptr;
    const std::vector<Value> sent = asked(t, 1, "AskForUseActiveSkill");
    ASSERT_EQ(sent.size(), 1U);
    // Only usable names can be chosen, while the full list still travels along, so the client
    // knows about slash as well.
    EXPECT_EQ(sent[0].at(3).get("choices"), Value::list({"peach"}));
    EXPECT_EQ(sent[0].at(3).get("all_choices"), Value::list({"peach", "slash"}));
  }
  // Two cards picked as fake sub-cards.
  {
    QdTest t(options<>(3));
    // Cards 1 and 3 are the two picked, and seat 2 is the target of the slash they stand for.
    QdTest::setNextReplies(t.connection(1), {QdTest::ReplyUseSkill("virtual_viewas", {2}, {1, 3})});
    play(t, [&](Room& room) {
      deal(room);
      AskToUseVirtualCardParams params{
          .names = {"slash"},
          .card_filter = {.min_num = 2, .max_num = 2, .fake_subcards = true},
          .skip = true};
      std::optional<CardUseData> use = room.asks().askToUseVirtualCard(seat(room, 0), params);
      ASSERT_TRUE(use);
      // The picked cards are noted apart from the real sub-cards, which stay empty, so the virtual
      // slash is not made of them.
      EXPECT_EQ(use->card->fake_subcards, (std::vector<int>{1, 3}));
      EXPECT_TRUE(use->card->subcards.empty());
      ASSERT_EQ(use->tos.size(), 1U);
      EXPECT_EQ(use->tos[0]->id(), 2);
    });
  }
}

// One game with three requests to seat 1: a free play, then two numbers. The first reply gives no
// use, the second names 99 for a range of 1 to 5, and the third request finds no reply left.
TEST_F(AskVirtual, PlayCardPatternAndNumbers) {
  QdTest t(options<>(3));
  QdTest::setNextReplies(
      t.connection(1),
      {Value(""),
       Value::map({{"card", Value::map({{"skill", "spin_skill"}, {"subcards", Value::list()}})},
                   {"targets", Value::list()},
                   {"interaction_data", 99}})});
  play(t, [&](Room& room) {
    deal(room);
    // This variable hides the fixture's play function for the rest of the callback.
    AskToPlayCardParams play;
    EXPECT_FALSE(room.asks().askToPlayCard(seat(room, 0), play));
    // The params start out empty, so the prompt seen here is the default the call wrote back.
    EXPECT_EQ(play.prompt, "#AskForPlayCard:::#AskForPlayCard");
    // A forged number and a time-out: numbers within the bounds.
    for (int round = 0; round < 2; ++round) {
      AskToNumberParams number{.min = 1, .max = 5};
      // Since the request cannot be cancelled, a number must come back in any case. The bounds
      // reach the widget through the extra data that spin reads, and the same bounds hold for the
      // fallback.
      std::optional<int64_t> n = room.asks().askToNumber(seat(room, 0), number);
      ASSERT_TRUE(n);
      EXPECT_GE(*n, 1);
      EXPECT_LE(*n, 5);
    }
  });
  const std::vector<Value> sent = asked(t, 1, "AskForUseCard");
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].at(3), Value(true)) << "always cancelable";
  const std::string pattern = sent[0].at(1).asText();
  // The 6 at the end is the crossbow that seat 1 has equipped in this layout.
  EXPECT_TRUE(pattern.ends_with("|^(6)")) << pattern;
  EXPECT_TRUE(pattern.starts_with("slash,")) << pattern;
  // One request per round: the forged number is replaced without asking again.
  EXPECT_EQ(asked(t, 1, "AskForUseActiveSkill").size(), 2U);
  const std::vector<Value> spins = asked(t, 1, "AskForUseActiveSkill");
  EXPECT_EQ(spins[0].at(2), Value(false)) << "no cancel";
}

}  // namespace
}  // namespace qd::testing
