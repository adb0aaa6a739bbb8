// The benchmark program counts every heap allocation (its operator new is
// replaced); benchmarks read the count before and after what they measure.
#pragma once

#include <cstdint>

namespace qd::bench {

// Allocations made through operator new since the program started.
uint64_t allocationCount();

}  // namespace qd::bench
