// The card counter over the standard deck alone at game start: every id of
// the draw pile arrives hidden, and the count still covers the whole deck.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "card-counter/bootstrap.h"
#include "card-counter/counter.h"
#include "card-counter/counter_slot.h"
#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/test_kit/fake_client.h"
#include "ovra/client/client.h"
#include "ovra/core/abstract_room.h"
#include "tests/card-counter/counter_fixture.h"
#include "tests/ovra/core/card_game_room.h"
#include "tests/packages/builtin_fixture.h"

namespace qd::testing {
namespace {

class CardCounterDeck : public BuiltinTest {};

TEST_F(CardCounterDeck, StandardDeckAtGameStart) {
  // Every package but the standard deck's is left out.
  Value disabled = Value::list();
  std::vector<std::string> disabledNames;
  for (const auto& [name, pkg] : engine().packages)
    if (name != "standard_cards") {
      disabled.asList().emplace_back(name);
      disabledNames.push_back(name);
    }
  const Value settings = Value::map({{"gameMode", "aaa_role_mode"}, {"disabledPack", disabled}});

  // The server's deck for such a room.
  CardGameRoom server;
  server.settings = settings;
  server.disabled_packs = disabledNames;
  server.cards().prepareDrawPile();
  std::vector<int> deck = server.cards().draw_pile();
  std::sort(deck.begin(), deck.end());

  // The client of the same room, with its own class carrying the hooks.
  ClientClass klass = counterTestClass();
  EngineBase& base = instance_->engine();
  for (auto& [name, game] : base.boardgames) game.client_klass = &klass;
  base.fallback_client_klass = &klass;
  FakeClient native{1, "me", "avatar"};
  CreateClient(native, klass);
  {
    ClientEntryScope scope(native);
    counter::bootstrap(klass);
  }
  const auto send = [&](std::string_view command, const Value& data) {
    ClientCallback(native, command, encodeCbor(data), /*isRequest=*/false);
  };
  send("EnterRoom", Value::list({2, 15, settings}));
  send("AddPlayer", Value::list({2, "p2", "a", false, 0}));
  send("StartGame", Value{});
  send("PrepareDrawPile", CounterClient::hiddenPile(static_cast<int>(deck.size())));

  auto& client = dynamic_cast<Client&>(*native.clientHolder().current);
  const counter::CounterSlot* slot = counter::findCounterSlot(client);
  ASSERT_TRUE(slot && slot->pool);
  EXPECT_EQ(*slot->pool, deck);

  Value s;
  {
    ClientEntryScope scope(native);
    s = counter::current();
  }
  ASSERT_TRUE(s.get("ready").truthy()) << s.toDebugString();
  EXPECT_EQ(s.get("total"), Value(108));
  EXPECT_EQ(s.get("unseen"), Value(108));
  std::array<int64_t, 5> suits{};
  std::array<int64_t, 70> points{};
  for (const Value& row : s.get("rows").asList()) {
    const std::string key = row.get("key").asText();
    const std::map<std::string, int64_t> kTotals = {{"slash", 30}, {"jink", 15}, {"peach", 8}};
    if (auto it = kTotals.find(key); it != kTotals.end()) {
      EXPECT_EQ(row.get("total"), Value(it->second)) << key;
    }
    const Value& total = row.get("details").get("total");
    for (size_t i = 0; i < suits.size(); ++i) suits[i] += total.get("suits").at(i).asInt();
    for (size_t i = 0; i < points.size(); ++i) points[i] += total.get("points").at(i).asInt();
  }
  EXPECT_EQ(suits, (std::array<int64_t, 5>{27, 27, 27, 27, 0}));
  // Spade 2, club 2, heart 12 and diamond 12 three times, every other face
  // twice; no card without suit or number.
  for (int suit = 1; suit <= 5; ++suit) {
    for (int number = 0; number <= 13; ++number) {
      SCOPED_TRACE(::testing::Message() << "suit " << suit << " number " << number);
      int64_t expected = suit <= 4 && number >= 1 ? 2 : 0;
      if ((suit <= 2 && number == 2) || ((suit == 3 || suit == 4) && number == 12)) expected = 3;
      EXPECT_EQ(points[static_cast<size_t>((suit - 1) * 14 + number)], expected);
    }
  }
}

}  // namespace
}  // namespace qd::testing
