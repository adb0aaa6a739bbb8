// The test general's debug skills, used through the play phase's request
// (so every reply passes the server's check), and the paths by which the
// test general must never reach a seat.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "ovra/core/general.h"
#include "ovra/core/skill_type/active_skill.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/room_scene.h"
#include "tests/packages/standard/hero_scene.h"

namespace qd::testing {
namespace {

using Ids = std::vector<int>;
using Texts = std::vector<std::string>;

// The helpers split one scripted play phase into parts: use and pick build the replies in the
// shape the client would send, and playWith grants the skill, queues the replies and runs the
// phase. The tests then read hands, hp, logs and requests, and count the warnings to tell an
// accepted reply from a refused one.
class DebugSkills : public HeroScene {
 protected:
  // A use of the skill with the widget's value, when one is given.
  static Value use(std::string_view skill, const std::vector<int64_t>& targets = {},
                   const std::vector<int64_t>& cards = {}, std::string_view option = {}) {
    Value reply = QdTest::ReplyUseSkill(skill, targets, cards);
    if (!option.empty()) reply.asMap().set("interaction_data", std::string(option));
    return reply;
  }
  // The answer to a choice is a list even when only one option is picked.
  static Value pick(std::string_view text) { return Value::list({std::string(text)}); }
  // The seat plays one play phase with the skills, answering from replies.
  static void playWith(QdTest& t, ScriptedRoom& room, int64_t id, std::string_view skills,
                       std::vector<Value> replies) {
    // The skill and the replies must be in place before the turn starts, because the phase
    // consumes them as it runs. The grant outlasts the turn, so a test that wants a second phase
    // only queues new replies and calls turn again.
    Player& p = seat(room, id);
    grant(room, p, skills);
    QdTest::setNextReplies(t.connection(static_cast<int>(id)), std::move(replies));
    turn(room, p, {Phase::Play});
  }
  static ServerPlayer& serverSeat(Room& room, int64_t id) {
    return dynamic_cast<ServerPlayer&>(*room.playerById(id));
  }
  // An unknown name throws from at() and a skill of another type throws from the reference cast,
  // so a wrong name fails the test at once and no null gets passed on.
  static const ButtonSkill& button(std::string_view name) {
    return dynamic_cast<const ButtonSkill&>(*rulesetEngine().skills.at(std::string(name)));
  }
  // The ids come in the engine's card order, so the first entry is the same card in every run.
  static Ids idsNamed(std::string_view name) {
    Ids out;
    for (const Card* c : rulesetEngine().allCards())
      if (c->name == name) out.push_back(c->id);
    return out;
  }
  // Replies the server refused.
  static size_t warnings(QdTest& t) { return t.host().logsAt(LogLevel::Warning).size(); }
};

// ---- test_rende ----

TEST_F(DebugSkills, TestRendeDealsRunsInSelectionOrder) {
  // The hands are compared as ordered lists, so a case fixes both who gets which cards and the
  // order in which they arrive.
  struct Case {
    const char* what;
    std::vector<int64_t> targets;
    Ids cards;
    std::vector<Ids> hands;  // of seats 2, 3 and 4 after the give
  };
  // Each target takes one run of consecutive cards, and earlier targets get the larger share: 5
  // cards for 2 targets split into 5, 1, 4 and 2, 3. With 1 card for 3 targets only the first
  // chosen, seat 4, gets anything.
  const Case kCases[] = {
      {"5 cards to 2 targets", {2, 3}, {5, 1, 4, 2, 3}, {{5, 1, 4}, {2, 3}, {}}},
      {"1 card to 3 targets", {4, 2, 3}, {7}, {{}, {}, {7}}},
      {"in target order, not seat order", {3, 2}, {1, 2, 3}, {{3}, {1, 2}, {}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(4));
    play(t, [&](ScriptedRoom& room) {
      give(room, seat(room, 1), c.cards);
      // Hands hold int ids while a reply carries int64_t, so the list is converted.
      std::vector<int64_t> cards(c.cards.begin(), c.cards.end());
      playWith(t, room, 1, "test_rende", {use("test_rende", c.targets, cards)});
      EXPECT_TRUE(hand(seat(room, 1)).empty());
      for (int64_t id = 2; id <= 4; ++id) {
        Ids got = hand(seat(room, id));
        EXPECT_EQ(got, c.hands[static_cast<size_t>(id - 2)]) << "seat " << id;
      }
    });
  }
}

// Without a target the cards go onto the draw pile one after another, the
// last chosen on top; an equipped card may go too.
TEST_F(DebugSkills, TestRendeWithoutTargetStacksTheDrawPile) {
  QdTest t(heroOptions(2));
  const int sword = deckCard("qinggang_sword");
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    give(room, a, {1, 2});
    equip(room, a, sword);
    playWith(t, room, 1, "test_rende", {use("test_rende", {}, {2, sword, 1})});
    const Ids pile = room.cards().draw_pile();
    ASSERT_GE(pile.size(), 3u);
    // The front of the list is the top of the pile. Cards 2, sword and 1 are laid down one by one,
    // so they read back as 1, sword, 2.
    EXPECT_EQ(Ids(pile.begin(), pile.begin() + 3), (Ids{1, sword, 2}));
    // Asked without an area, this covers the hand and the equipment, so the sword has left its
    // slot as well.
    EXPECT_TRUE(a.getCardIds().empty());
  });
  EXPECT_EQ(warnings(t), 0u);
}

// ---- cheat ----

// A copy of the name not in the hand, picked by the room's generator: the
// same seed picks the same copy.
TEST_F(DebugSkills, CheatGainsASeededCopyOfTheChosenName) {
  // Collects one id from each run and lives outside the loop, since every run starts a new game.
  std::vector<int> gained;
  for (int run = 0; run < 2; ++run) {
    QdTest t(heroOptions(2));
    const Ids peaches = idsNamed("peach");
    // One copy goes to the hand, so at least three are needed for the generator to have a real
    // choice between two.
    ASSERT_GT(peaches.size(), 2u);
    play(t, [&](ScriptedRoom& room) {
      Player& a = seat(room, 1);
      give(room, a, {peaches[0]});
      // Seeded after the setup and right before the use, so that nothing drawn earlier shifts the
      // pick.
      room.randomseed(76);
      playWith(t, room, 1, "cheat", {use("cheat", {}, {}, "basic"), pick("peach")});
      const Ids h = hand(a);
      ASSERT_EQ(h.size(), 2u);
      EXPECT_EQ(h[0], peaches[0]);
      // The search skips the first peach, which is already held; gaining that one would break the
      // rule that the copy comes from outside the hand.
      EXPECT_NE(std::find(peaches.begin() + 1, peaches.end(), h[1]), peaches.end());
      gained.push_back(h[1]);
    });
    // The names come in first-sight order over the card ids.
    const std::vector<Value> asked = requested(t.connection(1), "AskForChoices");
    ASSERT_EQ(asked.size(), 1u);
    // Works out the name that must head the offered list: that of the first basic card in the
    // engine's order.
    const Card* first = nullptr;
    for (const Card* c : rulesetEngine().allCards())
      if (c->type == CardType::TypeBasic) {
        first = c;
        break;
      }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(asked[0].at(0).at(0), Value(first->name));
    EXPECT_EQ(warnings(t), 0u);
  }
  EXPECT_EQ(gained[0], gained[1]);
}

// The name can still be chosen when no copy is left to gain. The use then ends quietly, with the
// hand unchanged.
TEST_F(DebugSkills, CheatGainsNothingWhenEveryCopyIsHeld) {
  QdTest t(heroOptions(2));
  const Ids swords = idsNamed("qinggang_sword");
  ASSERT_FALSE(swords.empty());
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    give(room, a, swords);
    // The baseline is taken after the give, whose own move would otherwise be counted against the
    // skill.
    const size_t moves = received(t.connection(1), "MoveCards").size();
    playWith(t, room, 1, "cheat", {use("cheat", {}, {}, "equip"), pick("qinggang_sword")});
    EXPECT_EQ(hand(a), swords);
    EXPECT_EQ(received(t.connection(1), "MoveCards").size(), moves) << "no card moves";
  });
  EXPECT_EQ(requested(t.connection(1), "AskForChoices").size(), 1u);
}

// ---- control ----

TEST_F(DebugSkills, ControlTogglesEachTarget) {
  // One use can release and take over at once, because each target is switched from its own
  // current state.
  QdTest t(heroOptions(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    playWith(t, room, 1, "control", {use("control", {2})});
    EXPECT_TRUE(room.queries().isControlling(a, seat(room, 2)));
    // Seat 2 is given up, seat 3 taken over, in one use.
    QdTest::setNextReplies(t.connection(1), {use("control", {2, 3})});
    turn(room, a, {Phase::Play});
    EXPECT_FALSE(room.queries().isControlling(a, seat(room, 2)));
    EXPECT_TRUE(room.queries().isControlling(a, seat(room, 3)));
    // The user cannot pick himself.
    EXPECT_FALSE(button("control").targetFilter(a, a, {}, {}, nullptr, Value()));
  });
  // Totals over both uses: seats 2 and 3 were each taken over once, and only seat 2 was released.
  EXPECT_EQ(logsOf(t.connection(1), "#ChangeController").size(), 2u);
  EXPECT_EQ(logsOf(t.connection(1), "#QuitControl").size(), 1u);
}

// ---- damage_maker ----

TEST_F(DebugSkills, DamageMakerOffersNaturesThenActions) {
  QdTest t(heroOptions(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    grant(room, a, "damage_maker");
    const ButtonSkill& skill = button("damage_maker");
    // The widget's description is requested straight from the skill, without a play phase. The
    // order of its choices is checked too: the three damage natures lead, and the default is the
    // first of them.
    const Value spec = skill.interaction(skill, a);
    EXPECT_EQ(spec.get("type"), Value("combo"));
    EXPECT_EQ(spec.get("choices"),
              Value::list({"normal_damage", "thunder_damage", "fire_damage", "lose_hp", "heal_hp",
                           "lose_max_hp", "heal_max_hp", "shield", "rest", "kill", "revive"}));
    EXPECT_EQ(spec.get("default"), Value("normal_damage"));
    // Tips: the victim first, then the source.
    Player& b = seat(room, 2);
    Player& c = seat(room, 3);
    const int64_t victim[] = {b.id()};
    EXPECT_EQ(skill.targetTip(a, c, {}, {}, nullptr, true, Value()), Value("damage_maker_tip_1"));
    // The victim keeps the first tip while selected; only another seat gets the second tip once a
    // victim is there.
    EXPECT_EQ(skill.targetTip(a, b, victim, {}, nullptr, true, Value()),
              Value("damage_maker_tip_1"));
    EXPECT_EQ(skill.targetTip(a, c, victim, {}, nullptr, true, Value()),
              Value("damage_maker_tip_2"));
  });
}

// Each action on seat 2, seat 3 the source where given.
TEST_F(DebugSkills, DamageMakerActions) {
  struct Case {
    const char* action;
    std::vector<int64_t> targets;
    const char* amount;
    int hp, maxHp, shield;
  };
  // All start from 4 hp of 4. Fire damage of 2 leaves 2, and a loss of 3 leaves 1. Lowering the
  // maximum by 1 pulls hp down to 3 with it, while raising it by 2 gives 6 and leaves hp at 4. A
  // shield of 99 ends at 5.
  const Case kCases[] = {
      {"fire_damage", {2, 3}, "2", 2, 4, 0}, {"lose_hp", {2}, "3", 1, 4, 0},
      {"lose_max_hp", {2}, "1", 3, 3, 0},    {"heal_max_hp", {2}, "2", 4, 6, 0},
      {"shield", {2}, "99", 4, 4, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.action);
    QdTest t(heroOptions(3));
    play(t, [&](ScriptedRoom& room) {
      playWith(t, room, 1, "damage_maker",
               {use("damage_maker", c.targets, {}, c.action), pick(c.amount)});
      const Player& b = seat(room, 2);
      EXPECT_EQ(b.hp(), c.hp);
      EXPECT_EQ(b.maxHp(), c.maxHp);
      EXPECT_EQ(b.shield(), c.shield);
    });
    // No warning means that the server took each amount as offered, the 99 for the shield
    // included.
    EXPECT_EQ(warnings(t), 0u);
    const std::vector<Value> asked = requested(t.connection(1), "AskForChoices");
    ASSERT_EQ(asked.size(), 1u);
    // The prompt carries the chosen action as its argument, for example
    // "#damage_maker_choose_number:::lose_hp".
    EXPECT_EQ(asked[0].at(5), Value("#damage_maker_choose_number:::" + std::string(c.action)));
  }
}

// The caches are plain marks of the user and the source, never sent.
TEST_F(DebugSkills, DamageMakerCachesStayOffTheWire) {
  QdTest t(heroOptions(3));
  play(t, [&](ScriptedRoom& room) {
    playWith(t, room, 1, "damage_maker",
             {use("damage_maker", {2, 3}, {}, "thunder_damage"), pick("1")});
    EXPECT_EQ(seat(room, 2).hp(), 3);
    // The marks do exist on the server, the list on the user and the map on the source. Without
    // these two checks the zero counts below would prove nothing.
    EXPECT_TRUE(seat(room, 1).getMark("damageNatures").isList());
    EXPECT_EQ(seat(room, 3).getMark("natureToKey").get("thunder_damage"), Value(kThunderDamage));
  });
  for (int id = 1; id <= 3; ++id) {
    EXPECT_EQ(notified(t.connection(id), "damageNatures"), 0) << id;
    EXPECT_EQ(notified(t.connection(id), "natureToKey"), 0) << id;
  }
}

TEST_F(DebugSkills, DamageMakerHealsForTheSource) {
  QdTest t(heroOptions(3));
  play(t, [&](ScriptedRoom& room) {
    // From 1 hp a heal of 2 reaches 3, still below the maximum, so the full amount shows.
    seat(room, 2).setHp(1);
    playWith(t, room, 1, "damage_maker", {use("damage_maker", {2, 3}, {}, "heal_hp"), pick("2")});
    EXPECT_EQ(seat(room, 2).hp(), 3);
  });
  const std::vector<Value> invoked = logsOf(t.connection(1), "#InvokeSkillTo");
  ASSERT_EQ(invoked.size(), 1u);
}

// The victim's death credits the source: a rebel's killer draws three.
TEST_F(DebugSkills, DamageMakerKillCreditsTheSource) {
  QdTest t(heroOptions(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](ScriptedRoom& room) {
    // The victim is named first and the source second: seat 3, the rebel, dies by the hand of seat
    // 2.
    playWith(t, room, 1, "damage_maker", {use("damage_maker", {3, 2}, {}, "kill")});
    EXPECT_TRUE(seat(room, 3).dead());
    EXPECT_EQ(hand(seat(room, 2)).size(), 3u);
  });
  const std::vector<Value> kills = logsOf(t.connection(1), "#KillPlayer");
  ASSERT_EQ(kills.size(), 1u);
  // In this log entry "from" is the player who died and "to" holds the killer.
  EXPECT_EQ(kills[0].get("from"), Value(3));
  EXPECT_EQ(kills[0].get("to"), Value::list({2}));
  // No amount is asked for a kill.
  EXPECT_TRUE(requested(t.connection(1), "AskForChoices").empty());
}

// A rest of 2: dead without a killer, still in the game, back after two
// of his own turns.
TEST_F(DebugSkills, DamageMakerRestRevivesAfterTheVictimsTurns) {
  QdTest t(heroOptions(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](ScriptedRoom& room) {
    Player& b = seat(room, 2);
    playWith(t, room, 1, "damage_maker", {use("damage_maker", {2}, {}, "rest"), pick("2")});
    EXPECT_TRUE(b.dead());
    EXPECT_EQ(b.rest(), 2);
    // The seat is dead on the table, but its connection is not marked as died, because the player
    // is due to return.
    EXPECT_FALSE(t.connection(2).died());
    // Each turn of the resting seat takes one off the counter, 2 to 1 and then 1 to 0, and the
    // revival comes with the 0.
    turn(room, b, {Phase::Play});
    EXPECT_TRUE(b.dead());
    EXPECT_EQ(b.rest(), 1);
    turn(room, b, {Phase::Play});
    EXPECT_FALSE(b.dead());
    EXPECT_EQ(b.rest(), 0);
  });
  EXPECT_EQ(logsOf(t.connection(1), "#KillPlayerWithNoKiller").size(), 1u);
  EXPECT_EQ(logsOf(t.connection(1), "#Revive").size(), 1u);
}

TEST_F(DebugSkills, DamageMakerReviveOffersTheDeadBySeat) {
  struct Case {
    const char* what;
    std::vector<int64_t> dead;
    std::vector<Value> answers;
    std::vector<bool> deadAfter;  // seats 2, 3, 4
    size_t asked;
  };
  // The deaths happen in the order 4, 2 but the list must offer seat 2 before seat 4. These two
  // are the renegade and the loyalist, so the lord and the rebel are still alive and the game goes
  // on.
  const Case kCases[] = {
      {"nobody dead", {}, {}, {false, false, false}, 0},
      {"two dead, the later seat picked", {4, 2}, {pick("seat#4")}, {true, false, false}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QdTest t(heroOptions(4));
    inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](ScriptedRoom& room) {
      // No source is given, so no player is credited with these deaths.
      for (int64_t id : c.dead)
        room.hp().killPlayer(makeRecord<DeathData>(DeathDataSpec{.who = &seat(room, id)}));
      // The use itself comes first, followed by the answer to the question it raises, if there is
      // one.
      std::vector<Value> replies = {use("damage_maker", {}, {}, "revive")};
      replies.insert(replies.end(), c.answers.begin(), c.answers.end());
      playWith(t, room, 1, "damage_maker", replies);
      for (int64_t id = 2; id <= 4; ++id)
        EXPECT_EQ(seat(room, id).dead(), c.deadAfter[static_cast<size_t>(id - 2)]) << id;
    });
    EXPECT_EQ(warnings(t), 0u);
    const std::vector<Value> asked = requested(t.connection(1), "AskForChoices");
    ASSERT_EQ(asked.size(), c.asked);
    if (c.asked) {
      EXPECT_EQ(asked[0].at(0), Value::list({"seat#2", "seat#4"}));
    }
    // Announced either way, as a support skill without targets.
    EXPECT_EQ(logsOf(t.connection(1), "#InvokeSkill").size(), 1u);
  }
}

// ---- test_zhenggong ----

// Both holders gain a turn as round 1 starts, seat 3 (the later to
// trigger) first; round 2 gives none.
TEST_F(DebugSkills, TestZhenggongGivesRoundOneExtraTurns) {
  QdTest t(heroOptions(3));
  inRoleGame(t, {"lord", "rebel", "renegade"}, [&](ScriptedRoom& room) {
    grant(room, seat(room, 2), "test_zhenggong");
    grant(room, seat(room, 3), "test_zhenggong");
    // Clears the phase of every seat, so that the rounds below start with nobody in the middle of
    // a turn.
    for (Player* p : room.cardPlayers()) p->setPhase(Phase::NotActive);
    for (int round = 1; round <= 2; ++round) executor::Round().create(*room.logic, {}).exec();
  });
  std::vector<std::pair<std::string, int64_t>> turns;
  // The log holds many other entries; only the two kinds of turn start are kept, in the order they
  // arrived.
  for (const Value& v : received(t.connection(1), "GameLog")) {
    const std::string type = v.get("type").textOr("");
    if (type == "$TurnStart" || type == "$ExtraTurnStart")
      turns.emplace_back(type, v.get("from").intOr(0));
  }
  // Round 1 opens with the extra turns of seats 3 and 2 and then runs its normal turns 1, 2, 3.
  // Round 2 has just the three normal ones, which makes eight in all.
  const std::vector<std::pair<std::string, int64_t>> expected = {
      {"$ExtraTurnStart", 3}, {"$ExtraTurnStart", 2}, {"$TurnStart", 1}, {"$TurnStart", 2},
      {"$TurnStart", 3},      {"$TurnStart", 1},      {"$TurnStart", 2}, {"$TurnStart", 3}};
  EXPECT_EQ(turns, expected);
}

// ---- change_hero ----

TEST_F(DebugSkills, ChangeHeroOptionsFollowTheTarget) {
  QdTest t(heroOptions(3));
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    Player& c = seat(room, 3);
    c.setDeputyGeneral("caocao");
    grant(room, a, "change_hero");
    // The options are recomputed from the selected targets by the active skill's interface, hence
    // the cast.
    const auto& skill = dynamic_cast<const ActiveSkill&>(button("change_hero"));
    // Without a target there is nothing to change, so the list is empty.
    EXPECT_EQ(skill.refreshInteraction(a, {}, {}), Value::list());
    const int64_t toB[] = {b.id()};
    const int64_t toC[] = {c.id()};
    EXPECT_EQ(skill.refreshInteraction(a, {}, toB),
              Value::list({"mainGeneral", "deputyGeneral", "Gender", "Kingdom"}));
    EXPECT_EQ(
        skill.refreshInteraction(a, {}, toC),
        Value::list({"mainGeneral", "deputyGeneral", "removeDeputyGeneral", "Gender", "Kingdom"}));
    // A forged removal for a target without deputy is refused; the real
    // one removes seat 3's deputy.
    QdTest::setNextReplies(t.connection(1), {use("change_hero", {2}, {}, "removeDeputyGeneral")});
    // The refused use leaves seat 2 as it was. The second phase needs new replies but no new
    // grant.
    turn(room, a, {Phase::Play});
    QdTest::setNextReplies(t.connection(1), {use("change_hero", {3}, {}, "removeDeputyGeneral")});
    turn(room, a, {Phase::Play});
    EXPECT_TRUE(c.deputyGeneral().empty());
  });
  // Exactly one warning: the forged removal was refused and the real one accepted.
  EXPECT_EQ(warnings(t), 1u);
}

TEST_F(DebugSkills, ChangeHeroGenderAndKingdom) {
  QdTest t(heroOptions(3));
  play(t, [&](ScriptedRoom& room) {
    Player& b = seat(room, 2);
    Player& c = seat(room, 3);
    b.setGender(Gender::Male);
    b.setKingdom("wei");
    c.setKingdom("wild");
    c.setRole("rebel");
    // Three uses in one phase, each followed by its own choice, so the six replies must stay in
    // this order.
    playWith(t, room, 1, "change_hero",
             {use("change_hero", {2}, {}, "Gender"), pick("agender"),
              use("change_hero", {2}, {}, "Kingdom"), pick("qun"),
              use("change_hero", {3}, {}, "Kingdom"), pick("shu")});
    EXPECT_EQ(b.gender(), Gender::Agender);
    EXPECT_EQ(b.kingdom(), "qun");
    // A wild target takes the kingdom as his role.
    EXPECT_EQ(c.kingdom(), "wild");
    EXPECT_EQ(c.role(), "shu");
  });
  const std::vector<Value> asked = requested(t.connection(1), "AskForChoices");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].at(0), Value::list({"male", "female", "bigender", "agender"}));
  const Value kingdoms = asked[1].at(0);
  // The four fixed kingdoms are read by index below, so the list must be long enough first.
  ASSERT_GE(kingdoms.size(), 4u);
  EXPECT_EQ(kingdoms.at(0), Value("wei"));
  EXPECT_EQ(kingdoms.at(1), Value("shu"));
  EXPECT_EQ(kingdoms.at(2), Value("wu"));
  EXPECT_EQ(kingdoms.at(3), Value("qun"));
  // Sorting brings equal names together, so one pass over neighbours finds a repeated kingdom. It
  // works on a copy because the offered order has just been checked.
  Texts seen;
  for (const Value& k : kingdoms.asList()) seen.push_back(k.textOr(""));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

// The chosen general leaves the pile, the old one joins it, hp stays.
TEST_F(DebugSkills, ChangeHeroDrawsFromTheGeneralPile) {
  QdTest t(heroOptions(2));
  play(t, [&](ScriptedRoom& room) {
    Player& b = seat(room, 2);
    // Gives the seat a known general that is not in the pile, so its arrival there can be counted.
    b.setGeneral("caocao");
    b.setHp(2);
    room.general_pile = {"liubei", "sunquan",      "guanyu",     "zhangfei", "zhaoyun",
                         "machao", "huangyueying", "zhugeliang", "simayi"};
    playWith(t, room, 1, "change_hero",
             {use("change_hero", {2}, {}, "mainGeneral"), Value::list({"guanyu"})});
    EXPECT_EQ(b.general(), "guanyu");
    EXPECT_EQ(b.hp(), 2);
    Texts pile = room.general_pile;
    // Nine again: guanyu went out and caocao came in. The names that were offered but not taken
    // must be back as well.
    EXPECT_EQ(pile.size(), 9u);
    EXPECT_EQ(std::count(pile.begin(), pile.end(), "guanyu"), 0);
    EXPECT_EQ(std::count(pile.begin(), pile.end(), "caocao"), 1);
    EXPECT_EQ(std::count(pile.begin(), pile.end(), "simayi"), 1);
  });
}

TEST_F(DebugSkills, ChangeHeroWithAnEmptyGeneralPileDrawsTheGame) {
  QdTest t(heroOptions(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](ScriptedRoom& room) {
    room.general_pile.clear();
    playWith(t, room, 1, "change_hero", {use("change_hero", {2}, {}, "deputyGeneral")});
  });
  // The end of the game cuts the scene short inside playWith, so the checks stand outside the
  // lambda, where they still run.
  EXPECT_FALSE(sceneReturned_);
  EXPECT_EQ(logsOf(t.connection(1), "#NoGeneralDraw").size(), 1u);
  EXPECT_EQ(received(t.connection(1), "GameOver").size(), 1u);
}

// ---- test_zhijian ----

TEST_F(DebugSkills, TestZhijianReplacesTheHeldWeapon) {
  QdTest t(heroOptions(2));
  const int old = deckCard("qinggang_sword");
  const int fresh = deckCard("crossbow");
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    Player& b = seat(room, 2);
    equip(room, b, old);
    give(room, a, {fresh});
    playWith(t, room, 1, "test_zhijian", {use("test_zhijian", {2}, {fresh}, "test_zhijian_put")});
    EXPECT_EQ(b.getCardIds(PlayerCardArea::Equip), Ids{fresh});
    // The weapon that was replaced is discarded and does not return to its owner's hand.
    EXPECT_EQ(room.cards().getCardArea(old), CardArea::DiscardPile);
  });
  EXPECT_EQ(warnings(t), 0u);
}

// With nothing chosen a random equipment card of the piles goes to the
// user; two cards of one slot cannot be chosen together.
TEST_F(DebugSkills, TestZhijianRandomAndOneCardPerSlot) {
  QdTest t(heroOptions(2));
  const int sword = deckCard("qinggang_sword");
  const int bow = deckCard("crossbow");
  play(t, [&](ScriptedRoom& room) {
    Player& a = seat(room, 1);
    const ButtonSkill& skill = button("test_zhijian");
    // Stands for a selection that already holds the sword. The crossbow is refused as a second
    // weapon, while the armour fits another slot.
    const int one[] = {sword};
    EXPECT_FALSE(skill.cardFilter(a, bow, one, {}));
    EXPECT_TRUE(skill.cardFilter(a, deckCard("eight_diagram"), one, {}));
    playWith(t, room, 1, "test_zhijian", {use("test_zhijian", {}, {}, "test_zhijian_random")});
    const Ids equips = a.getCardIds(PlayerCardArea::Equip);
    // Guards the index below. Which card arrives is random, so only its type can be checked.
    ASSERT_EQ(equips.size(), 1u);
    EXPECT_EQ(rulesetEngine().getCardById(equips[0])->type, CardType::TypeEquip);
  });
  EXPECT_EQ(warnings(t), 0u);
}

}  // namespace
}  // namespace qd::testing
