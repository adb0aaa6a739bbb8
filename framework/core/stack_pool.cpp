// The process-wide pool of coroutine stacks: mapping, trimming and reuse.
#include "framework/core/stack_pool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <new>

// Memcheck must know the coroutine stacks, or it takes every switch for a
// wild stack-pointer jump and reports false errors. The client requests are
// a few no-op instructions outside Valgrind, and run only when a stack is
// mapped or unmapped.
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define QD_STACK_REGISTER(low, high) VALGRIND_STACK_REGISTER(low, high)
#define QD_STACK_DEREGISTER(id) VALGRIND_STACK_DEREGISTER(id)
#else
#define QD_STACK_REGISTER(low, high) 0u
#define QD_STACK_DEREGISTER(id) ((void)(id))
#endif

namespace qd {

namespace {

// A mapping, from low to high addresses: one PROT_NONE guard page, then the
// usable pages, whose top kHeaderSize bytes hold the pool's record of the
// stack; the coroutine's stack (stack_context::sp) starts below that record.
// Every mapping has the same size, so sp locates the whole mapping.
struct StackHeader {
  unsigned valgrindId;
};
constexpr size_t kHeaderSize = 64;  // keeps sp 64-byte aligned

struct FreeStack {
  void* sp;
  bool trimmed;  // its pages below the kept top have been given back
};

// Plain arrays and counters: nothing to construct or destroy, nothing locked
// (one thread). Entries below the hot top of the list are all trimmed (unless
// trimming is off).
constinit std::array<FreeStack, kMaxPooledStacks> gFree{};
constinit size_t gFreeCount = 0;
constinit StackPoolStats gStats{};
constinit StackTrimPolicy gPolicy{};

size_t pageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

size_t roundUpToPage(size_t bytes) {
  const size_t page = pageSize();
  return (bytes + page - 1) / page * page;
}

// The usable pages: the reserved size in whole pages.
size_t usableSize() { return roundUpToPage(kCoroutineStackSize); }
size_t mappingSize() { return usableSize() + pageSize(); }

char* baseOf(void* sp) { return static_cast<char*>(sp) + kHeaderSize - mappingSize(); }
StackHeader* headerOf(void* sp) { return static_cast<StackHeader*>(sp); }

void unmapStack(void* sp) {
  QD_STACK_DEREGISTER(headerOf(sp)->valgrindId);
  munmap(baseOf(sp), mappingSize());
  ++gStats.unmapped;
}

}  // namespace

boost::context::stack_context StackPool::acquire() {
  boost::context::stack_context stack;
  stack.size = usableSize() - kHeaderSize;
  if (gFreeCount > 0) {
    stack.sp = gFree[--gFreeCount].sp;
    ++gStats.reused;
    return stack;
  }
  // MAP_NORESERVE: no commit charge for the reservation; pages are backed as
  // they are touched.
  char* base = static_cast<char*>(mmap(nullptr, mappingSize(), PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                                       -1, 0));
  if (base == MAP_FAILED) throw std::bad_alloc();
  // The guard page below the stack turns an overflow into a fault instead of
  // a write into whatever lies below.
  if (mprotect(base, pageSize(), PROT_NONE) != 0) {
    munmap(base, mappingSize());
    throw std::bad_alloc();
  }
  ++gStats.created;
  char* top = base + mappingSize();
  stack.sp = top - kHeaderSize;
  headerOf(stack.sp)->valgrindId = QD_STACK_REGISTER(base + pageSize(), top);
  return stack;
}

void StackPool::release(const boost::context::stack_context& stack) noexcept {
  if (gFreeCount == kMaxPooledStacks) {
    unmapStack(stack.sp);
    return;
  }
  gFree[gFreeCount++] = FreeStack{.sp = stack.sp, .trimmed = false};
  // The stack that sinks below the hot ones is trimmed; each entry is trimmed
  // at most once while it stays on the list.
  if (gFreeCount <= gPolicy.hotStacks) return;
  FreeStack& cold = gFree[gFreeCount - 1 - gPolicy.hotStacks];
  const size_t keep = roundUpToPage(gPolicy.keepCommitted);
  if (cold.trimmed || keep >= usableSize()) return;
  // The stack grows down: the kept pages (the header's among them) are the
  // top ones.
  madvise(baseOf(cold.sp) + pageSize(), usableSize() - keep, MADV_DONTNEED);
  cold.trimmed = true;
  ++gStats.trimmed;
}

StackPoolStats StackPool::stats() {
  StackPoolStats stats = gStats;
  stats.pooled = gFreeCount;
  return stats;
}

void StackPool::drain() noexcept {
  while (gFreeCount > 0) unmapStack(gFree[--gFreeCount].sp);
}

StackTrimPolicy StackPool::trimPolicy() { return gPolicy; }

void StackPool::setTrimPolicy(const StackTrimPolicy& policy) { gPolicy = policy; }

}  // namespace qd
