// Rebuilding a client from the room summary of an 8-seat game in play (every
// seat with a general and four hand cards, hidden but for Self's): (a) the
// load alone; (b) a whole "Reconnect", which first reads the summary into a
// scratch client so that a summary that does not load leaves the client as
// it was.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/test_kit/fake_client.h"
#include "ovra/client/client.h"
#include "tests/ovra/core/card_world.h"

namespace {

using qd::Value;
constexpr int kSeats = 8;

struct SummaryGame {
  SummaryGame() {
    world.engine.fallback_client_klass = &qd::clientClass();
    qd::CreateClient(native);
    send("EnterRoom", Value::list({kSeats, 15, Value::map()}));
    for (int s = 2; s <= kSeats; ++s)
      send("AddPlayer", Value::list({s, "p" + std::to_string(s), "a", false, 0}));
    send("StartGame", Value{});
    for (int s = 1; s <= kSeats; ++s) {
      send("PropertyUpdate", Value::list({s, "general", "liubei"}));
      send("PropertyUpdate", Value::list({s, "hp", 3}));
      send("SetPlayerMark", Value::list({s, "@count", s}));
    }
    Value pile = Value::list();
    for (int i = 0; i < 13; ++i) pile.asList().emplace_back(i < 4 ? i + 1 : -1);
    send("PrepareDrawPile", pile);
    for (int s = 1; s <= kSeats; ++s) {
      Value infos = Value::list();
      for (int k = 0; k < 4; ++k) {
        const int id = s == 1 ? k + 1 : -1;
        infos.asList().push_back(
            Value::map({{"cardId", id}, {"fromArea", static_cast<int>(qd::CardArea::DrawPile)}}));
      }
      send("MoveCards",
           Value::list(
               {Value::list({Value::map({{"moveInfo", infos},
                                         {"to", s},
                                         {"toArea", static_cast<int>(qd::CardArea::PlayerHand)}})}),
                0}));
    }
    qd::ClientEntryScope scope(native);
    summary = scope.client().serialize();
    payload = qd::encodeCbor(summary);
    native.clearUiCommands();
  }
  ~SummaryGame() {
    native.clientHolder().current.reset();
    qd::setClientSelf(nullptr);
  }
  void send(const char* command, const Value& data) {
    qd::ClientCallback(native, command, qd::encodeCbor(data), false);
  }

  qd::testing::CardWorld world;
  qd::FakeClient native{1, "me", "a"};
  Value summary;
  std::string payload;
};

void BM_ClientLoadRoomSummary(benchmark::State& state) {
  SummaryGame g;
  for (auto _ : state) {
    {
      qd::ClientEntryScope scope(g.native);
      scope.client().loadRoomSummary(g.summary);
    }
    g.native.clearUiCommands();
  }
}
BENCHMARK(BM_ClientLoadRoomSummary);

void BM_ClientReconnect(benchmark::State& state) {
  SummaryGame g;
  for (auto _ : state) {
    qd::ClientCallback(g.native, "Reconnect", g.payload, false);
    g.native.clearUiCommands();
  }
}
BENCHMARK(BM_ClientReconnect);

}  // namespace
