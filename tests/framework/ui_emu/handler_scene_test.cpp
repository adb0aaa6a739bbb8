// The emulated request screen: what a change set records, when it is sent,
// and how handlers follow one another as the room's current one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/ui_emu/request_handler.h"
#include "tests/framework/core/seat_fixture.h"

namespace qd {
namespace {

using testing::TestRoom;

struct RecordingSink : UiSink {
  std::vector<std::pair<std::string, Value>> sent;
  void notifyUI(std::string_view command, const Value& data) override {
    sent.emplace_back(std::string(command), data.deepCopy());
  }
};

// Seats, two hand cards and a skill button; shows card 50 beside the hand in
// setup and takes it away on finish. Clicking OK finishes the request; a
// click on "Cancel" causes a nested event, which must be dropped.
class ShowingHandler : public RequestHandler {
 public:
  ShowingHandler(RoomBase& room, PlayerBase& player, UiSink* sink)
      : RequestHandler(room, player, sink) {
    ValueList ids;
    for (PlayerBase* p : room.players()) ids.push_back(p->id());
    setScene(std::make_unique<RoomScene>(*this, ids, ValueList{11, 12},
                                         std::vector<std::string>{"zhiheng"}));
  }
  RoomScene& room_scene() { return static_cast<RoomScene&>(scene()); }
  void setup() override {
    setPrompt("#UseSkill:::zhiheng");
    scene().addItem("CardItem", 50, Value::map({{"reason", "expand"}, {"footnote", "x"}}));
  }
  void finish() override {
    ++finishes;
    scene().removeItem("CardItem", 50, Value::map({{"reason", "retract"}, {"footnote", "x"}}));
  }
  bool update(std::string_view elemType, const Value& id, std::string_view,
              const Value& data) override {
    if (elemType == "Broken") throw Error("broken hook");
    if (id == Value("Cancel")) updateRequestUI(room(), "Button", "OK", "click", Value());
    scene().update(elemType, id, ValueMap{{"selected", data.get("selected")}});
    return id == Value("OK");
  }
  int finishes = 0;
};

const Value& recordsOf(const Value& change, const char* key) { return change.get(key); }

TEST(HandlerScene, UpdatesRecordOnlyChangesAndListsAlways) {
  TestRoom room({"lord", "rebel"});
  ShowingHandler h(room, room.at(0), nullptr);
  // Standing items exist but nothing was recorded: there was no change set.
  EXPECT_EQ(h.scene().getAllItems("Photo").size(), 2u);
  EXPECT_EQ(h.scene().getAllItems("CardItem").size(), 2u);
  EXPECT_FALSE(h.scene().getAllItems("Button").find("OK")->enabled());
  h.setPrompt("ignored");
  EXPECT_TRUE(h.prompt().empty());
  EXPECT_TRUE(h.change().empty());

  h.startChange();
  h.scene().update("CardItem", 11, ValueMap{{"selected", false}});
  EXPECT_FALSE(h.change().contains("CardItem"));
  h.scene().update("CardItem", 11, ValueMap{{"selected", true}});
  h.scene().update("CardItem", 11, ValueMap{{"selected", true}});
  Value list = Value::list({1});
  h.scene().update("Interaction", "1", ValueMap{{"spec", list}});  // no such item
  h.scene().update("Photo", 1, ValueMap{{"extra", list}});
  h.scene().update("Photo", 1, ValueMap{{"extra", list}});
  h.scene().update("Photo", 1, ValueMap{{"extra", Value::list({1})}});
  h.scene().removeItem("CardItem", 99);
  Value change(h.change());
  ASSERT_EQ(recordsOf(change, "CardItem").size(), 1u);
  EXPECT_EQ(recordsOf(change, "CardItem").at(0),
            Value::map({{"enabled", false}, {"id", 11}, {"selected", true}, {"card", Value()}}));
  // The same list again counts as no change; another list always does.
  EXPECT_EQ(recordsOf(change, "Photo").size(), 2u);
  EXPECT_FALSE(change.get("Interaction"));
  EXPECT_FALSE(change.get("_delete"));

  // One field at a time follows the same rule.
  h.scene().update("CardItem", 12, "enabled", false);
  h.scene().update("Photo", 2, "extra", list);
  h.scene().update("Photo", 2, "extra", list);
  h.scene().update("Photo", 2, "extra", Value::list());
  EXPECT_EQ(recordsOf(Value(h.change()), "CardItem").size(), 1u);
  EXPECT_EQ(recordsOf(Value(h.change()), "Photo").size(), 4u);

  // Adding over an existing kind and id replaces and is still announced.
  h.scene().addItem("CardItem", 11);
  EXPECT_FALSE(h.scene().item("CardItem", 11)->selected());
  EXPECT_EQ(h.change().get("_new").size(), 1u);
  EXPECT_EQ(h.scene().getAllItems("CardItem").size(), 2u);
}

TEST(HandlerScene, TargetStatesFollowEnabledPhotos) {
  struct Case {
    const char* label;
    bool anyEnabled, fixed;
    const char* state;
  };
  const Case kCases[] = {
      {"fixed with an enabled photo", true, true, "candidate"},
      {"fixed without", false, true, "normal"},
      {"not fixed", false, false, "candidate"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TestRoom room({"lord", "rebel", "rebel"});
    ShowingHandler h(room, room.at(0), nullptr);
    h.startChange();
    h.room_scene().updateTargetEnability(2, c.anyEnabled);
    h.room_scene().updateTargetState(c.fixed);
    for (const auto& photo : h.scene().getAllItems("Photo"))
      EXPECT_EQ(photo->get("state"), Value(c.state));
  }
  TestRoom room({"lord", "rebel"});
  ShowingHandler h(room, room.at(0), nullptr);
  h.room_scene().updateTargetEnability(1, true);
  h.scene().update("Photo", 1, ValueMap{{"selected", true}});
  h.scene().update("Photo", 2, ValueMap{{"selected", true}});
  h.scene().update("CardItem", 11, ValueMap{{"selected", true}});
  h.scene().update("CardItem", 12, ValueMap{{"selected", true}});
  h.room_scene().unselectOtherTargets(2);
  h.room_scene().unselectAllCards();
  EXPECT_FALSE(h.scene().item("Photo", 1)->selected());
  EXPECT_TRUE(h.scene().item("Photo", 2)->selected());
  EXPECT_FALSE(h.scene().item("CardItem", 11)->selected());
  EXPECT_FALSE(h.scene().item("CardItem", 12)->selected());
  h.room_scene().disableAllTargets();
  EXPECT_FALSE(h.scene().item("Photo", 1)->enabled());
  EXPECT_FALSE(h.scene().item("Photo", 2)->selected());
}

// Every item of a scene with its data, an extra field and its flags.
std::string shown(const Scene& scene) {
  std::string out;
  for (const char* kind : {"Button", "Photo", "CardItem", "SkillButton", "SpecialSkills"}) {
    out += std::string(kind) + ":";
    for (const auto& item : scene.getAllItems(kind))
      out += " " + item->toData().toDebugString() + item->get("extra").toDebugString() +
             (item->enabled() ? "e" : "-") + (item->selected() ? "s" : "-");
    out += "\n";
  }
  return out;
}

// A room scene reset for another handler is the scene its lists make anew:
// the same items in the same order with their first fields, nothing left of
// the fields, extra items and removed items of its last use, and changes
// recorded into the new handler's set.
TEST(HandlerScene, AResetRoomSceneIsTheSceneItsListsMake) {
  TestRoom room({"lord", "rebel", "rebel"});
  ShowingHandler used(room, room.at(0), nullptr);
  used.startChange();
  used.setup();
  used.scene().update("Photo", 2, ValueMap{{"selected", true}, {"extra", 1}});
  used.scene().update("CardItem", 11, ValueMap{{"enabled", true}, {"card", 7}});
  used.scene().addItem("SpecialSkills", "1");
  used.scene().removeItem("CardItem", 12);
  RoomScene& reused = used.room_scene();

  ShowingHandler next(room, room.at(1), nullptr);
  const ValueList photos{3, 1};
  const ValueList hand{12, 13, 14};
  const std::vector<std::string> skills;
  reused.reset(next, photos, hand, skills);
  RoomScene fresh(next, photos, hand, skills);

  EXPECT_EQ(shown(reused), shown(fresh));
  EXPECT_EQ(&reused.parent(), &next);
  const size_t usedRecords = used.change().get("CardItem").size();
  next.startChange();
  reused.update("CardItem", 13, "selected", true);
  EXPECT_EQ(next.change().get("CardItem").size(), 1u);
  EXPECT_EQ(used.change().get("CardItem").size(), usedRecords);
}

// A reset keeps the items in place where it can: with the same ids as its
// last use (every field set then must still go), with an id listed twice
// (the later replaces the first, as adding does) and for a handler that
// records its changes (every item is announced, as a new scene's are).
TEST(HandlerScene, AResetInPlaceIsTheSceneItsListsMake) {
  struct Case {
    const char* label;
    ValueList photos, hand;
    std::vector<std::string> skills;
    bool recording;
  };
  const Case kCases[] = {
      {"the same ids", {1, 2, 3}, {11, 12}, {"zhiheng"}, false},
      {"a seat twice", {1, 2, 1}, {11, 12}, {"zhiheng"}, false},
      {"a card twice", {1, 2, 3}, {12, 11, 12}, {"zhiheng"}, false},
      {"a skill twice", {1, 2, 3}, {11, 12}, {"zhiheng", "rende", "zhiheng"}, false},
      {"more and fewer", {2}, {11, 12, 13, 14}, {"zhiheng", "rende"}, false},
      {"a recording handler", {1, 2, 3}, {11, 12}, {"zhiheng"}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TestRoom room({"lord", "rebel", "rebel"});
    ShowingHandler used(room, room.at(0), nullptr);
    used.startChange();
    used.setup();
    used.scene().update("Photo", 2, ValueMap{{"selected", true}, {"state", "candidate"}});
    used.scene().update("Photo", 1, ValueMap{{"enabled", true}, {"extra", 1}});
    used.scene().update("CardItem", 11, ValueMap{{"enabled", true}, {"card", 7}});
    used.scene().update("SkillButton", "zhiheng", ValueMap{{"selected", true}});
    used.scene().update("Button", "OK", ValueMap{{"enabled", true}});
    // A kind whose data has no "selected" still drops one set on it.
    used.scene().update("Button", "Cancel", ValueMap{{"selected", true}});
    used.scene().addItem("SpecialSkills", "1");
    RoomScene& reused = used.room_scene();

    ShowingHandler next(room, room.at(1), nullptr);
    ShowingHandler other(room, room.at(2), nullptr);
    if (c.recording) {
      next.startChange();
      other.startChange();
    }
    reused.reset(next, c.photos, c.hand, c.skills);
    RoomScene fresh(other, c.photos, c.hand, c.skills);
    EXPECT_EQ(shown(reused), shown(fresh));
    // Also the fields an item's data leaves out.
    auto fields = [](const Scene& scene) {
      std::string out;
      for (const char* kind : {"Button", "Photo", "CardItem", "SkillButton"})
        for (const auto& item : scene.getAllItems(kind))
          for (const char* key : {"selected", "state", "card", "spec"})
            out += item->get(key).toDebugString() + " ";
      return out;
    };
    EXPECT_EQ(fields(reused), fields(fresh));
    EXPECT_EQ(Value(next.change()), Value(other.change()));
  }
}

// Every field an item can be asked for, as the debug texts of its values.
std::string allFields(const Item& item) {
  std::string out = item.toData().toDebugString();
  for (const char* key : {"enabled", "id", "selected", "card", "state", "spec", "skill_name",
                          "refresh_data", "skills", "extra"})
    out += std::string(" ") + key + "=" + item.get(key).toDebugString();
  out += item.enabled() ? " on" : " off";
  out += item.selected() ? " picked" : " free";
  return out;
}

TEST(HandlerScene, AReusedItemIsAFreshOneWhateverItHeld) {
  // Values of each kind written over every field before the item is parked
  // and reset, or released and reset; the flags also through their own
  // setters. The reset item must be the fresh item of its kind and id.
  struct Case {
    const char* label;
    const char* kind;
    ValueMap writes;
    bool flagsBySetter;
  };
  const ValueMap everyField{{"enabled", Value::list({1})},  {"selected", "yes"},
                            {"card", Value::map({{"a", 1}})}, {"state", "candidate"},
                            {"spec", 3},                      {"skill_name", "rende"},
                            {"refresh_data", Value::list()},  {"skills", Value::list({"x"})},
                            {"extra", Value::list({2})}};
  const Case kCases[] = {
      {"a card item with flags", "CardItem", {{"enabled", true}, {"selected", true}}, false},
      {"a card item with flags by setter", "CardItem", {}, true},
      {"a card item with every field", "CardItem", everyField, false},
      {"a photo with every field", "Photo", everyField, false},
      {"a photo with nil written over", "Photo", {{"state", Value()}, {"enabled", Value()}}, true},
      {"the special uses with every field", "SpecialSkills", everyField, false},
      {"an interaction with every field", "Interaction", everyField, true},
  };
  TestRoom room({"lord", "rebel"});
  ShowingHandler handler(room, room.at(0), nullptr);
  Scene& scene = handler.scene();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    const Item fresh(scene, c.kind, 7);
    for (bool parked : {true, false}) {
      Item used(scene, c.kind, 7);
      used.setData(c.writes);
      if (c.flagsBySetter) {
        used.setEnabled(true);
        used.setSelected(true);
        EXPECT_FALSE(used.setEnabled(true));
        EXPECT_TRUE(used.enabled());
        EXPECT_TRUE(used.selected());
        EXPECT_EQ(used.get("enabled"), Value(true));
      }
      if (parked) {
        used.dropObjects();
        for (const char* key : {"enabled", "card", "refresh_data", "skills", "extra"})
          EXPECT_FALSE(used.get(key).isList() || used.get(key).isMap()) << key;
      } else {
        used.release();
        EXPECT_TRUE(used.get("id").isNil());
      }
      used.reset(c.kind, 7);
      EXPECT_EQ(allFields(used), allFields(fresh)) << (parked ? "parked" : "released");
    }
  }
}

class ClientRoom : public TestRoom {
 public:
  explicit ClientRoom(UiSink* sink) : TestRoom({"lord", "rebel"}) {
    addRequestHandler("AskForUseActiveSkill", [sink](RoomBase& room, PlayerBase& p, const Value&) {
      return std::make_unique<ShowingHandler>(room, p, sink);
    });
  }
};

TEST(HandlerScene, FinishSendsOnceAndANewHandlerFinishesTheOldFirst) {
  RecordingSink sink;
  ClientRoom room(&sink);
  auto& first = static_cast<ShowingHandler&>(
      room.setupRequestHandler(room.at(0), "AskForUseActiveSkill", Value()));
  ASSERT_EQ(sink.sent.size(), 1u);
  EXPECT_EQ(sink.sent[0].first, "UpdateRequestUI");
  EXPECT_EQ(sink.sent[0].second.get("_type"), Value("Room"));
  EXPECT_EQ(sink.sent[0].second.get("_prompt"), Value("#UseSkill:::zhiheng"));
  EXPECT_EQ(sink.sent[0].second.get("_new").at(0).get("ui_data").get("reason"), Value("expand"));
  // Standing items are never announced.
  EXPECT_EQ(sink.sent[0].second.get("_new").size(), 1u);

  room.setupRequestHandler(room.at(0), "AskForUseActiveSkill", Value());
  ASSERT_EQ(sink.sent.size(), 3u);
  const Value& cleanup = sink.sent[1].second;
  EXPECT_EQ(cleanup.get("_type"), Value("Room"));
  EXPECT_EQ(cleanup.get("_delete"),
            Value::list({Value::map(
                {{"type", "CardItem"},
                 {"id", 50},
                 {"ui_data", Value::map({{"reason", "retract"}, {"footnote", "x"}})}})}));
  EXPECT_TRUE(sink.sent[2].second.get("_new"));
  (void)first;  // destroyed with the replacement

  auto& second = static_cast<ShowingHandler&>(*room.current_request_handler());
  second._finish();
  second._finish();
  EXPECT_EQ(second.finishes, 1);
  EXPECT_EQ(sink.sent.size(), 4u);
  finishRequestUI(room);
  EXPECT_EQ(room.current_request_handler(), nullptr);
  EXPECT_EQ(sink.sent.size(), 4u);
}

TEST(HandlerScene, ClientEventsSendOneSetEachAndNestedEventsAreDropped) {
  RecordingSink sink;
  ClientRoom room(&sink);
  updateRequestUI(room, "CardItem", 11, "click", Value::map({{"selected", true}}));
  EXPECT_TRUE(sink.sent.empty());  // no current handler

  room.setupRequestHandler(room.at(0), "AskForUseActiveSkill", Value());
  sink.sent.clear();
  updateRequestUI(room, "CardItem", 99, "click", Value::map({{"selected", true}}));
  ASSERT_EQ(sink.sent.size(), 1u);
  EXPECT_EQ(sink.sent[0].second, Value::map({{"_type", "Room"}}));

  // The nested OK click is dropped: the request is not finished.
  updateRequestUI(room, "Button", "Cancel", "click", Value::map({{"selected", true}}));
  auto& h = static_cast<ShowingHandler&>(*room.current_request_handler());
  EXPECT_FALSE(h.finished());
  // A throwing hook neither escapes nor finishes the request.
  const size_t sentBefore = sink.sent.size();
  EXPECT_NO_THROW(updateRequestUI(room, "Broken", 1, "click", Value()));
  EXPECT_FALSE(h.finished());
  EXPECT_EQ(sink.sent.size(), sentBefore + 1);
  updateRequestUI(room, "Button", "OK", "click", Value());
  EXPECT_TRUE(h.finished());
  EXPECT_TRUE(sink.sent.back().second.get("_delete"));
}

TEST(HandlerScene, ServerHandlerSendsNothingAndAScopeRestoresThePrevious) {
  RecordingSink sink;
  ClientRoom client(&sink);
  client.setupRequestHandler(client.at(0), "AskForUseActiveSkill", Value());
  const size_t before = sink.sent.size();

  TestRoom server({"lord", "rebel"});
  server.addRequestHandler("AskForUseActiveSkill", [](RoomBase& room, PlayerBase& p, const Value&) {
    return std::make_unique<ShowingHandler>(room, p, nullptr);
  });
  auto& previous = server.setupRequestHandler(server.at(1), "AskForUseActiveSkill", Value());
  {
    auto replay = std::make_unique<ShowingHandler>(server, server.at(0), nullptr);
    ShowingHandler* raw = replay.get();
    CurrentRequestHandlerScope scope(server, std::move(replay));
    EXPECT_EQ(server.current_request_handler(), raw);
    raw->setup();
    raw->_finish();
    EXPECT_TRUE(raw->finished());
  }
  EXPECT_EQ(server.current_request_handler(), &previous);
  EXPECT_FALSE(static_cast<ShowingHandler&>(previous).finished());
  EXPECT_EQ(sink.sent.size(), before);
}

}  // namespace
}  // namespace qd
