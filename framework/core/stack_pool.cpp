// The process-wide pool of coroutine stacks: mapping, trimming and reuse.
#include "framework/core/stack_pool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <new>

namespace qd {

namespace {

// The free list holds stack tops (stack_context::sp); every stack has the
// same size, so the top locates the whole mapping. Plain arrays and counters:
// nothing to construct or destroy, nothing locked (one thread).
constinit std::array<void*, kMaxPooledStacks> gFree{};
constinit size_t gFreeCount = 0;
constinit StackPoolStats gStats{};
constinit size_t gKeepCommitted = kStackKeepCommitted;

size_t pageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

size_t roundUpToPage(size_t bytes) {
  const size_t page = pageSize();
  return (bytes + page - 1) / page * page;
}

// Usable bytes of a stack: the reserved size in whole pages.
size_t usableSize() { return roundUpToPage(kCoroutineStackSize); }

// The whole mapping: the usable bytes and the guard page below them.
size_t mappingSize() { return usableSize() + pageSize(); }

char* mappingBase(void* top) { return static_cast<char*>(top) - mappingSize(); }

}  // namespace

boost::context::stack_context StackPool::acquire() {
  boost::context::stack_context stack;
  stack.size = usableSize();
  if (gFreeCount > 0) {
    stack.sp = gFree[--gFreeCount];
    ++gStats.reused;
    return stack;
  }
  // MAP_NORESERVE: no commit charge for the reservation; pages are backed as
  // they are touched.
  void* base = mmap(nullptr, mappingSize(), PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (base == MAP_FAILED) throw std::bad_alloc();
  // The guard page below the stack turns an overflow into a fault instead of
  // a write into whatever lies below.
  if (mprotect(base, pageSize(), PROT_NONE) != 0) {
    munmap(base, mappingSize());
    throw std::bad_alloc();
  }
  ++gStats.created;
  stack.sp = static_cast<char*>(base) + mappingSize();
  return stack;
}

void StackPool::release(const boost::context::stack_context& stack) noexcept {
  if (gFreeCount == kMaxPooledStacks) {
    munmap(mappingBase(stack.sp), mappingSize());
    ++gStats.unmapped;
    return;
  }
  const size_t keep = gKeepCommitted;
  if (keep < usableSize()) {
    // The stack grows down: the kept pages are the top ones.
    char* bottom = static_cast<char*>(stack.sp) - usableSize();
    madvise(bottom, usableSize() - keep, MADV_DONTNEED);
  }
  gFree[gFreeCount++] = stack.sp;
}

StackPoolStats StackPool::stats() {
  StackPoolStats stats = gStats;
  stats.pooled = gFreeCount;
  return stats;
}

void StackPool::drain() noexcept {
  while (gFreeCount > 0) {
    munmap(mappingBase(gFree[--gFreeCount]), mappingSize());
    ++gStats.unmapped;
  }
}

size_t StackPool::keepCommitted() { return gKeepCommitted; }

void StackPool::setKeepCommitted(size_t bytes) {
  gKeepCommitted = bytes >= usableSize() ? usableSize() : roundUpToPage(bytes);
}

}  // namespace qd
