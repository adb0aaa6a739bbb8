// Throughput of answering "ping" messages in both framings: decode the
// inbound message, answer it against the method table, encode the answer.
#include <string>

#include <benchmark/benchmark.h>

#include "framework/core/codec.h"
#include "framework/server/rpc/json_rpc.h"

namespace qd::rpc {
namespace {

MethodTable pingTable() {
  // The handler ignores its parameters and returns a constant, so the measured time is almost all
  // message handling.
  return {{"ping", [](const Value&) -> ValueList { return {"PONG"}; }}};
}

void answerPings(benchmark::State& state, Framing framing) {
  IdCounter ids;
  ErrorRegistry errors;
  JsonRpc rpc(framing, &ids, &errors);
  MethodTable methods = pingTable();
  // Encoded once before the timed loop with the framing under test, so building the request costs
  // the iterations nothing.
  std::string message = rpc.encode(rpc.request("ping", {}, 1));
  size_t bytes = 0;
  for (auto _ : state) {
    std::optional<std::string> answer = rpc.respond(methods, message);
    benchmark::DoNotOptimize(answer);
    // Counts both directions, request plus answer. The answer is dereferenced unchecked, so the
    // message must stay a request that gets one: its method has to be in the table.
    bytes += message.size() + answer->size();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_PingJsonLine(benchmark::State& state) { answerPings(state, Framing::Json); }
void BM_PingCborItem(benchmark::State& state) { answerPings(state, Framing::Cbor); }

// serverResponse alone, on a message already decoded.
void answerDecodedPings(benchmark::State& state, Framing framing) {
  IdCounter ids;
  ErrorRegistry errors;
  JsonRpc rpc(framing, &ids, &errors);
  MethodTable methods = pingTable();
  // Stays a Value and is reused by every iteration; with no encoded text in the loop, only items
  // are reported, not bytes.
  Value message = rpc.request("ping", {}, 1);
  for (auto _ : state) {
    std::optional<Value> answer = rpc.serverResponse(methods, message);
    benchmark::DoNotOptimize(answer);
  }
  state.SetItemsProcessed(state.iterations());
}

// Set against BM_PingJsonLine, the time missing here is roughly the decoding and encoding.
void BM_PingJsonDecoded(benchmark::State& state) { answerDecodedPings(state, Framing::Json); }
void BM_PingCborDecoded(benchmark::State& state) { answerDecodedPings(state, Framing::Cbor); }

BENCHMARK(BM_PingJsonLine);
BENCHMARK(BM_PingCborItem);
BENCHMARK(BM_PingJsonDecoded);
BENCHMARK(BM_PingCborDecoded);

}  // namespace
}  // namespace qd::rpc
