// The free lists of record blocks and the end of an abandoned pool.
#include "framework/core/record_pool.h"

#include <new>

#include "framework/core/sanitizer.h"

namespace qd {
namespace {

// The free list of a block size: blocks of 1 … kGrain bytes share the first.
size_t sizeClass(size_t bytes) { return (bytes + RecordPool::kGrain - 1) / RecordPool::kGrain - 1; }

}  // namespace

RecordPool::~RecordPool() {
  for (size_t k = 0; k < free_.size(); ++k) {
    for (void* block : free_[k]) {
      unpoisonMemory(block, (k + 1) * kGrain);
      ::operator delete(block);
    }
  }
}

void RecordPool::abandon() {
  if (live_ == 0) {
    delete this;
    return;
  }
  abandoned_ = true;
}

void* RecordPool::allocate(size_t bytes) {
  void* block;
  if (bytes == 0 || bytes > kLargest) {
    block = ::operator new(bytes);
  } else {
    const size_t k = sizeClass(bytes);
    std::vector<void*>& list = free_[k];
    if (list.empty()) {
      block = ::operator new((k + 1) * kGrain);
    } else {
      block = list.back();
      list.pop_back();
      unpoisonMemory(block, (k + 1) * kGrain);
    }
  }
  ++live_;
  return block;
}

void RecordPool::deallocate(void* block, size_t bytes) noexcept {
  --live_;
  if (abandoned_ || bytes == 0 || bytes > kLargest) {
    ::operator delete(block);
  } else {
    try {
      const size_t k = sizeClass(bytes);
      free_[k].push_back(block);
      // A record read after its end reports under the sanitizer, as a
      // heap block would.
      poisonMemory(block, (k + 1) * kGrain);
    } catch (...) {
      // No room to keep it: give it back to the heap.
      ::operator delete(block);
    }
  }
  if (abandoned_ && live_ == 0) delete this;
}

size_t RecordPool::freeBlocks() const {
  size_t n = 0;
  for (const std::vector<void*>& list : free_) n += list.size();
  return n;
}

}  // namespace qd
