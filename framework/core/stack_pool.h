// Coroutine stacks: guard-paged, lazily committed mappings kept on one
// process-wide free list for reuse, and the Boost.Context allocator over it.
#pragma once

#include <cstddef>
#include <cstdint>

#include <boost/context/stack_context.hpp>

namespace qd {

// Address space reserved for each coroutine stack, the guard page not
// included. The mapping is lazily committed: the kernel backs a page only
// when the coroutine first touches it, so a shallow coroutine costs a few
// pages whatever this says.
inline constexpr size_t kCoroutineStackSize = size_t{1} << 20;
// Free stacks kept for reuse; a stack released while the list is full is
// unmapped.
inline constexpr size_t kMaxPooledStacks = 64;
// The free list is used last in, first out. The kHotPooledStacks stacks at
// its top are kept whole: they are the next to be reused, and trimming them
// would cost a syscall on each release and a page fault per page on the next
// deep run. A stack that sinks below them is trimmed to its top
// kStackKeepCommitted bytes (MADV_DONTNEED gives the pages below back to the
// kernel). So free stacks hold at most
//   kHotPooledStacks * kCoroutineStackSize
//     + (kMaxPooledStacks - kHotPooledStacks) * kStackKeepCommitted
// bytes (16.75 MiB), and usually far less, since only touched pages count.
inline constexpr size_t kHotPooledStacks = 16;
inline constexpr size_t kStackKeepCommitted = 16 * 1024;

// How released stacks are trimmed (see kHotPooledStacks).
struct StackTrimPolicy {
  // Free stacks at the top of the list that are never trimmed; 0 trims every
  // stack as it is released.
  size_t hotStacks = kHotPooledStacks;
  // Bytes at the top of a trimmed stack that stay committed, rounded up to
  // whole pages; kCoroutineStackSize or more turns trimming off.
  size_t keepCommitted = kStackKeepCommitted;
};

struct StackPoolStats {
  uint64_t created = 0;   // stacks mapped
  uint64_t reused = 0;    // allocations served from the free list
  uint64_t unmapped = 0;  // stacks unmapped (released to a full list, or drained)
  uint64_t trimmed = 0;   // free stacks trimmed
  size_t pooled = 0;      // stacks on the free list now
};

// The process-wide pool of coroutine stacks. One thread runs every room and
// every lobby task, so nothing here is locked: never touch it from another
// thread. The free list is a fixed array, so the pool needs no construction
// or destruction and works from static initialisers and destructors too.
class StackPool {
 public:
  // A stack from the free list (the most recently released, whose pages are
  // the likeliest to be warm), else a fresh mapping: kCoroutineStackSize
  // bytes over one PROT_NONE guard page. Throws std::bad_alloc when the
  // kernel refuses the mapping.
  static boost::context::stack_context acquire();
  // Puts a stack from acquire() back on the free list (trimming the one that
  // sinks below the hot stacks), or unmaps it when the list is full.
  static void release(const boost::context::stack_context& stack) noexcept;

  static StackPoolStats stats();
  // Unmaps every free stack (tests start from an empty pool with it).
  static void drain() noexcept;

  static StackTrimPolicy trimPolicy();
  // Applies to later releases (benchmarks compare policies with it).
  static void setTrimPolicy(const StackTrimPolicy& policy);
};

// Boost.Context StackAllocator over the pool:
//   boost::context::fiber f(std::allocator_arg, PooledStackAllocator{}, fn);
class PooledStackAllocator {
 public:
  boost::context::stack_context allocate() { return StackPool::acquire(); }
  void deallocate(boost::context::stack_context& stack) noexcept { StackPool::release(stack); }
};

}  // namespace qd
