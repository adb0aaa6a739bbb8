// Host lists that in-process hosts hand out: one over pointers that the
// caller keeps, one that holds its items.
#pragma once

#include <utility>
#include <vector>

#include "framework/core/error.h"
#include "framework/host/server_host.h"

namespace qd {

// A host list over a vector of non-owning pointers. Item may be a class
// derived from T, so that a host keeps its own type.
template <typename T, typename Item = T>
class PointerHostList final : public HostList<T> {
 public:
  PointerHostList() = default;
  explicit PointerHostList(std::vector<Item*> items) : items_(std::move(items)) {}

  int length() const override { return static_cast<int>(items_.size()); }
  T* at(int i) const override {
    QD_CHECK(i >= 0 && i < length());
    return items_[i];
  }

  void push(Item* item) { items_.push_back(item); }
  // False when the item is not in the list.
  bool remove(const Item* item) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (*it == item) {
        items_.erase(it);
        return true;
      }
    }
    return false;
  }
  const std::vector<Item*>& items() const { return items_; }

 private:
  std::vector<Item*> items_;
};

// A host list that owns its items; at() hands out pointers into it, as a
// host list does from its const accessor.
template <typename T>
class ValueHostList final : public HostList<T> {
 public:
  ValueHostList() = default;
  explicit ValueHostList(std::vector<T> items) : items_(std::move(items)) {}

  int length() const override { return static_cast<int>(items_.size()); }
  T* at(int i) const override {
    QD_CHECK(i >= 0 && i < length());
    return &items_[static_cast<size_t>(i)];
  }
  const std::vector<T>& items() const { return items_; }

 private:
  mutable std::vector<T> items_;
};

}  // namespace qd
