// The seeded generator: known outputs, one step per draw, rejection, empty ranges,
// real draws and reproducible seeding, of rooms and of the process-wide generator.
#include "framework/lib/rand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "framework/core/error.h"

namespace qd {
namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

uint64_t rawStep(Rand& r) { return static_cast<uint64_t>(r.random(0)); }

// How many steps lead from `before` to `after`, or -1 when none up to 64 does.
int stepsBetween(Rand before, const Rand& after) {
  for (int steps = 0; steps <= 64; ++steps) {
    if (before.state() == after.state()) return steps;
    rawStep(before);
  }
  return -1;
}

// A state whose next output is all ones: the output depends on w2 alone, as
// rotl(w2 * 5, 7) * 9, and 9 and 5 are invertible modulo 2^64.
Rand allOnesNext() {
  constexpr uint64_t kInverse9 = 0x8E38E38E38E38E39u;
  constexpr uint64_t kInverse5 = 0xCCCCCCCCCCCCCCCDu;
  const uint64_t rotated = ~uint64_t{0} * kInverse9;
  const uint64_t w2 = ((rotated >> 7) | (rotated << 57)) * kInverse5;
  return Rand::fromState({1, w2, 3, 4});
}

int64_t nowInSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

TEST(Rand, KnownOutputs) {
  Rand dice(42);
  std::vector<int64_t> rolls;
  for (int i = 0; i < 10; ++i) rolls.push_back(dice.random(1, 6));
  EXPECT_EQ(rolls, (std::vector<int64_t>{6, 2, 4, 6, 6, 2, 1, 3, 1, 1}));

  Rand raw = Rand::fromState({1, 2, 3, 4});
  std::vector<int64_t> outputs;
  for (int i = 0; i < 4; ++i) outputs.push_back(raw.random(0));
  EXPECT_EQ(outputs, (std::vector<int64_t>{11520, 0, 1509978240, 1215971899390074240}));

  EXPECT_LT(Rand(42).random(0), 0);
  EXPECT_EQ(allOnesNext().random(0), -1);
}

TEST(Rand, SeedingRules) {
  EXPECT_EQ(Rand(42).state(), Rand(42, 0).state());
  EXPECT_NE(Rand(42, 1).state(), Rand(42, 0).state());

  Rand reseeded(7, 9);
  reseeded.random(1, 6);
  reseeded.randomseed(42);
  EXPECT_EQ(reseeded.state(), Rand(42).state());

  // Absent seeds come from the process-wide generator; retried when the second ticks over,
  // since the upper end of the second seed is the current time.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int64_t before = nowInSeconds();
    seedGlobalRandom(5);
    Rand twin(5);
    const int64_t first = twin.random(1, kMax);
    const int64_t second = twin.random(1, before);
    Rand drawn;
    if (nowInSeconds() != before) continue;
    EXPECT_EQ(drawn.state(), Rand(first, second).state());
    EXPECT_EQ(globalRandom().state(), twin.state());
    // A given second seed does not count when the first is absent.
    seedGlobalRandom(5);
    EXPECT_EQ(Rand(std::nullopt, 77).state(), drawn.state());
    break;
  }
}

TEST(Rand, EveryDrawStepsOnce) {
  struct Case {
    const char* name;
    int64_t (*draw)(Rand&);
  };
  const Case kCases[] = {
      {"random(1)", [](Rand& r) { return r.random(1); }},
      {"random(5, 5)", [](Rand& r) { return r.random(5, 5) - 4; }},
      {"random(-3, -3)", [](Rand& r) { return r.random(-3, -3) + 4; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Rand r(42);
    const Rand before = r;
    for (int i = 0; i < 3; ++i) {
      Rand twin = r;
      rawStep(twin);
      EXPECT_EQ(c.draw(r), 1);
      EXPECT_EQ(r.state(), twin.state());
    }
    EXPECT_EQ(stepsBetween(before, r), 3);
  }

  Rand real(42);
  Rand twin = real;
  real.random();
  rawStep(twin);
  EXPECT_EQ(real.state(), twin.state());
}

// Each draw checked against raw outputs of a twin: the value, and how many steps it took.
TEST(Rand, RangesMaskAndReject) {
  struct Case {
    int64_t lower, upper;
    uint64_t mask;
  };
  constexpr Case kCases[] = {
      {1, 8, 7},
      {1, 6, 7},
      {-10, 10, 31},
      {0, int64_t{1} << 40, (uint64_t{1} << 41) - 1},  // the mask must spread the lone top bit
      {kMin, kMax, ~uint64_t{0}},
      {0, kMax, uint64_t(kMax)},
      {1, kMax, uint64_t(kMax)},
      {kMin, -1, uint64_t(kMax)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper);
    const uint64_t width = uint64_t(c.upper) - uint64_t(c.lower);
    Rand r(2024);
    int rejected = 0;
    for (int i = 0; i < 2000; ++i) {
      Rand twin = r;
      uint64_t value = rawStep(twin) & c.mask;
      while (value > width) {
        ++rejected;
        value = rawStep(twin) & c.mask;
      }
      const int64_t drawn = r.random(c.lower, c.upper);
      ASSERT_EQ(drawn, int64_t(uint64_t(c.lower) + value));
      ASSERT_GE(drawn, c.lower);
      ASSERT_LE(drawn, c.upper);
      ASSERT_EQ(r.state(), twin.state());
    }
    // A width of the form 2^k - 1 never rejects; where rejection is likely it must have
    // happened, or the loop went untested.
    const double rejectChance = double(c.mask - width) / (double(c.mask) + 1);
    if (c.mask == width) {
      EXPECT_EQ(rejected, 0);
    } else if (rejectChance > 0.1) {
      EXPECT_GT(rejected, 0);
    }
  }

  Rand top = allOnesNext();
  EXPECT_EQ(top.random(kMin, kMax), kMax);
  Rand bottom = Rand::fromState({1, 2, 3, 4});  // first output 11520 = 0b10110100000000
  EXPECT_EQ(bottom.random(kMin, kMax), kMin + 11520);
}

TEST(Rand, EmptyIntervalStepsOnceThenThrows) {
  struct Case {
    const char* name;
    void (*draw)(Rand&);
  };
  const Case kCases[] = {
      {"random(3, 2)", [](Rand& r) { r.random(3, 2); }},
      {"random(max, min)", [](Rand& r) { r.random(kMax, kMin); }},
      {"random(-1)", [](Rand& r) { r.random(-1); }},
      {"random(min)", [](Rand& r) { r.random(kMin); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Rand r(42);
    Rand twin = r;
    rawStep(twin);
    try {
      c.draw(r);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "interval is empty");
    }
    EXPECT_EQ(r.state(), twin.state());
  }
}

TEST(Rand, RealDrawsAreMultiplesOfTwoToMinus53BelowOne) {
  Rand r(42);
  for (int i = 0; i < 1000; ++i) {
    Rand twin = r;
    const double x = r.random();
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    ASSERT_EQ(x, std::ldexp(static_cast<double>(rawStep(twin) >> 11), -53));
  }
  Rand top = allOnesNext();
  EXPECT_EQ(top.random(), 1.0 - std::ldexp(1.0, -53));
}

TEST(Rand, GeneratorsAreIndependent) {
  Rand a(99);
  Rand b(99);
  Rand other(99);
  std::vector<int64_t> fromA;
  std::vector<int64_t> fromB;
  for (int i = 0; i < 50; ++i) fromA.push_back(a.random(1, 100));
  for (int i = 0; i < 50; ++i) {
    other.random(1, 6);
    globalRandom().random();
    seedGlobalRandom(i);
    fromB.push_back(b.random(1, 100));
  }
  EXPECT_EQ(fromA, fromB);
}

TEST(Rand, SeedingTheProcessWideGeneratorReproduces) {
  auto run = [] {
    seedGlobalRandom(31);
    std::vector<int64_t> draws;
    for (int i = 0; i < 20; ++i) draws.push_back(globalRandom().random(1, 1000));
    draws.push_back(globalRandom().random(0));
    return draws;
  };
  EXPECT_EQ(run(), run());
  seedGlobalRandom(31);
  EXPECT_EQ(globalRandom().state(), Rand(31).state());

  for (int attempt = 0; attempt < 3; ++attempt) {
    const int64_t before = nowInSeconds();
    seedGlobalRandom(8);
    const int64_t seed = drawRoomSeed();
    Rand twin(8);
    const int64_t expected = twin.random(1, before);
    if (nowInSeconds() != before) continue;
    EXPECT_EQ(seed, expected);
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, before);
    break;
  }
}

}  // namespace
}  // namespace qd
