// qd::Rand, the seeded xoshiro256** generator a room draws its whole game from, and the
// process-wide generator that seeds rooms and serves the helpers and the computer players.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qd {

class Rand {
 public:
  // Four 64-bit words w1..w4; the generator has no other state.
  using State = std::array<uint64_t, 4>;

  // Seeded as by randomseed(first, second).
  explicit Rand(std::optional<int64_t> first = std::nullopt,
                std::optional<int64_t> second = std::nullopt);

  // Continues from a raw state, which may not be all zero (it would stay zero for ever).
  static Rand fromState(const State& state);

  // w1 = first, w2 = 0xff (never an all-zero state), w3 = second, w4 = 0, then 16 steps
  // whose outputs are thrown away. With first absent both seeds are drawn from the
  // process-wide generator, first from 1 to 2^63 - 1 and second from 1 to the current time
  // in whole seconds, and a given second is ignored; with only second absent it is 0.
  void randomseed(std::optional<int64_t> first = std::nullopt,
                  std::optional<int64_t> second = std::nullopt);

  // Every draw makes exactly one step first; an integer draw over a range whose width is
  // not 2^k - 1 may make more, since it rejects masked values beyond the range.
  // A multiple of 2^-53 in [0, 1).
  double random();
  // 1 to m; m == 0 gives the raw output of the step as a signed integer. Any other m
  // below 1 throws "interval is empty".
  int64_t random(int64_t m);
  // m to n, both included; m > n throws "interval is empty" (after the one step).
  int64_t random(int64_t m, int64_t n);

  const State& state() const { return state_; }

 private:
  struct RawState {};
  Rand(RawState, const State& state) : state_(state) {}

  uint64_t step();
  int64_t project(uint64_t output, int64_t lower, int64_t upper);

  State state_;
};

// The process-wide generator. Until seedGlobalRandom is called it is seeded from the
// operating system's random source: a clock seed would let a player work out the deck
// and the hidden roles from the time a room was opened.
Rand& globalRandom();

// Reseeds the process-wide generator with randomseed(seed), so a run reproduces.
void seedGlobalRandom(int64_t seed);

// A room's seed: a whole number from 1 to the current time in whole seconds, drawn from
// the process-wide generator. The room then creates its generator with Rand(seed).
int64_t drawRoomSeed();

}  // namespace qd
