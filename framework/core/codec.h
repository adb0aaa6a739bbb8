// JSON and CBOR conversion of values, in one place. Encoders write a value as
// it is; decoders of outside input are bounded and never throw.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/value.h"

namespace qd {

// ---- JSON ----

// One line of JSON text. Integers stay integers and reals keep a fraction or
// exponent ("1.0"); NaN and infinities, and objects, are written as null; a
// byte string is written with one code point per byte (U+0000-U+00FF); text
// that is not valid UTF-8 has its bad bytes replaced by U+FFFD. Map integer
// keys become their decimal text. Raises ValueDepthError past the depth limit.
std::string toJson(const Value& value);

struct JsonLimits {
  int maxDepth = kMaxValueDepth;
  size_t maxBytes = 64u << 20;
  // Values (scalars and containers) in one text.
  size_t maxItems = 1u << 20;
};

// Parses one JSON text (surrounding white space allowed); nullopt when it is
// not JSON, too deep, too large or holds too many values. Numbers without fraction or exponent that
// fit 64 bits become integers, others reals.
std::optional<Value> parseJson(std::string_view text, const JsonLimits& limits = {});

// parseJson that also says why a text was refused, for warnings: the value,
// or nullopt and a one-line reason.
struct JsonParse {
  std::optional<Value> value;
  std::string error;
};
JsonParse parseJsonReporting(std::string_view text, const JsonLimits& limits = {});

// A byte string written as text with one code point per byte, and back; the
// reverse gives nullopt when the text holds a code point above U+00FF or is
// not valid UTF-8.
std::string bytesToCodePoints(std::string_view bytes);
std::optional<std::string> codePointsToBytes(std::string_view text);

// ---- CBOR ----

// Appends the CBOR form of a value: integers as major types 0/1, reals in the
// shortest of half, single and double precision that holds them exactly, text
// as text strings, byte strings as byte strings, lists as arrays, maps with
// their integer or text keys in insertion order, objects as their tagged form
// (nil when they do not travel). Raises ValueDepthError past the depth limit.
// An object whose form depends on its recipient (a card, which a view may not
// be allowed to see) has no form of its own and raises qd::Error here: a
// payload that may hold one is encoded with the writer of its recipient.
void encodeCbor(const Value& value, std::string& out);
std::string encodeCbor(const Value& value);
// Writes the tagged content of live objects for one recipient, in place of
// each object's own (Object::cborContent): a payload whose objects read
// differently per recipient is encoded with the recipient's writer.
class CborObjectWriter {
 public:
  virtual Value contentOf(const Object& object) const = 0;

 protected:
  ~CborObjectWriter() = default;
};
// The same encoding, every object's content written by `writer`.
void encodeCbor(const Value& value, std::string& out, const CborObjectWriter& writer);
std::string encodeCbor(const Value& value, const CborObjectWriter& writer);
// The writer of the encoder above, each object in its own form: for the
// framework's payloads and layers, which hold no recipient-dependent object
// of their own (one handed to them still raises).
const CborObjectWriter& ownFormWriter();
// For writers that stream a payload without building it as a value: the
// head of an item (major type 0 … 7 and its argument; an array or map head
// is followed by its items), and a text string.
void appendCborHead(std::string& out, uint8_t major, uint64_t n);
void appendCborText(std::string& out, std::string_view text);
void appendCborInt(std::string& out, int64_t n);
// Text known when the program is built: its bytes are checked to be ASCII
// by the compiler, so it is written without checking it again.
class CborAsciiText {
 public:
  consteval CborAsciiText(const char* text) : text_(text) {  // NOLINT: implicit from literals
    for (char c : text_) {
      if (static_cast<unsigned char>(c) >= 0x80) throw "CborAsciiText: not ASCII";
    }
  }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};
void appendCborAscii(std::string& out, CborAsciiText text);

// A byte buffer for an encoding that is sent and dropped: taken from a pool
// kept by the thread, given back with the room it grew to, so that a packet
// costs no allocation once the pool is warm. Each buffer out at the same
// time is a different one (a send inside a send, or another room's send
// while this room waits in the middle of one).
class EncodeBuffer {
 public:
  EncodeBuffer();
  ~EncodeBuffer();
  EncodeBuffer(const EncodeBuffer&) = delete;
  EncodeBuffer& operator=(const EncodeBuffer&) = delete;

  // Empty when lent.
  std::string& bytes() { return *bytes_; }

 private:
  std::unique_ptr<std::string> bytes_;
};

// Turns the content of a tagged item back into a live object of the
// receiving side (a room resolves card and player ids); nil when unknown.
using CborTagDecoder = std::function<Value(uint64_t tag, const Value& content)>;

// The tag decoders of one receiving context. Tags without a decoder decode to
// nil, as do unknown ids that a decoder cannot resolve.
class CborTagTable {
 public:
  void set(uint64_t tag, CborTagDecoder decoder) { decoders_[tag] = std::move(decoder); }
  const CborTagDecoder* find(uint64_t tag) const {
    auto it = decoders_.find(tag);
    return it == decoders_.end() ? nullptr : &it->second;
  }

 private:
  std::map<uint64_t, CborTagDecoder> decoders_;
};

struct CborLimits {
  int maxDepth = kMaxValueDepth;
  // Items (scalars, containers and their members) in one top-level item.
  size_t maxItems = 1u << 20;
  // Bytes of one top-level item.
  size_t maxBytes = 64u << 20;
};

struct CborDecodeOptions {
  const CborTagTable* tags = nullptr;
  CborLimits limits;
};

// Decodes exactly one CBOR item filling the whole input; nullopt when the
// bytes are malformed, truncated, followed by more bytes or past the limits.
// Undefined and unassigned simple values, unsupported map keys and tags
// without a decoder decode to nil (a map entry with an unsupported key is
// dropped); integers beyond 64 signed bits become reals. A text string that
// is not UTF-8 is refused.
std::optional<Value> decodeCbor(std::string_view bytes, const CborDecodeOptions& options = {});

// Reads a CBOR sequence item by item from a byte stream that arrives in
// pieces: feed what was read, then take items while next() has one.
class CborStreamReader {
 public:
  enum class Status { Item, NeedMore, Error };

  explicit CborStreamReader(CborDecodeOptions options = {});
  ~CborStreamReader();
  CborStreamReader(const CborStreamReader&) = delete;
  CborStreamReader& operator=(const CborStreamReader&) = delete;

  void feed(std::string_view bytes);
  // Item: *out holds the next item. NeedMore: the buffered bytes end inside
  // an item (or there are none). Error: the stream is malformed at the
  // current item; errorResynced() tells whether the reader could skip past it
  // (the bad item was delimited) so that next() can go on.
  Status next(Value* out);
  bool errorResynced() const { return resynced_; }
  // Why the last next() gave Error.
  std::string_view errorReason() const { return error_; }
  // Bytes received and not yet part of a returned or skipped item.
  size_t buffered() const;
  // The bytes of the item that next() returned last, for a reader that needs
  // more than the value keeps (an integer past 2^63 - 1); valid until the
  // next call of feed() or next().
  std::string_view lastItem() const;

 private:
  struct Builder;
  CborDecodeOptions options_;
  std::string buffer_;
  size_t offset_ = 0;
  size_t itemStart_ = 0;  // where the item in progress, or the last one, begins
  size_t needed_ = 0;     // buffer size below which next() cannot progress
  bool resynced_ = false;
  std::string_view error_;
  std::unique_ptr<Builder> builder_;
};

}  // namespace qd
