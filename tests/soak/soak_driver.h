// Seeded robot games over the whole registry on the local host, with a
// checker run after every packet and after every game event's end. The
// test suites and the robot_soak program share it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"
#include "tests/soak/coverage.h"

namespace qd {
class Engine;
class Room;
}

namespace qd::soak {

// The checks a game runs; each failure names its check.
enum class Check : uint32_t {
  CardPlaces = 1u << 0,  // every real card in one place, records agree
  HpBounds = 1u << 1,    // hp <= maxHp; below 1 only while dying
  Requests = 1u << 2,    // none pending at game over, event stack empty
  AiReplies = 1u << 3,   // no computer-player reply refused by a validator
  CardIds = 1u << 4,     // no card id reaches a view that may not see it
  Snapshots = 1u << 5,   // snapshot encode, decode, encode gives the same bytes
  NoCriticals = 1u << 6, // nothing in the game logs at critical level
  // A client on every seat's connection: its counts equal the server's,
  // each real id it names is really there, and it names every card of its
  // own hand.
  Mirror = 1u << 7,
  // At a few event ends a seat reconnects; its client's copy after the
  // "Reconnect" summary equals its copy before. Needs Mirror.
  Reconnect = 1u << 8,
  // An outside observer joins in the middle of the game; from then on its
  // client agrees with the server's public state.
  LateObserver = 1u << 9,
  // Each card use, as it is announced, aims at the players its card's
  // target rule allows (tests/soak/card_rules_check.h).
  CardRules = 1u << 10,
};
using Checks = uint32_t;
constexpr Checks operator|(Check a, Check b) {
  return static_cast<Checks>(a) | static_cast<Checks>(b);
}
constexpr Checks operator|(Checks a, Check b) { return a | static_cast<Checks>(b); }
constexpr bool has(Checks set, Check c) { return (set & static_cast<Checks>(c)) != 0; }

// One game to play.
struct SoakGame {
  std::string mode;
  int seats = 2;
  int64_t seed = 1;
  // Luck cards on (the luck time of the settings form).
  bool luck = false;
  // The seat whose client follows the game; an outside observer when absent.
  std::optional<int> view{};
  // With the outside observer: "enableObserverViewCard".
  bool observerSeesCards = false;
  // The seat that answers every request with a random bounded value or,
  // as often, a random legal reply.
  std::optional<int> fuzzSeat{};
  // The lord plays this general (the host's quick-start preset) and, with
  // no fuzzSeat, is the fuzzed seat: every seat is scripted so that the
  // lord's can be, and the others' requests are left to their computer
  // players.
  std::optional<std::string> lordGeneral{};
  // With lordGeneral: equipment the lord starts the game with in play.
  std::string lordEquip{};
  // Every connection is sent every card id.
  bool fullView = false;
  // The role mode's options on: the settings' "_mode" page, nil for none.
  Value modeSettings{};
  // Run before the checks of each step (for tests of the checker itself).
  std::function<void(Room& room, int64_t step)> beforeCheck{};
};

struct SoakOptions {
  int games = 0;
  int64_t seed = 1;
  // Empty: every registered mode, every seat count it allows.
  std::vector<std::string> modes{};
  std::vector<int> seats{};
};

// The games of a run: every listed mode at every listed seat count in turn,
// so that the first (modes x seats) games cover each pair once; the seeds
// count up from options.seed, and with them the generals each seat is
// offered (a game is what `quendrel play` plays from its seed, so its
// replay command plays it again); luck cards, the observer's sight and the
// client's seat vary with the seed. At least one game per pair, whatever
// options.games says.
std::vector<SoakGame> planSoak(const Engine& engine, const SoakOptions& options);

struct SoakFailure {
  std::string check;
  // The checker's count of packets and event ends so far.
  int64_t step = 0;
  // What was checked when it failed: the packet (command, recipient) or the
  // event that ended, and the card where one is at fault.
  std::string detail;
};

struct SoakResult {
  bool finished = false;
  std::string error;
  std::string winners;
  std::vector<SoakFailure> failures;
  // Over every server log line and every packet, in order.
  std::string signature;
  // Over the server log lines alone.
  std::string logSignature;
  // The generals (and deputies) in play at game over.
  std::vector<std::string> generals;
  // The seats at the end: general, hp, maxHp, dead, one text per seat.
  std::vector<std::string> seatsAtEnd;
  int64_t steps = 0;
  int64_t packets = 0;
  int64_t events = 0;
  int64_t snapshots = 0;
  int64_t fuzzReplies = 0;
  // Seat clients compared with the server.
  int64_t mirrorChecks = 0;
  int64_t reconnects = 0;
  // Event ends at which the late observer was compared with the server.
  int64_t lateObserverChecks = 0;
  // What took effect in the game.
  Coverage coverage;
  // Card uses judged by the card-rules check, those that broke their rule,
  // and the uses under each rule.
  int64_t cardUses = 0;
  int64_t cardRuleFaults = 0;
  std::map<std::string, int64_t> cardUsesByRule{};
};

// "seed N, mode M, K seats, step S: <check> failed: <detail>" and the
// command that plays the game again.
std::string describeFailure(const SoakGame& game, const SoakFailure& failure);
// `quendrel play --seed N --mode M --seats K`.
std::string replayCommand(const SoakGame& game);

// The faults of the hidden entries (card id -1) of a "MoveCards" payload:
// such an entry tells only the place its card leaves, never the card it
// was before (`beforeCard`) or the virtual equipment it made
// (`virtualEquip`). One line per fault; none for an undecodable payload.
std::vector<std::string> hiddenMoveFaults(std::string_view moveCardsData);

// A started instance with the built-in packages on a virtual clock, which
// plays soak games one after another. One per process at a time.
class SoakRunner {
 public:
  SoakRunner();
  ~SoakRunner();
  SoakRunner(const SoakRunner&) = delete;
  SoakRunner& operator=(const SoakRunner&) = delete;

  const Engine& engine() const;
  SoakResult play(const SoakGame& game, Checks checks);
  SoakResult play(const SoakGame& game, Check check) {
    return play(game, static_cast<Checks>(check));
  }

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qd::soak
