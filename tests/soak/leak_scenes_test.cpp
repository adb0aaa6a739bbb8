// Small scenes of hidden cards, each with who may and who may not be sent
// the ids of its cards: every connection's packets and requests from the
// scene's watched step on are searched for them. Every packet also passes
// the card-id audit, and a hidden "MoveCards" entry carries nothing of its
// card but the place it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "ovra/core/card_encoding.h"
#include "tests/packages/standard/hero_scene.h"
#include "tests/soak/soak_driver.h"

namespace qd::testing {
namespace {

constexpr int kSeats = 3;  // A, B, C: seat ids 1, 2, 3.

// The ints of a decoded payload, however deep, int map keys too, and inside
// CBOR bytes (a snapshot's card marks are such bytes, keyed by card id).
void intsIn(const Value& v, std::set<int>& out) {
  if (v.isInt()) out.insert(static_cast<int>(v.asInt()));
  if (v.isBytes())
    if (const std::optional<Value> inner = decodeCbor(v.asText())) intsIn(*inner, out);
  if (v.isList())
    for (const Value& e : v.asList()) intsIn(e, out);
  if (v.isMap())
    for (const auto& [k, e] : v.asMap()) {
      if (k.isInt()) out.insert(static_cast<int>(k.asInt()));
      intsIn(e, out);
    }
}

// What one connection was sent: the card ids its packets and requests
// carry, and the faults of its hidden "MoveCards" entries.
struct Received {
  std::set<int> ids;
  std::vector<std::string> faults;
};

Received receivedBy(const FakeServerPlayer& connection) {
  Received out;
  CborTagTable tags;
  tags.set(kCardCborTag, [&out](uint64_t, const Value& content) {
    if (content.isInt()) out.ids.insert(static_cast<int>(content.asInt()));
    return Value();
  });
  tags.set(kVirtualCardCborTag, [&out](uint64_t, const Value& content) {
    if (content.isMap()) intsIn(content.get(6), out.ids);
    return Value();
  });
  CborDecodeOptions options;
  options.tags = &tags;
  for (const auto& packet : connection.notifications()) {
    // What game over reveals must come before it.
    if (packet.command == "GameOver") break;
    const std::optional<Value> v = decodeCbor(packet.data, options);
    if (!v) continue;
    if (packet.command == "MoveCards") {
      for (std::string& f : soak::hiddenMoveFaults(packet.data)) out.faults.push_back(std::move(f));
      if (!v->isList() || !v->at(0).isList()) continue;
      for (const Value& move : v->at(0).asList()) {
        if (!move.get("moveInfo").isList()) continue;
        for (const Value& entry : move.get("moveInfo").asList())
          out.ids.insert(static_cast<int>(entry.get("cardId").intOr(0)));
      }
    } else if (packet.command != "GameLog" || v->isMap()) {
      // Lists of bare ids: hand, pile and draw-pile commands, shown cards.
      intsIn(packet.command == "GameLog" ? v->get("card") : *v, out.ids);
    }
  }
  for (const auto& request : connection.requests())
    if (const std::optional<Value> v = decodeCbor(request.data, options)) intsIn(*v, out.ids);
  return out;
}

// An outside observer of the room, bound to A unless a scene binds it
// elsewhere; observers may not see hidden cards.
constexpr int kObserver = 21;

// A scene: it plays in a round of three seats (A current), puts its cards
// in `cards` (before a game over, which never returns) and calls `watch`
// where the records judged by the expectation start.
using Scene = std::function<void(ScriptedRoom& room, const std::function<void()>& watch,
                                 std::vector<int>& cards)>;

struct LeakCase {
  const char* name;
  Scene scene;
  // The connection ids (seats 1-3, the observer) that are sent the scene's
  // cards; the others must never be.
  std::set<int64_t> seeing;
  friend void PrintTo(const LeakCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<int> topOfDrawPile(ScriptedRoom& room, int n) {
  std::vector<int> high;
  for (int id : room.cards().draw_pile())
    if (id >= 60 && static_cast<int>(high.size()) < n) high.push_back(id);
  for (auto it = high.rbegin(); it != high.rend(); ++it) {
    const int one[] = {*it};
    room.obtainCard(*room.cardPlayers().back(), one);
    room.moveCardTo(one, CardArea::DrawPile);
  }
  const auto& pile = room.cards().draw_pile();
  EXPECT_EQ(std::vector<int>(pile.begin(), pile.begin() + n), high);
  return high;
}

const std::vector<LeakCase>& leakCases() {
  static const std::vector<LeakCase> cases = {
      {"BDrawsTwo",
       [](ScriptedRoom& room, const std::function<void()>& watch, std::vector<int>& cards) {
         cards = topOfDrawPile(room, 2);
         watch();
         room.drawCards(seat(room, 2), 2);
         EXPECT_EQ(hand(seat(room, 2)), cards);
       },
       {2}},
      {"BGivesACardFaceDownToC",
       [](ScriptedRoom& room, const std::function<void()>& watch, std::vector<int>& cards) {
         cards = topOfDrawPile(room, 1);
         give(room, seat(room, 2), cards);
         watch();
         room.obtainCard(seat(room, 3), cards, {.visible = false, .proposer = &seat(room, 2)});
         EXPECT_EQ(hand(seat(room, 3)), cards);
       },
       {2, 3}},
      {"GuanxingOfThree",
       [](ScriptedRoom& room, const std::function<void()>& watch, std::vector<int>& cards) {
         AskToGuanxingParams params{.cards = topOfDrawPile(room, 3), .skill_name = "guanxing"};
         watch();
         cards = params.cards;
         room.asks().askToGuanxing(seat(room, 1), params);
       },
       {1}},
      {"OwnersOnlyPileOfB",
       [](ScriptedRoom& room, const std::function<void()>& watch, std::vector<int>& cards) {
         cards = topOfDrawPile(room, 2);
         watch();
         room.moves().addToPile(seat(room, 2), "$hidden", cards, {});
       },
       {2}},
      {"PublicPileOfB",
       [](ScriptedRoom& room, const std::function<void()>& watch, std::vector<int>& cards) {
         cards = topOfDrawPile(room, 2);
         watch();
         room.moves().addToPile(seat(room, 2), "open", cards, {});
       },
       {1, 2, 3, kObserver}},
      {"ReshuffleOfTheDrawPile",
       [](ScriptedRoom& room, const std::function<void()>& watch, std::vector<int>& cards) {
         cards = topOfDrawPile(room, 3);
         // Out through the public discard pile and back: everyone knows
         // they are in the draw pile, nobody may learn where.
         room.moveCardTo(cards, CardArea::DiscardPile);
         room.moveCardTo(cards, CardArea::DrawPile);
         watch();
         room.moves().shuffleDrawPile();
       },
       {}},
      {"AReconnects",
       [](ScriptedRoom& room, const std::function<void()>& watch, std::vector<int>& cards) {
         give(room, seat(room, 1), topOfDrawPile(room, 2));
         cards = topOfDrawPile(room, 2);
         give(room, seat(room, 2), cards);
         // A marked card of B's hand: A's summary must not key the mark by it.
         room.board().setCardMark(*ScriptedRoom::realCard(cards[0]), "m", Value(1));
         watch();
         room.playerReconnect(1);
       },
       {}},
      {"ObserverOfBWithoutViewCard",
       [](ScriptedRoom& room, const std::function<void()>& watch, std::vector<int>& cards) {
         room.addObserver(kObserver);
         ASSERT_EQ(room.observers.size(), 1u);
         room.observers[0].watchedId = 2;
         cards = topOfDrawPile(room, 2);
         watch();
         room.drawCards(seat(room, 2), 2);
       },
       {2}},
      {"AGainsBAsBuddy",
       [](ScriptedRoom& room, const std::function<void()>& watch, std::vector<int>& cards) {
         cards = topOfDrawPile(room, 2);
         give(room, seat(room, 2), cards);
         watch();
         seat(room, 1).addBuddy(seat(room, 2));
       },
       {1}},
      {"GameOverShowsEveryHandBeforeGameOver",
       [](ScriptedRoom& room, const std::function<void()>& watch, std::vector<int>& cards) {
         room.settings.asMap().set("gameMode", "aaa_role_mode");
         const char* roles[] = {"lord", "rebel", "loyalist"};
         for (int64_t id = 1; id <= kSeats; ++id) seat(room, id).setRole(roles[id - 1]);
         cards = topOfDrawPile(room, 3);
         for (int64_t id = 1; id <= kSeats; ++id)
           give(room, seat(room, id), {cards[static_cast<size_t>(id - 1)]});
         watch();
         room.flow().gameOver(Winners{.players = {}, .text = "rebel"});
       },
       {1, 2, 3, kObserver}},
  };
  return cases;
}

class LeakScenes : public HeroScene, public ::testing::WithParamInterface<LeakCase> {};

TEST_P(LeakScenes, OnlyTheSeeingConnectionsAreSentTheCards) {
  const LeakCase& c = GetParam();
  QdTest t(heroOptions(kSeats));
  FakeServerPlayer& observer = t.nativeRoom().createObserver(kObserver);
  std::vector<FakeServerPlayer*> connections = {&t.connection(1), &t.connection(2),
                                                &t.connection(3), &observer};
  std::vector<int> cards;
  play(t, [&](ScriptedRoom& room) {
    c.scene(room, [&] { for (FakeServerPlayer* to : connections) to->clearRecords(); }, cards);
  });
  ASSERT_FALSE(cards.empty());
  for (FakeServerPlayer* to : connections) {
    const int64_t id = to->getId();
    const Received got = receivedBy(*to);
    EXPECT_EQ(got.faults, std::vector<std::string>{}) << "connection " << id;
    const bool sees = c.seeing.count(id) > 0;
    for (int card : cards)
      EXPECT_EQ(got.ids.count(card) > 0, sees) << "connection " << id << ", card " << card;
  }
}

// The soak's checker reads hidden entries this way too: a hidden entry may
// tell where its card leaves, nothing of what the card was or made.
TEST(LeakOracle, AHiddenMoveEntryTellsOnlyThePlaceItLeaves) {
  struct Entry {
    int cardId;
    const char* key;
    size_t faults;
  };
  const Entry entries[] = {
      {-1, "", 0}, {-1, "beforeCard", 1}, {-1, "virtualEquip", 1}, {70, "beforeCard", 0}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(std::to_string(e.cardId) + " " + e.key);
    Value entry = Value::map({{"cardId", e.cardId}, {"fromArea", 1}});
    if (*e.key) entry.asMap().set(e.key, Value::map({{6, Value::list({70})}}));
    const Value move = Value::map({{"moveInfo", Value::list({entry})}});
    const std::string data = encodeCbor(Value::list({Value::list({move}), 0}));
    EXPECT_EQ(soak::hiddenMoveFaults(data).size(), e.faults);
  }
}

INSTANTIATE_TEST_SUITE_P(LeakOracle, LeakScenes, ::testing::ValuesIn(leakCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qd::testing
