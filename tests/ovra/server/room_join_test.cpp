// Tests of the joined card-game room and seat: one record under both bases,
// players that answer from their own room while another room runs, the
// room-actions interface and the typed trigger hooks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/server/request.h"
#include "framework/server/trigger_event.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/events/trigger_data.h"
#include "ovra/core/skill_type/typed_trigger_skill.h"
#include "ovra/server/room.h"
#include "ovra/server/server_player.h"
#include "tests/ovra/core/room_actions_double.h"
#include "tests/ovra/core/room_fixture.h"
#include "tests/ovra/core/seat_ring.h"

namespace qd::testing {
namespace {

// Builds server rooms through a factory and runs scenes inside them, then checks that one room or
// seat looks the same through its server base and its card-game base. Test skills and trigger
// records stand in for game content: one hook runs first on a recording double and then on a real
// room, and a typed trigger skill is fired by hand to see what reaches it. The last scene holds
// two rooms suspended at requests at once, so control passes from A to B, back to A and then to B,
// and each looks into the other while that one waits.
QdTest::Options roomOptions(int seats) {
  return {.seats = seats,
          .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }};
}

// Ignores the player, so a room that holds this as a status skill voids the named skill for any
// seat asked about. The match is by exact name.
class VoidsSkill : public InvaliditySkill {
 public:
  using InvaliditySkill::InvaliditySkill;
  std::string voided;
  bool getInvalidity(const Player*, const Skill& skill) const override {
    return skill.name == voided;
  }
};

class FarSkill : public DistanceSkill {
 public:
  using DistanceSkill::DistanceSkill;
  // Neither seat nor card matters: a distance of 1 becomes 2 wherever this skill applies.
  int getCorrect(const Player&, const Player&, const Card*) const override { return 1; }
};

using RoomJoin = RoomTest;
using RoomOfPlayer = RoomTest;

TEST_F(RoomJoin, OneSeatListSettingsBannersAndMarksUnderBothBases) {
  QdTest t(roomOptions(3));
  t.runInRoom([&](ServerRoomBase& server) {
    // A reference cast throws std::bad_cast if the factory built another kind of room, so no null
    // check follows.
    auto& room = dynamic_cast<Room&>(server);
    AbstractRoom& cards = room;
    // A failed ASSERT returns from this lambda, not from the test, and works only because the
    // lambda returns nothing. The three size checks guard the indexing in the loop.
    ASSERT_EQ(room.players().size(), 3u);
    ASSERT_EQ(server.serverPlayers().size(), 3u);
    ASSERT_EQ(cards.cardPlayers().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      PlayerBase* base = room.players()[i];
      ServerPlayerBase* seat = server.serverPlayers()[i];
      Player* player = cards.cardPlayers()[i];
      // One object can have different addresses under different bases, so both typed pointers are
      // converted to PlayerBase before they are compared.
      EXPECT_EQ(static_cast<PlayerBase*>(seat), base);
      EXPECT_EQ(static_cast<PlayerBase*>(player), base);
      EXPECT_NE(dynamic_cast<ServerPlayer*>(base), nullptr);
      EXPECT_EQ(seat->room, &server);
      EXPECT_EQ(player->room(), &cards);
      EXPECT_EQ(cards.asPlayer(base), player);
      EXPECT_EQ(server.toSeat(base), seat);
    }
    // One settings map, one banner map.
    EXPECT_EQ(&cards.roomBase().settings, &static_cast<RoomBase&>(server).settings);
    // Written through the server base and read back through the card base; a copy of the banner
    // map in either half would leave the second one without the 3.
    server.setBanner("@flag", Value(3));
    EXPECT_EQ(cards.roomBase().getBanner("@flag"), Value(3));
    // One mark table per seat.
    server.seat(1).setMark("m", Value(2));
    EXPECT_EQ(cards.cardPlayers()[1]->getMark("m"), Value(2));

    // A seat of another kind is refused and every list stays in step.
    auto stranger = std::make_unique<Player>();
    // The id is new to the room, so the refusal below is not about a duplicate; the stranger is a
    // bare Player and no ServerPlayer.
    stranger->setId(99);
    // The pointer is given away even though the call throws. The check for the seat's kind must
    // come before any list grows, or one of the three sizes below would read 4.
    EXPECT_THROW(cards.addPlayer(std::move(stranger)), Error);
    EXPECT_EQ(room.players().size(), 3u);
    EXPECT_EQ(server.serverPlayers().size(), 3u);
    EXPECT_EQ(cards.cardPlayers().size(), 3u);

    // A new order reaches both typed lists.
    std::vector<PlayerBase*> order{room.players()[2], room.players()[0], room.players()[1]};
    // The last seat moves to the front, so a typed list that kept its old order would still begin
    // with the first seat and fail below.
    room.setPlayerOrder(order);
    EXPECT_EQ(static_cast<PlayerBase*>(server.serverPlayers()[0]), order[0]);
    EXPECT_EQ(static_cast<PlayerBase*>(cards.cardPlayers()[0]), order[0]);
  });
}

// A hook written against the actions interface, as content writes them:
// it reads the room's state and acts through the interface only.
std::vector<std::string> equipNamesThenGainSkill(RoomActions& room, Player& player) {
  // The result is the equip names in the order the queries give them, then the alive count as
  // text: one crossbow among four alive players gives {"crossbow", "4"}.
  std::vector<std::string> seen;
  for (const Card* c : room.queries().getEquipCards(player)) seen.push_back(c->name);
  seen.push_back(std::to_string(room.state().alive_players().size()));
  const std::string skill = "steady_hand";
  // The span points at the local string above and is valid only during this call, so an
  // implementation that wants to keep the name must copy it.
  room.board().handleAddLoseSkills(player, std::span<const std::string>(&skill, 1), {});
  return seen;
}

TEST_F(RoomJoin, ContentHookRunsOnADoubleAndOnTheRoom) {
  // Overrides just the two calls the hook makes that need an answer or a record; state() still
  // comes from the double's base, which is built on the fixture's room.
  class Recorder : public RoomActionsDouble {
   public:
    using RoomActionsDouble::RoomActionsDouble;
    std::vector<const Card*> getEquipCards(const Player&) const override { return equips; }
    void handleAddLoseSkills(Player& player, std::span<const std::string> names,
                             const AddLoseSkillsOptions&) override {
      // Reads the first name without a size check, which holds here because the hook passes
      // exactly one. Seat 1 gaining the skill is recorded as "1:steady_hand".
      gained.push_back(std::to_string(player.id()) + ":" + names[0]);
    }
    std::vector<const Card*> equips;
    std::vector<std::string> gained;
  };
  Recorder recorder(room.get());
  recorder.equips = {engine.getCardById(6)};
  EXPECT_EQ(equipNamesThenGainSkill(recorder, player(1)),
            (std::vector<std::string>{"crossbow", std::to_string(room->alive_players().size())}));
  EXPECT_EQ(recorder.gained, std::vector<std::string>{"1:steady_hand"});

  QdTest t(roomOptions(2));
  t.runInRoom([&](ServerRoomBase& server) {
    // This room hides the fixture's member of the same name; from here to the end of the lambda
    // the checks concern the real server room.
    auto& room = dynamic_cast<Room&>(server);
    seatInRing(room);
    Player& owner = *room.cardPlayers()[0];
    place(room, CardArea::PlayerEquip, {7}, &owner);
    RoomActions& actions = *room.actions();
    EXPECT_EQ(&actions.state(), static_cast<AbstractRoom*>(&room));
    // The room carries the hook's actions out: a name of no skill is
    // skipped, so the seat gains nothing.
    EXPECT_EQ(equipNamesThenGainSkill(actions, owner),
              (std::vector<std::string>{"blade", std::to_string(room.alive_players().size())}));
    EXPECT_FALSE(owner.hasSkill("steady_hand"));
    ASSERT_EQ(actions.queries().getEquipCards(owner).size(), 1u);
    EXPECT_EQ(actions.queries().getEquipCards(owner)[0]->name, "blade");
  });
}

// The record name is what the mismatch messages print. The default damage of 1 matters too: the
// typed hook test below doubles it to 2.
struct DamageRecord final : TriggerRecord<DamageRecord> {
  static constexpr std::string_view kRecordName = "DamageData";
  int damage = 1;
};
struct UseRecord final : TriggerRecord<UseRecord> {
  static constexpr std::string_view kRecordName = "UseCardData";
};

TEST_F(RoomJoin, TriggerDataGivesTheRecordOfItsOwnTypeOnly) {
  DamageRecord damage;
  // Differs from the default of 1, so reading 3 back proves that the value leads to this very
  // record and not to a fresh one.
  damage.damage = 3;
  UseRecord use;
  EXPECT_EQ(triggerData<DamageRecord>(Value::ref(&damage)).damage, 3);
  EXPECT_EQ(&triggerData<UseRecord>(Value::ref(&use)), &use);
  struct Case {
    const char* what;
    Value data;
    std::string error;
  };
  const Case kCases[] = {
      {"another record", Value::ref(&use),
       "the timing point's data is UseCardData, not DamageData"},
      {"nil", Value(), "the timing point's data is nothing, not DamageData"},
      {"a plain value", Value(5), "the timing point's data is a plain value, not DamageData"},
  };
  // The messages tell apart a record of another type, which is named, from nil and from a value
  // that is no record at all. The trace text shows which row failed.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf([&] { triggerData<DamageRecord>(c.data); }), c.error);
  }
}

TEST_F(RoomJoin, TypedTriggerHooksGetTheRulesetPlayersAndTheRoomsActions) {
  // Keeps what the typed layer handed to it, so the test can compare the pointers afterwards. The
  // fields are mutable because the hooks are const.
  class Doubler : public TypedTriggerSkill {
   public:
    using TypedTriggerSkill::TypedTriggerSkill;
    bool cost(TriggerCall&) const override { return true; }
    bool effect(TriggerCall& call) const override {
      call.data<DamageRecord>().damage *= 2;
      seenPlayer = &call.player;
      seenTarget = call.target;
      seenRoom = &call.room;
      return true;
    }
    mutable Player* seenPlayer = nullptr;
    mutable Player* seenTarget = nullptr;
    mutable RoomActions* seenRoom = nullptr;
  };
  Doubler doubler("doubler");
  // The skill use runs the effect at once: the room's own is not built yet.
  class UsingRoom : public Room {
   public:
    // Room's constructor runs before uses_ exists. Passing the address is allowed, but the base
    // may only store it and must not call through it until construction is complete.
    explicit UsingRoom(NativeRoom& native) : Room(native, {.uses = &uses_}) {}

   private:
    class Uses final : public RoomUses {
     public:
      // By the time this runs the Room base is complete, so the same room can serve for both
      // parameters, and the reply handler may hold it by reference because the room owns this
      // object.
      explicit Uses(UsingRoom& room)
          : RoomUses(room, room, [&room](Player& player, const Value& reply) {
              return room.handleUseCardReply(player, reply);
            }) {}
      RecordRef<SkillEffectData> useSkill(Player& player, const Skill& skill,
                                          const std::function<bool()>& effect,
                                          SkillUseData& data) override {
        auto record = makeRecord<SkillEffectData>(
            SkillEffectDataSpec{.who = &player, .skill = &skill, .skill_data = &data});
        // The effect's return value becomes the break flag, which is how the true from Doubler
        // comes back out of trigger() in the test.
        record->trigger_break = effect();
        return record;
      }
    };
    Uses uses_{*this};
  };
  QdTest t({.seats = 2,
            .makeRoom = [](NativeRoom& native) { return std::make_unique<UsingRoom>(native); }});
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    Player& first = *room.cardPlayers()[0];
    Player& second = *room.cardPlayers()[1];
    DamageRecord damage;
    Value data = Value::ref(&damage);
    // The event is about the second seat while the first one is asked. With two different seats, a
    // mix-up of player and target would show in the pointers below.
    TriggerEvent firing(*room.logic, TriggerEvent::klass(), &second, data);
    PlayerBase& asked = first;
    const TriggerSkill& hooked = doubler;
    // Called through the untyped base with a PlayerBase, so the typed layer has to find the Player
    // and the room's actions itself.
    EXPECT_TRUE(hooked.trigger(firing, &second, asked, data));
    EXPECT_EQ(damage.damage, 2);
    EXPECT_EQ(doubler.seenPlayer, &first);
    EXPECT_EQ(doubler.seenTarget, &second);
    EXPECT_EQ(doubler.seenRoom, static_cast<RoomActions*>(&room));
    // The default test: the timing point is about the seat, which holds the
    // skill (it does not).
    EXPECT_FALSE(hooked.triggerable(firing, &second, asked, data));
  });
}

// A stops at its request, B starts and looks at A, then A resumes and looks at B. Answers taken
// from the running room instead of the player's own would swap the two results.
TEST_F(RoomOfPlayer, PlayersAnswerFromTheirOwnRoomWhileAnotherRoomRuns) {
  Skill voidable("voidable");
  Skill costly("costly");
  VoidsSkill voids("voids");
  voids.voided = "voidable";
  FarSkill far("far");

  QdTest a(roomOptions(3));
  QdTest b(roomOptions(3));
  Room* roomA = nullptr;
  Room* roomB = nullptr;
  struct Seen {
    Value mark;
    bool effectable = true;
    Value cost;
    int distance = 0;
  };
  // Reads all four answers through seats of the room passed in, whichever room is running at that
  // moment.
  auto look = [&](Room& of) {
    Player& p = *of.cardPlayers()[0];
    return Seen{p.getMark("m"), voidable.isEffectable(&p), costly.costData(p),
                p.distanceTo(*of.cardPlayers()[1])};
  };
  Seen aSeenFromB, bSeenFromA;

  a.setRoomBreakpoint(1, "PlayCard");
  ASSERT_EQ(a.runInRoom([&](ServerRoomBase& server) {
    roomA = &dynamic_cast<Room&>(server);
    seatInRing(*roomA);
    Player& p = *roomA->cardPlayers()[0];
    p.setMark("m", Value("a"));
    // Both status skills go to A alone, so B's player must still find "voidable" effective and its
    // neighbour at distance 1.
    roomA->addStatusSkill(&voids);
    roomA->addStatusSkill(&far);
    costly.setCostData(p, Value("a's cost"));
    // Suspended at a request until the test resumes the room.
    Request ask(server.seat(0), "PlayCard");
    ask.ask();
    // Runs only after the resume below, when roomB has been set; before that the pointer is null.
    bSeenFromA = look(*roomB);
  }),
            QdTest::RunState::Stopped);

  b.setRoomBreakpoint(1, "PlayCard");
  ASSERT_EQ(b.runInRoom([&](ServerRoomBase& server) {
    roomB = &dynamic_cast<Room&>(server);
    seatInRing(*roomB);
    Player& p = *roomB->cardPlayers()[0];
    p.setMark("m", Value("b"));
    costly.setCostData(p, Value("b's cost"));
    // Without a player the cost is that of the running room; with a player it follows the player's
    // room, as look() shows for A just after.
    EXPECT_EQ(costly.costData(), Value("b's cost"));  // the current room's
    aSeenFromB = look(*roomA);
    Request ask(server.seat(0), "PlayCard");
    ask.ask();
  }),
            QdTest::RunState::Stopped);

  // A goes first, so that it looks at B while B is still suspended at its own request.
  EXPECT_EQ(a.resumeRoom(), QdTest::RunState::Finished);
  EXPECT_EQ(b.resumeRoom(), QdTest::RunState::Finished);

  EXPECT_EQ(aSeenFromB.mark, Value("a"));
  EXPECT_FALSE(aSeenFromB.effectable);
  EXPECT_EQ(aSeenFromB.cost, Value("a's cost"));
  // The neighbour's distance of 1 plus the 1 from the status skill that only A holds.
  EXPECT_EQ(aSeenFromB.distance, 2);
  EXPECT_EQ(bSeenFromA.mark, Value("b"));
  EXPECT_TRUE(bSeenFromA.effectable);
  EXPECT_EQ(bSeenFromA.cost, Value("b's cost"));
  EXPECT_EQ(bSeenFromA.distance, 1);
}

}  // namespace
}  // namespace qd::testing
