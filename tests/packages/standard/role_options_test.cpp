// The role mode's option skills in played rooms with the standard deck: the
// battle royal's toll at turn ends, the emblems, the lord's heir with his
// succession and penalty, the wild role's skills, and the renegade's turn to
// loyalty or to the wild role.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovra/core/events/death.h"
#include "ovra/core/events/gameflow.h"
#include "ovra/core/events/hp.h"
#include "ovra/core/events/movecard.h"
#include "ovra/core/extension.h"
#include "ovra/core/skill_skeleton.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/server/room_scene.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace qd::testing {
namespace {

using Texts = std::vector<std::string>;
using Ids = std::vector<int>;

// Notes every request for cards (who, the round, its prompt, whether it
// could be declined) and answers it as the room does.
class TollRoom : public ScriptedRoom {
 public:
  explicit TollRoom(NativeRoom& native) : ScriptedRoom(native) {
    asker().cards = [this](Player& player, AskToCardsParams& params) {
      return askToCards(player, params);
    };
  }
  struct Ask {
    int64_t who;
    int64_t round;
    std::string prompt;
    bool cancelable;
  };
  std::vector<Ask> cardAsks;
  std::vector<int> askToCards(Player& player, AskToCardsParams& params) {
    const Value round = getBanner("RoundCount");
    cardAsks.push_back(
        {player.id(), round.isInt() ? round.asInt() : 0, params.prompt, params.cancelable});
    return asker().RoomAsker::askToCards(player, params);
  }
  std::vector<Ask> tollAsks() const {
    std::vector<Ask> out;
    for (const Ask& a : cardAsks)
      if (a.prompt == "#KorvathBattleRoyal-ask") out.push_back(a);
    return out;
  }
};

class RoleOptions : public CardScene {
 protected:
  QdTest::Options tollOptions(int seats) {
    return {.seats = seats, .makeRoom = [this](NativeRoom& native) {
              auto room = std::make_unique<TollRoom>(native);
              audit_ = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }
  // The role game of the scene, in a room that notes its requests for cards.
  void inRoleGame(QdTest& t, const Texts& roles, const std::function<void(TollRoom&)>& scene) {
    CardScene::inRoleGame(t, roles,
                          [&](ScriptedRoom& room) { scene(dynamic_cast<TollRoom&>(room)); });
  }

  // Fixture skills installed after start-up.
  void installSkills(std::vector<std::unique_ptr<SkillSkeleton>> skels) {
    auto pkg = std::make_unique<Package>("option_fixture");
    pkg->loadSkillSkels(std::move(skels));
    installAfterStartUp(instance_->engine(), [&](EngineBase& e) { pkg->install(e); });
    fixtures_.push_back(std::move(pkg));
  }
  // A general skill of the player's own that draws a card whenever he
  // loses hp.
  void installMasochist() {
    std::vector<std::unique_ptr<SkillSkeleton>> skels;
    auto skel = CreateSkill({.name = "test_masochist"});
    skel->addEffect(HpLost(),
                    TriggerSpec{.can_trigger =
                                    [](const Skill& s, TriggerCall& c) {
                                      return c.target == &c.player && c.player.hasSkill(s);
                                    },
                                .on_cost = [](const Skill&, TriggerCall&) { return true; },
                                .on_use =
                                    [](const Skill&, TriggerCall& c) {
                                      c.room.drawCards(c.player, 1, {});
                                      return false;
                                    }});
    skels.push_back(std::move(skel));
    installSkills(std::move(skels));
  }
  // Stand-ins for the two skills of another package that the battle royal
  // asks about.
  void installKorzSkills() {
    std::vector<std::unique_ptr<SkillSkeleton>> skels;
    for (const char* name : {"korz__weizhong", "korz__zhuiting"}) {
      auto skel = CreateSkill({.name = name});
      skel->addEffect("maxcards",
                      MaxCardsSpec{.correct_func = [](const Skill&, const Player&) { return 0; }});
      skels.push_back(std::move(skel));
    }
    installSkills(std::move(skels));
  }

  static ServerPlayer& serverSeat(Room& room, int64_t id) {
    return dynamic_cast<ServerPlayer&>(*room.playerById(id));
  }
  static void gain(Room& room, Player& player, std::string_view names) {
    room.board().handleAddLoseSkills(player, names, {.sendlog = false, .no_trigger = true});
  }
  // The fake skill dealt by the room, pre-lit by its owner or not.
  static void dealFake(Room& room, int64_t id, std::string_view name, bool prelit) {
    ServerPlayer& seat = serverSeat(room, id);
    room.addFakeSkill(seat, name);
    if (prelit) seat.prelightSkill(*rulesetEngine().skills.at(std::string(name)), true);
  }
  static void fire(Room& room, const TriggerEventClass& point, Player* target, Value data = {}) {
    (void)room.flow().trigger(point, target, std::move(data));
  }
  static Ids idsWhere(const std::function<bool(const Card&)>& test, size_t n) {
    Ids out;
    for (int id = 1; out.size() < n && rulesetEngine().getCardById(id); ++id)
      if (test(*rulesetEngine().getCardById(id))) out.push_back(id);
    EXPECT_EQ(out.size(), n);
    return out;
  }
  static Ids nonPeaches(size_t n) {
    return idsWhere([](const Card& c) { return c.trueName != "peach"; }, n);
  }
  static bool inDiscardPile(Room& room, int id) {
    const std::vector<int> pile = room.cards().discard_pile();
    return std::find(pile.begin(), pile.end(), id) != pile.end();
  }
  static size_t logCount(QdTest& t, std::string_view type) {
    return logsOf(t.connection(1), type).size();
  }
  static size_t requestCount(QdTest& t, int seatId, std::string_view command) {
    return requested(t.connection(seatId), command).size();
  }
};

// ---- the battle royal ----

// The switch comes at the end of round 4 at eight seats; from then on the
// owner of every turn is asked, in seat order, and declining by time-out
// costs 1 hp.
TEST_F(RoleOptions, BattleRoyalAsksAtEveryTurnEndFromTheFifthRound) {
  QdTest t(tollOptions(8));
  std::vector<TollRoom::Ask> asks;
  std::vector<int> hps;
  inRoleGame(t, {"lord", "loyalist", "loyalist", "rebel", "rebel", "rebel", "rebel", "renegade"},
             [&](TollRoom& room) {
               room.settings.asMap().set("KorvathBattleRoyal", true);
               for (Player* p : room.cardPlayers()) p->setPhase(Phase::NotActive);
               for (int round = 1; round <= 5; ++round)
                 executor::Round().create(*room.logic, {}).exec();
               asks = room.tollAsks();
               for (Player* p : room.cardPlayers()) hps.push_back(p->hp());
             });
  ASSERT_EQ(asks.size(), 8u);
  for (size_t i = 0; i < asks.size(); ++i) {
    EXPECT_EQ(asks[i].who, static_cast<int64_t>(i) + 1);
    EXPECT_EQ(asks[i].round, 5);
    EXPECT_TRUE(asks[i].cancelable);
  }
  EXPECT_EQ(hps, std::vector<int>(8, 3));
}

// What one turn end costs its owner.
TEST_F(RoleOptions, BattleRoyalTollByOwner) {
  installKorzSkills();
  struct Case {
    const char* name;
    size_t handSize;
    const char* skill;  // of another package
    bool dead;
    std::vector<Value> replies;  // to seat 1
    size_t asks;
    bool cancelable;
    int hp;
    size_t discarded;
  };
  const Case kCases[] = {
      {"two cards paid", 3, "", false, {QdTest::ReplyChooseCards({})}, 1, true, 4, 2},
      {"declined", 3, "", false, {}, 1, true, 3, 0},
      {"a single card", 1, "", false, {}, 1, true, 3, 0},
      {"weizhong loses hp unasked", 3, "korz__weizhong", false, {}, 0, true, 3, 0},
      {"zhuiting must pay, even short", 1, "korz__zhuiting", false, {}, 1, false, 4, 1},
      {"a dead owner", 3, "", true, {}, 0, true, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sceneReturned_ = false;
    QdTest t(tollOptions(4));
    inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
      Player& owner = seat(room, 1);
      const Ids cards = nonPeaches(c.handSize);
      give(room, owner, cards);
      if (*c.skill) gain(room, owner, c.skill);
      if (c.dead) {
        owner.setHp(0);
        owner.setDead(true);
        room.recomputeAlivePlayers();
      }
      std::vector<Value> replies = c.replies;
      if (!replies.empty()) replies[0] = QdTest::ReplyChooseCards({cards[0], cards[1]});
      QdTest::setNextReplies(serverSeat(room, 1), replies);
      room.addSkill("#KorvathBattleRoyal");
      room.board().setBanner("@[:]KorvathBattleRoyal", "KorvathBattleRoyal");
      fire(room, TurnEnd(), &owner);
      const auto asks = room.tollAsks();
      ASSERT_EQ(asks.size(), c.asks);
      if (!asks.empty()) {
        EXPECT_EQ(asks[0].cancelable, c.cancelable);
      }
      EXPECT_EQ(owner.hp(), c.hp);
      EXPECT_EQ(room.cards().discard_pile().size(), c.discarded);
      EXPECT_EQ(hand(owner).size(), c.dead ? c.handSize : c.handSize - c.discarded);
      EXPECT_EQ(owner.getMark("KorvathBattleRoyal-tmp"), Value(0));
    });
    EXPECT_TRUE(sceneReturned_);
  }
}

// The owner's own general skill stays silent while the rule takes his hp,
// and reacts again to a later loss.
TEST_F(RoleOptions, BattleRoyalSilencesTheOwnersGeneralSkills) {
  installMasochist();
  QdTest t(tollOptions(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
    Player& owner = seat(room, 1);
    gain(room, owner, "test_masochist|baihu_emblem&");
    (void)room.hp().loseHp(owner, 1);
    ASSERT_EQ(hand(owner).size(), 1u);
    room.addSkill("#KorvathBattleRoyal");
    room.board().setBanner("@[:]KorvathBattleRoyal", "KorvathBattleRoyal");
    fire(room, TurnEnd(), &owner);
    EXPECT_EQ(owner.hp(), 2);
    EXPECT_EQ(hand(owner).size(), 1u);
    (void)room.hp().loseHp(owner, 1);
    EXPECT_EQ(hand(owner).size(), 2u);
    // A mode skill was never silenced.
    EXPECT_TRUE(owner.hasSkill("baihu_emblem&"));
  });
}

// ---- the emblems ----

// Baihu answers a slash as a jink and is gone before the jink is played:
// the answer comes back with the skill already lost, without a log.
TEST_F(RoleOptions, BaihuAsAJinkIsLostBeforeTheJinkIsPlayed) {
  QdTest t(tollOptions(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
    Player& lord = seat(room, 1);
    const Ids card = idsWhere([](const Card& c) { return c.trueName == "peach"; }, 1);
    give(room, lord, card);
    gain(room, lord, "baihu_emblem&");
    Value reply = QdTest::ReplyUseSkill("baihu_emblem&", {}, {card[0]});
    reply.asMap().set("interaction_data", "jink");
    QdTest::setNextReplies(serverSeat(room, 1), {reply});
    std::optional<RespondCardData> answer = room.asker().RoomAsker::askToResponse(
        lord, {.skill_name = "jink", .pattern = "jink", .cancelable = true});
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(lord.hasSkill("baihu_emblem&", {.ignoreNullified = true}));
    EXPECT_EQ(answer->card->trueName, "jink");
    EXPECT_EQ(answer->card->skillName(), "baihu_emblem&");
    EXPECT_EQ(answer->card->subcards, card);
    room.uses().responseCard(*answer);
    EXPECT_TRUE(inDiscardPile(room, card[0]));
    EXPECT_EQ(logCount(t, "#LoseSkill"), 0u);
  });
}

// Qinglong answers only requests to use a card and the race, and only
// while its holder has two cards or more.
TEST_F(RoleOptions, QinglongNeedsTwoCards) {
  struct Case {
    const char* name;
    size_t hand, equips;
    bool offered;
  };
  const Case kCases[] = {
      {"one card", 1, 0, false},
      {"two in hand", 2, 0, true},
      {"one in hand and a horse", 1, 1, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QdTest t(tollOptions(4));
    inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
      Player& lord = seat(room, 1);
      give(room, lord,
           idsWhere([](const Card& k) { return k.type != CardType::TypeEquip; }, c.hand));
      if (c.equips)
        room.moves().moveCardIntoEquip(
            lord, {Value(int64_t{idsWhere([](const Card& k) { return k.name == "dilu"; }, 1)[0]})},
            "", true, &lord);
      gain(room, lord, "qinglong_emblem&");
      const auto& skill =
          dynamic_cast<const ViewAsSkill&>(*rulesetEngine().skills.at("qinglong_emblem&"));
      EXPECT_EQ(skill.enabledAtResponse(lord, false), c.offered);
      EXPECT_EQ(skill.enabledAtNullification(lord, nullptr), c.offered);
      EXPECT_FALSE(skill.enabledAtResponse(lord, true));
      EXPECT_FALSE(skill.enabledAtPlay(lord));
    });
  }
}

// With two cards Qinglong answers in the nullification race, and is gone
// once its card is used.
TEST_F(RoleOptions, QinglongAnswersTheRaceOnce) {
  QdTest t(tollOptions(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
    Player& lord = seat(room, 1);
    const Ids cards = nonPeaches(2);
    give(room, lord, cards);
    gain(room, lord, "qinglong_emblem&");
    QdTest::setNextReplies(serverSeat(room, 1),
                           {QdTest::ReplyUseSkill("qinglong_emblem&", {}, {cards[0], cards[1]})});
    Player* const racers[] = {&lord};
    RecordRef<CardUseRecord> use = room.asker().RoomAsker::askToNullification(
        racers, {.skill_name = "nullification", .pattern = "nullification", .cancelable = true});
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->card->trueName, "nullification");
    EXPECT_EQ(use->card->subcards, cards);
    EXPECT_FALSE(lord.hasSkill("qinglong_emblem&", {.ignoreNullified = true}));
  });
}

// Xuanwu serves once as a peach in the play phase, and only while a peach
// may be used.
TEST_F(RoleOptions, XuanwuServesOnceAsAPeach) {
  QdTest t(tollOptions(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
    Player& lord = seat(room, 1);
    const Ids card = nonPeaches(1);
    give(room, lord, card);
    gain(room, lord, "xuanwu_emblem&");
    const auto& skill =
        dynamic_cast<const ViewAsSkill&>(*rulesetEngine().skills.at("xuanwu_emblem&"));
    EXPECT_FALSE(skill.enabledAtPlay(lord));
    EXPECT_FALSE(skill.enabledAtResponse(lord, true));
    lord.setHp(3);
    EXPECT_TRUE(skill.enabledAtPlay(lord));
    // The reply of the play phase uses the peach at once.
    (void)room.uses().handleUseCardReply(lord,
                                         QdTest::ReplyUseSkill("xuanwu_emblem&", {}, {card[0]}));
    EXPECT_EQ(lord.hp(), 4);
    EXPECT_TRUE(inDiscardPile(room, card[0]));
    EXPECT_FALSE(lord.hasSkill("xuanwu_emblem&", {.ignoreNullified = true}));
  });
}

// Once the last rebel is dead, the next turn end takes every emblem away,
// each with its log; while a rebel lives they stay.
TEST_F(RoleOptions, EmblemsLapseAtTheTurnEndAfterTheLastRebelDied) {
  QdTest t(tollOptions(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
    gain(room, seat(room, 1), "xuanwu_emblem&");
    gain(room, seat(room, 2), "zhuque_emblem&");
    fire(room, TurnEnd(), &seat(room, 1));
    EXPECT_TRUE(seat(room, 1).hasSkill("xuanwu_emblem&"));
    room.hp().killPlayer(makeRecord<DeathData>(DeathDataSpec{.who = &seat(room, 3)}));
    ASSERT_TRUE(seat(room, 3).dead());
    EXPECT_TRUE(seat(room, 2).hasSkill("zhuque_emblem&"));
    fire(room, TurnEnd(), &seat(room, 1));
    EXPECT_FALSE(seat(room, 1).hasSkill("xuanwu_emblem&", {.ignoreNullified = true}));
    EXPECT_FALSE(seat(room, 2).hasSkill("zhuque_emblem&", {.ignoreNullified = true}));
  });
  EXPECT_EQ(logCount(t, "#LoseSkill"), 2u);
}

// The emblem's damage kills: a rebel earns his killer nothing, while the
// lord who kills a loyalist with it still discards everything.
TEST_F(RoleOptions, ZhuqueKillRewardsNoRebelKillButPunishesTheLord) {
  struct Case {
    const char* name;
    int64_t victim;
    size_t lordHandAfter;
  };
  const Case kCases[] = {
      {"a rebel", 3, 2},
      {"a loyalist", 2, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sceneReturned_ = false;
    QdTest t(tollOptions(5));
    inRoleGame(t, {"lord", "loyalist", "rebel", "rebel", "renegade"}, [&](TollRoom& room) {
      Player& lord = seat(room, 1);
      const Ids trick = idsWhere([](const Card& k) { return k.type == CardType::TypeTrick; }, 1);
      give(room, lord, trick);
      give(room, lord, nonPeaches(2));
      gain(room, lord, "zhuque_emblem&");
      Player& victim = seat(room, c.victim);
      victim.setHp(1);
      (void)room.uses().handleUseCardReply(
          lord, QdTest::ReplyUseSkill("zhuque_emblem&", {c.victim}, {trick[0]}));
      EXPECT_FALSE(lord.hasSkill("zhuque_emblem&", {.ignoreNullified = true}));
      EXPECT_TRUE(inDiscardPile(room, trick[0]));
      EXPECT_TRUE(victim.dead());
      EXPECT_EQ(hand(lord).size(), c.lordHandAfter);
    });
    EXPECT_TRUE(sceneReturned_);
  }
}

// ---- the lord's heir ----

// The lord pre-lights with the client's "prelight" message; the same
// message from another seat pre-lights nothing of his and grants nothing.
TEST_F(RoleOptions, HeirIsDesignatedOnlyInTheFirstRoundByAPreLitLord) {
  struct Case {
    const char* name;
    int64_t round;
    int64_t prelitBy;  // the seat sending "prelight", 0 for none
    bool designated;
    bool asked;
  };
  const Case kCases[] = {
      {"first round, pre-lit", 1, 1, false, true},  {"second round", 2, 1, false, false},
      {"not pre-lit", 1, 0, false, false},          {"another seat's message", 1, 3, false, false},
      {"an heir named already", 1, 1, true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QdTest t(tollOptions(4));
    inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
      dealFake(room, 1, "lord_designating_heir&", false);
      if (c.prelitBy) {
        const ServerRoomBase::Callback* prelight = room.findCallback("prelight");
        ASSERT_NE(prelight, nullptr);
        const std::vector<std::string> fields{std::to_string(c.prelitBy), "prelight",
                                              "lord_designating_heir&", "true"};
        (*prelight)(room, c.prelitBy, fields);
      }
      room.board().setBanner("RoundCount", c.round);
      if (c.designated) room.board().setBanner("heir_designated", true);
      QdTest::setNextReplies(serverSeat(room, 1), {QdTest::ReplyChoosePlayer({2})});
      // An idle moment of another seat's play phase.
      fire(room, BeforePlayCard(), &seat(room, 3));
      Player& lord = seat(room, 1);
      if (c.asked) {
        EXPECT_EQ(seat(room, 2).getMark("@@heir_of_throne-noclear"), Value(lord.id()));
        EXPECT_TRUE(room.getBanner("heir_designated").truthy());
        EXPECT_FALSE(lord.isFakeSkill("lord_designating_heir&"));
      } else {
        EXPECT_EQ(seat(room, 2).getMark("@@heir_of_throne-noclear"), Value(0));
        EXPECT_TRUE(lord.isFakeSkill("lord_designating_heir&"));
      }
      EXPECT_FALSE(seat(room, 3).hasSkill("lord_designating_heir&"));
      // The second round's start takes an unused designation away.
      room.board().setBanner("RoundCount", 2);
      fire(room, RoundStart(), &lord);
      EXPECT_FALSE(lord.isFakeSkill("lord_designating_heir&"));
    });
    EXPECT_EQ(requestCount(t, 1, "AskForUseActiveSkill"), c.asked ? 1u : 0u);
    EXPECT_EQ(requestCount(t, 3, "AskForUseActiveSkill"), 0u);
  }
}

class RoleOptionsHeir : public RoleOptions {
 protected:
  // Lord (seat 1) at 1 hp with three hand cards and a horse; his heir
  // (seat 2, a loyalist) with two hand cards; a rebel and a renegade.
  void withHeir(QdTest& t,
                const std::function<void(TollRoom&, Player& lord, Player& heir)>& scene) {
    inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
      Player& lord = seat(room, 1);
      Player& heir = seat(room, 2);
      // The lord was dealt the designation and used it on seat 2.
      dealFake(room, 1, "lord_designating_heir&", false);
      lord.loseFakeSkill("lord_designating_heir&");
      room.board().setPlayerMark(heir, "@@heir_of_throne-noclear", Value(lord.id()));
      const Ids cards = nonPeaches(5);
      give(room, lord, {cards[0], cards[1], cards[2]});
      give(room, heir, {cards[3], cards[4]});
      heirOwn_ = {cards[3], cards[4]};
      lord.setRoleShown(true);
      lord.setHp(1);
      scene(room, lord, heir);
    });
  }
  Ids heirOwn_;
};

// The heir succeeds the dead lord: one or two of the lord's cards taken face
// down, 1 max hp and 1 hp, the shown lord, and the game goes on. An heir who
// killed the lord usurps: every card of his own goes first, also under a
// rule in force that bars loyalists from discarding.
TEST_F(RoleOptionsHeir, HeirSucceedsTheDeadLord) {
  std::vector<std::unique_ptr<SkillSkeleton>> skels;
  auto keep = CreateSkill({.name = "test_keep_cards"});
  keep->addEffect("prohibit",
                  ProhibitSpec{.global = true,
                               .prohibit_discard = [](const Skill&, const Player& p, const Card&) {
                                 return p.role() == "loyalist";
                               }});
  skels.push_back(std::move(keep));
  installSkills(std::move(skels));
  struct Case {
    const char* name;
    int64_t killer;
    const char* animation;
    bool ownDiscarded;
  };
  const Case kCases[] = {
      {"the heir kills", 2, "heir_usurpation", true},
      {"a rebel kills", 3, "heir_succession", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sceneReturned_ = false;
    QdTest t(tollOptions(4));
    withHeir(t, [&](TollRoom& room, Player& lord, Player& heir) {
      (void)room.hp().damage(
          makeRecord<DamageData>(DamageDataSpec{.from = &seat(room, c.killer), .to = &lord}));
      EXPECT_TRUE(lord.dead());
      for (int id : heirOwn_) EXPECT_EQ(inDiscardPile(room, id), c.ownDiscarded) << id;
      const size_t kept = c.ownDiscarded ? 0 : heirOwn_.size();
      EXPECT_GE(hand(heir).size(), kept + 1);
      EXPECT_LE(hand(heir).size(), kept + 2);
      EXPECT_EQ(heir.maxHp(), 5);
      EXPECT_EQ(heir.hp(), 5);
      EXPECT_EQ(heir.role(), "lord");
      EXPECT_EQ(heir.role_shown(), std::optional<bool>(true));
      // No designation comes to the new lord.
      EXPECT_FALSE(heir.isFakeSkill("lord_designating_heir&"));
    });
    EXPECT_TRUE(sceneReturned_);
    Texts animations;
    for (const Value& v : received(t.connection(3), "Animate"))
      if (v.get("type") == Value("InvokeUltSkill")) animations.push_back(v.get("name").textOr(""));
    EXPECT_EQ(animations, Texts{c.animation});
  }
}

// A designated heir who dies as a loyalist costs his lord 1 hp.
TEST_F(RoleOptionsHeir, HeirsDeathCostsTheLordOneHp) {
  QdTest t(tollOptions(4));
  withHeir(t, [&](TollRoom& room, Player& lord, Player& heir) {
    lord.setHp(4);
    room.hp().killPlayer(makeRecord<DeathData>(DeathDataSpec{.who = &heir}));
    EXPECT_TRUE(heir.dead());
    EXPECT_EQ(lord.hp(), 3);
  });
  EXPECT_TRUE(sceneReturned_);
}

// The heir dies of what he takes: the succession stops there, nobody is
// lord, and the lord's death ends the game for the rebels.
TEST_F(RoleOptionsHeir, HeirWhoDiesDuringTheSuccessionStopsIt) {
  std::vector<std::unique_ptr<SkillSkeleton>> skels;
  auto bane = CreateSkill({.name = "test_bane"});
  bane->addEffect(
      AfterCardsMove(),
      TriggerSpec{.global = true,
                  .can_trigger =
                      [](const Skill&, TriggerCall& c) {
                        if (c.player.dead() || c.player.role() != "loyalist") return false;
                        for (const MoveCardsData& m : c.data<CardsMoveBatch>().moves)
                          if (m.to == &c.player && m.skillName == "lord_designating_heir&")
                            return true;
                        return false;
                      },
                  .on_cost = [](const Skill&, TriggerCall&) { return true; },
                  .on_use =
                      [](const Skill&, TriggerCall& c) {
                        (void)c.room.hp().loseHp(c.player, 1);
                        return false;
                      }});
  skels.push_back(std::move(bane));
  installSkills(std::move(skels));
  QdTest t(tollOptions(4));
  Player* heirSeen = nullptr;
  withHeir(t, [&](TollRoom& room, Player& lord, Player& heir) {
    heirSeen = &heir;
    room.addSkill("test_bane");
    heir.setHp(1);
    (void)room.hp().damage(
        makeRecord<DamageData>(DamageDataSpec{.from = &seat(room, 3), .to = &lord}));
  });
  EXPECT_FALSE(sceneReturned_);
  ASSERT_NE(heirSeen, nullptr);
  EXPECT_TRUE(heirSeen->dead());
  EXPECT_EQ(heirSeen->maxHp(), 4);
  EXPECT_EQ(heirSeen->role(), "loyalist");
  ASSERT_EQ(received(t.connection(1), "GameOver").size(), 1u);
}

// A role change to or from the lord's deals the designation again or takes
// it away, to the seat's own view alone.
TEST_F(RoleOptions, DesignationFollowsTheLordsRole) {
  QdTest t(tollOptions(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
    dealFake(room, 1, "lord_designating_heir&", false);
    room.board().changeRole(seat(room, 1), "loyalist");
    EXPECT_FALSE(seat(room, 1).isFakeSkill("lord_designating_heir&"));
    room.board().changeRole(seat(room, 2), "lord");
    EXPECT_TRUE(seat(room, 2).isFakeSkill("lord_designating_heir&"));
    // A change between other roles leaves it alone.
    room.board().changeRole(seat(room, 3), "renegade");
    EXPECT_FALSE(seat(room, 3).isFakeSkill("lord_designating_heir&"));
  });
  const Value dealt = Value::list({2, "lord_designating_heir&", true});
  for (int s : {1, 3, 4}) {
    for (const Value& v : received(t.connection(s), "AddSkill")) EXPECT_NE(v, dealt) << s;
  }
  const std::vector<Value> own = received(t.connection(2), "AddSkill");
  EXPECT_NE(std::find(own.begin(), own.end(), dealt), own.end());
}

// ---- the wild role's skills ----

TEST_F(RoleOptions, BahuDrawsAtTheStartAndAllowsASecondSlash) {
  QdTest t(tollOptions(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
    Player& wild = seat(room, 4);
    Player& plain = seat(room, 3);
    gain(room, wild, "m_bahu");
    std::shared_ptr<Card> slash = rulesetEngine().cloneCard("slash", std::nullopt, std::nullopt);
    for (Player* p : {&wild, &plain}) p->setPhase(Phase::Play);
    for (Player* p : {&wild, &plain}) p->addCardUseHistory("slash", 1);
    EXPECT_TRUE(wild.canUse(*slash));
    EXPECT_FALSE(plain.canUse(*slash));
    wild.addCardUseHistory("slash", 1);
    EXPECT_FALSE(wild.canUse(*slash));

    wild.setPhase(Phase::Start);
    fire(room, EventPhaseStart(), &wild,
         recordValue(makeRecord<PhaseData>(PhaseDataSpec{.who = &wild, .phase = Phase::Start})));
    EXPECT_EQ(hand(wild).size(), 1u);
  });
}

// Feiyang throws two hand cards, then the one judge card, or the one the
// owner picks of two.
TEST_F(RoleOptions, FeiyangClearsOneJudgeCard) {
  for (size_t judged : {1u, 2u}) {
    SCOPED_TRACE(judged);
    QdTest t(tollOptions(4));
    inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
      Player& wild = seat(room, 4);
      gain(room, wild, "m_feiyang");
      const Ids own = nonPeaches(2);
      give(room, wild, own);
      const Ids tricks = idsWhere(
          [](const Card& k) { return k.name == "indulgence" || k.name == "lightning"; }, judged);
      room.moveCardTo(tricks, CardArea::PlayerJudge, &wild);
      std::vector<Value> replies{QdTest::ReplyDiscard({own[0], own[1]})};
      if (judged == 2) replies.push_back(Value(int64_t{tricks[1]}));
      QdTest::setNextReplies(serverSeat(room, 4), replies);
      wild.setPhase(Phase::Judge);
      fire(room, EventPhaseStart(), &wild,
           recordValue(makeRecord<PhaseData>(PhaseDataSpec{.who = &wild, .phase = Phase::Judge})));
      for (int id : own) EXPECT_TRUE(inDiscardPile(room, id)) << id;
      EXPECT_TRUE(inDiscardPile(room, tricks.back()));
      EXPECT_EQ(wild.getCardIds(PlayerCardArea::Judge).size(), judged - 1);
    });
    EXPECT_EQ(requestCount(t, 4, "AskForCardChosen"), judged == 2 ? 1u : 0u);
  }
}

// ---- the renegade's choices ----

TEST_F(RoleOptions, LoyaltyNeedsFiveAliveAndAFallenLoyalistOrLord) {
  struct Case {
    const char* name;
    Texts roles;
    int64_t dead;  // seat id, 0 for none
    bool offered;
  };
  const Case kCases[] = {
      {"five alive, a loyalist dead",
       {"lord", "loyalist", "rebel", "rebel", "rebel", "renegade"},
       2,
       true},
      {"four alive", {"lord", "loyalist", "rebel", "rebel", "renegade"}, 2, false},
      {"nobody of the lord's side dead",
       {"lord", "loyalist", "rebel", "rebel", "rebel", "renegade"},
       3,
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto renegade = static_cast<int64_t>(c.roles.size());
    QdTest t(tollOptions(static_cast<int>(c.roles.size())));
    inRoleGame(t, c.roles, [&](TollRoom& room) {
      // Going wild is dealt but not pre-lit, so loyalty alone is offered.
      dealFake(room, renegade, "renegade_loyalty&", true);
      dealFake(room, renegade, "renegade_wild&", false);
      Player& p = seat(room, renegade);
      p.setRoleShown(false);
      seat(room, c.dead).setDead(true);
      room.recomputeAlivePlayers();
      QdTest::setNextReplies(serverSeat(room, renegade), {Value("1")});
      fire(room, TurnEnd(), &seat(room, 1));
      if (c.offered) {
        EXPECT_EQ(p.role(), "loyalist");
        EXPECT_FALSE(p.role_shown().value_or(false));
        EXPECT_FALSE(p.isFakeSkill("renegade_loyalty&"));
        EXPECT_FALSE(p.isFakeSkill("renegade_wild&"));
        // Back to the renegade's role, both are dealt again.
        room.board().changeRole(p, "renegade");
        EXPECT_TRUE(p.isFakeSkill("renegade_loyalty&"));
        EXPECT_TRUE(p.isFakeSkill("renegade_wild&"));
      } else {
        EXPECT_EQ(p.role(), "renegade");
        EXPECT_TRUE(p.isFakeSkill("renegade_loyalty&"));
        EXPECT_TRUE(p.isFakeSkill("renegade_wild&"));
      }
    });
    EXPECT_EQ(logCount(t, "#ChangeRole"), 0u);
    size_t lightBoxes = 0;
    for (const Value& v : received(t.connection(1), "Animate"))
      if (v.get("type") == Value("SuperLightBox")) {
        ++lightBoxes;
        EXPECT_EQ(v.get("data").get("text"), Value("#RenegadeChooseLoyalty"));
        EXPECT_EQ(v.get("data").get("contentAreaSize"), Value(0.3));
      }
    EXPECT_EQ(lightBoxes, c.offered ? 1u : 0u);
  }
}

// The wild role: shown, one token, the three skills; the draw button offers
// "recover" only when wounded and goes with its one use.
TEST_F(RoleOptions, RenegadeGoesWildAndSpendsHisToken) {
  QdTest t(tollOptions(4));
  inRoleGame(t, {"lord", "loyalist", "rebel", "renegade"}, [&](TollRoom& room) {
    dealFake(room, 4, "renegade_loyalty&", true);
    dealFake(room, 4, "renegade_wild&", true);
    Player& p = seat(room, 4);
    QdTest::setNextReplies(serverSeat(room, 4), {Value("1")});
    fire(room, TurnEnd(), &seat(room, 1));
    EXPECT_EQ(p.role(), "wild");
    EXPECT_EQ(p.role_shown(), std::optional<bool>(true));
    EXPECT_EQ(p.getMark("@!!m_role_wild"), Value(1));
    for (const char* skill : {"m_feiyang", "m_bahu", "m_role_wild_draw&"})
      EXPECT_TRUE(p.hasSkill(skill)) << skill;
    EXPECT_FALSE(p.isFakeSkill("renegade_loyalty&"));
    EXPECT_FALSE(p.isFakeSkill("renegade_wild&"));

    const auto& draw =
        dynamic_cast<const ButtonSkill&>(*rulesetEngine().skills.at("m_role_wild_draw&"));
    EXPECT_EQ(draw.interaction(draw, p).get("options"), Value::list({"draw2"}));
    p.setHp(3);
    EXPECT_EQ(draw.interaction(draw, p).get("options"), Value::list({"draw2", "recover"}));
    p.setHp(4);
    Value reply = QdTest::ReplyUseSkill("m_role_wild_draw&");
    reply.asMap().set("interaction_data", "draw2");
    (void)room.uses().handleUseCardReply(p, reply);
    EXPECT_EQ(hand(p).size(), 2u);
    EXPECT_EQ(p.getMark("@!!m_role_wild"), Value(0));
    EXPECT_FALSE(p.hasSkill("m_role_wild_draw&"));
  });
  EXPECT_EQ(logCount(t, "#ChangeRole"), 1u);
}

}  // namespace
}  // namespace qd::testing
