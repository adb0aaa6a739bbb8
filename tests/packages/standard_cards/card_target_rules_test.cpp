// Cards aimed by their rules: a card that takes no target choice (the ones
// aimed at their user, the area tricks) is used on exactly its rule's
// targets, whatever a reply names; a reply that names targets for it is
// refused at its check; a rescue still aims a peach at the dying player;
// and a computer player uses each of them without naming a target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/player.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/events/registry.h"
#include "ovra/server/room.h"
#include "tests/packages/builtin_fixture.h"
#include "tests/packages/standard_cards/card_scene.h"

namespace qd::testing {
namespace {

using Ids = std::vector<int64_t>;

// Seats 1 … 4 round the table at 4 of 4 hp in a plain server room with the
// built-in content, seat 1 the lord in his play phase; seat 1 may be a
// robot.
class CardTargetRules : public BuiltinTest {
 protected:
  // The client watches `watched`: a watched seat answers from its client's
  // prepared replies, never by its computer player.
  QdTest::Options options(int watched = 1) {
    return {.seats = 4, .watched = watched, .makeRoom = [this](NativeRoom& native) {
              auto room = std::make_unique<Room>(native);
              audit_ = std::make_unique<CardIdAudit>(*room);
              return room;
            }};
  }
  void play(QdTest& t, const std::function<void(Room&)>& scene) {
    t.runInRoom([&](ServerRoomBase& server) {
      auto& room = dynamic_cast<Room&>(server);
      seatRound(room);
      const char* roles[] = {"lord", "rebel", "rebel", "rebel"};
      for (size_t i = 0; i < 4; ++i) room.cardPlayers()[i]->setRole(roles[i]);
      room.addSkill("game_rule");
      scene(room);
    });
    ASSERT_TRUE(audit_);
    EXPECT_EQ(audit_->failures(), std::vector<std::string>{});
    audit_.reset();
  }
  static Player& seat(Room& room, int64_t id) { return *room.getPlayerById(id); }
  // The first deck card of the name.
  int cardNamed(std::string_view name) const {
    for (const Card* card : engine().allCards())
      if (card->name == name) return card->id;
    ADD_FAILURE() << "no " << name;
    return 0;
  }
  // Seat 1's hand is the one card, at the hp given, in one play phase.
  static void playPhaseWith(Room& room, int id, int hp) {
    Player& user = seat(room, 1);
    const int one[] = {id};
    room.obtainCard(user, one);
    user.setHp(hp);
    setRulesetScopes(*room.logic);
    room.flow().playTurn(user, "game_rule", std::vector<Phase>{Phase::Play}, Value());
  }
  // The targets of every card use that a seat was told of, in order (a
  // robot's connection is sent nothing).
  static std::vector<Ids> usesSeen(QdTest& t, int seatId = 1) {
    std::vector<Ids> out;
    for (const auto& packet : t.connection(seatId).notifications()) {
      if (packet.command != "GameLog") continue;
      const Value log = decodeCbor(packet.data).value_or(Value());
      const Value& type = log.get("type");
      if (type != Value("#UseCardToTargets") && type != Value("#UseCard")) continue;
      Ids to;
      if (log.get("to").isList())
        for (const Value& id : log.get("to").asList()) to.push_back(id.intOr(0));
      out.push_back(std::move(to));
    }
    return out;
  }
  static std::vector<std::string> invalidReplies(QdTest& t) {
    std::vector<std::string> out;
    for (const std::string& w : t.host().logsAt(LogLevel::Warning))
      if (w.find("Invalid reply") != std::string::npos) out.push_back(w);
    return out;
  }

  std::unique_ptr<CardIdAudit> audit_;
};

struct FixedCard {
  const char* name;
  // The user's hp when he plays it: a peach needs a wound.
  int hp;
  // The targets its rule gives, seat 1 using it among four living seats.
  Ids targets;
};
const FixedCard kFixedCards[] = {
    {"peach", 3, {1}},
    {"analeptic", 4, {1}},
    {"ex_nihilo", 4, {1}},
    {"lightning", 4, {1}},
    {"savage_assault", 4, {2, 3, 4}},
    {"archery_attack", 4, {2, 3, 4}},
    {"god_salvation", 3, {1, 2, 3, 4}},
    {"amazing_grace", 4, {1, 2, 3, 4}},
};

// A "PlayCard" reply naming no target is used on the rule's targets; one
// naming another player, a part of the rule's targets or more than them is
// refused with a warning, and the card stays in hand.
TEST_F(CardTargetRules, RepliesNamingTargetsAreRefusedAndTheUseReachesItsRuleTargets) {
  struct Shape {
    const char* what;
    // Targets named, from the card's rule targets: none, another player
    // (for a card aimed at its user), the first of them alone, them and
    // one more.
    enum Kind { None, Other, Part, More } kind;
  };
  const Shape kShapes[] = {
      {"no targets", Shape::None},
      {"another player", Shape::Other},
      {"a part of them", Shape::Part},
      {"more than them", Shape::More},
  };
  for (const FixedCard& card : kFixedCards) {
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(std::string(card.name) + ", " + shape.what);
      Ids named;
      switch (shape.kind) {
        case Shape::None: break;
        case Shape::Other: named = {card.targets.size() == 1 ? 2 : 1}; break;
        case Shape::Part:
          if (card.targets.size() == 1) continue;
          named = {card.targets.front()};
          break;
        case Shape::More:
          named = card.targets;
          named.push_back(card.targets.size() == 4 ? card.targets.front()
                                                   : (card.targets.front() == 1 ? 2 : 1));
          break;
      }
      QdTest t(options());
      const int id = cardNamed(card.name);
      QdTest::setNextReplies(t.connection(1), {QdTest::ReplyCard(id, named)});
      bool stillHeld = false;
      play(t, [&](Room& room) {
        playPhaseWith(room, id, card.hp);
        stillHeld = room.cards().getCardArea(id) == CardArea::PlayerHand &&
                    room.cards().getCardOwnerId(id) == std::optional<int64_t>(1);
      });
      const std::vector<std::string> refused = invalidReplies(t);
      if (shape.kind == Shape::None) {
        EXPECT_EQ(refused, std::vector<std::string>{});
        EXPECT_EQ(usesSeen(t), std::vector<Ids>{card.targets});
      } else {
        EXPECT_EQ(refused.size(), 1u);
        for (const std::string& w : refused)
          EXPECT_NE(w.find("Invalid reply to PlayCard from seat 1"), std::string::npos) << w;
        EXPECT_EQ(usesSeen(t), std::vector<Ids>{});
        EXPECT_TRUE(stillHeld);
      }
    }
  }
}

// Whatever reaches the room's reading of a reply unchecked, a card aimed
// without a choice keeps no target of the reply's; a card aimed by choice
// keeps them.
TEST_F(CardTargetRules, TheReplysTargetsDoNotCarryOverToACardWithoutAChoice) {
  struct Case {
    const char* card;
    Ids kept;
  };
  const Case kCases[] = {
      {"peach", {}},          {"analeptic", {}},     {"ex_nihilo", {}},
      {"lightning", {}},      {"savage_assault", {}}, {"god_salvation", {}},
      {"slash", {2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.card);
    QdTest t(options());
    play(t, [&](Room& room) {
      const int id = cardNamed(c.card);
      const int one[] = {id};
      room.obtainCard(seat(room, 1), one);
      std::optional<CardUseData> use =
          room.handleUseCardReply(seat(room, 1), QdTest::ReplyCard(id, {2}));
      ASSERT_TRUE(use.has_value());
      Ids tos;
      for (const Player* p : use->tos) tos.push_back(p->id());
      EXPECT_EQ(tos, c.kept);
    });
  }
}

// In a rescue the request fixes the dying player as the peach's target: a
// reply naming no target saves him, and the saver's own wound stays.
TEST_F(CardTargetRules, ARescueStillAimsThePeachAtTheDyingPlayer) {
  QdTest t(options());
  const int peach = cardNamed("peach");
  QdTest::setNextReplies(t.connection(1), {QdTest::ReplyCard(peach)});
  play(t, [&](Room& room) {
    Player& saver = seat(room, 1);
    Player& dying = seat(room, 2);
    const int one[] = {peach};
    room.obtainCard(saver, one);
    saver.setHp(3);
    dying.setHp(1);
    (void)room.hp().damage(makeRecord<DamageData>(DamageDataSpec{.to = &dying, .damage = 1}));
    EXPECT_FALSE(dying.dead());
    EXPECT_EQ(dying.hp(), 1);
    EXPECT_EQ(saver.hp(), 3);
  });
  EXPECT_EQ(usesSeen(t), std::vector<Ids>{Ids{2}});
  EXPECT_EQ(invalidReplies(t), std::vector<std::string>{});
}

// A robot lord among three rebels, holding only the card, uses it in his
// play phase; the use reaches the rule's targets and his reply passes. (A
// lightning is left out: on his own judge area it is worth nothing to him,
// so he keeps it.)
TEST_F(CardTargetRules, ARobotUsesEachWithoutNamingTargets) {
  for (const FixedCard& card : kFixedCards) {
    if (std::string_view(card.name) == "lightning") continue;
    SCOPED_TRACE(card.name);
    QdTest t(options(/*watched=*/4));
    const int id = cardNamed(card.name);
    uint64_t rejected = 1;
    play(t, [&](Room& room) {
      t.connection(1).setState(Player_Robot);
      playPhaseWith(room, id, card.hp);
      rejected = room.rejected_ai_replies;
    });
    EXPECT_EQ(rejected, 0u);
    const std::vector<Ids> uses = usesSeen(t, 4);
    if (uses.empty()) {
      ADD_FAILURE() << "the robot kept the card";
      continue;
    }
    EXPECT_EQ(uses.front(), card.targets);
  }
}

}  // namespace
}  // namespace qd::testing
