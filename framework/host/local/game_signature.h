// A fingerprint of what games did: a 64-bit FNV-1a over every server log
// line and every packet sent (recipient, command, payload bytes), one
// separator byte after each item. Only bytes the games produce go in, so
// two runs of the same seeded games agree on any machine and build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qd {

class GameSignature {
 public:
  void addLogLine(std::string_view line) {
    feed(line);
    end();
  }
  // `recipient` is the connection's id; `request` tells requests from
  // notifications, as the connection sees them apart.
  void addPacket(int recipient, bool request, std::string_view command,
                 std::string_view payload) {
    feedNumber(static_cast<uint64_t>(static_cast<int64_t>(recipient)));
    byte(request ? 'R' : 'N');
    feed(command);
    byte(0);
    feed(payload);
    end();
  }
  uint64_t value() const { return hash_; }
  // The value as 16 lowercase hex digits.
  std::string hex() const;

 private:
  static constexpr uint64_t kOffset = 14695981039346656037ull;
  static constexpr uint64_t kPrime = 1099511628211ull;
  // After each item, so that moving bytes between items changes the value.
  static constexpr unsigned char kSeparator = 0xff;

  void byte(unsigned char b) { hash_ = (hash_ ^ b) * kPrime; }
  void feed(std::string_view bytes) {
    for (char c : bytes) byte(static_cast<unsigned char>(c));
  }
  void feedNumber(uint64_t n) {
    for (int i = 0; i < 8; ++i) byte(static_cast<unsigned char>(n >> (8 * i)));
  }
  void end() { byte(kSeparator); }

  uint64_t hash_ = kOffset;
};

inline std::string GameSignature::hex() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 0; i < 16; ++i) out[15 - i] = kDigits[(hash_ >> (4 * i)) & 0xf];
  return out;
}

}  // namespace qd
