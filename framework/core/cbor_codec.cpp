// CBOR of values: a direct encoder, and an iterative decoder on libcbor's
// streaming parser that keeps its own frame stack (no recursion, so depth is
// bounded by a limit, never by the native stack).
#include <cbor.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/core/codec.h"

namespace qd {

// ---- Encoding ----

namespace {

void writeHead(std::string& out, uint8_t major, uint64_t n) {
  const char mt = static_cast<char>(major << 5);
  if (n < 24) {
    out += static_cast<char>(mt | static_cast<char>(n));
  } else if (n <= 0xFF) {
    out += static_cast<char>(mt | 24);
    out += static_cast<char>(n);
  } else if (n <= 0xFFFF) {
    out += static_cast<char>(mt | 25);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n);
  } else if (n <= 0xFFFFFFFFu) {
    out += static_cast<char>(mt | 26);
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>(n >> s);
  } else {
    out += static_cast<char>(mt | 27);
    for (int s = 56; s >= 0; s -= 8) out += static_cast<char>(n >> s);
  }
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

void writeCbor(const Value& v, std::string& out, int depth) {
  if (depth > kMaxValueDepth) throw ValueDepthError();
  switch (v.kind()) {
    case ValueKind::Nil: out += '\xF6'; break;
    case ValueKind::Bool: out += v.asBool() ? '\xF5' : '\xF4'; break;
    case ValueKind::Int: writeInt(out, v.asInt()); break;
    case ValueKind::Number: writeReal(out, v.asNumber()); break;
    case ValueKind::Text:
    case ValueKind::Bytes: {
      const std::string& s = v.asText();
      writeHead(out, v.isBytes() ? 2 : 3, s.size());
      out += s;
      break;
    }
    case ValueKind::List: {
      const ValueList& l = v.asList();
      writeHead(out, 4, l.size());
      for (const Value& e : l) writeCbor(e, out, depth + 1);
      break;
    }
    case ValueKind::Map: {
      const ValueMap& m = v.asMap();
      writeHead(out, 5, m.size());
      for (const auto& [k, e] : m) {
        if (k.isInt()) {
          writeInt(out, k.asInt());
        } else {
          writeHead(out, 3, k.asText().size());
          out += k.asText();
        }
        writeCbor(e, out, depth + 1);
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
        writeCbor(o->cborContent(), out, depth + 1);
      }
      break;
    }
  }
}

}  // namespace

void encodeCbor(const Value& value, std::string& out) { writeCbor(value, out, 0); }

std::string encodeCbor(const Value& value) {
  std::string out;
  writeCbor(value, out, 0);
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
  bool keyValid = false;
  std::optional<MapKey> key;
  std::string chunks;
};

// Receives libcbor's events for one top-level item. Nothing throws out of a
// callback: problems set a flag that the driving loop checks.
struct Builder {
  const CborDecodeOptions* options = nullptr;
  std::vector<Frame> stack;
  bool done = false;
  bool malformed = false;   // not well-formed CBOR: the stream cannot go on
  bool overLimit = false;   // well-formed but refused (depth, item count)
  size_t items = 0;
  size_t remainingBytes = 0;  // bytes left in the input, to bound reserve()
  Value result;

  void reset() {
    stack.clear();
    done = malformed = overLimit = false;
    items = 0;
    result = Value();
  }

  bool skipping() const { return overLimit; }

  bool countItem() {
    if (++items > options->limits.maxItems) overLimit = true;
    return !overLimit;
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
          stack.pop_back();
          v = std::move(decoded);
          continue;  // the tagged item is complete
        }
        case FrameKind::Array:
        case FrameKind::IndefArray:
          if (!skipping()) top.container.asList().push_back(std::move(v));
          break;
        case FrameKind::Map:
        case FrameKind::IndefMap:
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
          stack.pop_back();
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

  void open(FrameKind kind, uint64_t count) {
    countItem();
    const bool definite = kind == FrameKind::Array || kind == FrameKind::Map;
    if (definite && count == 0) {
      emit(kind == FrameKind::Array ? Value(ValueList()) : Value(ValueMap()));
      return;
    }
    if (static_cast<int>(stack.size()) >= options->limits.maxDepth) overLimit = true;
    Frame f;
    f.kind = kind;
    f.remaining = kind == FrameKind::Map ? count * 2 : count;
    if (kind == FrameKind::Map && count > UINT64_MAX / 2) {
      malformed = true;
      return;
    }
    if (!skipping()) {
      if (kind == FrameKind::Array || kind == FrameKind::IndefArray) {
        ValueList l;
        l.reserve(static_cast<size_t>(std::min<uint64_t>(count, remainingBytes)));
        f.container = Value(std::move(l));
      } else if (kind == FrameKind::Map || kind == FrameKind::IndefMap) {
        ValueMap m;
        m.reserve(static_cast<size_t>(std::min<uint64_t>(count, remainingBytes / 2)));
        f.container = Value(std::move(m));
      }
    }
    stack.push_back(std::move(f));
  }

  void string(cbor_data data, size_t len, bool bytes) {
    if (!stack.empty() &&
        (stack.back().kind == FrameKind::IndefBytes || stack.back().kind == FrameKind::IndefText)) {
      Frame& top = stack.back();
      if ((top.kind == FrameKind::IndefBytes) != bytes) {
        malformed = true;
        return;
      }
      if (!skipping()) top.chunks.append(reinterpret_cast<const char*>(data), len);
      return;
    }
    std::string s(reinterpret_cast<const char*>(data), len);
    scalar(bytes ? Value::bytes(std::move(s)) : Value(std::move(s)));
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
    stack.pop_back();
    emit(skipping() ? Value() : std::move(v));
  }
};

Builder& self(void* ctx) { return *static_cast<Builder*>(ctx); }

void onUint8(void* c, uint8_t v) { self(c).scalar(Value(int64_t{v})); }
void onUint16(void* c, uint16_t v) { self(c).scalar(Value(int64_t{v})); }
void onUint32(void* c, uint32_t v) { self(c).scalar(Value(int64_t{v})); }
void onUint64(void* c, uint64_t v) {
  if (v > static_cast<uint64_t>(INT64_MAX)) self(c).scalar(Value(static_cast<double>(v)));
  else self(c).scalar(Value(static_cast<int64_t>(v)));
}
// A negative integer n arrives as -1 - n.
void onNeg8(void* c, uint8_t v) { self(c).scalar(Value(-1 - int64_t{v})); }
void onNeg16(void* c, uint16_t v) { self(c).scalar(Value(-1 - int64_t{v})); }
void onNeg32(void* c, uint32_t v) { self(c).scalar(Value(-1 - int64_t{v})); }
void onNeg64(void* c, uint64_t v) {
  if (v > static_cast<uint64_t>(INT64_MAX)) self(c).scalar(Value(-1.0 - static_cast<double>(v)));
  else self(c).scalar(Value(-1 - static_cast<int64_t>(v)));
}
void onBytes(void* c, cbor_data d, size_t n) { self(c).string(d, n, /*bytes=*/true); }
void onText(void* c, cbor_data d, size_t n) { self(c).string(d, n, /*bytes=*/false); }
void onBytesStart(void* c) { self(c).open(FrameKind::IndefBytes, 0); }
void onTextStart(void* c) { self(c).open(FrameKind::IndefText, 0); }
void onArray(void* c, size_t n) { self(c).open(FrameKind::Array, n); }
void onIndefArray(void* c) { self(c).open(FrameKind::IndefArray, 0); }
void onMap(void* c, size_t n) { self(c).open(FrameKind::Map, n); }
void onIndefMap(void* c) { self(c).open(FrameKind::IndefMap, 0); }
void onTag(void* c, uint64_t tag) {
  Builder& b = self(c);
  b.countItem();
  if (static_cast<int>(b.stack.size()) >= b.options->limits.maxDepth) b.overLimit = true;
  Frame f;
  f.kind = FrameKind::Tag;
  f.remaining = 1;
  f.tag = tag;
  b.stack.push_back(std::move(f));
}
void onFloat(void* c, float f) { self(c).scalar(Value(static_cast<double>(f))); }
void onDouble(void* c, double d) { self(c).scalar(Value(d)); }
void onNil(void* c) { self(c).scalar(Value()); }
void onBool(void* c, bool b) { self(c).scalar(Value(b)); }
void onBreak(void* c) { self(c).brk(); }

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

enum class Step { Done, NeedMore, Malformed, OverLimit };

// Decodes one item from data[pos...]; on Done, pos is past the item.
Step decodeOne(Builder& b, std::string_view data, size_t& pos, size_t* needed) {
  b.reset();
  const size_t start = pos;
  size_t at = pos;
  while (!b.done) {
    if (at - start > b.options->limits.maxBytes) return Step::Malformed;
    if (at >= data.size()) {
      if (needed) *needed = at + 1;
      return Step::NeedMore;
    }
    const unsigned char head = static_cast<unsigned char>(data[at]);
    // Simple values other than false, true, null and undefined: libcbor has
    // no event for them, and they carry nothing a value can hold.
    if ((head >= 0xE0 && head <= 0xF3) || head == 0xF8) {
      const size_t len = head == 0xF8 ? 2 : 1;
      if (at + len > data.size()) {
        if (needed) *needed = at + len;
        return Step::NeedMore;
      }
      at += len;
      b.scalar(Value());
    } else {
      b.remainingBytes = data.size() - at;
      cbor_decoder_result r = cbor_stream_decode(
          reinterpret_cast<cbor_data>(data.data() + at), data.size() - at, &kCallbacks, &b);
      if (r.status == CBOR_DECODER_NEDATA) {
        if (needed) *needed = at + std::max<size_t>(r.required, 1);
        return Step::NeedMore;
      }
      if (r.status == CBOR_DECODER_ERROR || r.read == 0) return Step::Malformed;
      at += r.read;
    }
    if (b.malformed) return Step::Malformed;
  }
  pos = at;
  return b.overLimit ? Step::OverLimit : Step::Done;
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
  // Drop what earlier items consumed before the buffer grows.
  if (offset_ > 0 && offset_ * 2 >= buffer_.size()) {
    buffer_.erase(0, offset_);
    needed_ -= std::min(needed_, offset_);
    offset_ = 0;
  }
  buffer_.append(bytes);
}

CborStreamReader::Status CborStreamReader::next(Value* out) {
  resynced_ = false;
  if (buffer_.size() < needed_) return Status::NeedMore;
  size_t pos = offset_;
  size_t needed = 0;
  switch (decodeOne(*builder_, buffer_, pos, &needed)) {
    case Step::Done:
      offset_ = pos;
      needed_ = 0;
      *out = std::move(builder_->result);
      return Status::Item;
    case Step::NeedMore:
      needed_ = needed;
      if (needed_ - offset_ > options_.limits.maxBytes) {
        // An item larger than the limit: it cannot be skipped without
        // buffering it, so the stream is lost.
        return Status::Error;
      }
      return Status::NeedMore;
    case Step::OverLimit:
      // Well-formed but refused: skip it and go on with the next item.
      offset_ = pos;
      needed_ = 0;
      resynced_ = true;
      return Status::Error;
    case Step::Malformed:
      return Status::Error;
  }
  return Status::Error;
}

}  // namespace qd
