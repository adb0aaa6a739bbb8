// Tests of the record pool: freed blocks are reused by size, records outlive
// the pool's owner, and blocks too large for a list go back to the heap.
#include "framework/core/record_pool.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string_view>

#include "framework/core/sanitizer.h"
#include "framework/core/trigger_data.h"

namespace qd {
namespace {

struct SmallSpec {
  static constexpr std::string_view kRecordName = "SmallData";
  int n = 0;
};
using SmallData = PlainRecord<SmallSpec>;

struct LargeSpec {
  static constexpr std::string_view kRecordName = "LargeData";
  std::array<char, 2 * RecordPool::kLargest> bytes{};
};
using LargeData = PlainRecord<LargeSpec>;

TEST(RecordPool, AFreedRecordsBlockMakesTheNextRecordOfItsSize) {
  RecordPool::Owner owner;
  RecordPool& pool = *owner.get();
  auto first = makeRecord<SmallData>(pool, SmallSpec{.n = 1});
  const void* block = first.get();
  first.reset();
  EXPECT_EQ(pool.freeBlocks(), 1u);
  auto second = makeRecord<SmallData>(pool, SmallSpec{.n = 2});
  EXPECT_EQ(static_cast<const void*>(second.get()), block);
  EXPECT_EQ(pool.freeBlocks(), 0u);
  EXPECT_EQ(second->n, 2);

  // Too large for a list: straight back to the heap.
  makeRecord<LargeData>(pool, LargeSpec{}).reset();
  EXPECT_EQ(pool.freeBlocks(), 0u);
}

// A record read after its end reports under AddressSanitizer, though its
// block stays in the pool: the free list keeps blocks poisoned.
TEST(RecordPool, AFreedRecordsBlockReportsWhenReadUnderAddressSanitizer) {
  if (!kUnderAsan) GTEST_SKIP() << "only under AddressSanitizer";
  RecordPool::Owner owner;
  RecordPool& pool = *owner.get();
  auto record = makeRecord<SmallData>(pool, SmallSpec{.n = 1});
  const volatile int* n = &record->n;
  record.reset();
  EXPECT_DEATH((void)*n, "use-after-poison");
  // Handed out again, the block reads as any live record.
  auto next = makeRecord<SmallData>(pool, SmallSpec{.n = 2});
  EXPECT_EQ(*n, 2);
}

TEST(RecordPool, ARecordOutlivesTheOwnerOfItsPool) {
  RecordRef<SmallData> kept;
  RecordRef<SmallData> other;
  {
    RecordPool::Owner owner;
    kept = makeRecord<SmallData>(*owner.get(), SmallSpec{.n = 7});
    other = makeRecord<SmallData>(*owner.get(), SmallSpec{.n = 8});
    makeRecord<SmallData>(*owner.get(), SmallSpec{}).reset();
    EXPECT_EQ(owner->liveBlocks(), 2u);
  }
  // The abandoned pool keeps no blocks and ends with its last record
  // (AddressSanitizer sees a fault on either side).
  other.reset();
  EXPECT_EQ(kept->n, 7);
  kept.reset();
}

}  // namespace
}  // namespace qd
