// The entries of the fuzz targets: one per decoder that takes bytes from
// outside. The libFuzzer targets (built with -DQD_FUZZ=ON) and the corpus
// replay under CTest run the same entry. An entry returns for every input;
// a crash, an escaping exception or a broken invariant (abort) is a finding.
#pragma once

#include <memory>
#include <span>
#include <string_view>

namespace qd::testing {
struct CardWorld;
}

namespace qd::fuzz {

// The engine and host services the entries run in, for the scope's life (an
// engine is the process's one while it lives). Without one, the first entry
// that needs it makes one for the rest of the process, as a fuzz target does.
class WorldScope {
 public:
  WorldScope();
  ~WorldScope();
  WorldScope(const WorldScope&) = delete;
  WorldScope& operator=(const WorldScope&) = delete;

 private:
  std::unique_ptr<testing::CardWorld> world_;
};

using Entry = void (*)(std::string_view bytes);

struct Target {
  std::string_view name;  // also the folder of its corpus
  Entry entry;
};

// The CBOR value decoder; what decodes encodes and decodes to the same.
void cborValue(std::string_view bytes);
// The JSON value parser; what parses prints and parses to the same.
void jsonValue(std::string_view bytes);
// The child's link reading JSON-RPC lines (the first byte sets the size of
// the pieces the rest arrives in).
void rpcJsonLine(std::string_view bytes);
// The same for the CBOR item stream.
void rpcCborStream(std::string_view bytes);
// Card pattern texts: parsed, printed, parsed again, matched.
void cardPattern(std::string_view bytes);
// CBOR bytes read as a room snapshot into a fresh room.
void roomSnapshot(std::string_view bytes);
// CBOR bytes read as a player snapshot into a seat of a fresh room.
void playerSnapshot(std::string_view bytes);

// Every target: cbor, json, rpc_json_line, rpc_cbor_stream, card_pattern,
// room_snapshot, player_snapshot.
std::span<const Target> targets();

}  // namespace qd::fuzz
