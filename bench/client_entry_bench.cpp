// The client's packet entry on the card-game client: a player mark (decode,
// callback, UI command) and a masked draw-pile sync of 100 cards.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/test_kit/fake_client.h"
#include "ovra/client/client.h"
#include "tests/ovra/core/card_world.h"

namespace {

// Sets up a client with two players, then feeds it the same encoded packet over and over. Encoding
// happens once, before the loop, so the timing covers the client's side only.
void runPackets(benchmark::State& state, const char* command, const qd::Value& data) {
  qd::testing::CardWorld world;
  world.engine.fallback_client_klass = &qd::clientClass();
  qd::FakeClient native(1, "me", "a");
  qd::CreateClient(native);
  qd::ClientCallback(native, "EnterRoom",
                     qd::encodeCbor(qd::Value::list({2, 15, qd::Value::map()})), false);
  // Player 2 must be there before the loop, since the mark packet names id 2.
  qd::ClientCallback(native, "AddPlayer", qd::encodeCbor(qd::Value::list({2, "p2", "a", false, 0})),
                     false);
  const std::string payload = qd::encodeCbor(data);
  for (auto _ : state) {
    qd::ClientCallback(native, command, payload, false);
    // Without this the recorded commands would pile up over the iterations.
    native.clearUiCommands();
  }
  // Drops the client while the world and the native object still exist, then clears Self so that
  // no pointer to its player is left for the next benchmark.
  native.clientHolder().current.reset();
  qd::setClientSelf(nullptr);
}

void BM_ClientEntryPlayerMark(benchmark::State& state) {
  runPackets(state, "SetPlayerMark", qd::Value::list({2, "@count", 3}));
}
BENCHMARK(BM_ClientEntryPlayerMark);

void BM_ClientEntryMaskedDrawPileSync(benchmark::State& state) {
  qd::Value pile = qd::Value::list();
  // An id of -1 stands for a card the client may not see.
  for (int i = 0; i < 100; ++i) pile.asList().emplace_back(-1);
  runPackets(state, "SyncDrawPile", pile);
}
BENCHMARK(BM_ClientEntryMaskedDrawPileSync);

}  // namespace
