// The client's card moves on a scripted 8-seat game: every seat in turn
// draws two cards (masked for the others), discards them, and they go back
// to the draw pile unseen, each step with a log line. (a) decodes the
// packets alone; (b) runs them through the client entry to a UI that keeps
// nothing.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/test_kit/fake_client.h"
#include "ovra/client/client.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::Value;
constexpr int kSeats = 8;

// Makes one moveInfo entry per id, in the order given and all from the same area. Hidden cards are
// passed as -1, once for each card, so the count stays right.
Value infos(std::initializer_list<int> ids, qd::CardArea from) {
  Value out = Value::list();
  for (int id : ids)
    out.asList().push_back(Value::map({{"cardId", id}, {"fromArea", static_cast<int>(from)}}));
  return out;
}

// Wraps a single move in the packet's shape, a list of moves followed by a number: [[move], 0].
Value batch(Value move) { return Value::list({Value::list({std::move(move)}), 0}); }

// One round of the game as seat 1 receives it.
std::vector<std::pair<std::string, std::string>> gamePackets() {
  // Each seat adds four packets, a draw, a log line, a discard and a return to the pile, so a
  // round is 32 packets.
  std::vector<std::pair<std::string, std::string>> packets;
  const auto add = [&](const char* command, const Value& data) {
    packets.emplace_back(command, qd::encodeCbor(data));
  };
  for (int s = 1; s <= kSeats; ++s) {
    // Ids run through 1 to 13 and wrap: seat 1 gets 1 and 2, seat 7 gets 13 and 1, seat 8 gets 2
    // and 3. The two are neighbours in the cycle, so they always differ.
    const int a = (2 * s - 2) % 13 + 1;
    const int b = (2 * s - 1) % 13 + 1;
    const bool self = s == 1;
    // Only seat 1, the receiver, is told the ids it draws; the other seats' draws arrive as two -1
    // entries.
    add("MoveCards",
        batch(
            Value::map({{"moveInfo", infos({self ? a : -1, self ? b : -1}, qd::CardArea::DrawPile)},
                        {"to", s},
                        {"toArea", static_cast<int>(qd::CardArea::PlayerHand)},
                        {"moveReason", 2},
                        {"skillName", "game_rule"}})));
    add("GameLog", Value::map({{"type", "#PlayCard"}, {"from", s}, {"arg", 2}}));
    // A discard is public, so the real ids appear here even for seats whose draw was masked.
    add("MoveCards", batch(Value::map({{"moveInfo", infos({a, b}, qd::CardArea::PlayerHand)},
                                       {"from", s},
                                       {"toArea", static_cast<int>(qd::CardArea::DiscardPile)},
                                       {"moveReason", 3},
                                       {"proposer", s}})));
    // Returning the two cards brings the pile from 11 back to 13 before the next seat draws. The
    // round thus ends with the card counts it began with and can be replayed in each iteration.
    add("MoveCards", batch(Value::map({{"moveInfo", infos({-1, -1}, qd::CardArea::DiscardPile)},
                                       {"toArea", static_cast<int>(qd::CardArea::DrawPile)},
                                       {"moveReason", 5},
                                       {"drawPilePosition", -1}})));
  }
  return packets;
}

void BM_ClientGamePacketsDecodeOnly(benchmark::State& state) {
  const auto packets = gamePackets();
  for (auto _ : state)
    for (const auto& [command, data] : packets) benchmark::DoNotOptimize(qd::decodeCbor(data));
  // Counts packets, not rounds, so the rate compares directly with the benchmark that goes through
  // the client.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * packets.size()));
}
BENCHMARK(BM_ClientGamePacketsDecodeOnly);

void BM_ClientGamePacketsThroughTheClient(benchmark::State& state) {
  qd::testing::CardWorld world;
  world.engine.fallback_client_klass = &qd::clientClass();
  qd::FakeClient native(1, "me", "a");
  qd::CreateClient(native);
  // Encodes on each call, which is fine for the setup; the timed loop sends packets encoded
  // beforehand.
  const auto send = [&native](const char* command, const Value& data) {
    qd::ClientCallback(native, command, qd::encodeCbor(data), false);
  };
  send("EnterRoom", Value::list({kSeats, 15, Value::map()}));
  // Starts at 2 because seat 1 is the client itself, created with id 1.
  for (int s = 2; s <= kSeats; ++s)
    send("AddPlayer", Value::list({s, "p" + std::to_string(s), "a", false, 0}));
  send("StartGame", Value{});
  for (int s = 1; s <= kSeats; ++s) {
    send("PropertyUpdate", Value::list({s, "general", "liubei"}));
    send("PropertyUpdate", Value::list({s, "seat", s}));
  }
  Value pile = Value::list();
  // Thirteen hidden cards, as many as the ids that gamePackets cycles through.
  for (int i = 0; i < 13; ++i) pile.asList().emplace_back(-1);
  send("PrepareDrawPile", pile);
  const auto packets = gamePackets();
  for (auto _ : state) {
    for (const auto& [command, data] : packets) qd::ClientCallback(native, command, data, false);
    // Once per round, so the commands of 32 packets gather before they are dropped.
    native.clearUiCommands();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * packets.size()));
  // The client goes first, while the engine and native it was made with are still alive.
  native.clientHolder().current.reset();
  qd::setClientSelf(nullptr);
}
BENCHMARK(BM_ClientGamePacketsThroughTheClient);

}  // namespace
