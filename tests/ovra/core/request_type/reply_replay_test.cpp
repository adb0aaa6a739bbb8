// Replaying replies to "AskForUseActiveSkill": what is refused, and that
// every reply a handler builds by clicking comes back equal.
#include "ovra/core/request_type/reply_replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "framework/ui_emu/request_handler.h"
#include "ovra/core/card.h"
#include "ovra/core/skill_type/card_skill.h"
#include "tests/ovra/core/request_type/handler_fixture.h"

namespace qd::testing {
namespace {

constexpr std::string_view kAsk = "AskForUseActiveSkill";

// Turns ids into a list Value, in order and with repeats kept. They are 64-bit, so a test can also
// name an id too large for a card.
Value ids(std::vector<int64_t> list) {
  ValueList out(list.begin(), list.end());
  return Value(std::move(out));
}

// The subcards are taken as any Value, not as a list of ids, so that a test can put a text where
// the list belongs.
Value skillReply(std::string skill, Value subcards, Value targets = Value::list()) {
  return Value::map({{"card", Value::map({{"skill", std::move(skill)}, {"subcards", subcards}})},
                     {"targets", std::move(targets)}});
}

class ActiveReplay : public HandlerTest {
 protected:
  // The places matter to the refusals: 1, 2, 3 and 10 are in player 1's hand and 6 is his
  // equipment, while 7 is in another hand and 8 in the draw pile. Only the first five can be
  // discarded by player 1.
  ActiveReplay() {
    place(CardArea::PlayerHand, {1, 2, 3, 10}, &player(1));
    place(CardArea::PlayerEquip, {6}, &player(1));
    place(CardArea::PlayerHand, {7}, &player(2));
    place(CardArea::DrawPile, {8});
  }
  // Replays the reply as player 1 would send it. An empty result means accepted.
  std::optional<std::string> refusal(const Value& payload, const Value& reply) {
    return replayRefusal(*room, player(1), kAsk, payload, reply);
  }
};

TEST_F(ActiveReplay, RefusesWhatTheHandlerWouldNotBuild) {
  const Value discardAsk = request("discard_skill", false);
  // Lists player 3 alone, so player 2, though a real player in the room, is a target the request
  // does not offer.
  const Value chooseAsk =
      request("choose_players_skill", true, Value::map({{"targets", Value::list({3})}}));
  const Value numberAsk = request("number_skill");
  // Ten thousand times the same card. The expected reason names the field "subcards" and not a
  // card selected twice, so the list is turned down as a whole and not click by click.
  std::vector<int64_t> many(10000, 1);
  struct Case {
    std::string what;
    Value payload;
    Value reply;
    std::string reason;  // a part of the refusal's reason
  };
  Value withValue = skillReply("number_skill", Value::list());
  // The spinner of number_skill goes from 1 to 5, so 99 cannot come from it.
  withValue.asMap().set("interaction_data", 99);
  // The large id is 2^32 + 1 = 4294967297. Cut to 32 bits it would be 1, a card player 1 does
  // hold, so the expected text with the full number shows that the id is not narrowed before it is
  // looked up. For the five cards {1, 2, 3, 10, 6} the limit of two is reached after 2, so the
  // refusal names card 3.
  const Case kCases[] = {
      {"another seat's card", discardAsk, skillReply("discard_skill", ids({1, 7})),
       "CardItem 7 is not offered"},
      {"a draw-pile card", discardAsk, skillReply("discard_skill", ids({8, 1})),
       "CardItem 8 is not offered"},
      {"a card twice", discardAsk, skillReply("discard_skill", ids({1, 1})), "selected twice"},
      {"too few cards", discardAsk, skillReply("discard_skill", ids({1})), "not complete"},
      {"too many cards", discardAsk, skillReply("discard_skill", ids({1, 2, 3, 10, 6})),
       "CardItem 3 is not selectable"},
      {"a target not offered", chooseAsk,
       skillReply("choose_players_skill", Value::list(), ids({2})), "Photo 2 is not selectable"},
      {"a value the spinner cannot give", numberAsk, withValue, "cannot give"},
      {"another skill", discardAsk, skillReply("number_skill", Value::list()), "another skill"},
      {"a text for subcards", discardAsk, skillReply("discard_skill", "1,2"), "subcards"},
      {"negative ids", discardAsk, skillReply("discard_skill", ids({-1, -2})), "CardItem -1"},
      {"an id past the card range", discardAsk,
       skillReply("discard_skill", ids({int64_t{1} << 32 | 1, 2})),
       "CardItem 4294967297 is not offered"},
      {"ten thousand ids", discardAsk, skillReply("discard_skill", ids(many)), "subcards"},
      {"a card id for card", discardAsk, Value::map({{"card", 1}, {"targets", Value::list()}}),
       "card"},
      {"a text for targets", chooseAsk, skillReply("choose_players_skill", Value::list(), "3"),
       "targets"},
      {"not a map", discardAsk, Value(12), "not a map"},
  };
  // The same requests answered well are accepted.
  EXPECT_EQ(refusal(discardAsk, skillReply("discard_skill", ids({1, 6}))), std::nullopt);
  Value four = skillReply("number_skill", Value::list());
  four.asMap().set("interaction_data", 4);
  // The counterpart of the refused 99: the same reply with a value inside the range passes, so the
  // refusal is about the value and not about the field being there.
  EXPECT_EQ(refusal(numberAsk, four), std::nullopt);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> reason = refusal(c.payload, c.reply);
    // Stops the test before the reason is dereferenced.
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
  }
}

// The replay of cards and players named by the reply gets, word for word,
// the verdict of clicking them on a full screen, including where choosing a
// player drops a chosen card and the later players' flags were brought up
// to date before the drop.
TEST_F(ActiveReplay, ANamedSelectionGetsTheVerdictOfTheFullScreen) {
  // Takes the list by value, so it works for the spans handed to the hooks as well as for vectors.
  auto has = [](auto list, auto id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  ScriptedActive mixed("mixed_skill");
  mixed.max_card_num = 2;
  mixed.max_target_num = 2;
  mixed.include_equip = true;
  // Own cards, two at most; card 1 not once player 3 is chosen.
  mixed.cards = [has](const Player& p, int id, std::span<const int> sel,
                      std::span<const int64_t> targets) {
    const auto own = p.getCardIds({PlayerCardArea::Hand, PlayerCardArea::Equip});
    // With cards {1, 2} and target 3, both cards are chosen first; then player 3 makes card 1 fail
    // and only card 2 is left. With card 1 alone nothing is left, and the choice is no longer
    // complete.
    return sel.size() < 2 && has(own, id) && !(id == 1 && has(targets, int64_t{3}));
  };
  // Others, two at most; with card 1 chosen, player 2 not as the second.
  mixed.players = [has](const Player& p, const Player& to, std::span<const int64_t> sel,
                        std::span<const int> cards) {
    // For card 1 and targets {3, 2} this depends on timing: player 2 fails while card 1 is chosen,
    // yet would pass once player 3 has dropped it. The replay must give player 2 the same flag as
    // the screen does.
    return to.id() != p.id() && sel.size() < 2 && !(has(cards, 1) && to.id() == 2 && !sel.empty());
  };
  // Needs at least one card and one target, so the empty entries of both lists below end as
  // incomplete choices.
  mixed.ok = [](const Player&, std::span<const int64_t> sel, std::span<const int> cards) {
    return !cards.empty() && !sel.empty();
  };
  engine.addSkill(&mixed);
  const Value payload = request("mixed_skill");

  // The reference verdict, made by clicking on a fresh handler. Its texts are those of the replay,
  // since the results are compared whole.
  auto onFullScreen = [&](const Targets& cards,
                          const Targets& targets) -> std::optional<std::string> {
    std::unique_ptr<ReqActiveSkill> h = open(payload);
    // Missing, disabled and already selected are tested in this order, and the first that applies
    // gives the text. The click happens only when none does.
    auto pick = [&](std::string_view kind, int64_t id) -> std::optional<std::string> {
      const std::string named = std::string(kind) + " " + std::to_string(id);
      const Item* item = h->scene().item(kind, id);
      if (!item) return named + " is not offered";
      if (!item->enabled()) return named + " is not selectable";
      if (item->selected()) return named + " is selected twice";
      click(*h, kind, id);
      return std::nullopt;
    };
    for (int64_t id : cards)
      if (auto refused = pick("CardItem", id)) return refused;
    for (int64_t id : targets)
      if (auto refused = pick("Photo", id)) return refused;
    if (!h->feasible()) return "the choice is not complete";
    const Value built = h->doOKButton();
    // A complete choice can still differ from the reply, because a later click may have dropped an
    // earlier card: cards {1, 2} with target 3 would build a reply with card 2 alone. The lists
    // are compared in order.
    if (built.get("card").get("subcards") != ids(cards))
      return "the cards chosen are not the reply's";
    if (built.get("targets") != ids(targets)) return "the targets are not the reply's";
    return std::nullopt;
  };
  // Chosen for the edges of the filter: both orders of a pair, equipment before a hand card, a
  // repeated card, a card in another hand, and a third card over the limit.
  const std::vector<Targets> kCards = {{},     {1},    {2}, {1, 2},   {2, 1},
                                       {6, 2}, {1, 1}, {7}, {1, 2, 3}};
  const std::vector<Targets> kTargets = {{}, {2}, {3}, {2, 3}, {3, 2}, {1}, {2, 2}, {4}};
  int accepted = 0;
  for (const Targets& cards : kCards) {
    for (const Targets& targets : kTargets) {
      SCOPED_TRACE("cards " + ids(cards).toDebugString() + " targets " +
                   ids(targets).toDebugString());
      const std::optional<std::string> expected = onFullScreen(cards, targets);
      // Crosses each card list with each target list. Agreement is required for acceptance too,
      // where both sides are empty.
      EXPECT_EQ(refusal(payload, skillReply("mixed_skill", ids(cards), ids(targets))), expected);
      // Adds one when there is no refusal. By the filters, card 2 alone gives four such rounds,
      // with targets {2}, {3}, {2, 3} and {3, 2}.
      accepted += !expected;
    }
  }
  // The grid holds accepted replies, not only refusals.
  EXPECT_GT(accepted, 3);
}

TEST_F(ActiveReplay, AFailingHookIsARefusalAndTheRoomIsLeftAsItWas) {
  // The hook throws as soon as the handler asks about a card, so the replay is interrupted in the
  // middle of its work and still has to put the room back.
  scripted.cards = [](const Player&, int, std::span<const int>, std::span<const int64_t>) -> bool {
    throw Error("hook broke");
  };
  // With a sink in the room, opening this skill's handler normally counts a use and sends a sound
  // event. Both are switched on here so that the zero checks below can fail.
  scripted.click_count = true;
  struct Sink : UiSink {
    int sent = 0;
    void notifyUI(std::string_view, const Value&) override { ++sent; }
  } sink;
  room->uiSink = &sink;
  auto previous = std::make_unique<ReqActiveSkill>(*room, player(1), request("discard_skill"));
  // Kept because the room takes over the handler on the next line. The pointer is used for
  // comparison only.
  ReqActiveSkill* before = previous.get();
  room->setCurrentRequestHandler(std::move(previous));
  room->currentResponsePattern = "slash";
  // Differs from the extra data of the request replayed below. Were the state left as the replay
  // set it, the comparison would see "skillName" in place of "kept".
  room->skill_request_states["scripted_skill"].extra_data = Value::map({{"kept", true}});

  const std::optional<std::string> reason =
      refusal(request("scripted_skill", true, Value::map({{"skillName", "x"}})),
              skillReply("scripted_skill", ids({1})));
  ASSERT_TRUE(reason);
  EXPECT_NE(reason->find("hook broke"), std::string::npos);
  EXPECT_EQ(room->current_request_handler(), before);
  EXPECT_EQ(room->currentResponsePattern, std::optional<std::string>("slash"));
  // The subscript would make a new entry if the old one were gone, but its extra data would not
  // hold "kept", so a lost state fails here as well.
  EXPECT_EQ(room->skill_request_states["scripted_skill"].extra_data, Value::map({{"kept", true}}));
  EXPECT_EQ(room->uiSink, &sink);
  EXPECT_EQ(sink.sent, 0);
  EXPECT_EQ(player(1).usedSkillTimes("scripted_skill", HistoryScope::Game), 0);
  // The sink is a local of this test, so the room must let go of it before the test ends.
  room->uiSink = nullptr;
  room->setCurrentRequestHandler(nullptr);
  scripted.click_count = false;
}

TEST_F(ActiveReplay, EveryClickedReplyIsAcceptedAndComesBackEqual) {
  OfferedNameViewAs offered("offered");
  offered.sub_data = std::vector<std::string>{"slash", "jink"};
  OtherPlayerCardSkill cardSkill("any_target_skill");
  // Gives each card type a skill that needs exactly one other player. The jink made in the second
  // choice thus has a target to click, whatever its own skill would ask.
  for (auto& [name, kind] : engine.all_card_types) kind->skill = &cardSkill;
  engine.addSkill(&offered);
  place(CardArea::DiscardPile, {4, 5});
  ScriptedActive piles("piles_skill");
  piles.expand_pile = std::vector<int>{4, 5};
  piles.max_card_num = 2;
  piles.cards = [](const Player&, int, std::span<const int> sel, std::span<const int64_t>) {
    return sel.size() < 2;
  };
  engine.addSkill(&piles);
  // The fixture's number skill takes no cards. Allowing one puts a widget value and a card into
  // the same reply.
  number.max_card_num = 1;
  number.cards = [](const Player&, int id, std::span<const int>, std::span<const int64_t>) {
    return id != 10;
  };

  using Clicks = std::function<void(ReqActiveSkill&)>;
  struct Case {
    std::string what;
    Value payload;
    Clicks clicks;
  };
  const Case kCases[] = {
      {"discard", request("discard_skill", false),
       [](ReqActiveSkill& h) {
         // Equipment first, then a hand card: the reply keeps the click order, and the replay has
         // to return {6, 2} and not a sorted list.
         click(h, "CardItem", 6);
         click(h, "CardItem", 2);
       }},
      {"choose players",
       request("choose_players_skill", true, Value::map({{"targets", Value::list({2, 3})}})),
       [](ReqActiveSkill& h) { click(h, "Photo", 3); }},
      {"a widget value", request("number_skill"),
       [](ReqActiveSkill& h) {
         // The value is chosen before the card, because a click on the widget makes the handler
         // select its cards again.
         h.update("Interaction", "1", "click", 4);
         click(h, "CardItem", 3);
       }},
      {"cards of the discard pile", request("piles_skill"),
       [](ReqActiveSkill& h) {
         // One card of the expanded pile and one of the hand, so both sources appear in one reply.
         click(h, "CardItem", 5);
         click(h, "CardItem", 1);
       }},
      {"a second choice", request("offered"),
       [this](ReqActiveSkill& h) {
         click(h, "CardItem", 2);
         // This first OK gives no reply; it moves the handler on to the second choice, where the
         // offered cards appear.
         h.doOKButton();
         // The offered cards are virtual and get their ids from the room, so the id is looked up
         // and not written down. Index 1 is the jink, the second name in sub_data.
         click(h, "CardItem", room->cards().getVirtCardId(*h.subCards()[1]));
         click(h, "Photo", 3);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The hook of choose_players_skill reads its list of players from this state. Without it no
    // player could be clicked. For the other cases the entry is set too but not used by their
    // skills.
    room->skill_request_states["choose_players_skill"].extra_data =
        c.payload.at(3);  // as the robot's guard leaves it while it clicks
    auto h = open(c.payload);
    c.clicks(*h);
    ASSERT_TRUE(h->feasible());
    const Value built = h->doOKButton();
    ASSERT_TRUE(built.isMap());
    h.reset();
    // Takes away the extra data set above, so the replay has to supply it from the payload.
    room->skill_request_states.clear();
    ReplayResult result = replayReply(*room, player(1), kAsk, c.payload, built);
    if (auto* refused = std::get_if<ReplayRefusal>(&result)) FAIL() << refused->reason;
    const Value& back = std::get<Value>(result);
    EXPECT_EQ(back.get("card"), built.get("card"));
    EXPECT_EQ(back.get("targets"), built.get("targets"));
    EXPECT_EQ(back.get("interaction_data"), built.get("interaction_data"));
    // Compares how many card objects there are, not the objects themselves; the card, targets and
    // widget value above are compared in full.
    EXPECT_EQ(back.get("card_objs").size(), built.get("card_objs").size());
  }
  EXPECT_EQ(
      std::get<Value>(replayReply(*room, player(1), kAsk, request("discard_skill"), "__cancel")),
      Value("__cancel"));
}

}  // namespace
}  // namespace qd::testing
