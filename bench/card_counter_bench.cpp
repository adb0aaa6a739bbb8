// The card counter's snapshot on the built-in decks (a pool of about 160
// cards) in the middle of a four-seat game, with and without a detail row,
// beside one "MoveCards" batch through a client that carries the counter's
// hooks.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card-counter/bootstrap.h"
#include "card-counter/counter.h"
#include "card-counter/counter_slot.h"
#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/host/memory_host_services.h"
#include "framework/startup.h"
#include "framework/test_kit/fake_client.h"
#include "ovra/client/client.h"
#include "ovra/init.h"
#include "packages/builtin_packages.h"

namespace {

using qd::CardArea;
using qd::Value;
constexpr int kSeats = 4;

// Builds the payload of one "MoveCards" batch: a list holding a single move, followed by 0. All
// ids share one source area. A toPlayer of 0 leaves "to" out, as for a discard, and a move out of
// a hand is always taken from player 1.
Value move(std::vector<int> ids, CardArea from, CardArea to, int toPlayer, int reason) {
  Value infos = Value::list();
  for (int id : ids)
    infos.asList().push_back(Value::map({{"cardId", id}, {"fromArea", static_cast<int>(from)}}));
  Value m =
      Value::map({{"moveInfo", infos}, {"toArea", static_cast<int>(to)}, {"moveReason", reason}});
  if (toPlayer) m.asMap().set("to", toPlayer);
  if (from == CardArea::PlayerHand) m.asMap().set("from", 1);
  return Value::list({Value::list({m}), 0});
}

// A game seen by seat 1: five cards in hand, twenty discarded, the others'
// hands hidden, the draw pile hidden with a known top.
struct MidGame {
  // Feeds the client a game packet by packet: room, players, start, seats, then cards. The class
  // gets its create function and hooks before CreateClient uses it.
  MidGame() {
    klass.create = [](qd::NativeClient& n) -> std::unique_ptr<qd::ClientBase> {
      return std::make_unique<qd::Client>(n);
    };
    klass.hooks = std::make_shared<qd::ClientHooks>();
    for (auto& [name, game] : instance->engine().boardgames) game.client_klass = &klass;
    instance->engine().fallback_client_klass = &klass;
    qd::CreateClient(native, klass);
    {
      qd::ClientEntryScope scope(native);
      qd::counter::bootstrap(klass);
    }
    const Value settings =
        Value::map({{"gameMode", "aaa_role_mode"}, {"disabledPack", Value::list({"test"})}});
    send("EnterRoom", Value::list({kSeats, 15, settings}));
    for (int s = 2; s <= kSeats; ++s)
      send("AddPlayer", Value::list({s, "p" + std::to_string(s), "a", false, 0}));
    send("StartGame", Value{});
    for (int s = 1; s <= kSeats; ++s) send("PropertyUpdate", Value::list({s, "seat", s}));
    const size_t cards = client().game_cards().size();
    // As long as the game's card list, but with -1 for each entry: the client learns how many
    // cards there are, not which lies where.
    Value pile = Value::list();
    for (size_t i = 0; i < cards; ++i) pile.asList().emplace_back(-1);
    send("PrepareDrawPile", pile);
    const std::vector<int>& game = client().game_cards();
    send("MoveCards", move({game[0], game[1], game[2], game[3], game[4]}, CardArea::DrawPile,
                           CardArea::PlayerHand, 1, 2));
    for (int s = 2; s <= kSeats; ++s)
      send("MoveCards", move({-1, -1, -1, -1}, CardArea::DrawPile, CardArea::PlayerHand, s, 2));
    // Indices 5 to 24 are the twenty discards, after the hand at 0 to 4. With the twelve hidden
    // cards of the other three seats, 37 cards have left the pile; a game of 160 would keep 123.
    std::vector<int> discarded(game.begin() + 5, game.begin() + 25);
    send("MoveCards", move(discarded, CardArea::DrawPile, CardArea::DiscardPile, 0, 1));
    // Indices 30 and 31 lie beyond the dealt and discarded ids, so no earlier batch has named
    // them. Both batches are encoded here to keep encoding out of the timed loop.
    drawTwo =
        qd::encodeCbor(move({game[30], game[31]}, CardArea::DrawPile, CardArea::PlayerHand, 1, 2));
    putBack = qd::encodeCbor(Value::list(
        {Value::list({Value::map(
             {{"moveInfo", Value::list({Value::map({{"cardId", game[30]}, {"fromArea", 1}}),
                                        Value::map({{"cardId", game[31]}, {"fromArea", 1}})})},
              {"from", 1},
              {"toArea", static_cast<int>(CardArea::DrawPile)},
              {"moveReason", 1}})}),
         0}));
    native.clearUiCommands();
  }
  // Drops the client while the native side, class and engine it was made with still exist; the
  // members are destroyed only after this body.
  ~MidGame() {
    native.clientHolder().current.reset();
    qd::setClientSelf(nullptr);
  }
  qd::Client& client() const { return dynamic_cast<qd::Client&>(*native.clientHolder().current); }
  void send(const char* command, const Value& data) {
    qd::ClientCallback(native, command, qd::encodeCbor(data), false);
  }

  // The order of these members matters: startup takes the address of host, so host is built before
  // instance and destroyed after it.
  qd::MemoryHostServices host{"/game"};
  std::unique_ptr<qd::Instance> instance =
      qd::startup(qd::withRuleset({.host = &host, .packages = &qd::builtinPackageRegistry()}));
  qd::ClientClass klass{.name = "Client", .create = {}};
  qd::FakeClient native{1, "me", "a"};
  std::string drawTwo, putBack;
};

// current() is passed no client, so the entry scope on game.native stays open through the loop. A
// detail of std::nullopt asks for the snapshot without a detail row.
void counterCurrent(benchmark::State& state, std::optional<std::string_view> detail) {
  MidGame game;
  qd::ClientEntryScope scope(game.native);
  state.counters["pool"] =
      static_cast<double>(qd::counter::findCounterSlot(game.client())->pool->size());
  for (auto _ : state) benchmark::DoNotOptimize(qd::counter::current(detail));
}

void BM_CounterCurrent(benchmark::State& state) { counterCurrent(state, std::nullopt); }
BENCHMARK(BM_CounterCurrent);

void BM_CounterCurrentWithDetail(benchmark::State& state) { counterCurrent(state, "slash"); }
BENCHMARK(BM_CounterCurrentWithDetail);

// Two batches per iteration (two cards drawn, then put back on top), so
// the game stays as it was; items are batches.
void BM_ClientMoveCardsBatch(benchmark::State& state) {
  MidGame game;
  for (auto _ : state) {
    qd::ClientCallback(game.native, "MoveCards", game.drawTwo, false);
    qd::ClientCallback(game.native, "MoveCards", game.putBack, false);
    // Without this the fake client's UI commands could pile up over the iterations. The clearing
    // is part of the measured time.
    game.native.clearUiCommands();
  }
  // 1000 iterations count as 2000 items.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2));
}
BENCHMARK(BM_ClientMoveCardsBatch);

}  // namespace
