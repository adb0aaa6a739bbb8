// CBOR encode and decode of a typical packet, beside nlohmann-json's own
// CBOR of the same data.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "framework/core/codec.h"

namespace {

// About ten fields, a list of twenty card ids and a nested record: the shape
// of a card-move notification.
qd::Value typicalPacket() {
  qd::ValueList ids;
  // Gives 100, 107 and so on up to 233. All lie between 24 and 255, so each takes two bytes in
  // CBOR's shortest form.
  for (int i = 0; i < 20; ++i) ids.push_back(100 + i * 7);
  qd::ValueMap extra;
  extra.set("delay", 0.5);
  extra.set("tag", "x");
  extra.set("ids", qd::Value::list({1, 2}));
  qd::ValueMap m;
  m.set("ids", qd::Value(std::move(ids)));
  m.set("from", 3);
  m.set("to", 5);
  m.set("fromArea", 1);
  m.set("toArea", 6);
  m.set("moveReason", 4);
  m.set("proposer", 3);
  m.set("skillName", "steady_hand");
  m.set("moveVisible", true);
  m.set("specialName", "$pile");
  m.set("extra", qd::Value(std::move(extra)));
  return qd::Value(std::move(m));
}

// Goes through JSON text, so both libraries work on the same fields and values.
nlohmann::json typicalJson() { return nlohmann::json::parse(qd::toJson(typicalPacket())); }

void BM_ValueCborEncode(benchmark::State& state) {
  qd::Value v = typicalPacket();
  std::string out;
  for (auto _ : state) {
    // Empties the buffer but in practice keeps its capacity, so later iterations measure encoding
    // rather than the growth of the string.
    out.clear();
    qd::encodeCbor(v, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ValueCborEncode);

void BM_NlohmannCborEncode(benchmark::State& state) {
  nlohmann::json j = typicalJson();
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    // to_cbor appends to the vector, so without this the output would grow with each iteration.
    out.clear();
    nlohmann::json::to_cbor(j, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_NlohmannCborEncode);

void BM_ValueCborDecode(benchmark::State& state) {
  // Each decoder reads bytes written by its own library's encoder, made once before the loop.
  std::string bytes = qd::encodeCbor(typicalPacket());
  for (auto _ : state) {
    // The value is built and destroyed within the iteration, so the time includes freeing it; the
    // nlohmann loop does the same.
    std::optional<qd::Value> v = qd::decodeCbor(bytes);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ValueCborDecode);

void BM_NlohmannCborDecode(benchmark::State& state) {
  std::vector<std::uint8_t> bytes = nlohmann::json::to_cbor(typicalJson());
  for (auto _ : state) {
    nlohmann::json j = nlohmann::json::from_cbor(bytes);
    benchmark::DoNotOptimize(j);
  }
}
BENCHMARK(BM_NlohmannCborDecode);

}  // namespace
