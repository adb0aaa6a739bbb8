// Whether AddressSanitizer instruments this build, and the poisoning of
// memory that our own pools keep for reuse; no-ops in other builds.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QD_ASAN 1
#endif
#endif

#ifdef QD_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace qd {

#ifdef QD_ASAN
inline constexpr bool kUnderAsan = true;
// A block kept for reuse: any access reports until it is handed out again.
inline void poisonMemory(const void* block, size_t bytes) {
  __asan_poison_memory_region(block, bytes);
}
inline void unpoisonMemory(const void* block, size_t bytes) {
  __asan_unpoison_memory_region(block, bytes);
}
#else
inline constexpr bool kUnderAsan = false;
inline void poisonMemory(const void*, size_t) {}
inline void unpoisonMemory(const void*, size_t) {}
#endif

}  // namespace qd
