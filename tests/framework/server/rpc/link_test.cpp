// The child-process link: reading in both framings, the blocking call and
// what it serves while it waits, the inbound methods, the proxies over the
// link, the start order of the child and the watchdog.
#include "framework/server/rpc/link.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/codec.h"
#include "framework/core/coroutine.h"
#include "framework/server/rpc/proxies.h"
#include "framework/server/rpc/rpc_main.h"
#include "framework/server/rpc/watchdog.h"
#include "framework/server/scheduler.h"

namespace qd::rpc {
namespace {

// Input in prepared pieces; every write is kept.
class ScriptTransport final : public Transport {
 public:
  // The end of the queue reads as end of input, so a test that queues too little makes the link
  // stop instead of hang. One queued piece is one read, which lets a test choose where a message
  // is cut.
  std::optional<std::string> readSome() override {
    if (input.empty()) return std::nullopt;
    std::string piece = std::move(input.front());
    input.pop_front();
    return piece;
  }
  // The tests take one element of written for one message, so counts such as written.size() rely
  // on the link writing a whole message at a time.
  void write(std::string_view bytes) override { written.emplace_back(bytes); }

  std::deque<std::string> input;
  std::vector<std::string> written;
};

std::string line(std::string_view json) { return std::string(json) + "\n"; }

// An index past the end fails the test and gives a nil Value instead of reading out of bounds.
// Text that does not parse also becomes nil, so the checks on its fields then fail.
Value writtenJson(const ScriptTransport& t, size_t i) {
  EXPECT_LT(i, t.written.size());
  if (i >= t.written.size()) return {};
  const std::string& w = t.written[i];
  EXPECT_EQ(w.back(), '\n');
  return parseJson(w).value_or(Value());
}

// resultJson is JSON source, not plain text, so a text result brings its own quotes: answer(5,
// "\"done\"") gives {"jsonrpc":"2.0","id":5,"result":"done"} and a line break.
std::string answer(int64_t id, std::string_view resultJson) {
  return line("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"result\":" +
              std::string(resultJson) + "}");
}

// The code and message come back in the log texts that ErrorAnswersOfTheCallAndOfUnknownIds
// compares, so the two must change together.
std::string errorAnswer(int64_t id) {
  return line("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) +
              ",\"error\":{\"code\":-32000,\"message\":\"Server error\"}}");
}

// One line holding the messages of these lines as a batch.
std::string batch(std::initializer_list<std::string> lines) {
  std::string out = "[";
  for (const std::string& l : lines) {
    // A size above 1 means that something already follows the opening bracket, so the first
    // message gets no comma before it.
    if (out.size() > 1) out += ',';
    // Drops the line break that line() added. Left inside, it would cut the batch into several
    // lines, none of them valid JSON.
    out.append(l, 0, l.size() - 1);
  }
  return out + "]\n";
}

const std::string kPing = line(R"({"jsonrpc":"2.0","method":"ping","id":100})");

// The link keeps using the transport it is given, so transport is declared before link: it is
// constructed first and destroyed last.
struct LinkFixture {
  explicit LinkFixture(Framing framing = Framing::Json) : link(framing, transport) {
    link.methods()["ping"] = [](const Value&) { return ValueList{Value("PONG")}; };
    // finish() runs before the handler returns, yet "Goodbye" must still be written.
    // ByeDuringAWaitIsAnsweredAndNothingMoreIsRead checks this.
    link.methods()["bye"] = [this](const Value&) {
      link.finish();
      return ValueList{Value("Goodbye")};
    };
  }
  // The id that the next call will carry. Tests read it before calling, because call() blocks and
  // its answer has to be queued beforehand. Later calls count on from it, so a nested call or a
  // log call gets id + 1, then id + 2.
  int64_t nextId() const { return link.rpc().getNextFreeId(); }

  ScriptTransport transport;
  Link link;
};

TEST(RpcLink, PingDuringCallIsAnsweredAndTheCallGetsItsOwnAnswer) {
  LinkFixture f;
  const int64_t id = f.nextId();
  // The ping lies ahead of the answer, so the call can reach its own answer only by serving the
  // ping first.
  f.transport.input = {kPing, answer(id, "\"done\"")};
  const std::optional<Value> result = f.link.call("Room_getSessionId", {Value(3)});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->asText(), "done");
  ASSERT_EQ(f.transport.written.size(), 2u);
  const Value request = writtenJson(f.transport, 0);
  EXPECT_EQ(request.get("method").asText(), "Room_getSessionId");
  EXPECT_EQ(request.get("id").asInt(), id);
  const Value pong = writtenJson(f.transport, 1);
  EXPECT_EQ(pong.get("id").asInt(), 100);
  EXPECT_EQ(pong.get("result").asText(), "PONG");
}

TEST(RpcLink, AnswerToAnOuterCallArrivingInsideANestedCallIsKept) {
  LinkFixture f;
  const int64_t outer = f.nextId();
  // This handler runs inside the wait of the outer call and starts a second wait of its own, so
  // two calls are open at once.
  f.link.methods()["nest"] = [&](const Value&) {
    std::optional<Value> inner = f.link.call("inner", {});
    return ValueList{inner ? *inner : Value("failed")};
  };
  // The parent answers the outer call first, while the nested one waits.
  f.transport.input = {line(R"({"jsonrpc":"2.0","method":"nest","id":50})"),
                       answer(outer, "\"outer\""), answer(outer + 1, "\"inner\"")};
  const std::optional<Value> result = f.link.call("outer", {});
  ASSERT_TRUE(result);
  // This answer was read by the inner wait, which was looking for outer + 1. It has to be stored
  // under its id until the outer wait resumes.
  EXPECT_EQ(result->asText(), "outer");
  // outer request, inner request, the answer to "nest"; no invalid request.
  ASSERT_EQ(f.transport.written.size(), 3u);
  // The answer to "nest" comes last because its handler returns only once the inner call has its
  // result.
  const Value nestAnswer = writtenJson(f.transport, 2);
  EXPECT_EQ(nestAnswer.get("id").asInt(), 50);
  EXPECT_EQ(nestAnswer.get("result").asText(), "inner");
}

TEST(RpcLink, AnswersInABatchGoToTheirCallsAndTheRestIsServed) {
  LinkFixture f;
  const int64_t outer = f.nextId();
  const int64_t inner = outer + 1;
  // The third id belongs to no call made by the test: the link takes it when it logs the error
  // answer 9998 as a "qCritical" call, and that call needs an answer too.
  const int64_t critical = outer + 2;
  f.link.methods()["nest"] = [&](const Value&) {
    std::optional<Value> answer = f.link.call("inner", {});
    return ValueList{answer ? *answer : Value("failed")};
  };
  // One batch answers both waiting calls, outer first, around a request, an
  // answer that no call waits for and an error answer of an unknown id.
  f.transport.input = {
      line(R"({"jsonrpc":"2.0","method":"nest","id":50})"),
      batch({answer(outer, "\"outer\""), kPing, answer(9999, "\"stray\""), errorAnswer(9998),
             answer(inner, "\"inner\"")}),
      answer(critical, "null")};
  const std::optional<Value> result = f.link.call("outer", {});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->asText(), "outer");
  // outer request, inner request, the critical line, the batch's answer, the
  // answer to "nest".
  ASSERT_EQ(f.transport.written.size(), 5u);
  EXPECT_EQ(writtenJson(f.transport, 2).get("method").asText(), "qCritical");
  const Value batch = writtenJson(f.transport, 3);
  ASSERT_TRUE(batch.isList());
  // Of the five messages in the batch only two yield an entry: the ping and the stray result 9999.
  // The answers to outer and inner go to their calls, and the error answer 9998 is logged instead.
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch.at(0).get("result").asText(), "PONG");
  EXPECT_EQ(batch.at(1).get("error").get("code").asInt(), -32600);  // the stray answer
  const Value nestAnswer = writtenJson(f.transport, 4);
  EXPECT_EQ(nestAnswer.get("id").asInt(), 50);
  EXPECT_EQ(nestAnswer.get("result").asText(), "inner");
  // An empty queue shows that the answer to the critical call was read as well and was not left
  // over for a later wait.
  EXPECT_TRUE(f.transport.input.empty());
}

TEST(RpcLink, BatchOfOnlyAnswersGetsNoAnswer) {
  LinkFixture f;
  const int64_t id = f.nextId();
  f.transport.input = {batch({answer(id, "7")})};
  const std::optional<Value> result = f.link.call("Room_getSessionId", {Value(1)});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->asInt(), 7);
  // The single write is the request itself. A batch that leaves nothing to answer must not produce
  // an empty list.
  EXPECT_EQ(f.transport.written.size(), 1u);
}

TEST(RpcLink, ByeDuringAWaitIsAnsweredAndNothingMoreIsRead) {
  LinkFixture f;
  f.transport.input = {line(R"({"jsonrpc":"2.0","method":"bye","id":5})"), kPing};
  // The call fails although input is left: "bye" finishes the link, and that ends the wait without
  // an answer.
  EXPECT_FALSE(f.link.call("qInfo", {Value("x")}));
  EXPECT_TRUE(f.link.finished());
  ASSERT_EQ(f.transport.written.size(), 2u);
  EXPECT_EQ(writtenJson(f.transport, 1).get("result").asText(), "Goodbye");
  // No call is made after "bye", and the ping is never read.
  EXPECT_FALSE(f.link.call("qInfo", {Value("y")}));
  f.link.serve();
  EXPECT_EQ(f.transport.written.size(), 2u);
  // The one piece left is the ping, so neither the second call nor serve() touched the transport.
  EXPECT_EQ(f.transport.input.size(), 1u);
}

TEST(RpcLink, EndOfInputFailsTheCallAndEndsServing) {
  LinkFixture f;
  // The queue is empty, so the first read already reports the end of input and the wait cannot be
  // met.
  EXPECT_FALSE(f.link.call("qInfo", {Value("x")}));
  EXPECT_TRUE(f.link.inputEnded());
  // An input that ends is kept apart from a stream that cannot be decoded. Only the latter sets
  // broken().
  EXPECT_FALSE(f.link.broken());
  f.link.serve();
  // The request went out before the read failed. serve() adds nothing to it.
  EXPECT_EQ(f.transport.written.size(), 1u);
}

TEST(RpcLink, LineThatIsNotJsonGetsAParseErrorAndTheLoopGoesOn) {
  LinkFixture f;
  // The last line has no line break.
  f.transport.input = {"not json\n{\"jsonrpc\":\"2.0\",\"met", "hod\":\"ping\",\"id\":1}"};
  // The first read ends in the middle of the ping, so the remainder has to be kept and joined with
  // the second read. The end of input then completes the line that has no break.
  f.link.serve();
  ASSERT_EQ(f.transport.written.size(), 2u);
  const Value error = writtenJson(f.transport, 0);
  EXPECT_EQ(error.get("error").get("code").asInt(), -32700);
  EXPECT_EQ(error.get("error").get("message").asText(), "Parse error");
  EXPECT_TRUE(error.get("error").get("data").isText());
  // No id can be read from a line that does not parse, so the error carries a nil one.
  EXPECT_TRUE(error.get("id").isNil());
  EXPECT_EQ(writtenJson(f.transport, 1).get("result").asText(), "PONG");
}

TEST(RpcLink, ErrorAnswersOfTheCallAndOfUnknownIds) {
  LinkFixture f;
  // Three ids are used in turn: id for the call, id + 1 for the critical line about 9999, and id +
  // 2 for the warning about the call's own error.
  const int64_t id = f.nextId();
  // An error for an id nobody waits for: logged critical, the call waits on.
  // Then the call's own error: a warning (itself a call, answered) and a
  // failure.
  f.transport.input = {errorAnswer(9999), answer(id + 1, "null"), errorAnswer(id),
                       answer(id + 2, "null")};
  EXPECT_FALSE(f.link.call("ServerPlayer_waitForReply", {Value(7), Value(0)}));
  ASSERT_EQ(f.transport.written.size(), 3u);
  // The critical line names the method and parameters of the waiting call, not those of the
  // unknown id, since the waiting call is the one the link knows.
  const Value critical = writtenJson(f.transport, 1);
  EXPECT_EQ(critical.get("method").asText(), "qCritical");
  EXPECT_EQ(critical.get("params").at(0).asText(),
            "RPC call error, but id is not same: method=ServerPlayer_waitForReply "
            "params=[7,0] ec=-32000 msg=Server error");
  const Value warning = writtenJson(f.transport, 2);
  EXPECT_EQ(warning.get("method").asText(), "qWarning");
  EXPECT_EQ(warning.get("params").at(0).asText(),
            "RPC call error: method=ServerPlayer_waitForReply params=[7,0] ec=-32000 "
            "msg=Server error");
}

TEST(RpcLink, ErrorAnswerToTheWarningItselfDoesNotLoop) {
  LinkFixture f;
  const int64_t id = f.nextId();
  // The second error answers the "qWarning" call that the first one caused. Were it reported in
  // the same way, every refused warning would give rise to another.
  f.transport.input = {errorAnswer(id), errorAnswer(id + 1)};
  EXPECT_FALSE(f.link.call("Room_delay", {Value(1), Value(5)}));
  EXPECT_EQ(f.transport.written.size(), 2u);  // the call and one warning
}

// In CBOR framing the messages have integer keys where JSON has names: here 100, 101 and 104 stand
// where "jsonrpc", "method" and "id" do.
std::string cborPing(int id) {
  return encodeCbor(Value::map({{100, "2.0"}, {101, "ping"}, {104, id}}));
}

TEST(RpcLink, CborItemsSplitAcrossReads) {
  LinkFixture f(Framing::Cbor);
  const std::string both = cborPing(1) + cborPing(2);
  // One ping takes 17 bytes, so the cuts after 3 and 12 bytes both fall inside the first. The
  // third piece completes it and brings the second ping whole, so one read must be able to yield
  // more than one message.
  f.transport.input = {both.substr(0, 3), both.substr(3, 9), both.substr(12)};
  f.link.serve();
  ASSERT_EQ(f.transport.written.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const std::optional<Value> pong = decodeCbor(f.transport.written[i]);
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->get(104).asInt(), i + 1);
    EXPECT_EQ(pong->get(105).asText(), "PONG");
  }
}

// In JSON framing a bad line is skipped at its line break. CBOR has no such mark between items, so
// an item of unknown length leaves no place to go on from.
TEST(RpcLink, CborStreamThatCannotBeResynchronisedEndsTheChild) {
  LinkFixture f(Framing::Cbor);
  // Additional information 28 is reserved: the array that holds it has no
  // known end. The parent is told once, and nothing after it is served.
  f.transport.input = {std::string("\x82\x1c", 2) + cborPing(1)};
  f.link.serve();
  EXPECT_TRUE(f.link.broken());
  ASSERT_EQ(f.transport.written.size(), 1u);
  const std::optional<Value> error = decodeCbor(f.transport.written[0]);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->get(103).get(200), Value(-32700));
}

TEST(RpcLink, DataTextsTravelAsCodePointsInJsonAndAsBytesInCbor) {
  // The length is given because these bytes are raw data: 0x80 and 0xff do not form valid UTF-8
  // and could not stand in a JSON text unchanged.
  const std::string data("\x80\xff\x01", 3);
  {
    LinkFixture f;
    PlayerProxy player(Value::map({{"connId", 4}, {"id", 1}}), f.link);
    player.doNotify("Log", data);
    const Value sent = writtenJson(f.transport, 0).get("params").at(2);
    // Each byte becomes the code point of the same number, so 0xff travels as U+00FF. The receiver
    // has to map the code points back, as the next check does.
    EXPECT_EQ(sent.asText(), "\u0080\u00ff\u0001");
    EXPECT_EQ(codePointsToBytes(sent.asText()), data);
  }
  {
    LinkFixture f(Framing::Cbor);
    PlayerProxy player(Value::map({{"connId", 4}, {"id", 1}}), f.link);
    player.doNotify("Log", data);
    const std::optional<Value> request = decodeCbor(f.transport.written.at(0));
    ASSERT_TRUE(request);
    const Value sent = request->get(102).at(2);
    // The value must be a byte string, since a CBOR text string has to be valid UTF-8 and this
    // data is not.
    EXPECT_TRUE(sent.isBytes());
    EXPECT_EQ(sent.asText(), data);
  }
}

// ---- the child's start order ----

TEST(RpcLink, ChildLogsItsStartUpBeforeHelloAndServesPingAndBye) {
  ScriptTransport transport;
  transport.input = {kPing + line(R"({"jsonrpc":"2.0","method":"bye","id":2})")};
  EXPECT_EQ(serveChild({}, transport, Framing::Json), 0);
  // The least that must be there is one start-up log line, the two answers and the hello.
  ASSERT_GE(transport.written.size(), 4u);
  EXPECT_EQ(writtenJson(transport, 0).get("method").asText(), "qInfo");
  // The hello is the last write, so the ping and the "bye" were served before it, during the
  // start-up calls. It has no id and expects no answer, and it still goes out after "bye".
  const Value hello = writtenJson(transport, transport.written.size() - 1);
  EXPECT_EQ(hello.get("method").asText(), "hello");
  EXPECT_EQ(toJson(hello.get("params")), R"(["world"])");
  EXPECT_TRUE(hello.get("id").isNil());
  // The answers are counted, not looked up by position, so the test does not depend on how many
  // lines the start-up logs.
  int pong = 0, goodbye = 0;
  for (size_t i = 0; i < transport.written.size(); ++i) {
    const Value v = writtenJson(transport, i);
    if (v.get("result").isText() && v.get("result").asText() == "PONG") ++pong;
    if (v.get("result").isText() && v.get("result").asText() == "Goodbye") ++goodbye;
  }
  EXPECT_EQ(pong, 1);
  EXPECT_EQ(goodbye, 1);
}

// ---- proxies ----

// Records the calls; answers from a queue (nullopt: the call failed).
class FakeCaller final : public Caller {
 public:
  // Records a call as its method, a space and its parameters in JSON, such as "Room_delay
  // [8,250]". With no answer queued the call succeeds with a nil value; a failure has to be queued
  // as nullopt.
  std::optional<Value> call(std::string_view method, ValueList params) override {
    calls.push_back(std::string(method) + " " + toJson(Value(std::move(params))));
    if (answers.empty()) return Value();
    std::optional<Value> a = std::move(answers.front());
    answers.pop_front();
    return a;
  }
  Framing framing() const override { return Framing::Cbor; }

  std::vector<std::string> calls;
  std::deque<std::optional<Value>> answers;
};

// The connection id and the player id are separate arguments so that tests can give them different
// values and see which one a proxy sends.
Value playerRecord(int connId, int id) {
  return Value::map({{"connId", connId}, {"id", id}, {"screenName", "p"}, {"avatar", "a"},
                     {"totalGameTime", 90}, {"state", 1}, {"gameData", Value::list({5, 3, 1})}});
}

TEST(RpcProxies, RoomRecordGivesLocalGetters) {
  FakeCaller caller;
  const Value record = Value::map({{"id", 8},
                                   {"players", Value::list({playerRecord(11, 1), playerRecord(12, 2)})},
                                   {"ownerId", 3},
                                   {"timeout", 15},
                                   {"settings", Value::bytes("\xa0")}});
  RoomProxy room(record, caller);
  EXPECT_EQ(room.getId(), 8);
  EXPECT_EQ(room.getPlayers().length(), 2);
  EXPECT_EQ(room.getObservers().length(), 0);  // absent: none
  EXPECT_EQ(room.getOwner(), nullptr);         // no player has the owner's id
  EXPECT_EQ(room.settings(), "\xa0");
  const NativeServerPlayer& p = *room.getPlayers().at(1);
  EXPECT_EQ(p.getId(), 2);
  EXPECT_EQ(p.getGameData().win, 3);
  EXPECT_EQ(p.getTotalGameTime(), 90);

  // Observers compare by id only.
  room.addObserver(std::make_unique<PlayerProxy>(playerRecord(20, 7), caller));
  PlayerProxy other(playerRecord(99, 7), caller);
  EXPECT_TRUE(room.hasObserver(other));
  // Removal goes by player id. No observer has the id 8, so this returns false and leaves observer
  // 7 in place for the next line.
  EXPECT_FALSE(room.removeObserver(8));
  EXPECT_TRUE(room.removeObserver(7));
  EXPECT_FALSE(room.hasObserver(other));

  room.increaseRefCount();
  // Everything up to here, including the added reference, was answered from the record or kept
  // locally. The decrease that follows is the first thing the parent hears of.
  EXPECT_TRUE(caller.calls.empty());
  room.decreaseRefCount();
  room.delay(250);
  ASSERT_EQ(caller.calls.size(), 2u);
  EXPECT_EQ(caller.calls[0], "Room_decreaseRefCount [8]");
  EXPECT_EQ(caller.calls[1], "Room_delay [8,250]");
}

TEST(RpcProxies, PlayerOperationsAndTheirFallbacks) {
  FakeCaller caller;
  PlayerProxy player(playerRecord(11, 1), caller);
  // The answers are used up in order, one for each of the seven calls below. doRequest then finds
  // the queue empty and gets nil.
  caller.answers = {std::nullopt, Value("reply"), Value(true), Value(false), Value("{\"a\":1}"),
                    Value(true), std::nullopt};
  EXPECT_EQ(player.waitForReply(0), "__cancel");
  EXPECT_EQ(player.waitForReply(3), "reply");
  EXPECT_TRUE(player.saveState("{}"));    // answered later by "query_done"
  EXPECT_FALSE(player.saveState("{}"));   // done at once
  EXPECT_EQ(player.getSaveState(), "{\"a\":1}");
  EXPECT_EQ(player.getGlobalSaveState("k"), std::nullopt);  // a flag: a later resume
  EXPECT_EQ(player.getGlobalSaveState("k"), "{}");          // failed call
  player.doRequest("AskForUseCard", "x", 15, 123);
  // The first parameter is the connection id 11, not the player id 1.
  EXPECT_EQ(caller.calls[0], "ServerPlayer_waitForReply [11,0]");
  EXPECT_EQ(caller.calls.back(), "ServerPlayer_doRequest [11,\"AskForUseCard\",\"x\",15,123]");
}

TEST(RpcProxies, LookupsBuildNewProxiesFromRecordTexts) {
  FakeCaller caller;
  const Value roomRecord =
      Value::map({{"id", 4}, {"players", Value::list({playerRecord(1, 1)})}, {"ownerId", 1}});
  // Three lookups take these in order: room 4 gets a record, room 5 a nil value, and task -2 a
  // record. The records are CBOR inside a byte string, so the proxies decode them a second time.
  caller.answers = {Value::bytes(encodeCbor(roomRecord)), Value(), Value::bytes(encodeCbor(
      Value::map({{"id", -2}, {"taskType", "t"}, {"data", Value::bytes("\x01")}})))};
  RoomThreadProxy thread(caller);
  NativeRoom* room = thread.getRoom(4);
  ASSERT_NE(room, nullptr);
  ASSERT_NE(room->getOwner(), nullptr);
  // The owner is found by matching ownerId against the ids in the player list. In
  // RoomRecordGivesLocalGetters the same lookup finds no match and gives null.
  EXPECT_EQ(room->getOwner()->getId(), 1);
  EXPECT_EQ(thread.getRoom(5), nullptr);  // no record
  ServerProxy server(caller);
  NativeLobbyTask* task = server.getTask(-2);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->getTaskType(), "t");
  EXPECT_EQ(task->getData(), "\x01");
  EXPECT_TRUE(task->servedOverLink());
}

// The robot the parent adds is removed by its connId, whether the parent
// answers the removal or refuses it (a warning, and the room goes on).
TEST(RpcProxies, ARobotIsAddedAndRemovedThroughTheLink) {
  struct Case {
    const char* name;
    bool refused;
  };
  for (const Case& c : {Case{"answered", false}, Case{"refused", true}}) {
    SCOPED_TRACE(c.name);
    LinkFixture f;
    const Value record =
        Value::map({{"id", 8}, {"players", Value::list({playerRecord(11, 1)})}, {"ownerId", 1}});
    RoomProxy room(record, f.link);
    const int64_t id = f.nextId();
    // The answers are for the add, the removal and the warning that a refusal causes. When the
    // removal is accepted no warning is sent, and the third answer stays unread.
    f.transport.input = {answer(id, toJson(Value::bytes(encodeCbor(playerRecord(31, -4))))),
                         c.refused ? errorAnswer(id + 1) : answer(id + 1, "null"),
                         answer(id + 2, "null")};
    NativeServerPlayer* npc = room.addNpc();
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->getId(), -4);
    room.removeNpc(*npc);

    // The warning is the third write, so the two cases differ by exactly one message.
    ASSERT_EQ(f.transport.written.size(), c.refused ? 3u : 2u);
    const Value add = writtenJson(f.transport, 0);
    EXPECT_EQ(add.get("method").asText(), "Room_addNpc");
    EXPECT_EQ(toJson(add.get("params")), "[8]");
    const Value remove = writtenJson(f.transport, 1);
    EXPECT_EQ(remove.get("method").asText(), "Room_removeNpc");
    // The connection id, not the player id.
    EXPECT_EQ(toJson(remove.get("params")), "[8,31]");
    if (c.refused) {
      EXPECT_EQ(writtenJson(f.transport, 2).get("method").asText(), "qWarning");
    }
  }
}

TEST(RpcProxies, StateAndObserverMethodsCheckTheirParameters) {
  LinkFixture f;
  Scheduler sched;
  // The scheduler is made the current one before the inbound methods are registered, and the
  // reverse order of destruction takes the methods down while it is still current.
  ScopedScheduler guard(sched);
  Dispatchers dispatchers(f.link);
  f.transport.input = {
      line(R"({"jsonrpc":"2.0","method":"SetPlayerState","params":[1,2,"x"],"id":1})"),
      line(R"({"jsonrpc":"2.0","method":"SetPlayerState","params":[1,2,1],"id":2})"),
      line(R"({"jsonrpc":"2.0","method":"AddObserver","params":[1,5],"id":3})"),
      line(R"({"jsonrpc":"2.0","method":"RemoveObserver","params":[-1,5],"id":4})"),
      line(R"({"jsonrpc":"2.0","method":"ResumeRoom","params":["a"],"id":5})"),
      line(R"({"jsonrpc":"2.0","method":"ResumeRoom","params":[-9],"id":6})"),
      line(R"({"jsonrpc":"2.0","method":"HandleRequest","params":["1,2,x"],"id":7})")};
  f.link.serve();
  ASSERT_EQ(f.transport.written.size(), 7u);
  // A reply without an error reads as 0, which differs from all the codes expected here.
  auto code = [&](size_t i) { return writtenJson(f.transport, i).get("error").get("code").intOr(0); };
  auto data = [&](size_t i) { return writtenJson(f.transport, i).get("error").get("data"); };
  // -32602 stands for parameters of the wrong form, -32603 for well-formed ones that cannot be
  // carried out. The first request names a room that does not exist and still gets -32602, so the
  // form is checked before the room is looked up.
  EXPECT_EQ(code(0), -32602);
  EXPECT_EQ(code(1), -32603);
  EXPECT_EQ(data(1).asText(), "Room not found");
  // The observer has to be a record text, so the number 5 is refused before the missing room 1
  // matters.
  EXPECT_EQ(code(2), -32602);
  EXPECT_EQ(code(3), -32603);  // the request room holds no host room
  EXPECT_TRUE(data(3).isText());
  EXPECT_EQ(code(4), -32602);
  EXPECT_FALSE(writtenJson(f.transport, 5).get("result").asBool());  // no such task
  // The result is true although the request text is malformed and no room exists, so it does not
  // tell the parent that anything was carried out.
  EXPECT_TRUE(writtenJson(f.transport, 6).get("result").asBool());
}

// ---- watchdog ----

struct FakeClock {
  int64_t micros = 500'000;  // half a second past a whole second
  // The returned function refers to this object, so each test declares its FakeClock before the
  // Watchdog that uses it.
  Watchdog::Clock clock() {
    return [this] { return micros; };
  }
};

TEST(Watchdog, StopsACoroutine15To16SecondsAfterItsLatestResume) {
  FakeClock time;
  Watchdog watchdog(time.clock());
  int64_t stoppedAt = 0;
  Coroutine co([&](ValueList) {
    for (;;) {
      time.micros += 100'000;
      Watchdog::safePoint();
      // Reached only when the safe point let the coroutine go on, so stoppedAt holds the time of
      // the last check that passed.
      stoppedAt = time.micros;
    }
    // Never reached, but it gives the lambda its ValueList return type, without which it would
    // return void.
    return ValueList{};
  });
  std::string error;
  try {
    // The error is thrown inside the coroutine and comes out of resume() in the caller.
    co.resume();
  } catch (const Error& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "Execution time exceed.");
  // Adds the step whose check threw and takes off the start time. If the last passed check were at
  // 15'900'000, the result would be 15'900'000 + 100'000 - 500'000 = 15'500'000, inside the range.
  const int64_t elapsed = stoppedAt + 100'000 - 500'000;
  EXPECT_GE(elapsed, 15'000'000);
  EXPECT_LE(elapsed, 16'000'000);
  // Outside every coroutine nothing is stopped.
  EXPECT_NO_THROW(Watchdog::safePoint());
}

// Event push, trigger dispatch, notify and request polling call the
// coroutines' safe point; the watchdog answers it.
TEST(Watchdog, CoroutineSafePointsReachTheWatchdog) {
  FakeClock time;
  Watchdog watchdog(time.clock());
  int checks = 0;
  Coroutine co([&](ValueList) {
    for (;;) {
      time.micros += 1'000'000;
      // Counted before the safe point, so the check that throws is included. With steps of one
      // second the count is roughly the running time in seconds.
      ++checks;
      Coroutine::safePoint();
    }
    return ValueList{};
  });
  EXPECT_THROW(co.resume(), Error);
  EXPECT_GE(checks, 15);
  EXPECT_LE(checks, 17);
  EXPECT_NO_THROW(Coroutine::safePoint());
}

TEST(Watchdog, NeverFiresWhileTheCoroutineKeepsYielding) {
  FakeClock time;
  Watchdog watchdog(time.clock());
  Coroutine co([&](ValueList) {
    for (;;) {
      // One round takes 10 seconds, below the limit of 15, while ten rounds add up to 100. The
      // test passes only if the time is measured from the latest resume and not summed up.
      time.micros += 10'000'000;
      Watchdog::safePoint();
      Coroutine::yield();
    }
    return ValueList{};
  });
  for (int i = 0; i < 10; ++i) EXPECT_NO_THROW(co.resume());
  // The loop has no end of its own, so the coroutine is still suspended in yield() here and has to
  // be closed from outside.
  co.close();
}

}  // namespace
}  // namespace qd::rpc
