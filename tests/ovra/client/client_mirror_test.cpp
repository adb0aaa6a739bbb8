// The card-game client's copy of the game: the living players, the room
// entry's disabled lists, skins, histories, and the cards it may not see,
// which stand as -1 entries in piles and areas at the right counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/test_kit/qd_test.h"
#include "ovra/server/card_id_audit.h"
#include "ovra/server/room.h"
#include "tests/ovra/client/client_fixture.h"

namespace qd::testing {
namespace {

using Ids = std::vector<int64_t>;
using Cards = std::vector<int>;

// The client with players 1 (Self), 2 and 3 in a started game.
struct MirrorClient : ClientFixture {
  MirrorClient() {
    enterWith({2, 3});
    send("StartGame", Value{});
    native.clearUiCommands();
  }
  Client& c() const { return client(); }
  Player& player(int64_t id) const { return *client().playerById(id); }
  Cards hand(int64_t id) const {
    return client().cards().getCardsByArea(CardArea::PlayerHand, &player(id)).value_or(Cards{});
  }
  Ids alive() const {
    Ids ids;
    for (PlayerBase* p : client().alive_players()) ids.push_back(p->id());
    return ids;
  }
};

Value ids(const Cards& list) {
  Value out = Value::list();
  for (int id : list) out.asList().emplace_back(id);
  return out;
}
Cards hidden(size_t n) { return Cards(n, -1); }

TEST(ClientMirror, TheLivingPlayers) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Value>> packets;
    Ids alive;
  };
  const Case kCases[] = {
      {"dead false for a living player: no duplicate",
       {{"PropertyUpdate", Value::list({2, "dead", false})}},
       {1, 2, 3}},
      {"death, then revival appends",
       {{"PropertyUpdate", Value::list({2, "dead", true})},
        {"PropertyUpdate", Value::list({2, "dead", false})}},
       {1, 3, 2}},
      {"a Death log event", {{"LogEvent", Value::map({{"type", "Death"}, {"to", 3}})}}, {1, 2}},
      {"another log event", {{"LogEvent", Value::map({{"type", "Damage"}, {"to", 3}})}}, {1, 2, 3}},
      {"AddNpc rebuilds from the players that are not dead",
       {{"PropertyUpdate", Value::list({3, "dead", true})},
        {"AddNpc", Value::list({-4, "npc", "a", true, 0})}},
       {1, 2, -4}},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    MirrorClient f;
    for (const auto& [command, data] : k.packets) f.send(command, data);
    EXPECT_EQ(f.alive(), k.alive);
  }
  // StartGame makes every player living and carries no data to the UI.
  ClientFixture f;
  f.enterWith({2});
  f.send("StartGame", Value::list({"x"}));
  EXPECT_EQ(f.client().alive_players().size(), 2u);
  EXPECT_EQ(f.lastUi("StartGame"), Value{});
}

TEST(ClientMirror, TheRoomEntryTakesTheDisabledLists) {
  ClientFixture f;
  f.world.engine.game_mode_disabled["duel"] = {"cards", "extra"};
  const Value settings = Value::map({{"gameMode", "duel"},
                                     {"disabledPack", Value::list({"extra", "old"})},
                                     {"disabledGenerals", Value::list({"guanyu"})}});
  f.send("EnterRoom", Value::list({2, 15, settings}));
  EXPECT_EQ(f.client().disabled_packs, (std::vector<std::string>{"extra", "old", "cards"}));
  EXPECT_EQ(f.client().disabled_generals, (std::vector<std::string>{"guanyu"}));
  // The UI sees the extended list.
  EXPECT_EQ(f.lastUi("EnterRoom").at(2).get("disabledPack"),
            Value::list({"extra", "old", "cards"}));
  f.send("ChangeRoom", Value::list({"n", 2, 15, Value::map({{"gameMode", "duel"}})}));
  EXPECT_EQ(f.client().disabled_packs, (std::vector<std::string>{"cards", "extra"}));
  EXPECT_TRUE(f.client().disabled_generals.empty());
}

TEST(ClientMirror, OutsideInputNamingNothingKnownChangesNothing) {
  MirrorClient f;
  f.world.host.clearCaptured();
  for (const Value& skin : {Value::list({0, "c", "liubei"}), Value::list({"0", "c", "liubei"}),
                            Value::list({"x", "c", "liubei"}), Value::list({99, "c", "liubei"})}) {
    SCOPED_TRACE(skin.toDebugString());
    f.native.clearUiCommands();
    f.send("ChangeSkin", skin);
    EXPECT_TRUE(f.native.uiCommands().empty());
  }
  // A known player's id as text changes its skins and is shown.
  const Value skin = Value::list({"2", "c", "", "-"});
  f.send("ChangeSkin", skin);
  EXPECT_EQ(f.lastUi("ChangeSkin"), skin);
  f.native.clearUiCommands();
  f.send("SetSkillBranchUseHistory", Value::list({99, "s", "b", 1, 4}));
  f.send("AddSkillUseHistory", Value::list({99, "s", 1}));
  f.send("SetCardMark", Value::list({999, "@m", 1}));
  f.send("SetPlayerHandCards", Value::list({99, Value::list({1})}));
  EXPECT_TRUE(f.native.uiCommands().empty());
  EXPECT_FALSE(f.world.host.logsAt(LogLevel::Warning).empty());
  // A card mark without "@" changes the card and is not shown.
  f.send("SetCardMark", Value::list({3, "quiet", 2}));
  EXPECT_EQ(f.c().cards().cardMarks(3).get("quiet"), Value(2));
  EXPECT_TRUE(f.native.uiCommands().empty());
}

TEST(ClientMirror, DrawPileWithHiddenCards) {
  MirrorClient f;
  Client& c = f.c();
  f.send("PrepareDrawPile", ids(hidden(10)));
  EXPECT_EQ(c.cards().draw_pile(), hidden(10));
  EXPECT_FALSE(c.game_cards().empty());
  // What the builder put in the draw pile waits unplaced until seen.
  for (int id : c.game_cards()) EXPECT_EQ(c.cards().getCardArea(id), CardArea::Unknown) << id;
  EXPECT_NO_THROW(c.cards().checkCardPlaces());

  // Self draws card 3 and sees it; player 2 draws one unseen.
  MoveCardsData drawn{.to = &f.player(1), .toArea = CardArea::PlayerHand};
  ASSERT_TRUE(c.applyClientMoveInfo(drawn, {.cardId = 3, .fromArea = CardArea::DrawPile}));
  MoveCardsData other{.to = &f.player(2), .toArea = CardArea::PlayerHand};
  ASSERT_TRUE(c.applyClientMoveInfo(other, {.cardId = -1, .fromArea = CardArea::DrawPile}));
  EXPECT_EQ(c.cards().draw_pile().size(), 8u);
  EXPECT_EQ(f.hand(1), Cards{3});
  EXPECT_EQ(f.hand(2), Cards{-1});
  EXPECT_EQ(c.cards().getCardArea(3), CardArea::PlayerHand);
  EXPECT_NO_THROW(c.cards().checkCardPlaces());

  // Card 3 is thrown away; a reshuffle takes the discard pile into a new
  // hidden draw pile, and the log tells its size.
  MoveCardsData thrown{.from = &f.player(1), .toArea = CardArea::DiscardPile};
  ASSERT_TRUE(c.applyClientMoveInfo(thrown, {.cardId = 3, .fromArea = CardArea::PlayerHand}));
  f.send("ShuffleDrawPile", ids(hidden(9)));
  EXPECT_EQ(c.cards().draw_pile(), hidden(9));
  EXPECT_TRUE(c.cards().discard_pile().empty());
  EXPECT_EQ(c.cards().getCardArea(3), CardArea::Unknown);
  EXPECT_EQ(f.lastUi("GameLog").isText(), true);
  EXPECT_NO_THROW(c.cards().checkCardPlaces());

  f.send("SyncDrawPile", ids(hidden(7)));
  EXPECT_EQ(c.cards().draw_pile(), hidden(7));
  EXPECT_NO_THROW(c.cards().checkCardPlaces());

  // A silent change into the discard pile: the -1 of the moved cards names
  // nothing, the list arrives whole.
  f.send("ChangeCardArea",
         Value::list({Value::list({-1, 4}), static_cast<int>(CardArea::DiscardPile),
                      Value::list({4, -1})}));
  EXPECT_EQ(c.cards().discard_pile(), (Cards{4, -1}));
  EXPECT_EQ(c.cards().getCardArea(4), CardArea::DiscardPile);
  EXPECT_NO_THROW(c.cards().checkCardPlaces());
}

TEST(ClientMirror, UnmaskedSyncDrawPileKeepsTheCardPlaces) {
  MirrorClient f;
  Client& c = f.c();
  f.send("PrepareDrawPile", ids({1, 2, 3}));
  EXPECT_EQ(c.cards().getCardArea(2), CardArea::DrawPile);
  f.send("SyncDrawPile", ids({3, 1}));
  EXPECT_EQ(c.cards().draw_pile(), (Cards{3, 1}));
  EXPECT_EQ(c.cards().getCardArea(2), CardArea::DrawPile);
}

TEST(ClientMirror, PlacementOfCardsThisClientMayNotSee) {
  struct Case {
    const char* name;
    Cards hand2, hand3;
    MoveInfo move;
    int64_t from;
    CardArea toArea;
    Cards after2, after3, discard;
  };
  const Case kCases[] = {
      // Card 1 was seen in player 2's hand; it now leaves player 3's hand:
      // the old entry is stale and becomes -1, player 3 gives up a -1.
      {"a stale id reappears from another hand",
       {1, -1},
       {-1, -1},
       {.cardId = 1, .fromArea = CardArea::PlayerHand},
       3,
       CardArea::DiscardPile,
       {-1, -1},
       {-1},
       {1}},
      // Any card of the hand may be the one that left face down: the hand
      // names none of them any more.
      {"a -1 leaving a hand of seen cards",
       {1, 2},
       {},
       {.cardId = -1, .fromArea = CardArea::PlayerHand},
       2,
       CardArea::DiscardPile,
       {-1},
       {},
       {-1}},
      {"a -1 leaving a hand of a seen card and a hidden one",
       {-1, 1, -1},
       {4},
       {.cardId = -1, .fromArea = CardArea::PlayerHand},
       2,
       CardArea::DiscardPile,
       {-1, -1},
       {4},
       {-1}},
      // A card named as it leaves: the other names stay, the -1 too.
      {"a seen card leaving a hand that also holds hidden ones",
       {1, -1, 3},
       {},
       {.cardId = 3, .fromArea = CardArea::PlayerHand},
       2,
       CardArea::DiscardPile,
       {1, -1},
       {},
       {3}},
      // Into a hidden hand: the names of the receiving hand stay.
      {"a -1 moving between hands",
       {-1},
       {5},
       {.cardId = -1, .fromArea = CardArea::PlayerHand},
       2,
       CardArea::PlayerHand,
       {},
       {5, -1},
       {}},
      {"a seen card leaving its hand",
       {1, 2},
       {},
       {.cardId = 2, .fromArea = CardArea::PlayerHand},
       2,
       CardArea::DiscardPile,
       {1},
       {},
       {2}},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    MirrorClient f;
    Client& c = f.c();
    f.send("SetPlayerHandCards", Value::list({2, ids(k.hand2)}));
    f.send("SetPlayerHandCards", Value::list({3, ids(k.hand3)}));
    MoveCardsData data{.from = &f.player(k.from), .toArea = k.toArea};
    if (k.toArea == CardArea::PlayerHand) data.to = &f.player(3);
    ASSERT_TRUE(c.applyClientMoveInfo(data, k.move));
    EXPECT_EQ(f.hand(2), k.after2);
    EXPECT_EQ(f.hand(3), k.after3);
    EXPECT_EQ(c.cards().discard_pile(), k.discard);
    // A name that left the lists leaves the card's recorded place too.
    for (int id : k.hand2) {
      if (id > 0 && std::find(k.after2.begin(), k.after2.end(), id) == k.after2.end() &&
          std::find(k.discard.begin(), k.discard.end(), id) == k.discard.end()) {
        EXPECT_EQ(c.cards().getCardArea(id), CardArea::Unknown) << id;
      }
    }
    EXPECT_NO_THROW(c.cards().checkCardPlaces());
  }
  // A private pile and the draw pile follow the same rule.
  {
    MirrorClient f;
    Client& c = f.c();
    f.send("SetPlayerPile", Value::list({2, "$hidden", ids({6, -1})}));
    MoveCardsData data{.from = &f.player(2), .toArea = CardArea::DiscardPile};
    ASSERT_TRUE(c.applyClientMoveInfo(
        data, {.cardId = -1, .fromArea = CardArea::PlayerSpecial, .fromSpecialName = "$hidden"}));
    EXPECT_EQ(f.player(2).getPile("$hidden"), (Cards{-1}));
    EXPECT_EQ(c.cards().getCardArea(6), CardArea::Unknown);
    EXPECT_NO_THROW(c.cards().checkCardPlaces());
  }
  // A source with nothing to give up refuses the move.
  MirrorClient f;
  MoveCardsData data{.from = &f.player(2), .toArea = CardArea::DiscardPile};
  EXPECT_FALSE(f.c().applyClientMoveInfo(data, {.cardId = -1, .fromArea = CardArea::PlayerHand}));
}

TEST(ClientMirror, ABuddyGainsSightOfAHandAtTheSameCount) {
  MirrorClient f;
  Client& c = f.c();
  f.send("SetPlayerHandCards", Value::list({2, ids(hidden(2))}));
  f.send("AddBuddy", Value::list({1, 2}));
  EXPECT_EQ(f.player(1).buddy_list(), (std::vector<int64_t>{2}));
  f.native.clearUiCommands();
  const Value sight = Value::list({2, ids({4, 7})});
  f.send("SetPlayerHandCards", sight);
  EXPECT_EQ(f.hand(2), (Cards{4, 7}));
  EXPECT_EQ(c.cards().getCardOwner(7), &f.player(2));
  // The UI gets the command as received.
  EXPECT_EQ(f.lastUi("SetPlayerHandCards"), sight);
  EXPECT_NO_THROW(c.cards().checkCardPlaces());
  // A private pile the same way; a seen id elsewhere becomes -1 there.
  f.send("SetPlayerPile", Value::list({3, "$hidden", ids({7, -1})}));
  EXPECT_EQ(f.hand(2), (Cards{4, -1}));
  EXPECT_EQ(f.player(3).getPile("$hidden"), (Cards{7, -1}));
  EXPECT_NO_THROW(c.cards().checkCardPlaces());
  f.send("RmBuddy", Value::list({1, 2}));
  EXPECT_TRUE(f.player(1).buddy_list().empty());
}

TEST(ClientMirror, ASwitchToAnotherSeatNamesThatSeatsHand) {
  // The connection answers for seat 3 now: its hand came as -1 entries,
  // and the hand the server sends after the switch is what Self may use.
  MirrorClient f;
  f.send("SetPlayerHandCards", Value::list({3, ids(hidden(2))}));
  f.send("ChangeSelf", 3);
  f.send("SetPlayerHandCards", Value::list({3, ids({5, 9})}));
  EXPECT_EQ(f.hand(3), (Cards{5, 9}));
  const auto* self = asCardGamePlayer(ClientSelf());
  ASSERT_EQ(self, &f.player(3));
  EXPECT_TRUE(self->cardVisible(5));
  EXPECT_TRUE(self->cardVisible(9));
  EXPECT_NO_THROW(f.c().cards().checkCardPlaces());
}

TEST(ClientMirror, CurrentPlayerSelfVirtualEquipmentAndHistories) {
  MirrorClient f;
  Client& c = f.c();
  f.send("SetCurrent", Value::list({2}));
  EXPECT_EQ(c.current(), &f.player(2));
  f.send("SetCurrent", Value::list());
  EXPECT_EQ(c.current(), nullptr);

  // The id may come as text; the front-end refreshing inside changeSelf
  // finds Self on the new seat.
  PlayerBase* seen = nullptr;
  f.native._ui.onChangeSelf = [&](int) { seen = Self(); };
  f.send("ChangeSelf", "2");
  EXPECT_EQ(seen, &f.player(2));
  EXPECT_EQ(ClientSelf(), &f.player(2));
  EXPECT_EQ(f.native.getSelf()->getId(), 2);
  EXPECT_EQ(f.lastUi("ChangeSelf"), Value(2));

  f.send("AddVirtualEquip",
         Value::map({{"player", 3}, {"name", "crossbow"}, {"subcards", Value::list({6})}}));
  ASSERT_EQ(f.player(3).virtual_equips().size(), 1u);
  EXPECT_EQ(f.player(3).virtual_equips()[0]->name, "crossbow");
  f.send("RemoveVirtualEquip", Value::map({{"player", 3}, {"id", 6}}));
  EXPECT_TRUE(f.player(3).virtual_equips().empty());

  // Printed cards take the server's order of ids; an unknown kind is
  // refused with a warning.
  f.send("PrintCard", Value::list({"slash", static_cast<int>(Suit::Heart), 9}));
  f.send("PrintCard", Value::list({"nosuchcard", 1, 1}));
  f.send("PrintCard", Value::list({"jink", static_cast<int>(Suit::Club), 2}));
  EXPECT_EQ(c.cards().void_pile(), (Cards{-2, -3}));
  EXPECT_EQ(c.cards().getCardArea(-3), CardArea::Void);

  f.send("AddCardUseHistory", Value::list({3, "slash", 2}));
  f.send("SetCardUseHistory", Value::list({3, "slash", 0, 2}));
  EXPECT_EQ(f.player(3).usedCardTimes("slash", HistoryScope::Turn), 0);
  EXPECT_EQ(f.player(3).usedCardTimes("slash", HistoryScope::Game), 2);
  f.send("AddSkillBranchUseHistory", Value::list({3, "s", "b", 1}));
  f.send("SetSkillUseHistory", Value::list({3, "s", 3, 4}));
  EXPECT_EQ(f.player(3).usedSkillTimes("s", HistoryScope::Game), 3);
  // Without a count and scope: the reset.
  f.send("SetSkillUseHistory", Value::list({3, "s", Value{}, Value{}}));
  EXPECT_EQ(f.player(3).usedSkillTimes("s", HistoryScope::Game), 0);
  // A count without a scope is refused, not raised.
  f.send("SetSkillUseHistory", Value::list({3, "s", 5, Value{}}));
  EXPECT_EQ(f.player(3).usedSkillTimes("s", HistoryScope::Game), 0);
}

TEST(ClientMirror, TheClientsDrawPileCountsFollowTheServersMaskedSyncs) {
  CardWorld world;
  world.engine.fallback_client_klass = &clientClass();
  std::unique_ptr<CardIdAudit> audit;
  QdTest t({.seats = 2, .makeRoom = [&](NativeRoom& native) {
              static_cast<FakeRoom&>(native).setSettings(encodeCbor(Value::map()));
              auto room = std::make_unique<Room>(native);
              audit = std::make_unique<CardIdAudit>(*room);
              return room;
            }});
  ClientEntryGuard entry(&ClientCallback);
  CreateClient(t.client());
  const auto client = [&]() -> Client& {
    return dynamic_cast<Client&>(*t.client().clientHolder().current);
  };
  t.runInRoom([&](ServerRoomBase& server) {
    auto& room = dynamic_cast<Room&>(server);
    room.cards().prepareDrawPile();
    room.moves().syncDrawPile();
    EXPECT_EQ(client().cards().draw_pile(), Cards(room.cards().draw_pile().size(), -1));
    // Two cards go to the discard pile unseen; the reshuffle takes them back.
    std::vector<int>* discard = room.cards().liveCardsByArea(CardArea::DiscardPile);
    std::vector<int>* draw = room.cards().liveCardsByArea(CardArea::DrawPile);
    for (int i = 0; i < 2; ++i) {
      discard->push_back(draw->back());
      room.cards().setCardArea(draw->back(), CardArea::DiscardPile);
      draw->pop_back();
    }
    room.moves().syncDrawPile();
    EXPECT_EQ(client().cards().draw_pile().size(), room.cards().draw_pile().size());
    room.moves().shuffleDrawPile();
    EXPECT_EQ(client().cards().draw_pile(), Cards(room.cards().draw_pile().size(), -1));
    EXPECT_TRUE(client().cards().discard_pile().empty());
    EXPECT_NO_THROW(client().cards().checkCardPlaces());
  });
  EXPECT_GT(audit->packets(), 0);
  EXPECT_EQ(audit->failures(), std::vector<std::string>{});
  audit.reset();
  t.client().clientHolder().current.reset();
  setClientSelf(nullptr);
}

}  // namespace
}  // namespace qd::testing
