// Random legal replies for the soak's fuzz seat. A request with a request
// handler is answered on the emulated request screen the computer players
// use: random enabled skill buttons, widget values, cards, special uses and
// targets are clicked, and OK is pressed once it is enabled; the other
// requests get a random choice among what they offered.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qd {
class Room;
class Player;
class Value;
}  // namespace qd

namespace qd::soak {

class LegalReplier {
 public:
  explicit LegalReplier(uint64_t seed) : rng_(seed) {}

  // The encoded reply of seat `seatId` to the room's current request,
  // `command`; none when the room is not asking the seat or the command is
  // one it does not know how to answer.
  std::optional<std::string> reply(Room& room, int64_t seatId, std::string_view command);
  // The seat's next reply is not one of ours.
  void replyElsewhere() { pending_.reset(); }
  // Reads a server log line: a refusal of the reply we gave is a fault of
  // the screen or of the validator, and is kept with the request and reply.
  void noteLog(std::string_view line);
  const std::vector<std::string>& refusals() const { return refusals_; }

 private:
  std::optional<Value> legalReply(Room& room, int64_t seatId, std::string_view command);
  Value handlerReply(Room& room, Player& player, std::string_view command, const Value& payload);
  Value offeredChoice(Room& room, std::string_view command, const Value& payload);

  int64_t pick(int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng_);
  }
  bool oneIn(int64_t n) { return pick(1, n) == 1; }

  std::mt19937_64 rng_;
  // The seat and what it was asked and gave, while its reply is out.
  struct Given {
    int64_t seat;
    std::string command;
    std::string reply;
  };
  std::optional<Given> pending_;
  std::vector<std::string> refusals_;
};

}  // namespace qd::soak
