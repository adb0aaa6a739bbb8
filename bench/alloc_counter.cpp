// The benchmark program's operator new: counts every allocation, so that
// benchmarks can report allocations per operation.
#include "bench/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
uint64_t gAllocations = 0;
}  // namespace

namespace qd::bench {
uint64_t allocations() { return gAllocations; }
}  // namespace qd::bench

void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// GCC 12 takes the free of a pointer from a replaced operator new for a
// mismatch once it inlines both; the pair is matched.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
