// The single-target tricks in play: whom dismantlement, snatch, duel and
// collateral may aim at, what their effects take, hand over or deal, a
// target emptied before the effect, and nullifications answering
// nullifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "tests/ovra/server/events/card_move_fixture.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace qd::testing {
namespace {

using Ids = std::vector<int64_t>;
using SingleTricks = CardScene;

// Checks the single-target tricks against a scripted room at three depths: asking a card's skill
// whom it may aim at, running one effect by itself through effectOn, and playing a whole use
// through useCard. Replies are queued before the trick runs, and the checks then read hands, hp,
// the questions the room recorded and the packets each connection got. MoveLog keeps the card
// moves so that their reason, visibility and proposer can be checked too. The tricks are virtual
// cards, so playing one costs no card from anybody's hand.
std::shared_ptr<Card> virtualCard(std::string_view name) {
  return rulesetEngine().cloneCard(name, std::nullopt, std::nullopt);
}

// Whether a "MoveCards" packet the connection got names the card.
bool movesNamed(const FakeServerPlayer& connection, int id) {
  // A std::function, because the lambda calls itself by name to walk nested lists and maps. Any
  // integer equal to the id counts, at any depth, so pick an id that no seat number in the packet
  // can equal. Map keys are not looked at.
  std::function<bool(const Value&)> holds = [&](const Value& v) {
    if (v.isInt()) return v.asInt() == id;
    if (v.isList())
      for (const Value& e : v.asList())
        if (holds(e)) return true;
    if (v.isMap())
      for (const auto& [key, e] : v.asMap())
        if (holds(e)) return true;
    return false;
  };
  for (const Value& v : packetsOf(connection, "MoveCards"))
    if (holds(v)) return true;
  return false;
}

// The moves of every batch, as they ended.
struct MoveLog {
  std::vector<MoveCardsData> moves;
  // The hook's lambda captures this, so the log must stay where it was built; a copy would still
  // write into the first object's moves.
  MoveHook hook{"fixture_move_log", AfterCardsMove(), [this](CardsMoveBatch& batch) {
                  moves.insert(moves.end(), batch.moves.begin(), batch.moves.end());
                }};
  // The last move of the skill.
  const MoveCardsData* last(std::string_view skill) const {
    // Walks from the newest move back. The result points into moves, so it holds only until
    // another batch is appended. A null return means that the skill moved nothing while the hook
    // was installed.
    for (auto it = moves.rbegin(); it != moves.rend(); ++it)
      if (it->skillName == std::optional<std::string>(std::string(skill))) return &*it;
    return nullptr;
  }
};

// Runs the trick's effect from seat 1 on the target, with the use's extra
// data.
void effectOn(ScriptedRoom& room, std::string_view trick, Player& to, Value extra = Value::map(),
              std::optional<int> responseTimes = std::nullopt) {
  // Goes straight to the effect, skipping target choice and the rest of a use, so a trick can be
  // run on somebody whom its filter would refuse.
  CardEffectData effect{.from = &seat(room, 1), .card = virtualCard(trick), .to = &to};
  effect.tos = {&to};
  // A Value map is shared, not cloned, when passed along: a test that keeps its own handle on
  // extra can read afterwards what the effect wrote into it.
  effect.extra_data = std::move(extra);
  // The count applies to the target alone. Without it the effect keeps its default, which for a
  // duel is one slash per turn.
  if (responseTimes) effect.setResponseTimes(*responseTimes, &to);
  room.uses().doCardEffect(makeRecord<CardEffectRecord>(std::move(effect)));
}

TEST_F(SingleTricks, WhomEachTrickMayAimAt) {
  QdTest t(options(4));
  play(t, [&](ScriptedRoom& room) {
    // Seat 2 at distance 1 and seat 3 at distance 2 hold cards; seat 4, at
    // distance 1, holds none.
    give(room, seat(room, 2), {46});
    give(room, seat(room, 3), {47});
    struct Case {
      const char* trick;
      Value extra;
      Ids targets;
    };
    // Snatch needs a card to take and distance 1, and the bypass flag lifts only the distance, so
    // seat 3 joins while empty-handed seat 4 stays out. Dismantlement drops the distance rule but
    // still needs a card, and duel needs neither.
    const Case kCases[] = {
        {"snatch", Value(), {2}},
        {"snatch", Value::map({{"bypass_distances", true}}), {2, 3}},
        {"dismantlement", Value(), {2, 3}},
        {"duel", Value(), {2, 3, 4}},
    };
    Player& a = seat(room, 1);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.trick);
      const auto card = virtualCard(c.trick);
      Ids got;
      // The loop starts with seat 1, the user, so each row also shows that nobody may aim these
      // tricks at himself.
      for (int64_t id = 1; id <= 4; ++id)
        if (card->getSkill(&a)->targetFilter(a, seat(room, id), {}, {}, *card, c.extra))
          got.push_back(id);
      EXPECT_EQ(got, c.targets);
      // With one target already selected a second is refused. The duel row shows it best: seat 4
      // passes there when nothing is selected.
      const Ids one = {got.front()};
      EXPECT_FALSE(card->getSkill(&a)->targetFilter(a, seat(room, 4), one, {}, *card, c.extra));
    }
  });
}

TEST_F(SingleTricks, SnatchTakesTheCardFaceDown) {
  MoveLog log;  // outlives the room that hooks it
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    // 46 is the only card seat 2 holds, so the pick can fall on nothing else and no reply has to
    // be scripted.
    give(room, b, {46});
    // Cleared after the deal and before the use, so that the packets searched at the end come from
    // the snatch and not from giving 46 to seat 2.
    t.connection(1).clearRecords();
    t.connection(3).clearRecords();
    room.logic->addTriggerSkill(&log.hook);
    CardUseData use{.from = &a, .card = virtualCard("snatch"), .extra_data = Value::map()};
    use.addTarget(b);
    room.uses().useCard(use);
    EXPECT_EQ(hand(a), std::vector<int>{46});
    EXPECT_TRUE(b.isAllNude());
    const MoveCardsData* taken = log.last("snatch_skill");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->moveReason, ReasonPrey);
    EXPECT_EQ(taken->moveVisible, std::optional<bool>(false));
    EXPECT_EQ(taken->proposer, &a);
    // Every effect of the use shares the use's extra data.
    EXPECT_EQ(use.extra_data.get("snatch_card"), Value(int64_t{46}));
  });
  // The taker learns which card he got, while the bystander's packets must not give the id away.
  EXPECT_TRUE(movesNamed(t.connection(1), 46));
  EXPECT_FALSE(movesNamed(t.connection(3), 46));
}

TEST_F(SingleTricks, DismantlementDiscardsTheChosenCard) {
  QdTest t(options(3));
  // The answer is queued before the room starts, ready for when the effect asks. Seat 2 will hold
  // two cards, so naming 47, the second, shows that the reply decides and not the order in the
  // hand.
  QdTest::setNextReplies(t.connection(1), {Value(int64_t{47})});
  play(t, [&](ScriptedRoom& room) {
    Player& b = seat(room, 2);
    give(room, b, {46, 47});
    const Value extra = Value::map();
    effectOn(room, "dismantlement", b, extra);
    EXPECT_EQ(hand(b), std::vector<int>{46});
    EXPECT_EQ(room.cards().getCardArea(47), CardArea::DiscardPile);
    EXPECT_EQ(extra.get("dismantlement_card"), Value(int64_t{47}));
  });
}

TEST_F(SingleTricks, ATargetEmptiedBeforeTheEffectLosesNothing) {
  for (const char* trick : {"dismantlement", "snatch"}) {
    SCOPED_TRACE(trick);
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      const Value extra = Value::map();
      // The target filter turns down a seat without cards, so only a direct effect reaches this
      // state, as when the cards left between aiming and effect.
      effectOn(room, trick, seat(room, 2), extra);
      EXPECT_TRUE(hand(seat(room, 1)).empty());
      EXPECT_TRUE(extra.get("dismantlement_card").isNil());
      EXPECT_TRUE(extra.get("snatch_card").isNil());
    });
    // The user is not even asked to choose, since there is nothing to choose from.
    EXPECT_TRUE(t.connection(1).requests().empty());
  }
}

TEST_F(SingleTricks, DuelEndsWithTheFirstWhoFails) {
  struct Case {
    const char* what;
    std::vector<Reply> replies;
    std::optional<int> targetTimes;
    int userHp, targetHp;
    std::vector<std::string> prompts;
  };
  // Both seats hold a slash in every case; a seat fails when no reply is scripted for it. In the
  // last case seat 2 plays 1, seat 1 plays 2 and seat 2 is asked again without a reply, which
  // makes three prompts and takes him from 4 hp to 3. When two slashes are wanted, the prompt
  // counts them as 1:2 and 2:2.
  const std::vector<Case> cases = {
      {"the target has no slash", {}, std::nullopt, 4, 3, {""}},
      {"the user has none", {{.who = 2, .card = 1}}, std::nullopt, 3, 4, {"", ""}},
      {"two asked of the target, one given",
       {{.who = 2, .card = 1}},
       2,
       4,
       3,
       {"#AskForResponseMultiCard:::slash:1:2", "#AskForResponseMultiCard:::slash:2:2"}},
      {"both answer once, then the target fails",
       {{.who = 2, .card = 1}, {.who = 1, .card = 2}},
       std::nullopt,
       4,
       3,
       {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      give(room, seat(room, 1), {2});
      give(room, seat(room, 2), {1});
      room.replies.assign(c.replies.begin(), c.replies.end());
      effectOn(room, "duel", seat(room, 2), Value::map(), c.targetTimes);
      EXPECT_EQ(seat(room, 1).hp(), c.userHp);
      EXPECT_EQ(seat(room, 2).hp(), c.targetHp);
      EXPECT_EQ(room.prompts("AskForResponseCard"), c.prompts);
      // The target answers first.
      ASSERT_FALSE(room.asked.empty());
      EXPECT_EQ(room.asked[0].players, Ids{2});
      for (const auto& asked : room.asked) EXPECT_EQ(asked.pattern, "slash");
    });
  }
}

TEST_F(SingleTricks, DuelWhoseTurnPassedToADeadResponderHurtsNobody) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    give(room, seat(room, 2), {1});
    // The reply's then step marks seat 1 dead just as the turn would pass to him. The duel stops
    // there: one question in all, and no damage to either side.
    room.replies.push_back({.who = 2, .card = 1, .then = [&] { seat(room, 1).setDead(true); }});
    effectOn(room, "duel", seat(room, 2));
    EXPECT_EQ(seat(room, 1).hp(), 4);
    EXPECT_EQ(seat(room, 2).hp(), 4);
    EXPECT_EQ(room.asked.size(), 1u);
  });
}

TEST_F(SingleTricks, CollateralTargetsAWielderAndAVictimInHisRange) {
  QdTest t(options(4));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    give(room, b, {90});
    CardUseData equip{.from = &b, .card = ScriptedRoom::realCard(90)};
    equip.addTarget(b);
    room.uses().useCard(equip);
    ASSERT_EQ(b.getCardIds(PlayerCardArea::Equip), std::vector<int>{90});

    const auto card = virtualCard("collateral");
    const CardSkill& skill = *card->getSkill(&a);
    // Answers which seats may be picked next, given those picked so far. The first pick must wield
    // a weapon, the second must be in that wielder's range and may be the user himself, and a
    // third is refused.
    auto selectable = [&](const Ids& selected) {
      Ids out;
      for (int64_t id = 1; id <= 4; ++id)
        if (skill.targetFilter(a, seat(room, id), selected, {}, *card, Value())) out.push_back(id);
      return out;
    };
    EXPECT_EQ(selectable({}), Ids{2});
    // The crossbow reaches 1: seats 1 and 3, not seat 4.
    EXPECT_EQ(selectable({2}), (Ids{1, 3}));
    EXPECT_EQ(selectable({2, 3}), Ids{});
    EXPECT_EQ(skill.prompt(a, {}, {}, Value()), "#collateral_skill");
    const Ids one = {2}, two = {2, 3};
    EXPECT_EQ(skill.prompt(a, {}, one, Value()), "#collateral_skill1:2");
    EXPECT_EQ(skill.prompt(a, {}, two, Value()), "#collateral_skill2:2:3");
  });
}

TEST_F(SingleTricks, CollateralSlashesTheVictimOrHandsTheWeaponsOver) {
  struct Case {
    const char* what;
    bool slashes;
    bool userDead;
    bool withVictim = true;
  };
  const Case kCases[] = {
      {"declines", false, false},
      {"slashes", true, false},
      {"no victim", false, false, false},
      {"the user is dead", false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MoveLog log;  // outlives the room that hooks it
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      Player& v = seat(room, 3);
      give(room, b, {90, 1});
      CardUseData equip{.from = &b, .card = ScriptedRoom::realCard(90)};
      equip.addTarget(b);
      room.uses().useCard(equip);
      if (c.slashes) room.replies.push_back({.who = 2, .card = 1, .targets = {3}});
      // Set only after the weapon is in place and before the trick, so that the death touches
      // nothing but the collateral. The hook likewise goes in after the equipping, whose moves
      // stay out of the log.
      a.setDead(c.userDead);
      room.logic->addTriggerSkill(&log.hook);

      CardUseData use{.from = &a, .card = virtualCard("collateral")};
      use.addTarget(b);
      if (c.withVictim) use.addTarget(v);
      if (c.userDead) {
        // A dead user's use never starts: run its effect alone.
        CardEffectData effect{.from = &a, .card = use.card, .to = &b};
        effect.subTargets = {&v};
        effect.card->getSkill(&a)->onEffect(room, effect);
      } else {
        // The victim is added as a second target, but the use files him under the wielder: tos
        // ends with seat 2 alone and seat 3 is found through getSubTos.
        room.uses().useCard(use);
        ASSERT_EQ(use.tos.size(), 1u);
        EXPECT_EQ(use.tos[0], &b);
        EXPECT_EQ(use.getSubTos(b).size(), c.withVictim ? 1u : 0u);
      }
      // The weapon changes hands when the wielder does not slash, be it by declining or for want
      // of a victim, and it lands in the user's hand, not his equipment area. A dead user gets
      // nothing.
      const bool handed = !c.slashes && !c.userDead;
      EXPECT_EQ(hand(a), handed ? std::vector<int>{90} : std::vector<int>{});
      const MoveCardsData* given = log.last("collateral_skill");
      ASSERT_EQ(given != nullptr, handed);
      if (given) {
        EXPECT_EQ(given->moveReason, ReasonGive);
        EXPECT_EQ(given->moveVisible, std::optional<bool>(true));
        EXPECT_EQ(given->proposer, &b);
      }
      EXPECT_EQ(v.hp(), c.slashes ? 3 : 4);
      if (c.withVictim && !c.userDead) {
        ASSERT_EQ(room.asked.size(), c.slashes ? 2u : 1u);  // then the victim's jink
        EXPECT_EQ(room.asked[0].players, Ids{2});
        EXPECT_EQ(room.asked[0].prompt, "#collateral-slash:1:3");
        EXPECT_EQ(room.asked[0].pattern, "slash");
        // The wielder may not pick somebody else: the request itself binds the slash to seat 3 and
        // lifts the limit on slashes per phase.
        EXPECT_EQ(room.asked[0].extra.get("must_targets"), Value::list({int64_t{3}}));
        EXPECT_EQ(room.asked[0].extra.get("bypass_times"), Value(true));
      }
      // The forced slash leaves the wielder's limit unspent.
      EXPECT_EQ(b.usedCardTimes("slash", HistoryScope::Phase), 0);
    });
  }
}

TEST_F(SingleTricks, NullificationChains) {
  struct Case {
    const char* what;
    std::vector<Reply> replies;
    int targetHp;
    size_t emptyRequests;
  };
  // Seat 2 holds 74, seat 3 holds 75, seat 1 holds 76; the target has no
  // slash, so a duel that takes effect costs him 1 hp.
  const std::vector<Case> cases = {
      {"none", {}, 3, 0},
      {"one", {{.who = 2, .card = 74}}, 4, 1},
      {"two", {{.who = 2, .card = 74}, {.who = 3, .card = 75}}, 3, 2},
      {"three", {{.who = 2, .card = 74}, {.who = 3, .card = 75}, {.who = 1, .card = 76}}, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      give(room, seat(room, 1), {76});
      give(room, seat(room, 2), {74});
      give(room, seat(room, 3), {75});
      room.replies.assign(c.replies.begin(), c.replies.end());
      CardUseData use{.from = &seat(room, 1), .card = virtualCard("duel")};
      use.addTarget(seat(room, 2));
      room.uses().useCard(use);
      EXPECT_EQ(seat(room, 2).hp(), c.targetHp);
      const std::vector<std::string> prompts = room.prompts("AskForNullification");
      ASSERT_FALSE(prompts.empty());
      EXPECT_EQ(prompts[0], "#AskForNullification::2:duel");
      // The first question concerns the duel on seat 2, each later one the nullification just
      // played. Three replies use up all three held cards, so there is no fourth question.
      for (size_t i = 1; i < prompts.size(); ++i)
        EXPECT_TRUE(prompts[i].ends_with("::nullification")) << prompts[i];
      // Each effect's step asks once.
      EXPECT_EQ(prompts.size(), std::min<size_t>(c.replies.size() + 1, 3));
    });
    size_t empty = 0;
    // Adds 1 for each match. The count for seat 1 grows with the replies of seats 2 and 3, but not
    // with his own third one.
    for (const auto& request : t.connection(1).requests())
      empty += request.command == "EmptyRequest";
    EXPECT_EQ(empty, c.emptyRequests);
  }
}

}  // namespace
}  // namespace qd::testing
