// SeatArray: a fixed array of at most kMaxSeats items plus a count, for the
// per-seat data of a room (a room never has more than twelve seats).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "framework/core/error.h"

namespace qd {

// The most seats a room can have: a game mode deals at most
// kMaxDealtSeats, and bots summoned during the game may add two more.
inline constexpr int kMaxSeats = 12;
// The most seats a game mode deals; the waiting room shows at most ten.
inline constexpr int kMaxDealtSeats = 10;

template <typename T>
class SeatArray {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  static constexpr size_t capacity() { return kMaxSeats; }

  T& operator[](size_t i) {
    QD_DCHECK(i < size_);
    return items_[i];
  }
  const T& operator[](size_t i) const {
    QD_DCHECK(i < size_);
    return items_[i];
  }

  T* begin() { return items_.data(); }
  T* end() { return items_.data() + size_; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + size_; }

  std::span<T> span() { return {items_.data(), size_}; }
  std::span<const T> span() const { return {items_.data(), size_}; }

  // Appends an item; an eleventh seat raises qd::Error.
  void push_back(T item) {
    QD_CHECK_LT(size_, capacity());
    items_[size_++] = std::move(item);
  }
  void pop_back() {
    QD_CHECK_LT(0u, size_);
    items_[--size_] = T();
  }
  void clear() {
    for (size_t i = 0; i < size_; ++i) items_[i] = T();
    size_ = 0;
  }

 private:
  std::array<T, kMaxSeats> items_{};
  size_t size_ = 0;
};

}  // namespace qd
