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
// Bytes at the top of a released stack that stay committed. The pages below
// are given back to the kernel (MADV_DONTNEED), so a pooled stack holds at
// most this much memory however deep its last coroutine went; the top pages,
// which every coroutine touches, are kept to spare the next one their faults.
inline constexpr size_t kStackKeepCommitted = 16 * 1024;

struct StackPoolStats {
  uint64_t created = 0;   // stacks mapped
  uint64_t reused = 0;    // allocations served from the free list
  uint64_t unmapped = 0;  // stacks unmapped (released to a full list, or drained)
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
  // Puts a stack from acquire() back on the free list, trimming it to
  // keepCommitted() bytes, or unmaps it when the list is full.
  static void release(const boost::context::stack_context& stack) noexcept;

  static StackPoolStats stats();
  // Unmaps every free stack (tests start from an empty pool with it).
  static void drain() noexcept;

  // Bytes at the top of a released stack that stay committed (default
  // kStackKeepCommitted, rounded up to whole pages); kCoroutineStackSize or
  // more keeps whole stacks and makes no madvise call.
  static size_t keepCommitted();
  static void setKeepCommitted(size_t bytes);
};

// Boost.Context StackAllocator over the pool:
//   boost::context::fiber f(std::allocator_arg, PooledStackAllocator{}, fn);
class PooledStackAllocator {
 public:
  boost::context::stack_context allocate() { return StackPool::acquire(); }
  void deallocate(boost::context::stack_context& stack) noexcept { StackPool::release(stack); }
};

}  // namespace qd
