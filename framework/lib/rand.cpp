// xoshiro256** steps, the seeding rule, integer and real draws, and the process-wide
// generator.
#include "framework/lib/rand.h"

#include <chrono>
#include <limits>
#include <random>

#include "framework/core/error.h"

namespace qd {
namespace {

constexpr int kSeedingSteps = 16;

constexpr uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

int64_t nowInSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int64_t osRandomWord() {
  std::random_device device;
  uint64_t word = 0;
  for (int i = 0; i < 2; ++i) word = (word << 32) | static_cast<uint32_t>(device());
  return static_cast<int64_t>(word);
}

}  // namespace

Rand::Rand(std::optional<int64_t> first, std::optional<int64_t> second) {
  randomseed(first, second);
}

Rand Rand::fromState(const State& state) {
  QD_CHECK(state != State{});
  return Rand(RawState{}, state);
}

void Rand::randomseed(std::optional<int64_t> first, std::optional<int64_t> second) {
  if (!first) {
    Rand& global = globalRandom();
    first = global.random(1, std::numeric_limits<int64_t>::max());
    second = global.random(1, nowInSeconds());
  }
  state_ = {static_cast<uint64_t>(*first), 0xff, static_cast<uint64_t>(second.value_or(0)), 0};
  for (int i = 0; i < kSeedingSteps; ++i) step();
}

uint64_t Rand::step() {
  auto& [w1, w2, w3, w4] = state_;
  const uint64_t output = rotl(w2 * 5, 7) * 9;
  const uint64_t t = w2 << 17;
  w3 ^= w1;
  w4 ^= w2;
  w2 ^= w3;
  w1 ^= w4;
  w3 ^= t;
  w4 = rotl(w4, 45);
  return output;
}

double Rand::random() { return static_cast<double>(step() >> 11) * 0x1.0p-53; }

int64_t Rand::random(int64_t m) {
  const uint64_t output = step();
  if (m == 0) return static_cast<int64_t>(output);
  return project(output, 1, m);
}

int64_t Rand::random(int64_t m, int64_t n) { return project(step(), m, n); }

int64_t Rand::project(uint64_t output, int64_t lower, int64_t upper) {
  if (lower > upper) throw Error("interval is empty");
  // Unsigned, so the whole 64-bit range (width all ones) does not overflow.
  const uint64_t width = static_cast<uint64_t>(upper) - static_cast<uint64_t>(lower);
  // The smallest 2^k - 1 not below the width. When the width is of that form the mask
  // equals it and the first masked value is always accepted.
  uint64_t mask = width;
  for (int shift = 1; shift < 64; shift *= 2) mask |= mask >> shift;
  uint64_t value = output & mask;
  while (value > width) value = step() & mask;
  return static_cast<int64_t>(static_cast<uint64_t>(lower) + value);
}

Rand& globalRandom() {
  static Rand global(osRandomWord(), osRandomWord());
  return global;
}

void seedGlobalRandom(int64_t seed) { globalRandom().randomseed(seed); }

int64_t drawRoomSeed() { return globalRandom().random(1, nowInSeconds()); }

}  // namespace qd
