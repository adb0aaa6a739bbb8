// Tests of the queries and the firing that the joined room offers through
// its actions interface, for the shared move and use operations.
#include "ovra/core/room_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/skill.h"
#include "framework/server/trigger_event.h"
#include "framework/test_kit/qd_test.h"
#include "ovra/core/events/misc.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/room_fixture.h"

namespace qd::testing {
namespace {

// Notes every seat it is asked for at its timing point.
class Watcher : public TriggerSkill {
 public:
  Watcher() : TriggerSkill("watcher", GamePrepared(), 1) {}
  // Accepts any call, so a firing without a target, as below, still reaches both seats.
  bool triggerable(TriggerEvent&, PlayerBase*, PlayerBase&, Value&) const override { return true; }
  bool effect(TriggerEvent&, PlayerBase*, PlayerBase& seat, Value&) const override {
    seen.push_back(seat.id());
    // Answering false lets the firing go on to the next seat and keeps its broken result false.
    return false;
  }
  // Mutable because the skill interface makes effect() const.
  mutable std::vector<int64_t> seen;
};

using RoomActionsQueries = RoomTest;

TEST_F(RoomActionsQueries, TheRoomAnswersForItsCardGamePlayersAndFiresThroughItsLogic) {
  QdTest t(
      {.seats = 2, .makeRoom = [](NativeRoom& native) { return std::make_unique<Room>(native); }});
  Watcher watcher;
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    const auto players = room.cardPlayers();
    // Closes the seats into a ring: with two players, index 1 links to (1 + 1) % 2 = 0. The firing
    // below walks this ring from the current player.
    for (size_t i = 0; i < players.size(); ++i) {
      players[i]->setSeat(static_cast<int>(i) + 1);
      players[i]->setNext(players[(i + 1) % players.size()]);
    }
    room.setCurrent(players[0]);
    Player& owner = *players[1];
    // Card 7 is the one card this test places, so card 8 has no owner to find.
    place(room, CardArea::PlayerHand, {7}, &owner);
    RoomActions& actions = room;

    EXPECT_EQ(actions.queries().getPlayerById(owner.id()), &owner);
    EXPECT_EQ(actions.queries().getPlayerById(99), nullptr);
    EXPECT_EQ(actions.queries().getCardOwner(7), &owner);
    EXPECT_EQ(actions.queries().getCardOwner(8), nullptr);
    const CardArea hand[] = {CardArea::PlayerHand};
    const CardArea equip[] = {CardArea::PlayerEquip};
    // The same card is asked for under two area lists: it lies in the hand, so the hand list
    // yields it and the equipment list yields nothing.
    EXPECT_EQ(actions.queries().getSubcardsByRule(*engine.getCardById(7), hand), Ids{7});
    EXPECT_EQ(actions.queries().getSubcardsByRule(*engine.getCardById(7), equip), Ids{});

    // The logic gets the address of a local declared before the run, so the watcher outlives the
    // firing.
    room.logic->addTriggerSkill(&watcher);
    EXPECT_FALSE(actions.flow().trigger(GamePrepared(), nullptr).broken);
    EXPECT_EQ(watcher.seen, (std::vector<int64_t>{players[0]->id(), players[1]->id()}));

    EXPECT_EQ(errorOf([&] { (void)actions.queries().getNCards(2); }),
              "Room::getNCards is not available yet");
  });
}

}  // namespace
}  // namespace qd::testing
