// The fuzz entries and the world they run in: host services that keep logs
// in memory, the card engine of the card-room tests, and fresh rooms.
#include "tests/fuzz/fuzz_entries.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/codec.h"
#include "framework/core/current_room.h"
#include "framework/core/error.h"
#include "framework/server/rpc/link.h"
#include "ovra/core/exppattern.h"
#include "tests/ovra/core/card_game_room.h"
#include "tests/ovra/core/card_world.h"

namespace qd::fuzz {
namespace {

// Declared noreturn, so a caller may go on as if the failed case could not occur: after the catch
// block in cardPattern, `again` is known to hold a parsed pattern.
[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

// Set only while a WorldScope lives. When it is null, world() falls back to an instance of its
// own.
testing::CardWorld* gWorld = nullptr;

testing::CardWorld& world() {
  if (gWorld) return *gWorld;
  // Made on the first call that finds no scope, then kept. It is never deleted, so no destructor
  // runs for it at process exit.
  static testing::CardWorld* forTheProcess = new testing::CardWorld();
  return *forTheProcess;
}

// The world with the logs of earlier inputs dropped, so that a long run
// keeps a flat memory profile.
testing::CardWorld& freshWorld() {
  testing::CardWorld& w = world();
  w.host.clearCaptured();
  return w;
}

// The input in pieces of a size the first byte sets (1 to 64 bytes).
class PieceTransport final : public rpc::Transport {
 public:
  explicit PieceTransport(std::string_view bytes) {
    if (bytes.empty()) return;
    // The modulo gives 0 to 63 and the added one keeps a piece from being empty, which would make
    // the loop below endless. A first byte of 2 gives pieces of 3, so seven further bytes arrive
    // as 3, 3 and 1. An input of one byte leaves no pieces at all.
    const size_t piece = 1 + static_cast<unsigned char>(bytes.front()) % 64;
    bytes.remove_prefix(1);
    while (!bytes.empty()) {
      const size_t n = std::min(piece, bytes.size());
      input_.emplace_back(bytes.substr(0, n));
      bytes.remove_prefix(n);
    }
  }
  std::optional<std::string> readSome() override {
    // nullopt marks the end of the input. An empty string is never handed out, since the
    // constructor stores none.
    if (input_.empty()) return std::nullopt;
    std::string next = std::move(input_.front());
    input_.pop_front();
    return next;
  }
  // What the link sends is dropped; its calls find their answers, if there are any, in the fuzzed
  // bytes.
  void write(std::string_view) override {}

 private:
  std::deque<std::string> input_;
};

// A link with methods that answer, end the serving and call back, so that
// answers and nested calls are read as well.
void serveLink(rpc::Framing framing, std::string_view bytes) {
  (void)freshWorld();
  PieceTransport transport(bytes);
  // The link works on the transport declared before it, so the transport is destroyed after it.
  rpc::Link link(framing, transport);
  link.methods()["ping"] = [](const Value&) { return ValueList{Value("PONG")}; };
  link.methods()["bye"] = [&link](const Value&) {
    link.finish();
    return ValueList{Value("Goodbye")};
  };
  int depth = 0;
  link.methods()["nest"] = [&](const Value& params) {
    // Bounds the recursion an input can cause: up to four calls to "inner" may be open at once,
    // and a "nest" request served inside the fourth gets its parameters back without another call.
    if (depth >= 4) return ValueList{params};
    ++depth;
    std::optional<Value> answer = link.call("inner", ValueList{params});
    --depth;
    // A call that brings no value is answered with a nil value.
    return ValueList{answer.value_or(Value())};
  };
  link.serve();
}

std::optional<Value> decodeWithTags(std::string_view bytes, const AbstractRoom& room) {
  CborDecodeOptions options;
  // The options hold a pointer into the room, so the room has to outlive the decoding.
  options.tags = &room.roomBase().cborTags();
  return decodeCbor(bytes, options);
}

constexpr Target kTargets[] = {
    {"cbor", &cborValue},
    {"json", &jsonValue},
    {"rpc_json_line", &rpcJsonLine},
    {"rpc_cbor_stream", &rpcCborStream},
    {"card_pattern", &cardPattern},
    {"room_snapshot", &roomSnapshot},
    {"player_snapshot", &playerSnapshot},
};

}  // namespace

// The member is built first, so gWorld gets a finished world.
WorldScope::WorldScope() : world_(std::make_unique<testing::CardWorld>()) { gWorld = world_.get(); }

// Runs before world_ is destroyed, so gWorld never points at a world that is gone.
WorldScope::~WorldScope() { gWorld = nullptr; }

void cborValue(std::string_view bytes) {
  std::optional<Value> v = decodeCbor(bytes);
  if (!v) return;
  // The first encoding is the reference, not the input, because different bytes may decode to the
  // same value.
  const std::string once = encodeCbor(*v);
  std::optional<Value> again = decodeCbor(once);
  if (!again) finding("an encoded value does not decode");
  if (encodeCbor(*again) != once) finding("a decoded value encodes differently");
}

void jsonValue(std::string_view bytes) {
  std::optional<Value> v = parseJson(bytes);
  if (!v) return;
  std::string once;
  try {
    once = toJson(*v);
  } catch (const Error&) {
    return;  // parsed but not printable (for instance past the depth limit)
  }
  // This half stands outside the try block: text that toJson itself produced has to parse and
  // print again, and an error escaping here ends the run.
  std::optional<Value> again = parseJson(once);
  if (!again) finding("a printed value does not parse");
  if (toJson(*again) != once) finding("a parsed value prints differently");
}

void rpcJsonLine(std::string_view bytes) { serveLink(rpc::Framing::Json, bytes); }

void rpcCborStream(std::string_view bytes) { serveLink(rpc::Framing::Cbor, bytes); }

void cardPattern(std::string_view bytes) {
  testing::CardWorld& w = freshWorld();
  std::optional<Exppattern> parsed;
  try {
    parsed = Exppattern::Parse(bytes);
  } catch (const Error&) {
    return;
  }
  const std::string text = parsed->toString();
  Exppattern again;
  try {
    again = Exppattern::Parse(text);
  } catch (const Error&) {
    finding("a printed pattern does not parse");
  }
  if (again.toString() != text) finding("a parsed pattern prints differently");
  // The results are dropped; matching only has to return for each card of the engine.
  for (const Card* card : w.engine.cards) (void)parsed->match(*card);
  (void)parsed->matchExp(again);
}

void roomSnapshot(std::string_view bytes) {
  (void)freshWorld();
  std::unique_ptr<testing::CardGameRoom> room = testing::makeRoom(3);
  // Declared after the room, so the guard is released before the room is destroyed.
  RoomInstanceGuard current(room.get());
  std::optional<Value> snapshot = decodeWithTags(bytes, *room);
  if (!snapshot) return;
  try {
    room->deserialize(*snapshot);
  } catch (const Error&) {
    return;
  }
  // Only a snapshot that deserialize accepted gets here. One it rejects with an Error ends the
  // entry above, whatever state the room was left in.
  try {
    room->cards().checkCardPlaces();
  } catch (const Error&) {
    finding("a room snapshot that was read leaves its cards misplaced");
  }
}

void playerSnapshot(std::string_view bytes) {
  (void)freshWorld();
  std::unique_ptr<testing::CardGameRoom> room = testing::makeRoom(3);
  RoomInstanceGuard current(room.get());
  std::optional<Value> snapshot = decodeWithTags(bytes, *room);
  if (!snapshot) return;
  // Seat 2 is one of the three that makeRoom(3) fills. The snapshot is read into this player
  // alone, with the room passed for context.
  Player* seat = room->playerById(2);
  try {
    seat->deserialize(*snapshot, *room);
  } catch (const Error&) {
    return;
  }
}

std::span<const Target> targets() { return kTargets; }

}  // namespace qd::fuzz
