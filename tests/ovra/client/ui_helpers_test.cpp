// The UI front-end's helper functions, called by name as the front-end calls
// them through the host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/settings_form.h"
#include "framework/ui_emu/request_handler.h"
#include "framework/ui_emu/scene.h"
#include "ovra/core/card_encoding.h"
#include "tests/ovra/client/game_clients_fixture.h"

namespace qd::testing {
namespace {

using Ids = std::vector<int64_t>;

// Two packages of game modes, installed in this order.
struct Helpers : GameClients {
  // Modes with a negative minComp or maxComp exercise the counting back from the room's capacity.
  // Only "zeta" gets settings, a surrender rule and a translation, so "alpha" stands for a mode
  // without them.
  Helpers() {
    // The package owns the new mode; the returned reference lets the caller fill in more fields
    // before the package is installed.
    const auto mode = [](Package& pkg, const char* name, int minComp, int maxComp) -> GameMode& {
      GameMode& m = pkg.addGameMode(std::make_unique<GameMode>(name, 2, 8));
      m.minComp = minComp;
      m.maxComp = maxComp;
      return m;
    };
    mode(modes, "aaa_role_mode", 1, 3);
    mode(modes, "zero_to_all", 0, -1);
    mode(modes, "counted_back", -2, -4);
    GameMode& formed = mode(more, "zeta", 0, -1);
    // The title is computed from the settings passed in at the time of the request, which lets a
    // test see that they arrive.
    formed.ui_settings = W::PreferenceGroup(
        {.title = [](const Value& s) { return Value("for " + s.get("gameMode").textOr("")); }},
        {});
    // The text is the id of the player handed to the rule, so a test can tell for whom it was
    // asked. It passes only after more than 60 seconds: 61 passes, 60 does not.
    formed.rules.surrender_func = [](const GameMode&, int64_t played, const PlayerBase& p) {
      return std::vector<SurrenderCondition>{
          {.text = std::to_string(p.id()), .passed = played > 60}};
    };
    mode(more, "alpha", 0, -1);
    // This order decides the order of GetGameModes: the modes of this package come before those of
    // the second.
    modes.install(world.engine);
    more.install(world.engine);
    world.engine.loadTranslationTable(Engine::TranslationEntries{{"zeta", "Zeta"}});
  }
  // Speaks for the client with id 1. Tests with another client call callUiHelper themselves.
  Value call(std::string_view name, const ValueList& args = {}) {
    return callUiHelper(native, name, args);
  }
  Client& c() const { return client(native); }

  // Member initialisers run before the constructor's body, so client 1 already exists when the
  // modes are installed.
  Package modes{"modes"};
  Package more{"more"};
  FakeClient& native = add(1);
};

TEST(UiHelpers, GameModesInPackageOrderThenModeOrder) {
  Helpers f;
  Value listed = f.call("GetGameModes");
  std::vector<std::string> names;
  // A record without "orig_name" shows up as an empty name in the comparison and does not break
  // the loop.
  for (const Value& m : listed.asList()) names.push_back(m.get("orig_name").textOr(""));
  EXPECT_EQ(names, (std::vector<std::string>{"aaa_role_mode", "zero_to_all", "counted_back", "zeta",
                                             "alpha"}));
  // Index 3 is the first mode of the second package, after the three of the first. The record
  // gives the translated name beside the raw one.
  EXPECT_EQ(
      listed.at(3),
      Value::map({{"name", "Zeta"}, {"orig_name", "zeta"}, {"minPlayer", 2}, {"maxPlayer", 8}}));
}

TEST(UiHelpers, ComputerPlayerNumbers) {
  struct Case {
    const char* mode;
    int capacity;
    int min, max;
  };
  // Negative numbers count back from the capacity. With 8 seats, -1 gives 7, and -2 and -4 give 6
  // and 4; a minimum of 6 above the maximum of 4 is lowered to 4. Positive numbers such as 1 and 3
  // are taken as they are.
  const Case cases[] = {
      {"zero_to_all", 8, 0, 7},
      // 6 is lowered to the maximum 4.
      {"counted_back", 8, 4, 4},
      // A mode name that names no mode reads the role mode.
      {"no_such_mode", 5, 1, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    // A new world for each case, so that the players added for one mode are not counted for the
    // next.
    Helpers f;
    f.send(f.native, "EnterRoom",
           Value::list({k.capacity, 15, Value::map({{"gameMode", k.mode}})}));
    // Robots count from -2 on: -1 does not.
    for (int id : {-1, -2, -3, 2})
      f.send(f.native, "AddPlayer", Value::list({id, "bot", "a", true, 0}));
    // Of the four ids only -2 and -3 count, which makes curComp 2. Id 2 is an ordinary player,
    // although it too was added under the name "bot".
    EXPECT_EQ(f.call("GetCompNum"),
              Value::map({{"minComp", k.min}, {"maxComp", k.max}, {"curComp", 2}}));
  }
}

TEST(UiHelpers, ResetClientBringsAnObserverBackToItsOwnIdentity) {
  Helpers f;
  // A second client with id 1 plays the game through, and its summary becomes what the watcher is
  // shown.
  FakeClient& recorder = f.add(1);
  GameClients::playScriptedGame(recorder);
  Value seen = GameClients::summaryOf(recorder);
  seen.get("settings").asMap().set("isObserver", true);
  FakeClient& watcher = f.add(9, "watcher");
  f.send(watcher, "Observe", seen);
  // The bot joins after the summary was taken, so it is not among the players of the entry data.
  // The reset must drop it again.
  f.send(watcher, "AddPlayer", Value::list({-2, "bot", "a", true, 0}));
  callUiHelper(watcher, "SetObserving", {true});
  // Makes sure recording is on before the reset; otherwise the later check that it is off would
  // prove nothing.
  ASSERT_TRUE(GameClients::client(watcher).recording);
  // Copied before the reset, because the entry data must come through it unchanged.
  const std::string entry = GameClients::client(watcher).enter_room_data;

  // The front-end refreshes inside the switch: Self is already the own one.
  int64_t selfAtSwitch = 0;
  // Runs inside ResetClient. The value 0 means that the hook did not run or found no Self, so 9
  // proves that the identity was set before the front-end was told.
  watcher._ui.onChangeSelf = [&](int) { selfAtSwitch = Self() ? Self()->id() : 0; };
  callUiHelper(watcher, "ResetClient");

  Client& c = GameClients::client(watcher);
  EXPECT_EQ(selfAtSwitch, 9);
  EXPECT_EQ(watcher.getSelf()->getId(), 9);
  EXPECT_EQ(watcher.getSelf()->getScreenName(), "watcher");
  // Self() depends on which client is current, so the scope makes it the watcher's for the checks
  // that follow.
  ClientEntryScope scope(watcher);
  ASSERT_NE(Self(), nullptr);
  EXPECT_EQ(Self()->id(), 9);
  Ids ids;
  for (PlayerBase* p : c.players()) ids.push_back(p->id());
  // The three players of the entry data in their order. Neither the bot -2 nor the watcher's own 9
  // is in the list.
  EXPECT_EQ(ids, (Ids{2, 1, 3}));
  EXPECT_FALSE(c.recording);
  EXPECT_TRUE(c.record.asList().empty());
  EXPECT_FALSE(c.isObserving());
  EXPECT_FALSE(c.gameStarted);
  EXPECT_EQ(c.observer_player, nullptr);
  EXPECT_TRUE(c.observer_setup_data.isNil());
  EXPECT_EQ(c.enter_room_data, entry);
  EXPECT_EQ(c.capacity, 3);
  EXPECT_EQ(c.settings.get("_players").at(0), Value::list({2, "p.2", "a2", false, 40, false}));
  // Nothing of the game: no cards, marks or banners.
  EXPECT_TRUE(c.banners().empty());
  EXPECT_TRUE(c.playerById(2)->mark().empty());
  // Saving a record that no longer exists does nothing.
  callUiHelper(watcher, "SaveRecord");
  EXPECT_TRUE(watcher.hostCalls().empty());
}

// Counts its events; "Broken" fails inside the content hook.
class CountingHandler : public RequestHandler {
 public:
  // The handler gives itself a scene, which in turn is built with a reference to the handler.
  CountingHandler(RoomBase& room, PlayerBase& player, UiSink* sink)
      : RequestHandler(room, player, sink) {
    setScene(std::make_unique<OKScene>(*this));
  }
  bool update(std::string_view elemType, const Value& id, std::string_view, const Value&) override {
    // Counted before the possible failure, so a broken event counts as one that ran.
    ++updates;
    if (elemType == "Broken") throw Error("broken hook");
    return id == Value("OK");
  }
  void finish() override { ++finishes; }
  int updates = 0;
  int finishes = 0;
};

TEST(UiHelpers, RequestUiEventsDropANestedCallAndSurviveAFailure) {
  Helpers f;
  f.send(f.native, "EnterRoom", Value::list({2, 15, Value::map()}));
  Client& c = f.c();
  CountingHandler* handler = nullptr;
  {
    // The handler is built for Self(), which has to be this client's player at that moment.
    ClientEntryScope scope(f.native);
    auto made = std::make_unique<CountingHandler>(c, *Self(), c.uiSink);
    // Ownership moves to the client in the next step. The plain pointer is kept for reading the
    // counts and is not used after FinishRequestUI.
    handler = made.get();
    c.setCurrentRequestHandler(std::move(made));
  }
  const ValueList click = {"Button", "Cancel", "click", Value::map()};

  // The front-end answers the first change set with a second event.
  int shown = 0;
  // Reacts to the change set alone and sends the same click again from within the first call. If
  // that nested call were run and not dropped, updates would rise above 1.
  f.native._ui.cb = [&](std::string_view command, const Value&) {
    if (command != "UpdateRequestUI") return;
    ++shown;
    callUiHelper(f.native, "UpdateRequestUI", click);
  };
  f.call("UpdateRequestUI", click);
  EXPECT_EQ(handler->updates, 1);
  EXPECT_EQ(shown, 1);

  // A failing hook, and a front-end that fails on the change set: the next
  // event still runs.
  f.native._ui.cb = nullptr;
  // The hook fails inside update, with no front-end callback set, so this failure is tested by
  // itself.
  f.call("UpdateRequestUI", {"Broken", 1, "click", Value::map()});
  EXPECT_EQ(handler->updates, 2);
  // Now the hook succeeds and the front-end throws when it is told. The update has run by then,
  // hence the count of 3.
  f.native._ui.cb = [](std::string_view, const Value&) { throw Error("front-end failure"); };
  f.call("UpdateRequestUI", click);
  EXPECT_EQ(handler->updates, 3);
  f.native._ui.cb = nullptr;
  // Shows that neither failure left the helper believing an event was still running, for then this
  // click would be dropped and the count would stay at 3.
  f.call("UpdateRequestUI", click);
  EXPECT_EQ(handler->updates, 4);

  f.call("FinishRequestUI");
  EXPECT_EQ(c.current_request_handler(), nullptr);
  // Without a handler an event changes nothing.
  f.native.clearUiCommands();
  f.call("UpdateRequestUI", click);
  EXPECT_TRUE(f.native.uiCommands().empty());
}

TEST(UiHelpers, CustomMarksAnswerCopiesOfTheirDescription) {
  Helpers f;
  const Value described = Value::map({{"uri", "Marks"}, {"name", "Counter"}});
  // A description can be a fixed value, as here, or a function, as in "made". The fixed one is
  // stored once and used for every answer, so filling in "prop" must work on a copy.
  f.world.engine.addQmlMark({.name = "desc",
                             .qml = described,
                             .how_to_show = [](std::string_view, const Value& v,
                                               const PlayerBase*) { return v.toDebugString(); }});
  f.world.engine.addQmlMark(
      {.name = "made", .qml = [](std::string_view name, const Value& v, const PlayerBase* p) {
         return Value::list({name, v, p ? p->id() : 0});
       }});
  GameClients::playScriptedGame(f.native);
  // The registered type stands in brackets in the name. One mark, one pile and one banner cover
  // the three places a value can come from.
  f.send(f.native, "SetPlayerMark", Value::list({3, "@[desc]a", 5}));
  f.send(f.native, "SetPlayerPile", Value::list({3, "@[desc]pile", Value::list({3})}));
  f.send(f.native, "SetBanner", Value::list({"@[desc]zero", 0}));

  // Both answers are fetched before either is checked; if they shared data, the second would
  // overwrite the player id of the first.
  const Value two = f.call("GetUIMark", {"desc", "@count", 2});
  const Value three = f.call("GetUIMark", {"desc", "@[desc]a", 3});
  EXPECT_EQ(
      two,
      Value::map({{"component",
                   Value::map({{"uri", "Marks"},
                               {"name", "Counter"},
                               {"prop",
                                Value::map({{"name", "@count"}, {"value", 2}, {"playerid", 2}})}})},
                  {"text", "2"}}));
  // A later answer leaves the earlier one and the registered description
  // as they were.
  EXPECT_EQ(three.get("component").get("prop").get("playerid"), Value(3));
  EXPECT_EQ(two.get("component").get("prop").get("playerid"), Value(2));
  EXPECT_EQ(std::get<Value>(f.world.engine.qml_marks.at("desc").qml), described);

  // For a pile the value is the list of its card ids.
  EXPECT_EQ(
      f.call("GetUIMark", {"desc", "@[desc]pile", 3}).get("component").get("prop").get("value"),
      Value::list({3}));
  // The function's result becomes the component as it is, without the "prop" added to a fixed
  // description.
  EXPECT_EQ(f.call("GetUIMark", {"made", "@count", 2}).get("component"),
            Value::list({"@count", 2, 2}));
  // A player without the mark goes on with no value.
  EXPECT_EQ(f.call("GetUIMark", {"made", "@none", 1}).get("component"),
            Value::list({"@none", Value{}, 1}));
  struct Empty {
    const char* type;
    const char* name;
    Value pid;
  };
  // With no player id the name is looked up among the banners. A banner of 0 is answered like a
  // missing one, with an empty map, and so is a type that was not registered.
  const Empty empties[] = {
      {"unregistered", "@count", 2},
      {"desc", "@[desc]zero", Value{}},
      {"desc", "@no_banner", Value{}},
  };
  for (const Empty& e : empties) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(f.call("GetUIMark", {e.type, e.name, e.pid}), Value::map());
  }
}

TEST(UiHelpers, DisplayTextsAndComponentsOfDecodedObjects) {
  Helpers f;
  GameClients::playScriptedGame(f.native);
  const Card* card = f.world.engine.getCardById(3);
  ASSERT_NE(card, nullptr);
  Player& two = *f.c().playerById(2);
  // Written and shown as the client does, with its room current.
  std::string cardText, playerText, cardShown, playerShown;
  Value cardComponent, playerComponent;
  {
    // The expected results are made with the client current, and the scope ends before the helpers
    // are called. They must therefore make the room current themselves.
    ClientEntryScope scope(f.native);
    // Value::ref needs a pointer to a non-const object, while the engine hands out a const card.
    cardText = encodeCborFor(Value::ref(const_cast<Card*>(card)), CardViewer::everyone());
    playerText = encodeCbor(Value::ref(&two));
    cardShown = card->toUIString();
    cardComponent = card->toQml();
    playerShown = two.toUIString();
    // Avatar and screen name are passed by hand here; the helper has to find the same two for the
    // decoded player.
    playerComponent = two.toQml("a2", "p.2");
  }
  EXPECT_EQ(f.call("ToUIString", {Value::bytes(cardText)}), Value(cardShown));
  EXPECT_EQ(f.call("ToUIComponent", {Value::bytes(cardText)}), cardComponent);
  EXPECT_EQ(f.call("ToUIString", {Value::bytes(playerText)}), Value(playerShown));
  EXPECT_EQ(f.call("ToUIComponent", {Value::bytes(playerText)}), playerComponent);

  const Value fallback =
      Value::map({{"uri", "QtQuick"},
                  {"name", "Rectangle"},
                  {"prop", Value::map({{"width", 80}, {"height", 100}, {"color", "green"}})}});
  // Four ways to fail: bytes that are not CBOR, valid CBOR of a number, valid CBOR of a list, and
  // an argument that is not bytes. They share one fallback text and one fallback component.
  for (const Value& text : {Value::bytes("\xff\x01 no cbor"), Value::bytes(encodeCbor(7)),
                            Value::bytes(encodeCbor(Value::list({1}))), Value(5)}) {
    SCOPED_TRACE(text.toDebugString());
    EXPECT_EQ(f.call("ToUIString", {text}), Value("未知类型"));
    EXPECT_EQ(f.call("ToUIComponent", {text}), fallback);
  }
}

TEST(UiHelpers, GameDataPeopleAndTheReplayView) {
  Helpers f;
  GameClients::playScriptedGame(f.native);
  f.send(f.native, "AddObserver", Value::list({9, "watcher", "a9", false, 4}));
  f.send(f.native, "PropertyUpdate", Value::list({3, "dead", true}));
  f.send(f.native, "NetStateChanged", Value::list({3, "run"}));
  f.send(f.native, "NetStateChanged", Value::list({2, "run"}));
  // Removes the commands of the setup, so the checks below see only what the helpers send.
  f.native.clearUiCommands();

  // An unknown player answers four zeros, and setting data for one tells the front-end nothing.
  EXPECT_EQ(f.call("GetPlayerGameData", {77}), Value::list({0, 0, 0, 0}));
  f.call("SetPlayerGameData", {77, Value::list({1, 1, 1})});
  EXPECT_TRUE(f.native.uiCommands().empty());
  f.call("SetPlayerGameData", {2, Value::list({5, 3, 1})});
  // The command puts the player's id in front of the three numbers.
  EXPECT_EQ(f.native.uiCommands().back().data, Value::list({2, 5, 3, 1}));
  // Three numbers were set and four come back; the 40 belongs to the player already and is not
  // changed by the call.
  EXPECT_EQ(f.call("GetPlayerGameData", {2}), Value::list({5, 3, 1, 40}));

  // A dead player who ran off shows offline; a living one stays run.
  const Value people = f.call("GetPlayersAndObservers");
  // Three players and one observer, the players first. The size is asserted because the entries
  // are then read by index.
  ASSERT_EQ(people.size(), 4u);
  EXPECT_EQ(people.at(0), Value::map({{"id", 2},
                                      {"general", "guanyu"},
                                      {"deputy", ""},
                                      {"name", "p.2"},
                                      {"observing", false},
                                      {"state", 3},
                                      {"avatar", "a2"},
                                      {"seat", 1}}));
  // Index 2 is player 3, since the players come in the order 2, 1, 3. It got the same "run" as
  // player 2, so the different state comes from being dead.
  EXPECT_EQ(people.at(2).get("state"), Value(6));
  // An observer has no seat and no generals, which shows as seat -1 and empty texts.
  EXPECT_EQ(people.at(3), Value::map({{"id", 9},
                                      {"general", ""},
                                      {"deputy", ""},
                                      {"name", "watcher"},
                                      {"observing", true},
                                      {"state", 1},
                                      {"avatar", "a9"},
                                      {"seat", -1}}));

  f.native.clearUiCommands();
  f.call("SetReplayingShowCards", {true});
  EXPECT_TRUE(f.c().isReplayingShow());
  // One command for each of the three players, in the players' order.
  ASSERT_EQ(f.native.uiCommands().size(), 3u);
  EXPECT_EQ(f.native.uiCommands()[0].data, Value::list({2, "role_shown", true}));
  EXPECT_EQ(f.native.uiCommands()[2].data, Value::list({3, "role_shown", true}));

  // The record is saved under its label.
  f.call("SaveRecord");
  ASSERT_EQ(f.native.hostCalls().size(), 1u);
  // The host gets the call's name, the whole record encoded as CBOR, and the record's second
  // element as its label.
  EXPECT_EQ(
      f.native.hostCalls()[0],
      Value::list({"saveRecord", Value::bytes(encodeCbor(f.c().record)), f.c().record.at(1)}));
}

TEST(UiHelpers, SurrenderSettingsFormsAndUnknownNames) {
  Helpers f;
  // Sets the clock to 1000 seconds, in microseconds, before the game starts, so the time played is
  // a difference and not the clock's own value.
  f.world.host.setMicroSecond(int64_t{1000} * 1000000);
  f.send(f.native, "EnterRoom", Value::list({2, 15, Value::map({{"gameMode", "zeta"}})}));
  f.send(f.native, "AddPlayer", Value::list({2, "p2", "a2", false, 0}));
  f.send(f.native, "StartGame", Value{});
  // 61 seconds of play, just over the limit of 60 in the mode's surrender rule.
  f.world.host.advance(61'000'000);
  EXPECT_EQ(f.call("CheckSurrenderAvailable"),
            Value::list({Value::map({{"text", "1"}, {"passed", true}})}));
  // The player who controls Self answers for it.
  f.send(f.native, "SetPlayerMark", Value::list({1, "@ControledBy", 2}));
  EXPECT_EQ(f.call("CheckSurrenderAvailable").at(0).get("text"), Value("2"));

  const Value settings = Value::map({{"gameMode", "zeta"}});
  const Value form = f.call("GetUIDataOfSettings", {"zeta", settings, false});
  // The first mode of the second package is "zeta". The helper must give the same form as
  // converting its settings directly.
  EXPECT_EQ(form, W::toQmlData(f.more.game_modes[0]->ui_settings, settings));
  EXPECT_EQ(form.get("title"), Value("for zeta"));
  // A mode without settings and an unknown mode both answer an empty list.
  EXPECT_EQ(f.call("GetUIDataOfSettings", {"alpha", settings, false}), Value::list());
  EXPECT_EQ(f.call("GetUIDataOfSettings", {"no_such_mode", settings, true}), Value::list());

  EXPECT_EQ(f.call("Translate", {"zeta"}), Value("Zeta"));
  // Drops what was logged so far, so the single warning counted below comes from the unknown name.
  f.world.host.clearCaptured();
  // An unknown helper answers nil and leaves a warning; it does not throw into the front-end.
  EXPECT_EQ(f.call("NoSuchHelper"), Value{});
  EXPECT_EQ(f.world.host.logsAt(LogLevel::Warning).size(), 1u);
}

}  // namespace
}  // namespace qd::testing
