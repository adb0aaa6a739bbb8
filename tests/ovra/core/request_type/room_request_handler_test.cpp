// The card game's room scene and the room's choice of where a handler sends.
#include "ovra/core/request_type/room_request_handler.h"

#include <gtest/gtest.h>

#include "framework/host/fake_server_host.h"
#include "ovra/server/room.h"
#include "tests/ovra/core/room_fixture.h"

namespace qd {
namespace {

// Counts notifications instead of delivering them, so a test can tell whether a handler sent
// anything; the arguments are ignored.
struct RecordingSink : UiSink {
  int sent = 0;
  void notifyUI(std::string_view, const Value&) override { ++sent; }
};

// Builds the room scene in its constructor, so a test starts from the finished scene, and exposes
// makeCardItem so that tests can call it directly.
class SceneHandler : public RoomRequestHandler {
 public:
  SceneHandler(AbstractRoom& room, Player& player) : RoomRequestHandler(room, player) {
    makeRoomScene();
  }
  using RoomRequestHandler::makeCardItem;
};

class HandlerSceneRoom : public testing::RoomTest {};

TEST_F(HandlerSceneRoom, RoomSceneShowsAlivePlayersAndTheHand) {
  place(CardArea::PlayerHand, {4, 2}, &player(2));
  place(CardArea::PlayerHand, {7}, &player(1));
  player(3).setDead(true);
  // Setting the dead flag is followed by recomputing the alive list; player 3 then gets no photo,
  // which leaves 1 and 2.
  room->recomputeAlivePlayers();
  SceneHandler h(*room, player(2));
  std::vector<Value> photos, cards;
  for (const auto& item : h.scene().getAllItems("Photo")) photos.push_back(item->id());
  for (const auto& item : h.scene().getAllItems("CardItem")) cards.push_back(item->id());
  EXPECT_EQ(photos, (std::vector<Value>{1, 2}));
  // The hand shown is that of the handler's own player, in hand order: cards 4 and 2 of player 2
  // appear, card 7 of player 1 does not.
  EXPECT_EQ(cards, (std::vector<Value>{4, 2}));
  EXPECT_TRUE(h.scene().getAllItems("SkillButton").empty());
  EXPECT_EQ(h.scene().getAllItems("Button").size(), 2u);
}

TEST_F(HandlerSceneRoom, CardItemsOfIdsAndOfObjects) {
  SceneHandler h(*room, player(1));
  std::shared_ptr<Card> slash = engine.cloneCard("slash", Suit::Heart, 9);
  auto item = h.makeCardItem(*slash);
  // A cloned card is shown under a virtual id, from 65536 up, while a card given by id keeps that
  // id, as 5 does below.
  EXPECT_GE(item->id().asInt(), 65536);
  EXPECT_EQ(item->get("card").asObject(), slash.get());
  EXPECT_EQ(h.makeCardItem(*slash)->id(), item->id());  // the same virtual id again

  // An unowned card's filtered view is cleared.
  room->filtered_cards[5] = engine.cloneCard("jink", Suit::Club, 2);
  auto real = h.makeCardItem(5);
  EXPECT_EQ(real->id(), Value(5));
  EXPECT_TRUE(real->get("card").isNil());
  EXPECT_FALSE(room->filtered_cards.contains(5));
}

TEST_F(HandlerSceneRoom, AClientRoomSendsToItsSink) {
  RecordingSink sink;
  room->uiSink = &sink;
  SceneHandler h(*room, player(1));
  EXPECT_FALSE(h.isServerSide());
  h.startChange();
  h.notifyUI();
  EXPECT_EQ(sink.sent, 1);

  // A server room's handler sends nothing even with a front-end beside it.
  FakeRoom native(7);
  Room server(native);
  // Both rooms share one sink, so a count that stays at 1 shows that neither notifyUI nor _finish
  // of the server-side handler reached it.
  server.uiSink = &sink;
  SceneHandler robot(server, player(1));
  EXPECT_TRUE(robot.isServerSide());
  robot.startChange();
  robot.scene().update("Button", "OK", ValueMap{{"enabled", true}});
  robot.notifyUI();
  robot._finish();
  EXPECT_EQ(sink.sent, 1);
  EXPECT_FALSE(robot.change().contains("_type"));
}

}  // namespace
}  // namespace qd
