// JSON-RPC message layer: answers to inbound messages in both framings, the
// CBOR member keys, builders, request ids and the error registry.
#include "framework/server/rpc/json_rpc.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "framework/core/codec.h"

namespace qd::rpc {
namespace {

// Returns the message of the Error that f throws, or an empty text when f returns normally, so a
// check against a message also fails when nothing was thrown. Exceptions of other types pass
// through and fail the test.
std::string errorOf(auto&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// Text that does not parse is recorded as a non-fatal failure and yields nil, so the calling test
// runs on instead of reading an empty optional.
Value json(std::string_view text) {
  std::optional<Value> v = parseJson(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v.value_or(Value());
}

std::string hex(std::string_view bytes) {
  std::string out;
  // Reading the bytes as unsigned keeps those from 0x80 up, such as a map head 0xa4, positive, so
  // each gives exactly two digits.
  for (unsigned char c : bytes) out += fmt::format("{:02x}", c);
  return out;
}

// Finds which member of `from` holds the key and returns the same member of `to`: "data" in the
// JSON set becomes 202 in the CBOR set. A key outside the set, such as "foo", comes back
// unchanged. A member added to Keys has to be added to this list too, or messages using it keep
// the old framing's key.
MapKey renamed(const MapKey& key, const Keys& from, const Keys& to) {
  for (MapKey Keys::*member :
       {&Keys::jsonrpc, &Keys::method, &Keys::params, &Keys::error, &Keys::id, &Keys::result,
        &Keys::errorCode, &Keys::errorMessage, &Keys::errorData})
    if (key == from.*member) return to.*member;
  return key;
}

// Renames the members of messages, of their error objects and of a message
// quoted as error data from one framing's keys to the other's; parameters
// and results are left as they are.
Value rekeyMessage(const Value& v, const Keys& from, const Keys& to) {
  // Covers batches as well as a batch quoted as error data; each element is translated on its own.
  if (v.isList()) {
    ValueList out;
    for (const Value& e : v.asList()) out.push_back(rekeyMessage(e, from, to));
    return out;
  }
  if (!v.isMap()) return v;
  ValueMap out;
  for (const auto& [k, e] : v.asMap()) {
    // The test uses the `from` keys because k is not renamed yet. Only these two members are
    // descended into: a handler's own map, such as params {"name":"myself"}, may use any key and
    // must reach it untouched. Error data that is plain text or a number simply returns from the
    // check above.
    bool nested = k == from.error || k == from.errorData;
    out.set(renamed(k, from, to), nested ? rekeyMessage(e, from, to) : e);
  }
  return out;
}

// Handlers covering every outcome a method can give.
MethodTable testMethods() {
  // The number of values a handler returns decides the shape of the result: one value is sent
  // bare, several become a list, and none becomes an empty list. The braces around a single value
  // below therefore do not show up as a list in the answer.
  MethodTable m;
  m["ping"] = [](const Value&) -> ValueList { return {"PONG"}; };
  m["subtract"] = [](const Value& p) -> ValueList {
    if (p.isMap()) return {p.get("minuend").asInt() - p.get("subtrahend").asInt()};
    return {p.at(0).asInt() - p.at(1).asInt()};
  };
  m["sum"] = [](const Value& p) -> ValueList {
    int64_t sum = 0;
    for (const Value& e : p.asList()) sum += e.asInt();
    return {sum};
  };
  m["update"] = [](const Value&) -> ValueList { return {}; };
  m["notify_hello"] = [](const Value&) -> ValueList { return {}; };
  m["get_data"] = [](const Value&) -> ValueList { return {"hello", 5}; };
  // Reports what the handler really received, so the case without params can show that it gets an
  // empty list and not nil.
  m["shape"] = [](const Value& p) -> ValueList { return {p.isList(), p.size()}; };
  m["none"] = [](const Value&) -> ValueList { return {}; };
  // One nil value is answered like no value at all, with an empty list, while the single false
  // below must survive as false. Together they catch a check that treats every falsy value as
  // absent.
  m["nil"] = [](const Value&) -> ValueList { return {Value()}; };
  m["false"] = [](const Value&) -> ValueList { return {false}; };
  m["two"] = [](const Value&) -> ValueList { return {1, 2}; };
  // A failure without a name is answered as invalid_params, code -32602.
  m["invalid"] = [](const Value&) -> ValueList { throw MethodFailure(); };
  m["roomless"] = [](const Value&) -> ValueList {
    throw MethodFailure("internal_error", "Room not found");
  };
  // A name the registry does not know falls back to internal_error, and the data "x" is still
  // sent.
  m["unregistered"] = [](const Value&) -> ValueList { throw MethodFailure("no_such", "x"); };
  // Gets its code -32001 only because the fixture registers room_gone; without that it would be
  // answered like an unknown name.
  m["gone"] = [](const Value&) -> ValueList { throw MethodFailure("room_gone", Value::list({1})); };
  // Naming invalid_request makes the answer leave out the id, although the request carried a valid
  // one.
  m["refuse"] = [](const Value&) -> ValueList { throw MethodFailure("invalid_request"); };
  // An Error that is not a MethodFailure becomes internal_error with its message as the data.
  m["raise"] = [](const Value&) -> ValueList { throw Error("boom"); };
  return m;
}

// Inputs and expected answers are compared as parsed values, so line breaks in the literals do not
// count. Member order must not count either: the table writes id before result in the first case
// and after it in others.
struct Case {
  std::string_view name, input, expected;  // expected "": no answer
};

// Every input is a JSON text; the CBOR run sends the same message with
// integer keys and reads the answer back under member names.
constexpr Case kCases[] = {
    {"ping", R"({"jsonrpc":"2.0","method":"ping","id":1})",
     R"({"jsonrpc":"2.0","id":1,"result":"PONG"})"},
    {"positional params", R"({"jsonrpc":"2.0","method":"subtract","params":[42,23],"id":1})",
     R"({"jsonrpc":"2.0","result":19,"id":1})"},
    {"positional params reversed",
     R"({"jsonrpc":"2.0","method":"subtract","params":[23,42],"id":2})",
     R"({"jsonrpc":"2.0","result":-19,"id":2})"},
    {"named params",
     R"({"jsonrpc":"2.0","method":"subtract","params":{"subtrahend":23,"minuend":42},"id":3})",
     R"({"jsonrpc":"2.0","result":19,"id":3})"},
    {"absent params are an empty list", R"({"jsonrpc":"2.0","method":"shape","id":4})",
     R"({"jsonrpc":"2.0","result":[true,0],"id":4})"},
    {"notification", R"({"jsonrpc":"2.0","method":"update","params":[1,2,3,4,5]})", ""},
    {"unknown method", R"({"jsonrpc":"2.0","method":"foobar","id":1})",
     R"({"jsonrpc":"2.0","error":{"code":-32601,"message":"Method not found"},"id":1})"},
    {"failing notification is answered without id", R"({"jsonrpc":"2.0","method":"foobar"})",
     R"({"jsonrpc":"2.0","error":{"code":-32601,"message":"Method not found"}})"},
    {"invalid request object", R"({"jsonrpc":"2.0","method":1,"params":"bar"})",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request",
        "data":{"jsonrpc":"2.0","method":1,"params":"bar"}}})"},
    {"no version", R"({"method":"ping","id":1})",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request",
        "data":{"method":"ping","id":1}}})"},
    {"wrong version", R"({"jsonrpc":"1.0","method":"ping","id":1})",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request",
        "data":{"jsonrpc":"1.0","method":"ping","id":1}}})"},
    {"id 0", R"({"jsonrpc":"2.0","method":"ping","id":0})",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request",
        "data":{"jsonrpc":"2.0","method":"ping","id":0}}})"},
    {"id -5", R"({"jsonrpc":"2.0","method":"ping","id":-5})",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request",
        "data":{"jsonrpc":"2.0","method":"ping","id":-5}}})"},
    {"text id", R"({"jsonrpc":"2.0","method":"ping","id":"1"})",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request",
        "data":{"jsonrpc":"2.0","method":"ping","id":"1"}}})"},
    {"params neither list nor map", R"({"jsonrpc":"2.0","method":"ping","params":3,"id":1})",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request",
        "data":{"jsonrpc":"2.0","method":"ping","params":3,"id":1}}})"},
    {"number", "5",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request","data":5}})"},
    {"text", R"("ping")",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request","data":"ping"}})"},
    {"boolean", "true",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request","data":true}})"},
    {"empty map", "{}",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request","data":{}}})"},
    {"empty batch", "[]",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request","data":[]}})"},
    {"invalid batch of one", "[1]",
     R"([{"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request","data":1}}])"},
    {"invalid batch", "[1,2,3]",
     R"([{"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request","data":1}},
         {"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request","data":2}},
         {"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request","data":3}}])"},
    {"mixed batch",
     R"([{"jsonrpc":"2.0","method":"sum","params":[1,2,4],"id":1},
         {"jsonrpc":"2.0","method":"notify_hello","params":[7]},
         {"jsonrpc":"2.0","method":"subtract","params":[42,23],"id":2},
         {"foo":"boo"},
         {"jsonrpc":"2.0","method":"foo.get","params":{"name":"myself"},"id":5},
         {"jsonrpc":"2.0","method":"get_data","id":9}])",
     R"([{"jsonrpc":"2.0","result":7,"id":1},
         {"jsonrpc":"2.0","result":19,"id":2},
         {"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request",
          "data":{"foo":"boo"}}},
         {"jsonrpc":"2.0","error":{"code":-32601,"message":"Method not found"},"id":5},
         {"jsonrpc":"2.0","result":["hello",5],"id":9}])"},
    {"batch of two requests and a notification",
     R"([{"jsonrpc":"2.0","method":"ping","id":1},
         {"jsonrpc":"2.0","method":"update","params":[1]},
         {"jsonrpc":"2.0","method":"two","id":2}])",
     R"([{"jsonrpc":"2.0","result":"PONG","id":1},{"jsonrpc":"2.0","result":[1,2],"id":2}])"},
    {"batch element without version",
     R"([{"method":"ping","id":3},{"jsonrpc":"2.0","method":"ping","id":4}])",
     R"([{"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request",
          "data":{"method":"ping","id":3}}},
         {"jsonrpc":"2.0","result":"PONG","id":4}])"},
    {"batch of notifications only",
     R"([{"jsonrpc":"2.0","method":"notify_sum","params":[1,2,4]},
         {"jsonrpc":"2.0","method":"notify_hello","params":[7]}])",
     R"([{"jsonrpc":"2.0","error":{"code":-32601,"message":"Method not found"}}])"},
    {"batch of successful notifications", R"([{"jsonrpc":"2.0","method":"update"},
         {"jsonrpc":"2.0","method":"notify_hello","params":[7]}])",
     ""},
    {"invalid params", R"({"jsonrpc":"2.0","method":"invalid","id":1})",
     R"({"jsonrpc":"2.0","error":{"code":-32602,"message":"Invalid params"},"id":1})"},
    {"named error with data", R"({"jsonrpc":"2.0","method":"roomless","id":1})",
     R"({"jsonrpc":"2.0","error":{"code":-32603,"message":"Internal error",
        "data":"Room not found"},"id":1})"},
    {"unregistered error name", R"({"jsonrpc":"2.0","method":"unregistered","id":1})",
     R"({"jsonrpc":"2.0","error":{"code":-32603,"message":"Internal error","data":"x"},"id":1})"},
    {"added error", R"({"jsonrpc":"2.0","method":"gone","id":1})",
     R"({"jsonrpc":"2.0","error":{"code":-32001,"message":"Room gone","data":[1]},"id":1})"},
    {"handler names invalid_request", R"({"jsonrpc":"2.0","method":"refuse","id":1})",
     R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request"}})"},
    {"handler raises", R"({"jsonrpc":"2.0","method":"raise","id":6})",
     R"({"jsonrpc":"2.0","error":{"code":-32603,"message":"Internal error","data":"boom"},
        "id":6})"},
    {"notification whose handler raises", R"({"jsonrpc":"2.0","method":"raise"})",
     R"({"jsonrpc":"2.0","error":{"code":-32603,"message":"Internal error","data":"boom"}})"},
    {"no result values", R"({"jsonrpc":"2.0","method":"none","id":1})",
     R"({"jsonrpc":"2.0","result":[],"id":1})"},
    {"a single nil", R"({"jsonrpc":"2.0","method":"nil","id":1})",
     R"({"jsonrpc":"2.0","result":[],"id":1})"},
    {"a single false", R"({"jsonrpc":"2.0","method":"false","id":1})",
     R"({"jsonrpc":"2.0","result":false,"id":1})"},
    {"several values", R"({"jsonrpc":"2.0","method":"two","id":1})",
     R"({"jsonrpc":"2.0","result":[1,2],"id":1})"},
};

// Runs each TEST_P once per framing. The counter, registry and method table are built anew for
// each test but shared by all the cases inside one test, so a handler that kept state would carry
// it from case to case.
class JsonRpcAnswers : public ::testing::TestWithParam<Framing> {
 protected:
  JsonRpcAnswers() { errors_.addErrorObject("room_gone", {-32001, "Room gone"}); }

  // Sends the message in the framing under test; the answer under member
  // names, or nil when there is none.
  Value answer(std::string_view input) {
    // The JsonRpc object is made per message and only gets pointers to the counter and registry,
    // which live in the fixture and so outlast it.
    JsonRpc rpc(GetParam(), &ids_, &errors_);
    if (GetParam() == Framing::Json) {
      std::optional<std::string> out = rpc.respond(methods_, input);
      if (!out) return {};
      // Several inputs span lines, and their line breaks must not come back in the answer, not
      // even when the message is quoted as error data.
      EXPECT_EQ(out->find('\n'), std::string::npos);
      return json(*out);
    }
    // Turns {"jsonrpc":"2.0","method":"ping","id":1} into {100:"2.0",101:"ping",104:1} before
    // encoding, so one table serves both framings.
    Value message = rekeyMessage(json(input), keysOf(Framing::Json), keysOf(Framing::Cbor));
    std::optional<std::string> out = rpc.respond(methods_, encodeCbor(message));
    if (!out) return {};
    std::optional<Value> decoded = decodeCbor(*out);
    EXPECT_TRUE(decoded.has_value());
    // Translating back also reaches the quoted message: an answer holding {101:"ping",104:1} under
    // 202 is compared as {"method":"ping","id":1} under "data".
    return rekeyMessage(decoded.value_or(Value()), keysOf(Framing::Cbor), keysOf(Framing::Json));
  }

  IdCounter ids_;
  ErrorRegistry errors_;
  MethodTable methods_ = testMethods();
};

TEST_P(JsonRpcAnswers, AnswersEveryCase) {
  for (const Case& c : kCases) {
    // Names the case in each failure message; without it a failure in this loop would not tell
    // which entry caused it.
    SCOPED_TRACE(c.name);
    Value got = answer(c.input);
    if (c.expected.empty()) {
      EXPECT_TRUE(got.isNil()) << got.toDebugString();
    } else {
      EXPECT_EQ(got, json(c.expected)) << got.toDebugString();
    }
  }
}

// Whatever depth the decoder accepts, the answer quoting the message encodes.
TEST_P(JsonRpcAnswers, DeepMessagesStillGetAnAnswer) {
  JsonRpc rpc(GetParam(), &ids_, &errors_);
  // Eleven depths straddle the decoder's limit. Just below it the message still decodes, but the
  // answer wraps the quoted value in further levels of its own, which is where encoding could run
  // out of depth. Above it the message is refused as a parse error.
  for (int depth = kMaxValueDepth - 8; depth <= kMaxValueDepth + 2; ++depth) {
    SCOPED_TRACE(depth);
    // Builds depth + 1 nested lists with the innermost empty; a depth of 2 would give [[[]]].
    std::string text = "[" + std::string(depth, '[') + std::string(depth, ']') + "]";
    std::optional<std::string> out;
    if (GetParam() == Framing::Json) {
      out = rpc.respond(methods_, text);
    } else {
      // The same nesting of one-element arrays around an empty one.
      out = rpc.respond(methods_, std::string(depth + 1, '\x81') + '\x80');
    }
    // A fatal check, since the lines after it read the optional.
    ASSERT_TRUE(out.has_value());
    std::optional<Value> answer = rpc.decode(*out);
    ASSERT_TRUE(answer.has_value());
    // A message that decodes is a batch of one, so its error comes inside a list; a parse error
    // comes as a single object.
    Value first = answer->isList() ? answer->at(0) : *answer;
    // A missing error or code ends up as 0, which matches neither accepted code and fails the
    // check.
    int64_t code = first.get(rpc.keyError()).get(rpc.keyErrorCode()).intOr(0);
    EXPECT_TRUE(code == -32600 || code == -32700) << code;
  }
}

// The lambda names the instances Json and Cbor, so test names and filters show the framing instead
// of an index.
INSTANTIATE_TEST_SUITE_P(JsonRpc, JsonRpcAnswers, ::testing::Values(Framing::Json, Framing::Cbor),
                         [](const auto& info) {
                           return info.param == Framing::Json ? "Json" : "Cbor";
                         });

// The lines cover an unclosed text, a batch cut off in the middle, empty input, and a complete
// message followed by one brace too many.
TEST(JsonRpc, TextThatIsNotJsonIsAParseError) {
  constexpr std::string_view kLines[] = {
      R"({"jsonrpc": "2.0", "method": "foobar, "params": "bar", "baz])",
      R"([{"jsonrpc":"2.0","method":"sum","params":[1,2,4],"id":1},{"jsonrpc":"2.0","method"])",
      "",
      "{\"jsonrpc\":\"2.0\",\"method\":\"ping\",\"id\":1}}",
  };
  for (Framing framing : {Framing::Json, Framing::Cbor}) {
    IdCounter ids;
    ErrorRegistry errors;
    JsonRpc rpc(framing, &ids, &errors);
    for (std::string_view line : kLines) {
      SCOPED_TRACE(line);
      // The same lines go through both framings, but the answer uses the keys of the framing under
      // test. The checks therefore ask rpc for each key instead of naming it.
      std::optional<Value> answer = rpc.serverResponseText(testMethods(), line);
      ASSERT_TRUE(answer.has_value());
      EXPECT_EQ(answer->size(), 2u);  // version and error, no id
      EXPECT_EQ(answer->get(rpc.keyJsonrpc()), Value("2.0"));
      Value error = answer->get(rpc.keyError());
      EXPECT_EQ(error.get(rpc.keyErrorCode()), Value(-32700));
      EXPECT_EQ(error.get(rpc.keyErrorMessage()), Value("Parse error"));
      // Data that is absent or not a text also counts as empty here, so the answer has to say
      // something about the failure.
      EXPECT_FALSE(error.get(rpc.keyErrorData()).textOr("").empty());
    }
  }
}

TEST(JsonRpc, CborRequestAndAnswerBytes) {
  IdCounter ids;
  ErrorRegistry errors;
  JsonRpc rpc(Framing::Cbor, &ids, &errors);
  std::string bytes = rpc.encodeRpc(Constructor::Request, "ping", Value::list({1}), 7);
  // a4 opens a map of four entries. Integers above 23 take a leading 18, so 1864 is key 100; 63
  // starts a three-byte text and 64 a four-byte one; 8101 is a list holding 1. Comparing bytes
  // also pins the order of the keys, which the decoded comparison below need not do.
  EXPECT_EQ(hex(bytes),
            "a4"
            "1864"
            "63322e30"
            "1865"
            "6470696e67"
            "1866"
            "8101"
            "1868"
            "07");
  EXPECT_EQ(decodeCbor(bytes),
            Value::map({{100, "2.0"}, {101, "ping"}, {102, Value::list({1})}, {104, 7}}));
  // The explicit id 7 did not use up a number; the counter still stands at its first id.
  EXPECT_EQ(ids.getNextFreeId(), 1);

  MethodTable methods{{"ping", [](const Value&) -> ValueList { return {true}; }}};
  std::optional<std::string> answer = rpc.respond(methods, bytes);
  ASSERT_TRUE(answer.has_value());
  // The answer repeats id 7 under key 104 (1868) and carries the result under key 105 (1869),
  // where f5 is true.
  EXPECT_EQ(hex(*answer),
            "a3"
            "1864"
            "63322e30"
            "1868"
            "07"
            "1869"
            "f5");

  // Error objects carry the keys 200, 201 and 202.
  methods["ping"] = [](const Value&) -> ValueList { throw MethodFailure(std::nullopt, "why"); };
  answer = rpc.respond(methods, bytes);
  ASSERT_TRUE(answer.has_value());
  // Without an error name the failure is answered as invalid params, and "why" travels under key
  // 202 inside the error object.
  EXPECT_EQ(decodeCbor(*answer),
            Value::map({{100, "2.0"},
                        {103, Value::map({{200, -32602}, {201, "Invalid params"}, {202, "why"}})},
                        {104, 7}}));
}

TEST(JsonRpc, CborItemThatDoesNotDecodeIsAParseError) {
  // Takes the process-wide counter and registry, where the other tests here use their own, so the
  // checks rest only on a standard error code.
  JsonRpc rpc(Framing::Cbor, &IdCounter::process(), &ErrorRegistry::process());
  // The inputs are a map of four that ends after its first key, a lone break byte, and two items
  // where one is expected.
  for (std::string_view bytes : {std::string_view("\xa4\x18\x64", 3), std::string_view("\xff"),
                                 std::string_view("\x01\x02", 2)}) {
    SCOPED_TRACE(hex(bytes));
    std::optional<std::string> out = rpc.respond(testMethods(), bytes);
    ASSERT_TRUE(out.has_value());
    std::optional<Value> answer = decodeCbor(*out);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->get(103).get(200), Value(-32700));
    // No request could be read, so the answer has no id to repeat.
    EXPECT_FALSE(answer->asMap().contains(104));
  }
}

TEST(JsonRpc, BuildersAndTheirErrors) {
  IdCounter ids;
  ErrorRegistry errors;
  JsonRpc rpc(Framing::Json, &ids, &errors);
  EXPECT_EQ(rpc.notification("hello", Value::list({"world"})),
            json(R"({"jsonrpc":"2.0","method":"hello","params":["world"]})"));
  // The first id from a fresh counter is 1, and params that are not given are left out instead of
  // being sent empty.
  EXPECT_EQ(rpc.request("ping"), json(R"({"jsonrpc":"2.0","method":"ping","id":1})"));
  EXPECT_EQ(errorOf([&] { rpc.notification(""); }), "A method in an RPC cannot be empty");
  EXPECT_EQ(errorOf([&] { rpc.request("", Value::list()); }), "A method in an RPC cannot be empty");
  // The cast produces a value that is not a known constructor, to reach the branch that rejects
  // it.
  EXPECT_EQ(errorOf([&] { rpc.encodeRpc(static_cast<Constructor>(9), "ping"); }),
            "Function cannot be found");

  // One line even when a text holds line breaks.
  std::string line = rpc.encodeRpc(Constructor::Notification, "log", Value::list({"a\nb\r\n"}));
  // Line breaks must be escaped inside the text, and the next check shows that parsing restores
  // them exactly.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(json(line).get("params").at(0), Value("a\nb\r\n"));

  Value request = rpc.request("ping", {}, 42);
  // Responses take their id from the request they are given, here the explicit 42.
  EXPECT_EQ(rpc.responseResult(request, "PONG"),
            json(R"({"jsonrpc":"2.0","id":42,"result":"PONG"})"));
  EXPECT_EQ(rpc.responseError(request, "invalid_params", "why"), json(R"({"jsonrpc":"2.0","id":42,
                     "error":{"code":-32602,"message":"Invalid params","data":"why"}})"));
  EXPECT_EQ(
      rpc.responseError(request, "no_such"),
      json(R"({"jsonrpc":"2.0","id":42,"error":{"code":-32603,"message":"Internal error"}})"));
  // Parse errors and invalid requests never read the request.
  EXPECT_EQ(
      rpc.responseError("{not json", "parse_error", "at 1"),
      json(R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"Parse error","data":"at 1"}})"));
  // The request is valid and has an id, yet the answer omits it: the error name alone decides
  // this.
  EXPECT_EQ(rpc.responseError(request, "invalid_request"),
            json(R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request"}})"));
}

TEST(JsonRpc, RequestIdsWrapAroundAndExplicitIdsLeaveTheCounter) {
  IdCounter ids;
  ErrorRegistry errors;
  JsonRpc rpc(Framing::Cbor, &ids, &errors);
  EXPECT_EQ(rpc.request("a").get(104), Value(1));
  EXPECT_EQ(rpc.request("a").get(104), Value(2));
  // 50 differs from the counter, which stands at 3, so the counter does not move.
  EXPECT_EQ(rpc.request("a", {}, 50).get(104), Value(50));
  EXPECT_EQ(rpc.getNextFreeId(), 3);
  EXPECT_EQ(rpc.request("a", {}, 3).get(104), Value(3));  // equal to the counter: moves on
  EXPECT_EQ(rpc.getNextFreeId(), 4);

  int64_t wrong = 0;
  // Draws every id from 4 up to one below the maximum. Mismatches are counted and checked once, so
  // a fault does not print millions of failures.
  for (int64_t expected = 4; expected < IdCounter::kMaxId; ++expected)
    if (ids.assign(std::nullopt) != expected) ++wrong;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(rpc.request("a").get(104), Value(10'000'000));
  // After the highest id, 10,000,000, the counter starts again at 1; 0 is skipped because a
  // request with id 0 is invalid.
  EXPECT_EQ(rpc.request("a").get(104), Value(1));

  IdCounter other;
  // Draws one id fewer than the maximum, which leaves the counter standing exactly on kMaxId.
  for (int i = 1; i < IdCounter::kMaxId; ++i) other.assign(std::nullopt);
  EXPECT_EQ(other.assign(IdCounter::kMaxId), IdCounter::kMaxId);  // explicit, at the counter
  EXPECT_EQ(other.getNextFreeId(), 1);
}

TEST(JsonRpc, ErrorRegistry) {
  ErrorRegistry errors;
  struct Standard {
    std::string_view name;
    int64_t code;
    std::string_view message;
  };
  constexpr Standard kStandard[] = {
      {"parse_error", -32700, "Parse error"},
      {"invalid_request", -32600, "Invalid request"},
      {"method_not_found", -32601, "Method not found"},
      {"invalid_params", -32602, "Invalid params"},
      {"internal_error", -32603, "Internal error"},
      {"server_error", -32000, "Server error"},
  };
  for (const Standard& s : kStandard) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(errors.getErrorObject(s.name), (ErrorObject{s.code, std::string(s.message)}));
    // Code -32050 is free and within the permitted range, so the refusal can only come from the
    // standard name.
    EXPECT_EQ(errorOf([&] {
                errors.addErrorObject(s.name, {-32050, "x"});
              }),
              "Errors defined in the standard cannot be changed");
    EXPECT_FALSE(errors.removeErrorObject(s.name));
    EXPECT_TRUE(errors.getErrorObject(s.name).has_value());
  }

  EXPECT_EQ(errorOf([&] {
              errors.addErrorObject("a", {-32050, ""});
            }),
            "error_code and error_message are required in an error_object");
  // A refused entry must leave nothing behind in the registry.
  EXPECT_FALSE(errors.getErrorObject("a").has_value());
  // -31999 here and -32100 below lie one step outside either end of the permitted range.
  EXPECT_EQ(errorOf([&] {
              errors.addErrorObject("a", {-31999, "x"});
            }),
            "User defined error codes should be between -32000 and -32099.");
  EXPECT_EQ(errorOf([&] {
              errors.addErrorObject("a", {-32100, "x"});
            }),
            "User defined error codes should be between -32000 and -32099.");
  // -32000 is inside the range, but server_error already holds it, so a different message is
  // expected.
  EXPECT_EQ(errorOf([&] {
              errors.addErrorObject("a", {-32000, "x"});
            }),
            "Error code -32000 is already assigned to server_error");
  // -32099 is the last permitted code, which shows that the range includes its end.
  EXPECT_EQ(errors.addErrorObject("a", {-32099, "Room gone"}), (ErrorObject{-32099, "Room gone"}));
  EXPECT_EQ(errorOf([&] {
              errors.addErrorObject("b", {-32099, "x"});
            }),
            "Error code -32099 is already assigned to a");
  EXPECT_EQ(errors.addErrorObject("a", {-32099, "Gone"}).message, "Gone");  // same name: replaced
  // Moving "a" to -32001 has to release -32099; otherwise adding "b" on the next line would throw.
  errors.addErrorObject("a", {-32001, "Gone"});
  errors.addErrorObject("b", {-32099, "Freed"});  // the code "a" gave up
  EXPECT_EQ(errors.getErrorObject("a"), (ErrorObject{-32001, "Gone"}));

  EXPECT_TRUE(errors.removeErrorObject("a"));
  EXPECT_FALSE(errors.getErrorObject("a").has_value());
  // Removing an unknown name still succeeds; false is what the standard names gave above.
  EXPECT_TRUE(errors.removeErrorObject("never_registered"));
}

TEST(JsonRpc, FramingFromMode) {
  EXPECT_EQ(framingFromMode("cbor"), Framing::Cbor);
  // Only the exact text "cbor" selects CBOR. Other case, a trailing space or a line break falls
  // back to JSON instead of raising an error.
  for (const char* mode : {"CBOR", "cbor ", "", "json", "cbor\n"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(framingFromMode(mode), Framing::Json);
  }
  // getenv gives a null pointer for an unset variable, so null has to be accepted as a mode.
  EXPECT_EQ(framingFromMode(nullptr), Framing::Json);

  const char* saved = std::getenv(kRpcModeVariable);
  // Copied before setenv runs, because changing the variable may invalidate the text that getenv
  // returned. Afterwards `saved` is only tested for null.
  std::string restore = saved ? saved : "";
  setenv(kRpcModeVariable, "cbor", 1);
  EXPECT_EQ(framingFromEnvironment(), Framing::Cbor);
  unsetenv(kRpcModeVariable);
  EXPECT_EQ(framingFromEnvironment(), Framing::Json);
  // Puts the caller's value back for later tests in this process; if there was none, the variable
  // is already unset.
  if (saved) setenv(kRpcModeVariable, restore.c_str(), 1);

  EXPECT_EQ(keysOf(Framing::Json).errorData, MapKey("data"));
  EXPECT_EQ(keysOf(Framing::Cbor).errorData, MapKey(202));
}

}  // namespace
}  // namespace qd::rpc
