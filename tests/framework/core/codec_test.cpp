// JSON and CBOR conversion: the RFC 8949 vectors, integer/real fidelity,
// tagged objects, bounded decoding and streamed reading.
#include "framework/core/codec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace qd {
namespace {

// Drives the Value codec from both ends, CBOR first and JSON after it. The hex helpers let
// expected wire bytes stand as readable literals, and the vector loader feeds a table-driven
// conformance test. Other tests encode a Value, pin its exact bytes or text, then decode it and
// compare kind as well as content. Malformed or over-limit input has to yield an empty optional,
// or an Error status from the stream reader.
std::string fromHex(std::string_view hex) {
  std::string out;
  // Stops before an unpaired last digit, so odd-length input loses that digit, and empty input
  // gives an empty string.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

std::string toHex(std::string_view bytes) {
  std::string out;
  // The unsigned loop variable keeps bytes from 0x80 up in 128..255, so 0xff prints as exactly two
  // digits, "ff".
  for (unsigned char c : bytes) out += fmt::format("{:02x}", c);
  return out;
}

Value loadVectors() {
  std::ifstream in(std::string(QD_TEST_DATA_DIR) + "/cbor-appendix-a.json");
  std::stringstream ss;
  ss << in.rdbuf();
  // A file that cannot be opened leaves the text empty, which parseJson refuses, so that case ends
  // in the throw below as well.
  std::optional<Value> v = parseJson(ss.str());
  if (!v) throw Error("cannot read the CBOR vectors");
  return *v;
}

TEST(Cbor, Rfc8949AppendixA) {
  // Values that a Value cannot hold: integers beyond 64 signed bits and
  // bignums; they must still decode without error.
  const std::set<std::string> kUnholdable = {"1bffffffffffffffff", "c249010000000000000000",
                                             "3bffffffffffffffff", "c349010000000000000000"};
  // Vectors given only in diagnostic notation whose value a Value holds.
  const std::set<std::string> kHoldableDiagnostic = {"f97c00", "f97e00", "f9fc00", "40",
                                                     "4401020304"};
  Value vectors = loadVectors();
  int checked = 0;
  for (const Value& vec : vectors.asList()) {
    const std::string hex = vec.get("hex").asText();
    SCOPED_TRACE(hex);
    std::optional<Value> decoded = decodeCbor(fromHex(hex));
    // ASSERT rather than EXPECT, because the optional is dereferenced further down.
    ASSERT_TRUE(decoded.has_value());
    bool holdable = false;
    // get() gives nil both for an absent key and for an explicit null. Only contains() tells a
    // vector without an expected value from one whose expected value is null.
    if (vec.get("decoded").isNil() && !vec.asMap().contains("decoded")) {
      holdable = kHoldableDiagnostic.count(hex) > 0;
    } else if (!kUnholdable.count(hex)) {
      EXPECT_EQ(*decoded, vec.get("decoded"));
      holdable = true;
    }
    // Vectors not marked as round-tripping are decoded only, since their bytes are not the form an
    // encoder is expected to choose.
    if (holdable && vec.get("roundtrip").asBool()) {
      EXPECT_EQ(toHex(encodeCbor(*decoded)), hex);
      ++checked;
    }
  }
  // Keeps the loop from passing emptily: at least 46 vectors must have reached the re-encoding
  // check.
  EXPECT_GT(checked, 45);
}

TEST(Cbor, IntegersStayIntegersAndRealsStayReals) {
  Value v = Value::map({{"i", 3}, {"r", 3.0}, {"neg", -1000000}, {7, 2.5}});
  Value back = *decodeCbor(encodeCbor(v));
  EXPECT_TRUE(back.get("i").isInt());
  EXPECT_TRUE(back.get("r").isNumber());
  EXPECT_EQ(back.get("neg").asInt(), -1000000);
  EXPECT_EQ(back.get(7).asNumber(), 2.5);
  // The fourth entry written is still fourth after decoding, and its key is the integer 7, not the
  // text "7".
  EXPECT_EQ(back.asMap().entries()[3].first, MapKey(7));
  // Byte strings stay byte strings.
  std::string packet = encodeCbor(Value::list({Value::bytes(std::string("\x00\xff", 2)), "t"}));
  // 82 opens an array of two, 42 00ff is a two-byte byte string, and 61 74 is the one-byte text
  // "t". The differing heads are what keep bytes and text apart.
  EXPECT_EQ(toHex(packet), "824200ff6174");
  EXPECT_TRUE(decodeCbor(packet)->at(0).isBytes());
}

struct Card : Object {
  explicit Card(int64_t id) : id(id) {}
  uint64_t cborTag() const override { return 33002; }
  Value cborContent() const override { return id; }
  int64_t id;
};

TEST(Cbor, LiveObjectsTravelAsTagsAndResolveOnTheReceivingSide) {
  auto card = std::make_shared<Card>(12);
  std::string bytes = encodeCbor(Value::list({Value(card), 5}));
  // 82 is an array of two, d9 80ea is tag 33002 in two bytes, 0c is the content 12, and 05 is the
  // plain integer.
  EXPECT_EQ(toHex(bytes), "82d980ea0c05");

  Card mine(12);
  CborTagTable tags;
  // The resolver sees only the tag's content. Id 12 maps to the receiver's own card, and another
  // id gives nil instead of failing the decode.
  tags.set(33002, [&](uint64_t, const Value& content) {
    return content == 12 ? Value::ref(&mine) : Value();
  });
  CborDecodeOptions opts;
  // The options hold just the table's address, so the table must outlive each decode that uses
  // them.
  opts.tags = &tags;
  Value back = *decodeCbor(bytes, opts);
  EXPECT_EQ(back.at(0).asObject(), &mine);
  // Unknown tags and unknown ids decode to nil.
  EXPECT_TRUE(decodeCbor(bytes)->at(0).isNil());
  EXPECT_TRUE(decodeCbor(encodeCbor(Value::list({Value(std::make_shared<Card>(99))})), opts)
                  ->at(0)
                  .isNil());
}

TEST(Cbor, BadInputGivesNothing) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // 300 one-element array heads around the integer 1 are well-formed CBOR, so the depth limit is
  // the sole reason to refuse them.
  std::string deep(300, '\x81');
  deep += '\x01';
  const Case kCases[] = {
      {"empty", ""},
      {"truncated integer", fromHex("19")},
      {"truncated array", fromHex("830102")},
      {"trailing bytes", fromHex("0101")},
      {"lone break", fromHex("ff")},
      {"reserved additional info", fromHex("1c")},
      {"break inside a definite array", fromHex("8201ff")},
      {"huge declared array", fromHex("9bffffffffffffffff01")},
      {"huge declared text", fromHex("7bffffffffffffff0001")},
      {"too deep", deep},
      {"map with a dangling key", fromHex("bf01ff")},
      {"chunk of the wrong kind", fromHex("5f6161ff")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(decodeCbor(c.bytes).has_value());
  }
  CborDecodeOptions few;
  // Four elements exceed the limit of three. The array of two passes, even if the array itself is
  // counted as an item.
  few.limits.maxItems = 3;
  EXPECT_FALSE(decodeCbor(fromHex("8401020304"), few).has_value());
  EXPECT_TRUE(decodeCbor(fromHex("820102"), few).has_value());
  // Unsupported map keys drop their entry; the rest of the map survives.
  Value m = *decodeCbor(fromHex("a2f5016161" "02"));
  // The map pairs true with 1 and "a" with 2. A boolean cannot be a key, so one entry remains.
  EXPECT_EQ(m.size(), 1u);
  EXPECT_EQ(m.get("a"), 2);
}

TEST(Cbor, StreamReaderTakesItemsAcrossPieces) {
  Value a = Value::map({{100, "2.0"}, {101, "ping"}, {102, Value::list({1})}, {104, 7}});
  Value b = Value::list({Value::bytes(std::string(300, 'x')), "tail"});
  std::string stream = encodeCbor(a) + encodeCbor(b) + encodeCbor(5);
  CborStreamReader reader;
  std::vector<Value> got;
  for (char c : stream) {  // worst case: one byte per read
    // The view points at a loop variable that is gone by the next pass, so the reader has to keep
    // its own copy of unfinished items.
    reader.feed(std::string_view(&c, 1));
    Value v;
    while (reader.next(&v) == CborStreamReader::Status::Item) got.push_back(v);
  }
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], a);
  EXPECT_EQ(got[1], b);
  EXPECT_EQ(got[2], 5);
  EXPECT_EQ(reader.buffered(), 0u);
  Value v;
  EXPECT_EQ(reader.next(&v), CborStreamReader::Status::NeedMore);
}

TEST(Cbor, StreamReaderSkipsRefusedItemsButNotMalformedOnes) {
  CborDecodeOptions opts;
  opts.limits.maxDepth = 2;
  CborStreamReader reader(opts);
  // Four nested arrays exceed the depth of two, but their end can still be found. The reader
  // therefore skips the whole item and delivers the 7 behind it.
  reader.feed(fromHex("8181818101") + fromHex("07"));
  Value v;
  EXPECT_EQ(reader.next(&v), CborStreamReader::Status::Error);
  EXPECT_TRUE(reader.errorResynced());
  ASSERT_EQ(reader.next(&v), CborStreamReader::Status::Item);
  EXPECT_EQ(v, 7);

  // A reserved head inside an array: the array's end cannot be found.
  CborStreamReader broken;
  broken.feed(fromHex("821c07"));
  EXPECT_EQ(broken.next(&v), CborStreamReader::Status::Error);
  EXPECT_FALSE(broken.errorResynced());
}

// Text is checked eight bytes at a time while they are ASCII: a bad byte
// must be found wherever it falls against those words, on the way in (the
// decoder refuses it) and on the way out (the encoder repairs it).
TEST(Cbor, TextIsCheckedAtEveryByteWhereverItFalls) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  // In "abcdefg\xff" the bad byte is at offset 7, the last of the first word; in "abcdefgh\xff" it
  // is at offset 8, just past it. A three-byte character starting at offset 7 is split across the
  // word boundary.
  const Case kCases[] = {
      {"abcdefgh", true},
      {"abcdefg\xff", false},
      {"abcdefgh\xff", false},
      {"\xff"
       "bcdefghijklmnop",
       false},
      {"abcdefghijklmno\xe4\xb8\xad", true},
      {"abcdefg\xe4\xb8\xad"
       "bcdefgh",
       true},
      {"abcdefg\xe4\xb8", false},
      {"abcdefghijklmnop\xc0\x80", false},
      {"abcdefghijklmnop\xed\xa0\x80qrstuvwx", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    std::string wire;
    // The head for major type 3 (text) is written by hand so that invalid bytes reach the decoder
    // unchanged; appendCborText would repair them.
    appendCborHead(wire, 3, c.text.size());
    wire += c.text;
    EXPECT_EQ(decodeCbor(wire).has_value(), c.valid);
    std::string written;
    appendCborText(written, c.text);
    // The encoder's output matches the raw bytes exactly when there was nothing to repair.
    EXPECT_EQ(written == wire, c.valid);
    EXPECT_TRUE(decodeCbor(written).has_value());
  }
}

TEST(Json, NumbersKeepTheirKind) {
  struct Case {
    Value value;
    const char* json;
  };
  const Case kCases[] = {
      {1, "1"},
      {1.0, "1.0"},
      {-2.5, "-2.5"},
      {1e100, "1e+100"},
      {Value::list({Value(), true, "a\"b\n"}), R"([null,true,"a\"b\n"])"},
      {Value::map({{"k", Value::list()}, {3, Value::map()}}), R"({"k":[],"3":{}})"},
      {"中文", "\"中文\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(toJson(c.value), c.json);
    std::optional<Value> back = parseJson(c.json);
    ASSERT_TRUE(back);
    // Comparing kinds catches a real written without its fraction: 1.0 printed as "1" would come
    // back as an integer.
    EXPECT_EQ(back->kind(), c.value.kind());
    if (!c.value.isMap()) {
      EXPECT_EQ(*back, c.value);  // map integer keys come back as text
    }
  }
  EXPECT_EQ(toJson(std::nan("")), "null");
  // 2^64 - 1 does not fit a signed 64-bit integer yet still parses as a number, while 2^63 - 1 on
  // the next line is the largest that stays an integer.
  EXPECT_TRUE(parseJson("18446744073709551615")->isNumber());
  EXPECT_TRUE(parseJson("9223372036854775807")->isInt());
}

TEST(Json, BadInputGivesNothing) {
  const char* kCases[] = {"", "{", "[1,]", "{\"a\" 1}", "nul", "1 2", "\"\\x\""};
  for (const char* c : kCases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(parseJson(c).has_value());
  }
  // The brackets balance, so depth alone decides: one level past kMaxValueDepth is refused, and
  // exactly kMaxValueDepth is accepted.
  std::string deep(kMaxValueDepth + 1, '[');
  deep += std::string(kMaxValueDepth + 1, ']');
  EXPECT_FALSE(parseJson(deep).has_value());
  std::string ok(kMaxValueDepth, '[');
  ok += std::string(kMaxValueDepth, ']');
  EXPECT_TRUE(parseJson(ok).has_value());
  EXPECT_FALSE(parseJson("[1]", JsonLimits{.maxBytes = 2}).has_value());
}

TEST(Json, BytesTravelAsOneCodePointPerByte) {
  std::string raw("\x00\x7f\x80\xff", 4);
  // Byte 00 becomes an escape, 7f stays as it is, and 80 and ff become U+0080 and U+00FF, each two
  // bytes in UTF-8.
  EXPECT_EQ(toJson(Value::bytes(raw)), "\"\\u0000\x7f\xc2\x80\xc3\xbf\"");
  std::optional<Value> back = parseJson(toJson(Value::bytes(raw)));
  // JSON has no byte type, so the value returns as text and the caller must convert it back
  // explicitly.
  EXPECT_EQ(codePointsToBytes(back->asText()), raw);
  // This character's code point is above 0xff and so stands for no single byte.
  EXPECT_FALSE(codePointsToBytes("中").has_value());
  // Text that is not UTF-8 is written with replacement characters.
  EXPECT_EQ(toJson(Value(std::string("a\xff", 2))), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace qd
