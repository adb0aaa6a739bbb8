// Heap allocations of the benchmark program, counted by its replacement of
// the global operator new (alloc_counter.cpp).
#pragma once

#include <cstdint>

namespace qd::bench {

// Allocations made since the program started.
uint64_t allocations();

}  // namespace qd::bench
