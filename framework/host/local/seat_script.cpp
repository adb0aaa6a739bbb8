// Reading the reply file of scripted seats.
#include "framework/host/local/seat_script.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

#include "framework/core/codec.h"

namespace qd {

namespace {
// A seat id written in decimal digits only.
std::optional<int64_t> seatNumber(std::string_view text) {
  int64_t n = 0;
  const char* end = text.data() + text.size();
  // from_chars would accept a leading minus sign, so the first character is checked here.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  auto [ptr, ec] = std::from_chars(text.data(), end, n);
  // Refuses trailing characters, as in "3x", and numbers too large for 64 bits; leading zeros
  // pass, so "03" is seat 3.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return n;
}
}  // namespace

// Stops at the first problem and returns its message, so a caller gets either every seat's script
// or none. An empty JSON object is valid and gives no scripts.
std::variant<SeatScripts, std::string> parseSeatScripts(std::string_view text, int seats) {
  JsonParse parsed = parseJsonReporting(text);
  if (!parsed.value) return fmt::format("the script is not JSON: {}", parsed.error);
  const Value& doc = *parsed.value;
  if (!doc.isMap()) return std::string("the script is not a JSON object of seats");
  SeatScripts scripts;
  for (const auto& [key, entries] : doc.asMap()) {
    const std::string name = key.toString();
    const std::optional<int64_t> seat =
        key.isText() ? seatNumber(key.asText()) : std::optional<int64_t>(key.asInt());
    // The upper bound also makes the later narrowing to int lossless.
    if (!seat || *seat < 1 || *seat > seats) {
      return fmt::format("the script names seat \"{}\", which a game of {} seats has not", name,
                         seats);
    }
    if (!entries.isList()) return fmt::format("the script of seat {} is not a list", *seat);
    // Creates the seat's script even for an empty list, so that seat is still listed as scripted.
    // Keys such as "1" and "01" lead to the same seat, and their entries are appended to one
    // script.
    std::deque<ScriptEntry>& script = scripts[static_cast<int>(*seat)];
    int index = 0;
    for (const Value& entry : entries.asList()) {
      ++index;
      const Value command = entry.isMap() ? entry.get("command") : Value();
      // Tests that the key is present, whatever its value, since a reply may be any JSON.
      const bool hasReply = entry.isMap() && entry.asMap().contains("reply");
      if (!command.isText() || command.asText().empty() || !hasReply) {
        return fmt::format(
            "entry {} of seat {} is not an object with a \"command\" text and a \"reply\"",
            index, *seat);
      }
      script.push_back({command.asText(), encodeCbor(entry.get("reply"))});
    }
  }
  return scripts;
}

}  // namespace qd
