// The maneuvering card skills in played scenes: the elemental slashes'
// shared limit, prompts and natures; the analeptic's drink and rescue; iron
// chain and its recasting; fire attack with its request rewrites; supply
// shortage in a judge phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "ovra/core/events/death.h"
#include "packages/maneuvering/pkg/skills/fire_attack.h"
#include "tests/packages/maneuvering/maneuvering_scene.h"

namespace qd::testing {
namespace {

using Ids = std::vector<int>;
using Lines = std::vector<std::string>;
using ManeuveringCards = CardScene;

// Looks the card up by id and hands back the skill it has for this player. Both pointers are
// dereferenced unchecked, so the id must name a card that has a skill.
const CardSkill& skillOf(int id, const Player& player) {
  return *rulesetEngine().getCardById(id)->getSkill(&player);
}

// One more target for every slash.
class OneMoreSlashTarget : public TargetModSkill {
 public:
  OneMoreSlashTarget() : TargetModSkill("fixture_one_more_slash_target") {}
  // Matches on trueName, so one check covers the plain, thunder and fire slash. A query without a
  // card gets no extra target.
  int getExtraTargetNum(const Player&, const Skill&, const Card* card) const override {
    return card && card->trueName == "slash" ? 1 : 0;
  }
};

// Only the first slash of each pair is played. The second stays in hand and is merely asked about,
// so its refusals come from the limit and not from a missing card.
TEST_F(ManeuveringCards, ElementalSlashesDealTheirNatureAndShareTheSlashLimit) {
  struct Case {
    const char* what;
    int first, second;
    // The line expected from the damage log: "1>2 1 thunder" means seat 1 hits seat 2 for 1
    // thunder damage.
    const char* firstDamage;
  };
  const Case kCases[] = {
      {"thunder then slash", kThunderSlash, kSlash, "1>2 1 thunder"},
      {"slash then fire", kSlash, kFireSlash, "1>2 1 normal"},
      {"fire then thunder", kFireSlash, kThunderSlash, "1>2 1 fire"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Declared before the test room because the room keeps a pointer to its hook; locals die in
    // reverse order, so the log outlives its user.
    NatureLog log;
    QdTest t(options(2));
    play(t, [&](ScriptedRoom& room) {
      room.logic->addTriggerSkill(&log.hook);
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      give(room, a, {c.first, c.second});
      const Card& second = *engine().getCardById(c.second);
      // The baseline: both the use check and the target filter accept the first slash. Without it,
      // the refusals below could have some other cause.
      ASSERT_TRUE(a.canUse(*engine().getCardById(c.first)));
      ASSERT_TRUE(
          skillOf(c.first, a).targetFilter(a, b, {}, {}, *engine().getCardById(c.first), Value()));
      useCard(room, a, c.first, {&b});
      EXPECT_EQ(log.lines, Lines{c.firstDamage});
      // One slash per play phase, whatever its nature; a bypass lifts it.
      EXPECT_FALSE(a.canUse(second));
      EXPECT_FALSE(skillOf(c.second, a).targetFilter(a, b, {}, {}, second, Value()));
      EXPECT_TRUE(a.canUse(second, Value::map({{"bypass_times", true}})));
      // The count is kept under the shared name "slash", even where the card used was a thunder or
      // fire slash. It stays at 1 because asking about the second card is not a use.
      EXPECT_EQ(a.usedCardTimes("slash", HistoryScope::Phase), 1);
    });
  }
}

TEST_F(ManeuveringCards, ElementalSlashPromptsNameTheTargetsAllowed) {
  // Must outlive the room, which is given its address below, so it is declared first.
  OneMoreSlashTarget more;
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    const int thunder[] = {kThunderSlash};
    const int fire[] = {kFireSlash};
    // With a single target allowed, the prompt is the bare key and carries no fields.
    EXPECT_EQ(skillOf(kThunderSlash, a).prompt(a, thunder, {}, Value()), "#thunder__slash_skill");
    EXPECT_EQ(skillOf(kFireSlash, a).prompt(a, fire, {}, Value()), "#fire__slash_skill");
    room.addStatusSkill(&more);
    // The limit is now 1 + 1 = 2, which selects the "_multi" key. Fields after the key are split
    // by colons in the order source, target, argument, so ":::2" leaves the first two empty and
    // fills %arg with 2.
    EXPECT_EQ(skillOf(kThunderSlash, a).prompt(a, thunder, {}, Value()),
              "#thunder__slash_skill_multi:::2");
    EXPECT_EQ(skillOf(kFireSlash, a).prompt(a, fire, {}, Value()), "#fire__slash_skill_multi:::2");
  });
}

TEST_F(ManeuveringCards, ADrinkGoesIntoTheNextSlashOnceATurn) {
  QdTest t(options(2));
  play(t, [&](ScriptedRoom& room) {
    takeInGlobalSkills(room);
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    give(room, a, {kAnaleptic, kAnaleptic2, kSlash});
    const Card& drink = *engine().getCardById(kAnaleptic);
    EXPECT_EQ(skillOf(kAnaleptic, a).prompt(a, {}, {}, Value()), "#analeptic_skill");
    // The same card asks with the peach's prompt when the extra data marks the use as a recovery.
    EXPECT_EQ(skillOf(kAnaleptic, a).prompt(a, {}, {}, Value::map({{"analepticRecover", true}})),
              "#peach_skill");
    ASSERT_TRUE(a.canUse(drink));
    useCard(room, a, kAnaleptic, {&a});
    EXPECT_EQ(a.drank(), 1);
    // The second of the turn needs a bypass.
    const Card& again = *engine().getCardById(kAnaleptic2);
    EXPECT_FALSE(a.canUse(again));
    EXPECT_TRUE(a.canUse(again, Value::map({{"bypass_times", true}})));
    // Remembered so that the check after the slash counts only the notice sent when the drink is
    // used up.
    const int before = notified(t.connection(2), "drank");
    EXPECT_GE(before, 1);
    const CardUseData hit = useCard(room, a, kSlash, {&b}, Value::map());
    // The slash deals 1 plus 1 for the drink, taking the target from 4 to 2.
    EXPECT_EQ(b.hp(), 2);
    EXPECT_EQ(a.drank(), 0);
    EXPECT_EQ(hit.additionalDamage, 1);
    // The use also records how many drinks went into it, apart from the player's own counter,
    // which is already back to 0.
    EXPECT_EQ(hit.extra_data.get("drankBuff"), Value(int64_t{1}));
    EXPECT_EQ(notified(t.connection(2), "drank"), before + 1);
  });
}

TEST_F(ManeuveringCards, AnExtraDrinkAndTheTurnEndPourItAway) {
  QdTest t(options(2));
  play(t, [&](ScriptedRoom& room) {
    takeInGlobalSkills(room);
    Player& a = seat(room, 1);
    give(room, a, {kAnaleptic});
    useCard(room, a, kAnaleptic, {&a}, Value::map({{"additionalDrank", 2}}));
    // The drink itself counts 1 and the extra data adds 2.
    EXPECT_EQ(a.drank(), 3);
    // Unused by the turn's end, it is gone; so is the turn's count.
    room.flow().playTurn(a, "game_rule", std::vector<Phase>{}, Value());
    // The turn was played with an empty phase list, so no slash in a play phase can have used up
    // the drink.
    EXPECT_EQ(a.drank(), 0);
    EXPECT_EQ(a.usedCardTimes("analeptic", HistoryScope::Turn), 0);
  });
}

// The dying player's own analeptic through the real use request: the rescue
// heals 1 and is not the turn's analeptic, even after a drink.
TEST_F(ManeuveringCards, TheDyingPlayersOwnAnalepticHealsAndIsNoTurnUse) {
  // Filled in by the room factory, since the audit needs the finished room and the room is only
  // made inside the test object.
  std::unique_ptr<CardIdAudit> audit;
  QdTest t({.seats = 2, .makeRoom = [&audit](NativeRoom& native) {
              auto room = std::make_unique<Room>(native);
              audit = std::make_unique<CardIdAudit>(*room);
              return std::unique_ptr<ServerRoomBase>(std::move(room));
            }});
  // Queued before the room runs, so the answer is ready when seat 2 is asked: the second
  // analeptic, aimed at player 2 himself.
  QdTest::setNextReplies(t.connection(2), {QdTest::ReplyCard(kAnaleptic2, {2})});
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    const auto players = room.cardPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
      players[i]->setSeat(static_cast<int>(i) + 1);
      // Closes the seats into a ring: with two players, index 0 points to 1 and index 1 to (1 + 1)
      // % 2 = 0.
      players[i]->setNext(players[(i + 1) % players.size()]);
      // The maximum is read back from the hp just set, so the two calls must stay in this order.
      players[i]->setHp(4), players[i]->setMaxHp(players[i]->hp());
    }
    room.recomputeAlivePlayers();
    room.setCurrent(players[1]);
    players[1]->setPhase(Phase::Play);
    room.cards().prepareDrawPile();
    room.settings.asMap().set("gameMode", "aaa_role_mode");
    players[0]->setRole("lord");
    players[1]->setRole("rebel");
    room.addSkill("game_rule");
    for (const TriggerSkill* skill : rulesetEngine().global_trigger)
      room.logic->addTriggerSkill(skill);
    Player& b = *players[1];
    room.obtainCard(b, std::vector<int>{kAnaleptic, kAnaleptic2});
    // The first analeptic is an ordinary use started directly, without asking the player. It
    // brings the turn's count to 1, the figure the rescue must leave alone.
    CardUseData drink{.from = &b, .card = ScriptedRoom::realCard(kAnaleptic)};
    drink.addTarget(b);
    room.uses().useCard(drink);
    ASSERT_EQ(b.usedCardTimes("analeptic", HistoryScope::Turn), 1);
    b.setHp(1);
    (void)room.hp().loseHp(b, 1);
    EXPECT_FALSE(b.dead());
    // Losing 1 from 1 hp leaves 0, and the rescue heals back to 1.
    EXPECT_EQ(b.hp(), 1);
    // The rescue adds no drink to the one waiting.
    EXPECT_EQ(b.drank(), 1);
    EXPECT_EQ(b.usedCardTimes("analeptic", HistoryScope::Turn), 1);
    EXPECT_EQ(room.cards().getCardArea(kAnaleptic2), CardArea::DiscardPile);
  });
  // The first drink needed no request, so the one counted here is the plea for rescue.
  EXPECT_EQ(countRequests(t.connection(2), "AskForUseCard"), 1);
  ASSERT_TRUE(audit);
  EXPECT_EQ(audit->failures(), std::vector<std::string>{});
  // The audit was built on the room but is declared before the test object, so left alone it would
  // be destroyed after it. It is released here by hand.
  audit.reset();
}

TEST_F(ManeuveringCards, IronChainFlipsEachTargetAndMayBeRecast) {
  QdTest t(options(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    Player& c = seat(room, 3);
    // The ids following kIronChain are used as further iron chains: two are played and the third
    // is kept for recasting.
    give(room, a, {kIronChain, kIronChain + 1, kIronChain + 2});
    const Card& chain = *engine().getCardById(kIronChain);
    const CardSkill& skill = skillOf(kIronChain, a);
    // The user may chain himself; a third target is one too many.
    EXPECT_TRUE(skill.targetFilter(a, a, {}, {}, chain, Value()));
    const int64_t two[] = {2, 3};
    EXPECT_FALSE(skill.targetFilter(a, a, two, {}, chain, Value()));
    useCard(room, a, kIronChain, {&b, &c});
    EXPECT_TRUE(b.chained());
    EXPECT_TRUE(c.chained());
    useCard(room, a, kIronChain + 1, {&b, &c});
    EXPECT_FALSE(b.chained());
    EXPECT_FALSE(c.chained());
    // Two targets flipped twice each make at least four notices.
    EXPECT_GE(notified(t.connection(3), "chained"), 4);

    // Recast: to the discard pile, and one card drawn in its place.
    const std::optional<CardUseData> none = room.uses().handleUseCardReply(
        a, Value::map({{"card", kIronChain + 2}, {"special_skill", "recast"}}));
    // A recast is completed while the reply is handled, so no card use is left for the caller to
    // carry out.
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(room.cards().getCardArea(kIronChain + 2), CardArea::DiscardPile);
    // Three cards given, two used, one recast and one drawn leave 1.
    EXPECT_EQ(hand(a).size(), 1u);
    EXPECT_GE(notified(t.connection(2), "#Recast"), 1);
  });
}

// Fire attack from seat 1 on seat 2: seat 2 holds the heart 2 jink and the
// spade 8 slash and shows the jink.
class ManeuveringFireAttack : public CardScene {
 protected:
  // Seat 1's hand before the use; the replies of both seats; the use's
  // extra data. Runs the use and gives its extra data as it ended.
  Value attack(const Ids& userHand, std::vector<Value> userReplies, Value extra = Value::map(),
               const std::function<void(ScriptedRoom&)>& check = {}) {
    QdTest t(options(2));
    // Both seats' replies have to be queued before play starts, because the use asks for them
    // while it runs.
    QdTest::setNextReplies(t.connection(2), {QdTest::ReplyChooseCards({kJink})});
    QdTest::setNextReplies(t.connection(1), std::move(userReplies));
    play(t, [&](ScriptedRoom& room) {
      give(room, seat(room, 2), {kJink, kSlash2});
      give(room, seat(room, 1), userHand);
      // The fire attack is not part of userHand, so the hands checked afterwards hold only the
      // cards each test listed. What the use writes into extra must be visible through this
      // variable, since it is what the helper returns.
      useCard(room, seat(room, 1), kFireAttack, {&seat(room, 2)}, extra);
      if (check) check(room);
    });
    showPrompt_ = lastPayloadWith(t.connection(2), "#fire_attack-show");
    discardPrompt_ = lastPayloadWith(t.connection(1), "#fire_attack-discard");
    return extra;
  }
  // True as soon as one request to this connection contains the text, wherever it stands among the
  // requests.
  static bool lastPayloadWith(const FakeServerPlayer& connection, std::string_view text) {
    for (const auto& request : connection.requests())
      if (request.data.find(text) != std::string::npos) return true;
    return false;
  }
  // Both flags describe the latest attack() call and mean nothing before one.
  bool showPrompt_ = false;
  bool discardPrompt_ = false;
};

TEST_F(ManeuveringFireAttack, AShownSuitDiscardedBurnsTheTarget) {
  const Value extra = attack({kRedSlash, kSlash}, {QdTest::ReplyDiscard({kRedSlash})}, Value::map(),
                             [](ScriptedRoom& room) {
                               EXPECT_EQ(seat(room, 2).hp(), 3);
                               EXPECT_EQ(hand(seat(room, 1)), Ids{kSlash});
                               EXPECT_EQ(room.cards().getCardArea(kRedSlash),
                                         CardArea::DiscardPile);
                               // The shown card stays in the target's hand.
                               EXPECT_EQ(hand(seat(room, 2)), (Ids{kJink, kSlash2}));
                             });
  EXPECT_TRUE(showPrompt_);
  EXPECT_TRUE(discardPrompt_);
  // Shown and discarded cards are recorded as lists of ids, even for a single card.
  EXPECT_EQ(extra.get("fire_attack_show"), Value::list({Value(int64_t{kJink})}));
  EXPECT_EQ(extra.get("fire_attack_discard"), Value::list({Value(int64_t{kRedSlash})}));
}

TEST_F(ManeuveringFireAttack, NoCardOfTheSuitMeansNoDamage) {
  const Value extra =
      attack({kSlash}, {QdTest::ReplyDiscard({kSlash})}, Value::map(), [](ScriptedRoom& room) {
        EXPECT_EQ(seat(room, 2).hp(), 4);
        // The queued reply offers the slash, but it is not of the shown suit and so never leaves
        // the hand.
        EXPECT_EQ(hand(seat(room, 1)), Ids{kSlash});
      });
  EXPECT_TRUE(extra.get("fire_attack_show").isList());
  EXPECT_TRUE(extra.get("fire_attack_discard").isNil());
}

TEST_F(ManeuveringFireAttack, ATargetWithoutHandCardsIsNotAsked) {
  QdTest t(options(2));
  play(t, [&](ScriptedRoom& room) {
    Player& b = seat(room, 2);
    const Card& attack = *engine().getCardById(kFireAttack);
    EXPECT_FALSE(skillOf(kFireAttack, seat(room, 1))
                     .targetFilter(seat(room, 1), b, {}, {}, attack, Value()));
    // Emptied after the use was aimed: the effect finds nothing to show.
    CardEffectData effect{
        .from = &seat(room, 1), .card = ScriptedRoom::realCard(kFireAttack), .to = &b};
    effect.tos = {&b};
    room.uses().doCardEffect(makeRecord<CardEffectRecord>(std::move(effect)));
    EXPECT_EQ(b.hp(), 4);
  });
  // Neither the target's request to show a card nor the user's request to discard one was sent.
  EXPECT_EQ(countRequests(t.connection(2), "AskForUseActiveSkill"), 0);
  EXPECT_EQ(countRequests(t.connection(1), "AskForUseActiveSkill"), 0);
}

// The rewrites run in insertion order, each on the request the one before
// gave; a dropped skill name comes back. The second kills the target: the
// discard still happens, the damage does not.
TEST_F(ManeuveringFireAttack, RewritesOfTheDiscardRequestRunInOrder) {
  // The rewrites hold this by reference, so it has to outlive the attack.
  Lines seen;
  const Value rewrites = Value::list(
      {maneuvering::FireAttackDiscardRewrite::make(
           [&](RoomActions&, CardEffectData&, const Card& shown, AskToDiscardParams p) {
             seen.push_back(p.prompt + " " + shown.getSuitString());
             // Widens the request from the shown suit to any card, which is what lets the slash be
             // discarded here.
             p.pattern = ".";
             p.skill_name.clear();
             return p;
           }),
       maneuvering::FireAttackDiscardRewrite::make(
           [&](RoomActions& room, CardEffectData& effect, const Card&, AskToDiscardParams p) {
             seen.push_back(p.pattern + " " + p.skill_name);
             room.hp().killPlayer(makeRecord<DeathData>(DeathDataSpec{.who = effect.to}));
             return p;
           })});
  const Value extra = attack({kSlash}, {QdTest::ReplyDiscard({kSlash})},
                             Value::map({{"extra_effect", rewrites}}), [](ScriptedRoom& room) {
                               EXPECT_TRUE(seat(room, 2).dead());
                               EXPECT_EQ(room.cards().getCardArea(kSlash), CardArea::DiscardPile);
                             });
  // The second entry is pattern ".", a space and an empty skill name: the cleared name is not
  // restored between rewrites.
  EXPECT_EQ(seen, (Lines{"#fire_attack-discard:2::heart heart", ". "}));
  // Nil although the slash did reach the discard pile, so this key alone does not tell whether a
  // card was paid.
  EXPECT_TRUE(extra.get("fire_attack_discard").isNil());
  // The rewrites never travel: a client reads nil.
  const std::optional<Value> wire =
      decodeCbor(encodeCbor(Value::map({{"extra_effect", rewrites}})));
  ASSERT_TRUE(wire.has_value());
  // Each rewrite keeps its place in the list as nil; the list does not shrink.
  EXPECT_EQ(wire->get("extra_effect"), Value::list({Value(), Value()}));
}

TEST_F(ManeuveringCards, SupplyShortageSkipsTheDrawUnlessAClubIsJudged) {
  struct Case {
    const char* what;
    int judge;
    size_t drawn;
  };
  const Case kCases[] = {{"a heart is judged", kPeach, 0}, {"a club is judged", kThunderSlash, 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(options(3));
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      Player& b = seat(room, 2);
      give(room, a, {kSupplyShortage});
      useCard(room, a, kSupplyShortage, {&b});
      // The use leaves the card in the target's judge area, where it waits for that player's turn.
      ASSERT_EQ(b.getCardIds(PlayerCardArea::Judge), Ids{kSupplyShortage});
      // Placed after the use and right before the turn, so that this is the card the judgement
      // turns up.
      onTop(room, c.judge);
      room.flow().playTurn(b, "game_rule", std::vector<Phase>{Phase::Judge, Phase::Draw}, Value());
      // Seat 2 was given no cards and plays only the judge and draw phases, so the hand size is
      // exactly what was drawn: 0 after the heart, 2 after the club.
      EXPECT_EQ(hand(b).size(), c.drawn);
      EXPECT_EQ(room.cards().getCardArea(kSupplyShortage), CardArea::DiscardPile);
    });
  }
}

}  // namespace
}  // namespace qd::testing
