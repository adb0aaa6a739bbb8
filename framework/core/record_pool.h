// RecordPool: the storage of one game's event records. A freed record's
// block goes back to a free list of its size, so a game makes its records
// without heap allocations once its lists are warm.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace qd {

// One owner (the game's logic) and the live records it counts. A record may
// outlive the owner (a handle kept past the game): the pool then stays
// until its last record is gone and ends with it.
class RecordPool {
 public:
  // The owner's handle: move-only; letting go abandons the pool.
  class Owner {
   public:
    Owner() : pool_(new RecordPool()) {}
    Owner(Owner&& other) noexcept : pool_(std::exchange(other.pool_, nullptr)) {}
    Owner& operator=(Owner&& other) noexcept {
      std::swap(pool_, other.pool_);
      return *this;
    }
    ~Owner() {
      if (pool_) pool_->abandon();
    }
    RecordPool* get() const { return pool_; }
    RecordPool* operator->() const { return pool_; }

   private:
    RecordPool* pool_;
  };

  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  // Blocks up to kLargest bytes come from the free lists; larger ones from
  // the heap. Blocks are aligned as operator new aligns. The largest records
  // (a card use or effect with its inline target lists, some 800 bytes)
  // still fit.
  void* allocate(size_t bytes);
  // Takes the block back; the last one of an abandoned pool ends the pool.
  void deallocate(void* block, size_t bytes) noexcept;

  // Free blocks kept, over all sizes; blocks given out and not taken back.
  size_t freeBlocks() const;
  size_t liveBlocks() const { return live_; }

  static constexpr size_t kGrain = 32;
  static constexpr size_t kLargest = 1024;

 private:
  RecordPool() = default;
  ~RecordPool();
  void abandon();

  std::array<std::vector<void*>, kLargest / kGrain> free_;
  size_t live_ = 0;
  bool abandoned_ = false;
};

// The allocator of records made from a pool (std::allocate_shared).
template <typename T>
class RecordAllocator {
 public:
  using value_type = T;
  explicit RecordAllocator(RecordPool& pool) : pool_(&pool) {}
  template <typename U>
  RecordAllocator(const RecordAllocator<U>& other) : pool_(&other.pool()) {}  // NOLINT

  T* allocate(size_t n) { return static_cast<T*>(pool_->allocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { pool_->deallocate(p, n * sizeof(T)); }
  RecordPool& pool() const { return *pool_; }

  template <typename U>
  friend bool operator==(const RecordAllocator& a, const RecordAllocator<U>& b) {
    return &a.pool() == &b.pool();
  }

 private:
  RecordPool* pool_;
};

}  // namespace qd
