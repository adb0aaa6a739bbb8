// The card counter's hooks on the client: installed once per class, on a
// client object that exists already too; the feedback commands that follow
// log entries and quest updates; the game's cards captured at preparation
// and at a restored snapshot; a reshuffle forgetting the draw pile; the
// settings page of a skin package routed to the add-on's page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/card-counter/counter_fixture.h"

namespace qd::testing {
namespace {

using Names = std::vector<std::string>;

// Adds up the seven hook lists. Comparing sums reveals a second installation without naming the
// hooks.
size_t hookCount(const ClientHooks& h) {
  return h.appendLog.size() + h.prepareDrawPile.size() + h.moveCards.size() +
         h.askForUseActiveSkill.size() + h.shuffleDrawPile.size() + h.deserialize.size() +
         h.updateQuestSkillUI.size();
}

// A second bootstrap must leave the count as it was, since a doubled hook would send its feedback
// twice. The total of 8 over seven lists means that at least one list holds more than one hook.
TEST(CounterHooks, BootstrapInstallsOncePerClassAndReachesTheLiveClient) {
  CounterClient f;  // bootstrapped once, before the room entry
  const size_t installed = hookCount(*f.klass.hooks);
  EXPECT_EQ(installed, 8u);
  f.bootstrap();
  EXPECT_EQ(hookCount(*f.klass.hooks), installed);

  // A client object made before the bootstrap ran gets the hooks through
  // its class.
  ClientClass late = counterTestClass();
  FakeClient other{1, "me", "avatar"};
  CreateClient(other, late);
  {
    ClientEntryScope scope(other);
    // The class passed in already has its hooks. The other class gets them because its client is
    // the one in scope.
    counter::bootstrap(f.klass);
  }
  EXPECT_EQ(hookCount(*late.hooks), installed);
  // The client existed before the installation, so the haptic command after the log shows that the
  // hooks work on it as well.
  ClientCallback(other, "GameLog", encodeCbor(Value::map({{"type", "$TurnStart"}, {"from", 1}})),
                 false);
  Names names;
  for (const auto& cmd : other.uiCommands()) names.push_back(cmd.command);
  EXPECT_EQ(names, (Names{"GameLog", "Qd.GameHaptic"}));

  // A class whose clients keep no draw pile takes nothing.
  ClientClass bare{.name = "Bare", .create = {}};
  // The false result reports that nothing was installed, for an unsuitable class as for a null
  // pointer.
  EXPECT_FALSE(counter::installOn(&bare));
  EXPECT_FALSE(counter::installOn(nullptr));
}

// Each log type maps to its own feedback commands, sent after "GameLog". Most need a player:
// losing hp or using a card without one sends no feedback. A use sends a skin action and then the
// card, while a response sends the card alone.
TEST(CounterHooks, LogEntriesSendTheirFeedbackAfterTheLogCommands) {
  struct Case {
    const char* name;
    Value message;
    Names commands;  // after "GameLog"
    Value last;      // the payload of the last command, when given
  };
  const Value card1 = ids({1});
  // Losing 0 hp gives no cue, losing 2 does. A hidden card, -1, has no name to report, so the skin
  // action goes out without a card command. The entry "x" among the targets is no player id and
  // doesn't stop either command.
  const std::vector<Case> cases = {
      {"lose 0 hp", Value::map({{"type", "#LoseHP"}, {"from", 2}, {"arg", 0}}), {}, {}},
      {"lose 2 hp",
       Value::map({{"type", "#LoseHP"}, {"from", 2}, {"arg", 2}}),
       {"Qd.GameHaptic"},
       Value::map({{"player", 2}, {"kind", "lose-hp"}})},
      {"lose hp without a player", Value::map({{"type", "#LoseHP"}, {"arg", 2}}), {}, {}},
      {"extra turn",
       Value::map({{"type", "$ExtraTurnStart"}, {"from", 3}}),
       {"Qd.GameHaptic"},
       Value::map({{"player", 3}, {"kind", "turn"}})},
      {"game start", Value::map({{"type", "$GameStart"}}), {"Qd.TovashGameStart"}, Value::map()},
      {"public result",
       Value::map({{"type", "#TiansuanResult"}, {"from", 2}, {"arg", "good"}}),
       {"Qd.TovashPublicLog"},
       Value::map({{"type", "#TiansuanResult"}, {"player", 2}, {"result", "good"}})},
      {"card to card",
       Value::map({{"type", "#UseCardToCard"}, {"from", 1}, {"card", card1}}),
       {"Qd.GuanNingSkinAction", "Qd.TovashCard"},
       Value::map({{"player", 1}, {"cardName", "slash"}})},
      {"unknown card",
       Value::map({{"type", "#UseCard"}, {"from", 1}, {"card", ids({-1})}}),
       {"Qd.GuanNingSkinAction"},
       Value::map({{"player", 1}, {"action", "attack"}, {"targets", Value::list()}})},
      {"targets",
       Value::map({{"type", "#UseCardToTargets"},
                   {"from", 1},
                   {"to", Value::list({2, "x", 3})},
                   {"card", ids({2})}}),
       {"Qd.GuanNingSkinAction", "Qd.TovashCard"},
       Value::map({{"player", 1}, {"cardName", "jink"}})},
      {"response",
       Value::map({{"type", "#ResponsePlayCard"}, {"from", 2}, {"card", card1}}),
       {"Qd.TovashCard"},
       {}},
      {"use without a player", Value::map({{"type", "#UseCard"}, {"card", card1}}), {}, {}},
  };
  CounterClient f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One client serves all cases, so the commands of the case before have to go first.
    f.native.clearUiCommands();
    f.send("GameLog", c.message);
    Names expected = {"GameLog"};
    expected.insert(expected.end(), c.commands.begin(), c.commands.end());
    EXPECT_EQ(f.uiNames(), expected);
    // A nil payload means that the case doesn't check it. Where two commands are expected, the
    // comparison covers the second alone.
    if (!c.last.isNil() && !f.native.uiCommands().empty()) {
      EXPECT_EQ(f.native.uiCommands().back().data, c.last);
    }
  }
  // With a haptic cue and a use in one log: the cue first.
  f.native.clearUiCommands();
  // The toast flag adds "ShowToast" right after the log, and both feedback commands of the use
  // follow it.
  f.send("GameLog",
         Value::map({{"type", "#UseCard"}, {"from", 1}, {"card", card1}, {"toast", true}}));
  EXPECT_EQ(f.uiNames(), (Names{"GameLog", "ShowToast", "Qd.GuanNingSkinAction", "Qd.TovashCard"}));
}

// The event repeats the player and skill it was given. Another skill, or a nil player, sends
// nothing, so the list stays empty after both updates.
TEST(CounterHooks, QuestUpdatesOfOneSkillSendTheQuestEvent) {
  CounterClient f;
  f.send("UpdateQuestSkillUI", Value::list({2, "zhongao"}));
  ASSERT_EQ(f.uiNames(), (Names{"Qd.TovashQuest"}));
  EXPECT_EQ(f.native.uiCommands().back().data, Value::list({2, "zhongao"}));
  f.native.clearUiCommands();
  f.send("UpdateQuestSkillUI", Value::list({2, "other"}));
  f.send("UpdateQuestSkillUI", Value::list({Value{}, "zhongao"}));
  EXPECT_EQ(f.uiNames(), Names{});
}

// The pile consists of -1 entries and names no card, so the pool has to come from the client's
// list of game cards.
TEST(CounterHooks, PreparationCapturesTheGameCardsThoughEveryIdIsHidden) {
  CounterClient f(CounterClient::Pile::NotYet);
  // Logs captured during setup are dropped, so the line found below belongs to this preparation.
  f.world.host.clearCaptured();
  f.send("PrepareDrawPile", CounterClient::hiddenPile(13));
  const counter::CounterSlot* slot = counter::findCounterSlot(f.c());
  // Checks both pointers before the pool is dereferenced below.
  ASSERT_TRUE(slot && slot->pool);
  // Sorted as a copy, because the pool is kept in ascending order and the client's own list must
  // stay as it is.
  std::vector<int> expected(f.c().game_cards());
  std::sort(expected.begin(), expected.end());
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(*slot->pool, expected);
  const std::string line =
      "[CardCounter] selected pool captured: " + std::to_string(expected.size()) +
      " physical cards";
  const std::vector<std::string> info = f.world.host.logsAt(LogLevel::Info);
  EXPECT_NE(std::find(info.begin(), info.end(), line), info.end());
}

// A reshuffle makes both the order and the marks of the old pile worthless, for the trackers of
// all three players and not just for Self.
TEST(CounterHooks, ReshuffleForgetsEveryTrackersDrawPile) {
  CounterClient f;
  for (int id : {1, 2, 3}) {
    f.tracker(id).draw_pile_order = {4, -1, 5};
    f.tracker(id).draw_pile = {.known_cards = {4, 5}, .uncertain_cards = {6}};
  }
  // The new pile again holds 13 cards, yet the order is left empty rather than filled with 13
  // unknowns.
  f.send("ShuffleDrawPile", CounterClient::hiddenPile(13));
  for (int id : {1, 2, 3}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(f.tracker(id).draw_pile_order.empty());
    EXPECT_TRUE(f.tracker(id).draw_pile.known_cards.empty());
    EXPECT_TRUE(f.tracker(id).draw_pile.uncertain_cards.empty());
  }
}

// The restored pool is the game's cards plus the others found in a visible place. Cards 3, 6, 7
// and 10 are in a hand, an equip area or the discard pile and belong to the game as well, so they
// must appear once each.
TEST(CounterHooks, RestoredSnapshotGivesTheGameCardsAndThePlacedOnesButNoVoid) {
  CounterClient f;
  f.setHand(1, {3, 6});
  f.moves({{.ids = {7}, .to = 2, .fromArea = CardArea::DrawPile, .toArea = CardArea::PlayerEquip},
           {.ids = {10}, .fromArea = CardArea::DrawPile, .toArea = CardArea::DiscardPile}});
  // Two printed cards: one stays in the void, one is discarded.
  f.send("PrintCard", Value::list({"slash", static_cast<int>(Suit::Heart), 9}));
  f.send("PrintCard", Value::list({"jink", static_cast<int>(Suit::Club), 3}));
  // The printed cards have the ids -2 and -3. Moving the second out of the void makes it the one
  // extra card of the pool; -2 stays out.
  f.moves({{.ids = {-3}, .fromArea = CardArea::Void, .toArea = CardArea::DiscardPile}});
  std::vector<int> expected(f.c().game_cards());
  expected.push_back(-3);
  // The pool is ascending, so -3 comes first.
  std::sort(expected.begin(), expected.end());
  Value snapshot;
  {
    ClientEntryScope scope(f.native);
    snapshot = f.c().serialize();
  }
  // A fresh client reads the snapshot: its pool is what the snapshot placed.
  ClientClass klass = counterTestClass();
  FakeClient other{1, "me", "avatar"};
  // The engine must offer the new class before the second client is created, or that client would
  // use the fixture's class, which already has its hooks.
  f.world.engine.fallback_client_klass = &klass;
  CreateClient(other, klass);
  {
    ClientEntryScope scope(other);
    // Has to come before the reconnect, since the pool is captured while the snapshot is read.
    counter::bootstrap(klass);
  }
  ClientCallback(other, "Reconnect", encodeCbor(snapshot), false);
  auto& restored = dynamic_cast<Client&>(*other.clientHolder().current);
  const counter::CounterSlot* slot = counter::findCounterSlot(restored);
  ASSERT_TRUE(slot && slot->pool);
  // The hidden draw pile came as -1s: its cards are the game's set.
  EXPECT_EQ(restored.game_cards(), f.c().game_cards());
  EXPECT_EQ(*slot->pool, expected);
}

// Of a matching page just the "qml" entry is replaced, and its name stays. The second page has the
// same uri but another name, and is left untouched.
TEST(CounterHooks, SkinSettingsPageOpensTheAddOnsPage) {
  CounterClient f;
  const auto page = [](const char* name) {
    return Value::map({{"name", name},
                       {"iconUrl", "icon.png"},
                       {"qml", Value::map({{"uri", "SennOvra.Pages"}, {"name", name}})}});
  };
  f.world.cards->customPages = Value::list({page("SkinSetting"), page("CardsOverview")});
  // The fixture's own bootstrap ran before these pages existed. This second run still routes them,
  // so the rule of installing hooks once must not skip the page step.
  f.bootstrap();
  const Value& pages = f.world.cards->customPages;
  EXPECT_EQ(pages.at(0).get("qml"), Value::map({{"url", "card-counter/SkinSetting"}}));
  EXPECT_EQ(pages.at(0).get("name"), Value("SkinSetting"));
  EXPECT_EQ(pages.at(1), page("CardsOverview"));
}

}  // namespace
}  // namespace qd::testing
