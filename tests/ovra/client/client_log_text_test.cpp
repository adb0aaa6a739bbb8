// The client's log text: players, cards and arguments put into a message's
// placeholders, the UI commands of a log line, and shown cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ovra/core/known_cards.h"
#include "tests/ovra/client/client_moves_fixture.h"

namespace qd::testing {
namespace {

// Wraps text in the markup the client puts round a coloured log fragment. Empty text still yields
// the whole tag pair, so an argument filled with nothing can be told from one that is left out.
std::string span(std::string_view color, std::string_view text) {
  return "<font color=\"" + std::string(color) + "\"><b>" + std::string(text) + "</b></font>";
}

// Runs the parser against a table with known words. A name without an entry, such as "guanyu",
// comes out as its own key, which the expected texts rely on.
struct LogClient : MovesClient {
  // The bars in "#All" keep the six placeholders apart, so a result shows which were filled, which
  // became empty and which stayed as written.
  LogClient() {
    world.engine.loadTranslationTable({{"#All", "%from|%to|%card|%arg|%arg2|%arg3"},
                                       {"anjiang", "Hidden"},
                                       {"seat#", "Seat "},
                                       {"unknown_card", "?"},
                                       {"liubei", "Liu Bei"}});
  }
  // Sets both generals through packets, as the server would. An empty deputy is still sent: it
  // counts as a value and changes how the player is named.
  void general(int id, const char* main, const char* deputy) {
    send("PropertyUpdate", Value::list({id, "general", main}));
    send("PropertyUpdate", Value::list({id, "deputyGeneral", deputy}));
  }
  // Sets the type itself, so callers pass only the arguments. A null visible means that no
  // visibility map is given.
  std::string text(Value msg, bool nocolor = false, const Value* visible = nullptr) {
    msg.asMap().set("type", "#All");
    return c().parseMsg(msg, nocolor, visible);
  }
};

TEST(ClientLogText, PlayersCardsAndArguments) {
  const std::string none = span("#0598BC", "");
  struct Case {
    const char* name;
    // Id, main general and deputy. The id is text because the array has one element type; the loop
    // turns it back into a number.
    std::vector<std::array<const char*, 3>> generals;
    Value msg;
    std::string want;
  };
  // Without any argument the result is "||?|", an empty span, then "|%arg2|%arg3": players vanish,
  // the card becomes "?", and the last two placeholders stay. With "anjiang" as both generals,
  // player 2 reads "Seat 2"; with an empty deputy and player 3 alike, "Hidden[2]".
  const Case cases[] = {
      {"a hidden pair shows the seat",
       {{"2", "anjiang", "anjiang"}},
       Value::map({{"from", 2}}),
       span("#0C8F0C", "Seat 2") + "||?|" + none + "|%arg2|%arg3"},
      {"an empty deputy is a value: the general, with a seat for its twin",
       {{"2", "anjiang", ""}, {"3", "anjiang", ""}},
       Value::map({{"from", 2}}),
       span("#0C8F0C", "Hidden[2]") + "||?|" + none + "|%arg2|%arg3"},
      {"two targets of one general each get their seat",
       {{"2", "guanyu", ""}, {"3", "guanyu", ""}},
       Value::map({{"to", Value::list({2, 3})}}),
       "|" + span("#CC3131", "guanyu[2]") + ", " + span("#CC3131", "guanyu[3]") + "|?|" + none +
           "|%arg2|%arg3"},
      {"Self is marked",
       {},
       Value::map({{"from", 1}, {"arg", "liubei"}}),
       span("#0C8F0C", "Liu Bei(me)") + "||?|" + span("#0598BC", "Liu Bei") + "|%arg2|%arg3"},
      {"arg and arg3 without arg2 leave the third placeholder",
       {},
       Value::map({{"arg", 5}, {"arg3", "x"}}),
       "||?|" + span("#0598BC", "5") + "|%arg2|%arg3"},
      {"an empty card list is the unknown card",
       {},
       Value::map({{"card", Value::list()}, {"arg", true}}),
       "||?|" + span("#0598BC", "true") + "|%arg2|%arg3"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new client for each case, since generals set for one would otherwise change the twin check
    // of the next.
    LogClient f;
    for (const auto& [id, main, deputy] : k.generals) f.general(std::atoi(id), main, deputy);
    EXPECT_EQ(f.text(k.msg), k.want);
  }

  // Without colour everything is white; a card list by the visibility map.
  LogClient f;
  // Keys are card ids as text. Of 1, 2, 3 and -1 only card 1 is named: 2 is false, 3 is absent and
  // -1 is unknown, so the rest merge into "?x3".
  const Value visible = Value::map({{"1", true}, {"2", false}});
  EXPECT_EQ(f.text(Value::map({{"from", 3}, {"card", Value::list({1, 2, 3, -1})}}), true, &visible),
            span("white", "zhangfei") + "||" + f.world.engine.getCardById(1, true)->toLogString() +
                ", ?x3|" + span("white", "") + "|%arg2|%arg3");
  // Without a map card 1 is named, and the single unknown card is a bare "?" with no count.
  EXPECT_EQ(plain(f.text(Value::map({{"card", Value::list({1, -1})}}))),
            "||" + f.card(1) + ", ?||%arg2|%arg3");
}

TEST(ClientLogText, AJsonArgument) {
  LogClient f;
  const Value arg = Value::map({{"b", Value::list({1, 2})}, {"a", "x"}});
  const std::string text = plain(f.text(Value::map({{"arg2", arg}})));
  // "||?||<json>|%arg3"
  const std::string json = text.substr(5, text.rfind('|') - 5);
  // Parsed before comparing, so key order and spacing do not matter.
  EXPECT_EQ(nlohmann::json::parse(json), nlohmann::json::parse(R"({ "a": "x", "b": [1, 2] })"));
}

TEST(ClientLogText, LogLinesAndFootnotes) {
  LogClient f;
  f.world.engine.loadTranslationTable({{"#InvokeSkillX", "skill %arg"}, {"#Toast", "t"}});
  f.send("GameLog", Value::map({{"type", "#InvokeSkillX"}, {"arg", "a"}}));
  f.send("GameLog", Value::map({{"type", "#Toast"}, {"toast", true}}));
  // The skill line adds its own command after "GameLog"; the toast flag adds "ShowToast".
  EXPECT_EQ(f.uiNames(), (Texts{"GameLog", "Ovra.SkillInvoked", "GameLog", "ShowToast"}));
  f.native.clearUiCommands();
  f.send("SetCardFootnote",
         Value::list({Value::list({-1, 4}), Value::map({{"type", "#All"}, {"from", 2}}), true}));
  // The -1 is dropped and only card 4 gets a command. Its note is parsed without colour, hence the
  // white spans.
  EXPECT_EQ(f.lastUi("SetCardFootnote"),
            Value::list(
                {4, span("white", "guanyu") + "||?|" + span("white", "") + "|%arg2|%arg3", true}));
  EXPECT_EQ(f.uiNames(), Texts{"SetCardFootnote"});
}

TEST(ClientLogText, ShownCards) {
  LogClient f;
  f.setHand(2, {1, 2});
  // Two marks on the same card, of which only "@seen-public" reaches the copy shown to the UI.
  f.c().cards().cardMarks(1).set("@seen-public", 3);
  f.c().cards().cardMarks(1).set("@secret", 1);
  f.native.clearUiCommands();

  // Without a shower: player 0 and a footnote whose "%from" is empty.
  f.send("ShowCard", Value::list({Value::list({1}), Value{}, 9}));
  Value shown = f.lastUi("ShowVirtualCard");
  // lastUi gives nil when no such command came, so stop here before indexing.
  ASSERT_TRUE(shown.isList());
  EXPECT_EQ(shown.at(1), Value(0));
  EXPECT_EQ(shown.at(2), Value("##ShowCard:"));
  EXPECT_EQ(shown.at(3), Value(9));
  const auto* copy = dynamic_cast<const Card*>(shown.at(0).at(0).asObject());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "slash");
  // The copy carries id 0 instead of the real card's 1, so it is found by name and marks.
  EXPECT_EQ(copy->id, 0);
  EXPECT_EQ(copy->getMark("@seen-public"), Value(3));
  EXPECT_EQ(copy->getMark("@secret"), Value(0));

  // With a shower: every tracker knows the card in the shower's hand.
  f.send("ShowCard", Value::list({Value::list({2}), 2, 0}));
  EXPECT_EQ(f.lastUi("ShowVirtualCard").at(1), Value(2));
  // Includes the shower, player 2, whose own tracker must list the card too.
  for (int id = 1; id <= 3; ++id) {
    const KnownCards* known =
        f.player(id).knownCards().getKnownCardsByArea(CardArea::PlayerHand, &f.player(2));
    ASSERT_NE(known, nullptr);
    EXPECT_NE(std::find(known->known_cards.begin(), known->known_cards.end(), 2),
              known->known_cards.end())
        << id;
  }

  // A single virtual card becomes a list; no footnote stays nil.
  f.send("ShowVirtualCard", Value::list({Value{}, 3, Value{}, 0}));
  // The nil card is wrapped as a list of one nil, not turned into an empty list.
  EXPECT_EQ(f.lastUi("ShowVirtualCard"), Value::list({Value::list({Value{}}), 3, Value{}, 0}));
}

}  // namespace
}  // namespace qd::testing
