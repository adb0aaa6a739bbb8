// JSON text of values: a direct single-line writer, and a bounded SAX reader
// that builds values without an intermediate document.
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "framework/core/codec.h"
#include "framework/core/utf8.h"

namespace qd {

namespace {

// Appends the text as a quoted JSON string. Well-formed characters beyond ASCII are copied as they
// are, not escaped, so the output stays UTF-8.
void writeEscaped(std::string& out, std::string_view s) {
  out += '"';
  size_t pos = 0;
  while (pos < s.size()) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could be negative, miss the
    // test below and be taken for control characters.
    const unsigned char c = static_cast<unsigned char>(s[pos]);
    if (c >= 0x80) {
      char32_t cp;
      size_t n = utf8::decode(s, pos, &cp);
      if (n == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
        // Advancing by a single byte lets decoding pick up again at the next valid character and
        // guarantees that the loop ends.
        ++pos;
      } else {
        out.append(s.substr(pos, n));
        pos += n;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) out += fmt::format("\\u{:04x}", c);
        else out += static_cast<char>(c);
    }
    ++pos;
  }
  out += '"';
}

void writeNumber(std::string& out, double d) {
  // JSON has no notation for NaN or infinity, so these come back as nil and not as a number.
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  // The search below must cover this number alone. After "[1.5," the earlier point would otherwise
  // hide that a following 2.0 was written as "2" and still needs its ".0".
  size_t start = out.size();
  fmt::format_to(std::back_inserter(out), "{}", d);
  // Keep reals recognisable as reals: "1" would read back as an integer.
  if (out.find_first_of(".eE", start) == std::string::npos) out += ".0";
}

void writeJson(const Value& v, std::string& out, int depth) {
  // The outermost value has depth 0 and each container adds one. The test comes before the switch,
  // so a scalar nested too deep throws as well.
  if (depth > kMaxValueDepth) throw ValueDepthError();
  switch (v.kind()) {
    case ValueKind::Nil:
    case ValueKind::Object: out += "null"; break;
    case ValueKind::Bool: out += v.asBool() ? "true" : "false"; break;
    case ValueKind::Int: fmt::format_to(std::back_inserter(out), "{}", v.asInt()); break;
    case ValueKind::Number: writeNumber(out, v.asNumber()); break;
    case ValueKind::Text: writeEscaped(out, v.asText()); break;
    // Raw bytes need not be UTF-8, so each is written as the code point of the same number. The
    // result is an ordinary JSON string, and a reader has to call codePointsToBytes to get the
    // bytes back.
    case ValueKind::Bytes: writeEscaped(out, bytesToCodePoints(v.asText())); break;
    case ValueKind::List: {
      out += '[';
      bool first = true;
      for (const Value& e : v.asList()) {
        if (!first) out += ',';
        first = false;
        writeJson(e, out, depth + 1);
      }
      out += ']';
      break;
    }
    case ValueKind::Map: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : v.asMap()) {
        if (!first) out += ',';
        first = false;
        // JSON object names must be strings, so the integer key 3 is written as "3".
        if (k.isInt()) {
          out += '"';
          fmt::format_to(std::back_inserter(out), "{}", k.asInt());
          out += '"';
        } else {
          writeEscaped(out, k.asText());
        }
        out += ':';
        writeJson(e, out, depth + 1);
      }
      out += '}';
      break;
    }
  }
}

// Builds a value from SAX events; refuses input nested deeper than the limit.
class ValueSax : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit ValueSax(const JsonLimits& limits)
      : maxDepth_(limits.maxDepth), maxItems_(limits.maxItems) {}

  // Returning false from an event stops the parser, so counting comes first and a value over the
  // limit is never stored.
  bool null() override { return counted() && put(Value()); }
  bool boolean(bool b) override { return counted() && put(Value(b)); }
  bool number_integer(number_integer_t i) override { return counted() && put(Value(int64_t{i})); }
  bool number_unsigned(number_unsigned_t u) override {
    if (!counted()) return false;
    // Integers above INT64_MAX don't fit the signed type and become doubles, which may round them:
    // 9223372036854775809 turns into 9223372036854775808.
    if (u > static_cast<uint64_t>(INT64_MAX)) return put(Value(static_cast<double>(u)));
    return put(Value(static_cast<int64_t>(u)));
  }
  bool number_float(number_float_t d, const string_t&) override {
    return counted() && put(Value(d));
  }
  bool string(string_t& s) override { return counted() && put(Value(std::move(s))); }
  bool binary(binary_t&) override { return counted() && put(Value()); }

  bool start_object(std::size_t) override { return open(Value(ValueMap())); }
  bool key(string_t& k) override {
    // The name waits here until its value is complete. Each open container has its own slot, so
    // names inside a nested object don't overwrite it.
    keys_.back() = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value(ValueList())); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = e.what();
    return false;
  }

  Value result;
  // Why parsing stopped; empty while it goes on.
  std::string error;

 private:
  bool counted() {
    // Containers count as well as scalars, while object names don't: [1,[2]] counts as 4.
    if (++items_ <= maxItems_) return true;
    error = fmt::format("more than {} values", maxItems_);
    return false;
  }
  bool put(Value v) {
    // With no container open, the value is the whole document.
    if (stack_.empty()) {
      result = std::move(v);
      return true;
    }
    Value& top = stack_.back();
    if (top.isList()) top.asList().push_back(std::move(v));
    else top.asMap().set(MapKey(keys_.back()), std::move(v));
    return true;
  }
  bool open(Value container) {
    if (!counted()) return false;
    // The stack holds the containers already open, so with maxDepth_ 2 the text [[1]] passes and
    // the third bracket of [[[1]]] is refused.
    if (static_cast<int>(stack_.size()) >= maxDepth_) {
      error = fmt::format("nested deeper than {} levels", maxDepth_);
      return false;
    }
    stack_.push_back(std::move(container));
    keys_.emplace_back();
    return true;
  }
  bool close() {
    // The finished container must leave both stacks before put runs, so that put sees its parent.
    // In {"a":[1]} the list is then stored under "a" in the object.
    Value done = std::move(stack_.back());
    stack_.pop_back();
    keys_.pop_back();
    return put(std::move(done));
  }

  int maxDepth_;
  size_t maxItems_;
  size_t items_ = 0;
  std::vector<Value> stack_;
  // Grows and shrinks together with stack_; a list's slot stays unused.
  std::vector<std::string> keys_;
};

}  // namespace

std::string toJson(const Value& value) {
  std::string out;
  writeJson(value, out, 0);
  return out;
}

std::optional<Value> parseJson(std::string_view text, const JsonLimits& limits) {
  return parseJsonReporting(text, limits).value;
}

JsonParse parseJsonReporting(std::string_view text, const JsonLimits& limits) {
  // Checked before any parsing, so an overlong text costs no work.
  if (text.size() > limits.maxBytes) {
    return {std::nullopt, fmt::format("text longer than {} bytes", limits.maxBytes)};
  }
  ValueSax sax(limits);
  try {
    // The parser also fails on text after the first complete value. The result may be filled by
    // then, but it is dropped and no value is returned.
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &sax)) {
      return {std::nullopt, sax.error.empty() ? std::string("not JSON") : std::move(sax.error)};
    }
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
  return {std::move(sax.result), {}};
}

std::string bytesToCodePoints(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  // The unsigned loop variable keeps each code point within 0 to 0xFF. Byte 0xE9 becomes U+00E9,
  // which takes two bytes in UTF-8.
  for (unsigned char c : bytes) utf8::append(out, c);
  return out;
}

std::optional<std::string> codePointsToBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp;
    size_t n = utf8::decode(text, pos, &cp);
    // One malformed sequence or one character above U+00FF refuses the whole text, so no partial
    // bytes are returned. An empty text gives empty bytes, not nullopt.
    if (n == 0 || cp > 0xFF) return std::nullopt;
    out += static_cast<char>(cp);
    pos += n;
  }
  return out;
}

}  // namespace qd
