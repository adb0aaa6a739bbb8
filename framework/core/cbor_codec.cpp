// CBOR of values: a direct encoder, and an iterative decoder on libcbor's
// streaming parser that keeps its own frame stack (no recursion, so depth is
// bounded by a limit, never by the native stack).
#include <cbor.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/utf8.h"

namespace qd {

// ---- Encoding ----

namespace {

void writeHead(std::string& out, uint8_t major, uint64_t n) {
  const char mt = static_cast<char>(major << 5);
  if (n < 24) {
    out += static_cast<char>(mt | static_cast<char>(n));
    return;
  }
  // The longer heads go out in one append.
  char head[9];
  size_t len;
  if (n <= 0xFF) {
    head[0] = static_cast<char>(mt | 24);
    len = 2;
  } else if (n <= 0xFFFF) {
    head[0] = static_cast<char>(mt | 25);
    len = 3;
  } else if (n <= 0xFFFFFFFFu) {
    head[0] = static_cast<char>(mt | 26);
    len = 5;
  } else {
    head[0] = static_cast<char>(mt | 27);
    len = 9;
  }
  for (size_t i = 1; i < len; ++i) head[i] = static_cast<char>(n >> (8 * (len - 1 - i)));
  out.append(head, len);
}

void writeInt(std::string& out, int64_t i) {
  if (i >= 0) writeHead(out, 0, static_cast<uint64_t>(i));
  else writeHead(out, 1, static_cast<uint64_t>(-(i + 1)));
}

// Half-precision bits of a float that a half holds exactly.
std::optional<uint16_t> exactHalf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
  const int exp = static_cast<int>((bits >> 23) & 0xFF);
  const uint32_t mant = bits & 0x7FFFFF;
  if (exp == 0 && mant == 0) return sign;
  if (exp == 0) return std::nullopt;  // float subnormals are far below half range
  const int e = exp - 127;
  if (e >= -14 && e <= 15) {
    if (mant & 0x1FFF) return std::nullopt;
    return static_cast<uint16_t>(sign | ((e + 15) << 10) | (mant >> 13));
  }
  if (e >= -24 && e < -14) {
    const uint32_t full = mant | 0x800000;
    const int shift = -(e + 1);  // 14 .. 23
    if (full & ((1u << shift) - 1)) return std::nullopt;
    return static_cast<uint16_t>(sign | (full >> shift));
  }
  return std::nullopt;
}

void writeReal(std::string& out, double d) {
  if (std::isnan(d)) {
    out.append("\xF9\x7E\x00", 3);
    return;
  }
  if (std::isinf(d)) {
    out.append(d > 0 ? "\xF9\x7C\x00" : "\xF9\xFC\x00", 3);
    return;
  }
  const float f = static_cast<float>(d);
  if (static_cast<double>(f) == d) {
    if (std::optional<uint16_t> h = exactHalf(f)) {
      out += '\xF9';
      out += static_cast<char>(*h >> 8);
      out += static_cast<char>(*h);
      return;
    }
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    out += '\xFA';
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>(bits >> s);
    return;
  }
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  out += '\xFB';
  for (int s = 56; s >= 0; s -= 8) out += static_cast<char>(bits >> s);
}

// A text string must hold UTF-8: bad bytes are written as U+FFFD.
void writeText(std::string& out, std::string_view s) {
  if (utf8::isValid(s)) {
    writeHead(out, 3, s.size());
    out += s;
    return;
  }
  const std::string fixed = utf8::repaired(s);
  writeHead(out, 3, fixed.size());
  out += fixed;
}

void writeCbor(const Value& v, std::string& out, int depth, const CborObjectWriter* writer) {
  if (depth > kMaxValueDepth) throw ValueDepthError();
  switch (v.kind()) {
    case ValueKind::Nil: out += '\xF6'; break;
    case ValueKind::Bool: out += v.asBool() ? '\xF5' : '\xF4'; break;
    case ValueKind::Int: writeInt(out, v.asInt()); break;
    case ValueKind::Number:
      writeReal(out, v.asNumber());
      break;
    case ValueKind::Bytes: {
      const std::string& s = v.asText();
      writeHead(out, 2, s.size());
      out += s;
      break;
    }
    case ValueKind::Text:
      writeText(out, v.asText());
      break;
    case ValueKind::List: {
      const ValueList& l = v.asList();
      writeHead(out, 4, l.size());
      for (const Value& e : l) writeCbor(e, out, depth + 1, writer);
      break;
    }
    case ValueKind::Map: {
      const ValueMap& m = v.asMap();
      writeHead(out, 5, m.size());
      for (const auto& [k, e] : m) {
        if (k.isInt()) {
          writeInt(out, k.asInt());
        } else {
          writeText(out, k.asText());
        }
        writeCbor(e, out, depth + 1, writer);
      }
      break;
    }
    case ValueKind::Object: {
      const Object* o = v.asObject();
      const uint64_t tag = o->cborTag();
      if (tag == 0) {
        out += '\xF6';
      } else {
        writeHead(out, 6, tag);
        writeCbor(writer ? writer->contentOf(*o) : o->cborContent(), out, depth + 1, writer);
      }
      break;
    }
  }
}

}  // namespace

void encodeCbor(const Value& value, std::string& out) { writeCbor(value, out, 0, nullptr); }

void encodeCbor(const Value& value, std::string& out, const CborObjectWriter& writer) {
  writeCbor(value, out, 0, &writer);
}

std::string encodeCbor(const Value& value, const CborObjectWriter& writer) {
  std::string out;
  writeCbor(value, out, 0, &writer);
  return out;
}

const CborObjectWriter& ownFormWriter() {
  struct OwnForm final : CborObjectWriter {
    Value contentOf(const Object& object) const override { return object.cborContent(); }
  };
  static const OwnForm kOwnForm;
  return kOwnForm;
}

void appendCborHead(std::string& out, uint8_t major, uint64_t n) { writeHead(out, major, n); }

void appendCborText(std::string& out, std::string_view text) { writeText(out, text); }

void appendCborInt(std::string& out, int64_t n) { writeInt(out, n); }

void appendCborAscii(std::string& out, CborAsciiText text) {
  writeHead(out, 3, text.text().size());
  out += text.text();
}

namespace {

// The buffers not lent now. One grown past the cap is dropped when given
// back, so that one large encoding (a snapshot) does not stay held.
struct EncodeBufferPool {
  static constexpr size_t kMaxKept = 32;
  static constexpr size_t kMaxKeptBytes = 64 * 1024;
  std::vector<std::unique_ptr<std::string>> free;
};

EncodeBufferPool& encodeBufferPool() {
  thread_local EncodeBufferPool pool;
  return pool;
}

}  // namespace

EncodeBuffer::EncodeBuffer() {
  EncodeBufferPool& pool = encodeBufferPool();
  if (pool.free.empty()) {
    bytes_ = std::make_unique<std::string>();
  } else {
    bytes_ = std::move(pool.free.back());
    pool.free.pop_back();
  }
}

EncodeBuffer::~EncodeBuffer() {
  EncodeBufferPool& pool = encodeBufferPool();
  if (pool.free.size() >= EncodeBufferPool::kMaxKept ||
      bytes_->capacity() > EncodeBufferPool::kMaxKeptBytes)
    return;
  bytes_->clear();
  pool.free.push_back(std::move(bytes_));
}

std::string encodeCbor(const Value& value) {
  std::string out;
  writeCbor(value, out, 0, nullptr);
  return out;
}

// ---- Decoding ----

namespace {

enum class FrameKind : uint8_t { Array, Map, Tag, IndefArray, IndefMap, IndefBytes, IndefText };

struct Frame {
  FrameKind kind;
  uint64_t remaining = 0;  // members still expected (map: keys and values)
  Value container;
  uint64_t tag = 0;
  bool expectKey = true;
  std::optional<MapKey> key;
  std::string chunks;
  uint64_t unfilled = 0;  // reserved member slots not yet filled
};

// Receives libcbor's events for one top-level item, which may arrive over
// several calls: the frame stack carries the item from one to the next, so
// no byte is parsed twice. Nothing throws out of a callback: problems set a
// flag that the driving loop checks, and an allocation failure refuses the
// item.
struct Builder {
  const CborDecodeOptions* options = nullptr;
  std::vector<Frame> stack;
  bool inItem = false;  // an item is started and not finished
  bool done = false;
  bool malformed = false;   // not well-formed CBOR: the stream cannot go on
  bool refused = false;     // well-formed but refused (depth, item count,
                            // text that is not UTF-8, memory): skipped
  size_t items = 0;
  size_t itemBytes = 0;  // bytes of the current item consumed so far
  size_t available = 0;  // bytes at hand after the current head
  // Member slots reserved and not yet filled, over all open frames: each
  // needs one byte at least, so together they never exceed the bytes at hand.
  uint64_t outstanding = 0;
  Value result;

  void start() {
    stack.clear();
    done = malformed = refused = false;
    items = itemBytes = 0;
    outstanding = 0;
    result = Value();
    inItem = true;
  }

  bool skipping() const { return refused; }

  bool countItem() {
    if (++items > options->limits.maxItems) refused = true;
    return !refused;
  }

  void filled(Frame& f) {
    if (f.unfilled == 0) return;
    --f.unfilled;
    --outstanding;
  }

  void pop() {
    outstanding -= stack.back().unfilled;
    stack.pop_back();
  }

  // A finished item: attach it to the open frame, closing every frame that
  // it completes.
  void emit(Value v) {
    while (true) {
      if (stack.empty()) {
        result = std::move(v);
        done = true;
        return;
      }
      Frame& top = stack.back();
      switch (top.kind) {
        case FrameKind::IndefBytes:
        case FrameKind::IndefText:
          malformed = true;  // only string chunks may stand inside
          return;
        case FrameKind::Tag: {
          Value decoded;
          if (!skipping() && options->tags) {
            if (const CborTagDecoder* d = options->tags->find(top.tag)) {
              try {
                decoded = (*d)(top.tag, v);
              } catch (const std::exception&) {
                decoded = Value();
              }
            }
          }
          pop();
          v = std::move(decoded);
          continue;  // the tagged item is complete
        }
        case FrameKind::Array:
        case FrameKind::IndefArray:
          filled(top);
          if (!skipping()) top.container.asList().push_back(std::move(v));
          break;
        case FrameKind::Map:
        case FrameKind::IndefMap:
          filled(top);
          if (top.expectKey) {
            top.key.reset();
            if (v.isInt()) top.key.emplace(v.asInt());
            else if (v.isText()) top.key.emplace(v.asText());
            else if (v.isNumber() && std::floor(v.asNumber()) == v.asNumber() &&
                     std::fabs(v.asNumber()) < 9.2e18)
              top.key.emplace(static_cast<int64_t>(v.asNumber()));
            top.expectKey = false;
          } else {
            if (!skipping() && top.key) top.container.asMap().set(*top.key, std::move(v));
            top.expectKey = true;
          }
          break;
      }
      if (top.kind == FrameKind::Array || top.kind == FrameKind::Map) {
        if (--top.remaining == 0) {
          v = std::move(top.container);
          pop();
          continue;
        }
      }
      return;
    }
  }

  void scalar(Value v) {
    if (!countItem() && !skipping()) return;
    emit(std::move(v));
  }

  // Past the depth limit the item is refused, and the frames that delimit it
  // are still kept, up to a bound past which it counts as malformed.
  bool enter() {
    const int depth = static_cast<int>(stack.size());
    if (depth >= options->limits.maxDepth) refused = true;
    if (depth >= 4 * options->limits.maxDepth) malformed = true;
    return !malformed;
  }

  // Slots to reserve for a container declaring `count` members: no more than
  // the bytes at hand can fill together with what outer frames reserved, nor
  // than the item count leaves.
  uint64_t reserveFor(uint64_t count) const {
    const uint64_t bytes = available > outstanding ? available - outstanding : 0;
    const size_t maxItems = options->limits.maxItems;
    const uint64_t itemsLeft = items < maxItems ? maxItems - items : 0;
    return std::min({count, bytes, itemsLeft});
  }

  void open(FrameKind kind, uint64_t count) {
    countItem();
    const bool definite = kind == FrameKind::Array || kind == FrameKind::Map;
    if (definite && count == 0) {
      emit(kind == FrameKind::Array ? Value(ValueList()) : Value(ValueMap()));
      return;
    }
    if (!enter()) return;
    if (kind == FrameKind::Map && count > UINT64_MAX / 2) {
      malformed = true;
      return;
    }
    Frame f;
    f.kind = kind;
    f.remaining = kind == FrameKind::Map ? count * 2 : count;
    if (!skipping()) {
      if (kind == FrameKind::Array || kind == FrameKind::IndefArray) {
        ValueList l;
        f.unfilled = reserveFor(count);
        l.reserve(static_cast<size_t>(f.unfilled));
        f.container = Value(std::move(l));
      } else if (kind == FrameKind::Map || kind == FrameKind::IndefMap) {
        ValueMap m;
        const uint64_t pairs = reserveFor(count * 2) / 2;
        f.unfilled = pairs * 2;
        m.reserve(static_cast<size_t>(pairs));
        f.container = Value(std::move(m));
      }
    }
    outstanding += f.unfilled;
    stack.push_back(std::move(f));
  }

  void string(cbor_data data, size_t len, bool bytes) {
    const std::string_view s(reinterpret_cast<const char*>(data), len);
    // Text strings, and each chunk of an indefinite one, hold UTF-8.
    if (!bytes && !utf8::isValid(s)) refused = true;
    if (!stack.empty() &&
        (stack.back().kind == FrameKind::IndefBytes || stack.back().kind == FrameKind::IndefText)) {
      Frame& top = stack.back();
      if ((top.kind == FrameKind::IndefBytes) != bytes) {
        malformed = true;
        return;
      }
      if (!skipping()) top.chunks.append(s);
      return;
    }
    if (skipping()) {
      scalar(Value());
      return;
    }
    scalar(bytes ? Value::bytes(std::string(s)) : Value(std::string(s)));
  }

  void brk() {
    if (stack.empty()) {
      malformed = true;
      return;
    }
    Frame& top = stack.back();
    Value v;
    switch (top.kind) {
      case FrameKind::IndefArray: v = std::move(top.container); break;
      case FrameKind::IndefMap:
        if (!top.expectKey) {
          malformed = true;
          return;
        }
        v = std::move(top.container);
        break;
      case FrameKind::IndefBytes: v = Value::bytes(std::move(top.chunks)); break;
      case FrameKind::IndefText: v = Value(std::move(top.chunks)); break;
      default: malformed = true; return;
    }
    pop();
    emit(skipping() ? Value() : std::move(v));
  }

  void tag(uint64_t t) {
    countItem();
    if (!enter()) return;
    Frame f;
    f.kind = FrameKind::Tag;
    f.remaining = 1;
    f.tag = t;
    stack.push_back(std::move(f));
  }
};

// Runs one event; an allocation that fails refuses the item (which is then
// skipped without building anything) instead of leaving the decoder.
template <typename F>
void guarded(void* ctx, F&& event) {
  Builder& b = *static_cast<Builder*>(ctx);
  try {
    event(b);
  } catch (const std::bad_alloc&) {
    b.refused = true;
  } catch (const std::length_error&) {
    b.refused = true;
  }
}

void onUint8(void* c, uint8_t v) {
  guarded(c, [&](Builder& b) { b.scalar(Value(int64_t{v})); });
}
void onUint16(void* c, uint16_t v) {
  guarded(c, [&](Builder& b) { b.scalar(Value(int64_t{v})); });
}
void onUint32(void* c, uint32_t v) {
  guarded(c, [&](Builder& b) { b.scalar(Value(int64_t{v})); });
}
void onUint64(void* c, uint64_t v) {
  guarded(c, [&](Builder& b) {
    if (v > static_cast<uint64_t>(INT64_MAX))
      b.scalar(Value(static_cast<double>(v)));
    else
      b.scalar(Value(static_cast<int64_t>(v)));
  });
}
// A negative integer n arrives as -1 - n.
void onNeg8(void* c, uint8_t v) {
  guarded(c, [&](Builder& b) { b.scalar(Value(-1 - int64_t{v})); });
}
void onNeg16(void* c, uint16_t v) {
  guarded(c, [&](Builder& b) { b.scalar(Value(-1 - int64_t{v})); });
}
void onNeg32(void* c, uint32_t v) {
  guarded(c, [&](Builder& b) { b.scalar(Value(-1 - int64_t{v})); });
}
void onNeg64(void* c, uint64_t v) {
  guarded(c, [&](Builder& b) {
    if (v > static_cast<uint64_t>(INT64_MAX))
      b.scalar(Value(-1.0 - static_cast<double>(v)));
    else
      b.scalar(Value(-1 - static_cast<int64_t>(v)));
  });
}
void onBytes(void* c, cbor_data d, size_t n) {
  guarded(c, [&](Builder& b) { b.string(d, n, /*bytes=*/true); });
}
void onText(void* c, cbor_data d, size_t n) {
  guarded(c, [&](Builder& b) { b.string(d, n, /*bytes=*/false); });
}
void onBytesStart(void* c) {
  guarded(c, [](Builder& b) { b.open(FrameKind::IndefBytes, 0); });
}
void onTextStart(void* c) {
  guarded(c, [](Builder& b) { b.open(FrameKind::IndefText, 0); });
}
void onArray(void* c, size_t n) {
  guarded(c, [&](Builder& b) { b.open(FrameKind::Array, n); });
}
void onIndefArray(void* c) {
  guarded(c, [](Builder& b) { b.open(FrameKind::IndefArray, 0); });
}
void onMap(void* c, size_t n) {
  guarded(c, [&](Builder& b) { b.open(FrameKind::Map, n); });
}
void onIndefMap(void* c) {
  guarded(c, [](Builder& b) { b.open(FrameKind::IndefMap, 0); });
}
void onTag(void* c, uint64_t t) {
  guarded(c, [&](Builder& b) { b.tag(t); });
}
void onFloat(void* c, float f) {
  guarded(c, [&](Builder& b) { b.scalar(Value(static_cast<double>(f))); });
}
void onDouble(void* c, double d) {
  guarded(c, [&](Builder& b) { b.scalar(Value(d)); });
}
void onNil(void* c) {
  guarded(c, [](Builder& b) { b.scalar(Value()); });
}
void onBool(void* c, bool v) {
  guarded(c, [&](Builder& b) { b.scalar(Value(v)); });
}
void onBreak(void* c) {
  guarded(c, [](Builder& b) { b.brk(); });
}

const cbor_callbacks kCallbacks = [] {
  cbor_callbacks cb = cbor_empty_callbacks;
  cb.uint8 = onUint8;
  cb.uint16 = onUint16;
  cb.uint32 = onUint32;
  cb.uint64 = onUint64;
  cb.negint8 = onNeg8;
  cb.negint16 = onNeg16;
  cb.negint32 = onNeg32;
  cb.negint64 = onNeg64;
  cb.byte_string = onBytes;
  cb.byte_string_start = onBytesStart;
  cb.string = onText;
  cb.string_start = onTextStart;
  cb.array_start = onArray;
  cb.indef_array_start = onIndefArray;
  cb.map_start = onMap;
  cb.indef_map_start = onIndefMap;
  cb.tag = onTag;
  cb.float2 = onFloat;
  cb.float4 = onFloat;
  cb.float8 = onDouble;
  cb.undefined = onNil;
  cb.null = onNil;
  cb.boolean = onBool;
  cb.indef_break = onBreak;
  return cb;
}();

// The length that a definite byte or text string head at data[pos] declares,
// or nullopt for any other head or one not yet complete.
std::optional<uint64_t> declaredStringLength(std::string_view data, size_t pos) {
  const unsigned char head = static_cast<unsigned char>(data[pos]);
  const int major = head >> 5;
  const int info = head & 0x1F;
  if ((major != 2 && major != 3) || info > 27) return std::nullopt;
  if (info < 24) return info;
  const size_t size = size_t{1} << (info - 24);
  if (pos + 1 + size > data.size()) return std::nullopt;
  uint64_t n = 0;
  for (size_t i = 0; i < size; ++i) n = (n << 8) | static_cast<unsigned char>(data[pos + 1 + i]);
  return n;
}

enum class Step {
  Done,
  NeedMore,   // *needed: the buffer size at which the item can go on
  Refused,    // delimited and skipped
  StrayHead,  // the item's first head cannot start an item: skipped alone
  TooLong,    // longer than the byte limit
  Malformed,
};

// Decodes one item from data[pos...], or goes on with the item that an
// earlier call left unfinished; pos moves past every byte consumed.
Step decodeOne(Builder& b, std::string_view data, size_t& pos, size_t* needed) {
  if (!b.inItem) b.start();
  const size_t maxBytes = b.options->limits.maxBytes;
  while (!b.done) {
    if (b.itemBytes > maxBytes) {
      b.inItem = false;
      return Step::TooLong;
    }
    if (pos >= data.size()) {
      if (needed) *needed = pos + 1;
      return Step::NeedMore;
    }
    const bool first = b.itemBytes == 0;
    const unsigned char head = static_cast<unsigned char>(data[pos]);
    size_t read = 0;
    // Simple values other than false, true, null and undefined: libcbor has
    // no event for them, and they carry nothing a value can hold.
    if ((head >= 0xE0 && head <= 0xF3) || head == 0xF8) {
      read = head == 0xF8 ? 2 : 1;
      if (pos + read > data.size()) {
        if (needed) *needed = pos + read;
        return Step::NeedMore;
      }
      guarded(&b, [](Builder& builder) { builder.scalar(Value()); });
    } else {
      // A string longer than the limit is refused from its head alone,
      // before its length reaches any arithmetic.
      if (const std::optional<uint64_t> length = declaredStringLength(data, pos);
          length && *length > maxBytes - std::min(maxBytes, b.itemBytes)) {
        b.inItem = false;
        return Step::TooLong;
      }
      b.available = data.size() - pos;
      const cbor_decoder_result r = cbor_stream_decode(
          reinterpret_cast<cbor_data>(data.data() + pos), data.size() - pos, &kCallbacks, &b);
      if (r.status == CBOR_DECODER_NEDATA) {
        // The head and, for a definite string, its whole content. The sum
        // that libcbor reports wraps for a length near 2^64, so it is
        // compared with the limit before it is trusted.
        const size_t required = std::max<size_t>(r.required, 1);
        if (r.required > maxBytes || required > maxBytes - std::min(maxBytes, b.itemBytes)) {
          b.inItem = false;
          return Step::TooLong;
        }
        if (needed) *needed = pos + required;
        return Step::NeedMore;
      }
      if (r.status == CBOR_DECODER_ERROR || r.read == 0) {
        b.inItem = false;
        if (first) {
          pos += 1;
          return Step::StrayHead;
        }
        return Step::Malformed;
      }
      read = r.read;
    }
    pos += read;
    b.itemBytes += read;
    if (b.malformed) {
      b.inItem = false;
      return first && b.stack.empty() ? Step::StrayHead : Step::Malformed;
    }
  }
  b.inItem = false;
  return b.refused ? Step::Refused : Step::Done;
}

}  // namespace

std::optional<Value> decodeCbor(std::string_view bytes, const CborDecodeOptions& options) {
  Builder b;
  b.options = &options;
  size_t pos = 0;
  if (decodeOne(b, bytes, pos, nullptr) != Step::Done || pos != bytes.size()) return std::nullopt;
  return std::move(b.result);
}

struct CborStreamReader::Builder : qd::Builder {};

CborStreamReader::CborStreamReader(CborDecodeOptions options)
    : options_(std::move(options)), builder_(std::make_unique<Builder>()) {
  builder_->options = &options_;
}

CborStreamReader::~CborStreamReader() = default;

void CborStreamReader::feed(std::string_view bytes) {
  // Drop what was consumed before the buffer grows, except the bytes of the
  // item in progress, which lastItem() gives once it is complete (the frame
  // limit bounds them).
  const size_t consumed = builder_->inItem ? itemStart_ : offset_;
  if (consumed > 0 && consumed * 2 >= buffer_.size()) {
    buffer_.erase(0, consumed);
    needed_ -= std::min(needed_, consumed);
    offset_ -= consumed;
    itemStart_ -= std::min(itemStart_, consumed);
  }
  buffer_.append(bytes);
}

std::string_view CborStreamReader::lastItem() const {
  return std::string_view(buffer_).substr(itemStart_, offset_ - itemStart_);
}

size_t CborStreamReader::buffered() const {
  return buffer_.size() - offset_ + (builder_->inItem ? builder_->itemBytes : 0);
}

CborStreamReader::Status CborStreamReader::next(Value* out) {
  resynced_ = false;
  error_ = {};
  if (buffer_.size() < needed_) return Status::NeedMore;
  if (!builder_->inItem) itemStart_ = offset_;
  size_t needed = 0;
  const Step step = decodeOne(*builder_, buffer_, offset_, &needed);
  needed_ = step == Step::NeedMore ? needed : 0;
  switch (step) {
    case Step::Done:
      *out = std::move(builder_->result);
      return Status::Item;
    case Step::NeedMore:
      return Status::NeedMore;
    case Step::Refused:
      // Well-formed but refused: skipped, the next item follows.
      resynced_ = true;
      error_ = "CBOR item refused (too deep, too many items or text not UTF-8)";
      return Status::Error;
    case Step::StrayHead:
      resynced_ = true;
      error_ = "CBOR byte that cannot start an item";
      return Status::Error;
    case Step::TooLong:
      // It cannot be skipped without reading all of it, so the stream is
      // lost.
      error_ = "CBOR item longer than the limit";
      return Status::Error;
    case Step::Malformed:
      error_ = "malformed CBOR item";
      return Status::Error;
  }
  return Status::Error;
}

}  // namespace qd
