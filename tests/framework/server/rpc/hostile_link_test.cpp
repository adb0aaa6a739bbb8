// The child-process link under hostile and heavy input from the parent: deep
// nesting of served messages, inputs that amplify memory or parse time,
// oversized lines, items and batches, invalid text, stray bytes, and ids in
// unusual forms. Memory-heavy cases run in a forked process under an address
// space limit, so that an overrun fails the case instead of the machine.
#include <cbor.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/sanitizer.h"
#include "framework/core/utf8.h"
#include "framework/server/rpc/link.h"
#include "framework/server/rpc/proxies.h"


namespace qd::rpc {
namespace {

// Input made of runs (bytes repeated a number of times), handed out in
// pieces of at most 64 KiB as a pipe would, without holding all of it. A
// run may also be produced on demand by `answerCalls`: then each request the
// link writes gets a success answer at the front of the input, as from a
// parent that answers at once.
class StreamTransport final : public Transport {
 public:
  struct Run {
    std::string bytes;
    size_t times = 1;
  };

  std::optional<std::string> readSome() override {
    ++reads;
    while (!runs.empty() && runs.front().times == 0) runs.pop_front();
    if (runs.empty()) return std::nullopt;
    Run& run = runs.front();
    std::string piece;
    while (run.times > 0 && piece.size() + run.bytes.size() <= kPiece) {
      piece += run.bytes;
      --run.times;
    }
    if (piece.empty()) {  // one run longer than a piece
      piece = run.bytes.substr(offset, kPiece);
      offset += piece.size();
      if (offset == run.bytes.size()) {
        offset = 0;
        --run.times;
      }
    }
    return piece;
  }

  void write(std::string_view bytes) override {
    written.emplace_back(bytes);
    writtenBytes += bytes.size();
    if (!answerCalls) return;
    std::optional<Value> message = framing == Framing::Json ? parseJson(bytes) : decodeCbor(bytes);
    const Keys& k = keysOf(framing);
    if (!message || !message->get(k.method).isText() || message->get(k.id).isNil()) return;
    ValueMap a;
    a.set(k.jsonrpc, "2.0");
    a.set(k.id, message->get(k.id));
    a.set(k.result, "ok");
    std::string encoded = framing == Framing::Json ? toJson(Value(a)) + "\n" : encodeCbor(Value(a));
    runs.push_front({std::move(encoded)});
  }

  static constexpr size_t kPiece = 65536;
  Framing framing = Framing::Json;
  bool answerCalls = false;
  std::deque<Run> runs;
  size_t offset = 0;
  size_t reads = 0;
  std::vector<std::string> written;
  size_t writtenBytes = 0;
};

struct HostileFixture {
  explicit HostileFixture(Framing f) : link(f, transport), keys(keysOf(f)) {
    transport.framing = f;
    link.methods()["ping"] = [](const Value&) { return ValueList{Value("PONG")}; };
    link.methods()["bye"] = [this](const Value&) {
      link.finish();
      return ValueList{Value("Goodbye")};
    };
    // Like "HandleRequest" with "newroom": the handler makes a call of its
    // own while it is served.
    link.methods()["nest"] = [this](const Value&) {
      ++active;
      deepest = std::max(deepest, active);
      (void)link.call("RoomThread_getRoom", {Value(1)});
      --active;
      return ValueList{Value(true)};
    };
  }

  std::string request(int64_t id, std::string_view method, Value params = Value::list()) const {
    ValueMap m;
    m.set(keys.jsonrpc, "2.0");
    m.set(keys.method, method);
    m.set(keys.params, std::move(params));
    m.set(keys.id, id);
    return encode(Value(m));
  }
  std::string encode(const Value& v) const {
    return link.framing() == Framing::Json ? toJson(v) + "\n" : encodeCbor(v);
  }
  std::vector<Value> messages() const {
    std::vector<Value> out;
    for (const std::string& w : transport.written) {
      std::optional<Value> v = link.framing() == Framing::Json ? parseJson(w) : decodeCbor(w);
      EXPECT_TRUE(v) << "undecodable output";
      if (v) out.push_back(std::move(*v));
    }
    return out;
  }
  // The answers to inbound requests (outbound calls left out), in order.
  std::vector<Value> answers() const {
    std::vector<Value> out;
    for (const Value& m : messages())
      if (m.get(keys.method).isNil()) out.push_back(m);
    return out;
  }
  int64_t errorCode(const Value& answer) const {
    return answer.get(keys.error).get(keys.errorCode).intOr(0);
  }

  StreamTransport transport;
  Link link;
  const Keys& keys;
  int active = 0;
  int deepest = 0;
};

constexpr Framing kFramings[] = {Framing::Json, Framing::Cbor};
const char* name(Framing f) { return f == Framing::Json ? "json" : "cbor"; }

// Resident and peak resident memory of this process in KiB.
size_t statusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::strlen(field)));
  return 0;
}

// Runs the case in a forked process whose address space may grow by at most
// `extraMiB` and which is killed after `seconds`; the case gives an empty
// text when it holds, else what failed. Reports the peak resident growth.
struct Bounded {
  size_t extraMiB = 512;
  unsigned seconds = 20;
};
void runBounded(const Bounded& bounds, const std::function<std::string(size_t peakBase)>& body) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipeFds[0]);
    // The peak so far is forgotten, so the case measures only its own.
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const size_t base = statusKiB("VmRSS:");
    rlimit limit{};
    const size_t vm = statusKiB("VmSize:") * 1024;
    limit.rlim_cur = limit.rlim_max = vm + (bounds.extraMiB << 20);
    ::setrlimit(RLIMIT_AS, &limit);
    ::alarm(bounds.seconds);
    std::string failure;
    try {
      failure = body(base);
    } catch (const std::exception& e) {
      failure = std::string("exception: ") + e.what();
    }
    (void)!::write(pipeFds[1], failure.data(), failure.size());
    ::_exit(failure.empty() ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string failure;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the case died by signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << failure;
}

size_t peakGrowthMiB(size_t baseKiB) { return (statusKiB("VmHWM:") - baseKiB) / 1024; }

// 250 nested arrays, each declaring 2^32 elements, then zeros.
std::string reserveAmplification(size_t zeros) {
  std::string out;
  for (int i = 0; i < 250; ++i) out += std::string("\x9b\x00\x00\x00\x01\x00\x00\x00\x00", 9);
  return out + std::string(zeros, '\0');
}

// ---- the faults ----

TEST(HostileLink, BurstOfNestingRequestsIsServedToTheEndInOrder) {
  for (Framing framing : kFramings) {
    for (bool parentAnswers : {false, true}) {
      SCOPED_TRACE(std::string(name(framing)) + (parentAnswers ? " answering" : " silent"));
      runBounded({.extraMiB = 512, .seconds = 20}, [&](size_t) -> std::string {
        HostileFixture f(framing);
        f.transport.answerCalls = parentAnswers;
        constexpr int kBurst = 5000;
        for (int i = 1; i <= kBurst; ++i) f.transport.runs.push_back({f.request(i, "nest")});
        f.link.serve();
        if (f.deepest > Link::kMaxServeDepth)
          return "served too deep: " + std::to_string(f.deepest);
        const std::vector<Value> answers = f.answers();
        if (answers.size() != kBurst) return "answers: " + std::to_string(answers.size());
        // Each request once; those that waited in the queue in their order.
        std::vector<int> seen(kBurst + 1);
        int64_t lastQueued = 0;
        for (const Value& a : answers) {
          const int64_t id = a.get(f.keys.id).intOr(0);
          if (id < 1 || id > kBurst || seen[id]++) return "bad id " + std::to_string(id);
          if (id > Link::kMaxServeDepth) {
            if (id < lastQueued) return "queued request answered out of order";
            lastQueued = id;
          }
        }
        return "";
      });
    }
  }
}

TEST(HostileLink, NestedReserveAmplificationIsRefusedWithinMemory) {
#ifdef QD_ASAN
  // The sanitizer's allocator ends the process when an allocation fails
  // under the limit instead of raising, so the bound cannot be shown here.
  GTEST_SKIP() << "not under AddressSanitizer";
#endif
  runBounded({.extraMiB = 256, .seconds = 20}, [](size_t) -> std::string {
    const std::string bytes = reserveAmplification(8u << 20);
    if (decodeCbor(bytes)) return "the one-shot decoder accepted it";
    HostileFixture f(Framing::Cbor);
    f.transport.runs.push_back({bytes});
    f.link.serve();
    const std::vector<Value> answers = f.answers();
    if (answers.size() != 1 || f.errorCode(answers[0]) != -32700)
      return "expected one parse error, got " + std::to_string(answers.size());
    return "";
  });
}

TEST(HostileLink, WrappedLengthIsRefusedAtOnce) {
  runBounded({.extraMiB = 256, .seconds = 20}, [](size_t base) -> std::string {
    HostileFixture f(Framing::Cbor);
    f.transport.runs.push_back({std::string("\x7b\xff\xff\xff\xff\xff\xff\xff\xfb", 9)});
    f.transport.runs.push_back({std::string(StreamTransport::kPiece, '\0'), 300u << 4});
    f.link.serve();
    if (!f.link.broken()) return "the link went on";
    if (f.transport.reads > 2) return "read on: " + std::to_string(f.transport.reads);
    const std::vector<Value> answers = f.answers();
    if (answers.size() != 1 || f.errorCode(answers[0]) != -32700) return "no parse error";
    if (peakGrowthMiB(base) > 8) return "peak grew " + std::to_string(peakGrowthMiB(base)) + " MiB";
    return "";
  });
}

TEST(HostileLink, HugeBatchGetsOneInvalidRequestWithinMemory) {
  struct Case {
    size_t elements;
    int64_t code;
  };
  // Within the value limit the batch is refused as a whole; past it the line
  // does not parse.
  const Case kCases[] = {{600'000, -32600}, {4'000'000, -32700}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.elements);
    runBounded({.extraMiB = 512, .seconds = 20}, [&](size_t) -> std::string {
      HostileFixture f(Framing::Json);
      std::string text = "[1";
      text.reserve(c.elements * 2 + 2);
      for (size_t i = 1; i < c.elements; ++i) text += ",1";
      text += "]\n";
      f.transport.runs.push_back({std::move(text)});
      f.transport.runs.push_back({f.request(7, "ping")});
      f.link.serve();
      const std::vector<Value> answers = f.answers();
      if (answers.size() != 2) return "answers: " + std::to_string(answers.size());
      if (f.errorCode(answers[0]) != c.code)
        return "code " + std::to_string(f.errorCode(answers[0]));
      if (f.transport.writtenBytes > 4096)
        return "wrote " + std::to_string(f.transport.writtenBytes);
      if (answers[1].get("result") != Value("PONG")) return "the next line was not served";
      return "";
    });
  }
}

TEST(HostileLink, LargeInputsParseInLinearTime) {
  // A CBOR array near the frame limit in 64 KiB pieces, and a JSON line far
  // past it: neither is scanned again from its start after each piece.
  runBounded({.extraMiB = 512, .seconds = 30}, [](size_t base) -> std::string {
    const auto start = std::chrono::steady_clock::now();
    HostileFixture cbor(Framing::Cbor);
    constexpr size_t kElements = (1u << 20) - 10;
    std::string head = "\x9a";
    for (int s = 24; s >= 0; s -= 8) head += static_cast<char>(kElements >> s);
    cbor.transport.runs.push_back({head});
    cbor.transport.runs.push_back({std::string("\x4a") + std::string(10, 'x'), kElements});
    cbor.transport.runs.push_back({cbor.request(7, "ping")});
    cbor.link.serve();
    const std::vector<Value> cborAnswers = cbor.answers();
    // The array is no request: invalid_request, then the ping.
    if (cborAnswers.size() != 2 || cborAnswers[1].get(105) != Value("PONG"))
      return "cbor answers: " + std::to_string(cborAnswers.size());

    HostileFixture json(Framing::Json);
    json.transport.runs.push_back({std::string(StreamTransport::kPiece, ' '), 100u << 4});
    json.transport.runs.push_back({"\n" + json.request(8, "ping")});
    json.link.serve();
    const std::vector<Value> jsonAnswers = json.answers();
    if (jsonAnswers.size() != 2 || json.errorCode(jsonAnswers[0]) != -32700 ||
        jsonAnswers[1].get("result") != Value("PONG"))
      return "json answers: " + std::to_string(jsonAnswers.size());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > 10) return "took " + std::to_string(seconds) + " s";
    if (peakGrowthMiB(base) > 400)
      return "peak grew " + std::to_string(peakGrowthMiB(base)) + " MiB";
    return "";
  });
}

TEST(HostileLink, TextStringsInAndOutAreUtf8) {
  HostileFixture f(Framing::Cbor);
  f.link.methods()["echo"] = [](const Value& params) { return ValueList{params.at(0)}; };
  // "b" "\xff\xfe" as a parameter: refused, and the link goes on.
  std::string bad = f.request(1, "echo", Value::list({"@@"}));
  const size_t at = bad.find("\x62@@");
  ASSERT_NE(at, std::string::npos);
  bad.replace(at, 3, std::string("\x62\xff\xfe", 3));
  f.transport.runs.push_back({bad});
  // A byte string whose bytes the handler hands back as text.
  f.link.methods()["text"] = [](const Value&) { return ValueList{Value(std::string("a\xff", 2))}; };
  f.transport.runs.push_back({f.request(2, "text")});
  f.link.serve();
  const std::vector<Value> answers = f.answers();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(f.errorCode(answers[0]), -32700);
  EXPECT_EQ(answers[1].get(105), Value("a\xEF\xBF\xBD"));
  for (const std::string& w : f.transport.written) EXPECT_TRUE(decodeCbor(w));
}

TEST(HostileLink, StrayBytesInTheCborStreamAreSkipped) {
  for (const char* stray : {"\xff", "\x1c", "\x3f", "\xdf"}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(stray[0])));
    HostileFixture f(Framing::Cbor);
    f.transport.runs.push_back({std::string(stray, 1) + f.request(1, "ping")});
    f.link.serve();
    EXPECT_FALSE(f.link.broken());
    const std::vector<Value> answers = f.answers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(f.errorCode(answers[0]), -32700);
    EXPECT_EQ(answers[1].get(105), Value("PONG"));
  }
}

TEST(HostileLink, AnswerWithAnIntegralFloatIdReachesItsCall) {
  for (Framing framing : kFramings) {
    SCOPED_TRACE(name(framing));
    HostileFixture f(framing);
    const int64_t id = f.link.rpc().getNextFreeId();
    ValueMap a;
    a.set(f.keys.jsonrpc, "2.0");
    a.set(f.keys.id, static_cast<double>(id));
    a.set(f.keys.result, "done");
    f.transport.runs.push_back({f.encode(Value(a))});
    const std::optional<Value> result = f.link.call("Room_getSessionId", {});
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, Value("done"));
  }
}

// A request with an unsigned id, as the parent writes it: a value cannot
// hold ids past 2^63 - 1, so the id is written by hand.
std::string wideIdRequest(Framing framing, std::string_view method, uint64_t id) {
  if (framing == Framing::Json)
    return fmt::format(R"({{"jsonrpc":"2.0","method":"{}","id":{}}})", method, id);
  std::string out = "\xa3" + encodeCbor(Value(100)) + encodeCbor(Value("2.0")) +
                    encodeCbor(Value(101)) + encodeCbor(Value(method)) + encodeCbor(Value(104)) +
                    "\x1b";
  for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>(id >> shift);
  return out;
}

// The ids of the answers in one written message (a batch or one answer), as
// an independent decoder reads them: 0 for an id that is no unsigned
// integer.
std::vector<uint64_t> answerIds(Framing framing, std::string_view written) {
  std::vector<uint64_t> ids;
  if (framing == Framing::Json) {
    const nlohmann::json j = nlohmann::json::parse(written);
    auto idOf = [](const nlohmann::json& a) -> uint64_t {
      return a.contains("id") && a["id"].is_number_unsigned() ? a["id"].get<uint64_t>() : 0;
    };
    if (j.is_array())
      for (const nlohmann::json& a : j) ids.push_back(idOf(a));
    else
      ids.push_back(idOf(j));
    return ids;
  }
  cbor_load_result loaded;
  cbor_item_t* item =
      cbor_load(reinterpret_cast<cbor_data>(written.data()), written.size(), &loaded);
  if (!item) return ids;
  auto idOf = [](cbor_item_t* a) -> uint64_t {
    if (!cbor_isa_map(a)) return 0;
    const cbor_pair* pairs = cbor_map_handle(a);
    for (size_t i = 0; i < cbor_map_size(a); ++i)
      if (cbor_isa_uint(pairs[i].key) && cbor_get_int(pairs[i].key) == 104 &&
          cbor_isa_uint(pairs[i].value))
        return cbor_get_int(pairs[i].value);
    return 0;
  };
  if (cbor_isa_array(item))
    for (size_t i = 0; i < cbor_array_size(item); ++i)
      ids.push_back(idOf(cbor_array_handle(item)[i]));
  else
    ids.push_back(idOf(item));
  cbor_decref(&item);
  return ids;
}

TEST(HostileLink, IntegerIdsPastTheSignedRangeAreEchoedExactly) {
  constexpr uint64_t kLow = uint64_t{1} << 63, kHigh = UINT64_MAX;
  for (Framing framing : kFramings) {
    SCOPED_TRACE(name(framing));
    HostileFixture f(framing);
    const std::string sep = framing == Framing::Json ? "\n" : "";
    // Alone, and in a batch beside a small id, a notification and an error.
    std::string batch;
    if (framing == Framing::Json) {
      std::string small = f.request(7, "ping");
      small.pop_back();  // its line break
      batch = "[" + wideIdRequest(framing, "ping", kLow) + "," + small + "," +
              R"({"jsonrpc":"2.0","method":"ping"})" + "," + wideIdRequest(framing, "nope", kHigh) +
              "]";
    } else {
      ValueMap notification;
      notification.set(100, "2.0");
      notification.set(101, "ping");
      batch = "\x84" + wideIdRequest(framing, "ping", kLow) + f.request(7, "ping") +
              encodeCbor(Value(notification)) + wideIdRequest(framing, "nope", kHigh);
    }
    f.transport.runs.push_back({wideIdRequest(framing, "ping", kHigh) + sep +
                                wideIdRequest(framing, "ping", kLow) + sep + batch + sep});
    f.link.serve();
    ASSERT_EQ(f.transport.written.size(), 3u);
    EXPECT_EQ(answerIds(framing, f.transport.written[0]), std::vector<uint64_t>{kHigh});
    EXPECT_EQ(answerIds(framing, f.transport.written[1]), std::vector<uint64_t>{kLow});
    EXPECT_EQ(answerIds(framing, f.transport.written[2]), (std::vector<uint64_t>{kLow, 7, kHigh}));
    // The rest of each answer is as usual.
    const std::vector<Value> answers = f.answers();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].get(f.keys.result), Value("PONG"));
    EXPECT_EQ(f.errorCode(answers[2].at(2)), -32601);

    // The one-shot answer too.
    const std::optional<std::string> once =
        f.link.rpc().respond(f.link.methods(), wideIdRequest(framing, "ping", kHigh - 1));
    ASSERT_TRUE(once);
    EXPECT_EQ(answerIds(framing, *once), std::vector<uint64_t>{kHigh - 1});
  }
}

TEST(HostileLink, IdsCompareByValue) {
  struct Case {
    const char* name;
    MessageId a, b;
    bool equal;
  };
  const Case kCases[] = {
      {"integer and integral real", MessageId(Value(5)), MessageId(Value(5.0)), true},
      {"integer and real", MessageId(Value(5)), MessageId(Value(5.5)), false},
      {"integer and its text", MessageId(Value(5)), MessageId(Value("5")), false},
      {"wide integer and the real it is", MessageId::exactInteger(uint64_t{1} << 63),
       MessageId(Value(0x1p63)), true},
      {"wide integer and a real it rounds to", MessageId::exactInteger(UINT64_MAX),
       MessageId(Value(0x1p64)), false},
      {"neighbouring wide integers", MessageId::exactInteger(UINT64_MAX),
       MessageId::exactInteger(UINT64_MAX - 1), false},
      {"small exact integer", MessageId::exactInteger(3), MessageId(Value(3)), true},
      {"none and nil", MessageId(), MessageId(Value()), true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
  }
}

TEST(HostileLink, ParentRecordsOutOfRangeAreRefused) {
  struct Case {
    const char* name;
    Value record;
    bool valid;
  };
  const Case kCases[] = {
      {"plain player", Value::map({{"id", 1}, {"connId", 2}, {"state", 1}}), true},
      {"id past int", Value::map({{"id", int64_t{4294967297}}}), false},
      {"negative id past int", Value::map({{"id", int64_t{-4294967297}}}), false},
      {"id as text", Value::map({{"id", "1"}}), false},
      {"state past the states", Value::map({{"id", 1}, {"state", 7}}), false},
      {"negative state", Value::map({{"id", 1}, {"state", -1}}), false},
      {"room with a bad player",
       Value::map({{"id", 1}, {"players", Value::list({Value::map({{"id", int64_t{1} << 40}})})}}),
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeRecord(Value::bytes(encodeCbor(c.record)), Framing::Cbor).has_value(), c.valid);
  }
}

// ---- the bounds ----

TEST(LinkBounds, BatchUpToTheLimitIsServedAndOneMoreIsRefused) {
  for (size_t size : {kMaxBatchSize, kMaxBatchSize + 1}) {
    SCOPED_TRACE(size);
    HostileFixture f(Framing::Json);
    ValueList batch;
    for (size_t i = 0; i < size; ++i) {
      batch.push_back(parseJson(f.request(static_cast<int64_t>(i + 1), "ping")).value());
    }
    f.transport.runs.push_back({f.encode(Value(std::move(batch)))});
    f.link.serve();
    const std::vector<Value> answers = f.answers();
    ASSERT_EQ(answers.size(), 1u);
    if (size <= kMaxBatchSize) {
      ASSERT_TRUE(answers[0].isList());
      EXPECT_EQ(answers[0].size(), size);
    } else {
      EXPECT_EQ(f.errorCode(answers[0]), -32600);
    }
  }
}

TEST(LinkBounds, InvalidRequestQuotesOnlySmallMessages) {
  HostileFixture f(Framing::Json);
  const std::string small = R"({"jsonrpc":"1.0","method":"ping"})";
  const std::string large = R"({"jsonrpc":"1.0","method":")" + std::string(4096, 'x') + "\"}";
  f.transport.runs.push_back({small + "\n" + large + "\n"});
  f.link.serve();
  const std::vector<Value> answers = f.answers();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(toJson(answers[0].get("error").get("data")), small);
  EXPECT_TRUE(answers[1].get("error").get("data").isNil());
}

TEST(LinkBounds, LineOverTheFrameLimitIsRefusedAndSkipped) {
  runBounded({.extraMiB = 256, .seconds = 20}, [](size_t) -> std::string {
    HostileFixture f(Framing::Json);
    // At the limit it is read (and is no JSON); one byte more is refused
    // before its end arrives.
    for (size_t size : {Link::kFrameLimit, Link::kFrameLimit + 1}) {
      f.transport.runs.push_back({std::string(size, ' ') + "x\n"});
      f.transport.runs.push_back({f.request(static_cast<int64_t>(size), "ping")});
    }
    f.link.serve();
    const std::vector<Value> answers = f.answers();
    if (answers.size() != 4) return "answers: " + std::to_string(answers.size());
    const Value tooLong = answers[2].get("error").get("data");
    if (!tooLong.isText() || tooLong.asText().find("longer than") == std::string::npos)
      return "no refusal: " + toJson(answers[2]);
    if (answers[1].get("result") != Value("PONG") || answers[3].get("result") != Value("PONG"))
      return "the following line was not served";
    return "";
  });
}

TEST(LinkBounds, CborItemOverTheFrameLimitEndsTheLink) {
  HostileFixture f(Framing::Cbor);
  // A byte string one byte longer than the limit declares itself at once.
  std::string head = "\x5a";
  for (int s = 24; s >= 0; s -= 8) head += static_cast<char>((Link::kFrameLimit + 1) >> s);
  f.transport.runs.push_back({head});
  f.transport.runs.push_back({std::string(StreamTransport::kPiece, '\0'), 300});
  f.link.serve();
  EXPECT_TRUE(f.link.broken());
  EXPECT_LE(f.transport.reads, 2u);
  const std::vector<Value> answers = f.answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(f.errorCode(answers[0]), -32700);
}

TEST(LinkBounds, MessagesPastTheNestingLimitWaitAndKeepTheirOrder) {
  HostileFixture f(Framing::Json);
  constexpr int kCount = Link::kMaxServeDepth + 5;
  for (int i = 1; i <= kCount; ++i) f.transport.runs.push_back({f.request(i, "nest")});
  f.link.serve();
  EXPECT_EQ(f.deepest, Link::kMaxServeDepth);
  EXPECT_EQ(f.link.waiting(), 0u);
  std::vector<int64_t> order;
  for (const Value& a : f.answers()) order.push_back(a.get("id").intOr(0));
  // Served inside one another up to the limit; the rest wait and are served
  // in turn at the innermost level as it frees, before the outer ones end.
  std::vector<int64_t> expected;
  for (int i = Link::kMaxServeDepth; i <= kCount; ++i) expected.push_back(i);
  for (int i = Link::kMaxServeDepth - 1; i >= 1; --i) expected.push_back(i);
  EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace qd::rpc
