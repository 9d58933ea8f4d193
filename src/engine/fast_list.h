// TFastList: the array behind a dataset's record list. It grows its capacity
// by a quarter when it holds more than 64 entries, by 16 from 9 to 64 and by
// 4 below that, can be reserved in advance, and refuses more than
// kMaxListSize entries with the list messages of the system. One thread at a
// time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace av {

namespace fast_list_detail {
[[noreturn]] void ThrowIndexError(std::int64_t index);     // "Der Index der Liste ..."
[[noreturn]] void ThrowCapacityError(std::int64_t value);  // "Die Kapazität der Liste ..."
[[noreturn]] void ThrowCountError(std::int64_t value);     // "Zu viele Einträge ..."
}  // namespace fast_list_detail

template <class T>
class TFastList {
 public:
  static constexpr std::int64_t kMaxListSize = 134217727;

  std::size_t Count() const { return items_.size(); }
  std::size_t Capacity() const { return items_.capacity(); }
  bool Empty() const { return items_.empty(); }

  // Unchecked.
  T& operator[](std::size_t i) { return items_[i]; }
  const T& operator[](std::size_t i) const { return items_[i]; }
  T* data() { return items_.data(); }
  const T* data() const { return items_.data(); }
  T* begin() { return items_.data(); }
  T* end() { return items_.data() + items_.size(); }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + items_.size(); }

  // Checked access: "Der Index der Liste überschreitet das Maximum (%d)".
  const T& Get(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(items_.size())) {
      fast_list_detail::ThrowIndexError(index);
    }
    return items_[static_cast<std::size_t>(index)];
  }

  void Add(T item) {
    if (items_.size() == items_.capacity()) Grow();
    items_.push_back(item);
  }
  void Delete(std::int64_t index) {
    Get(index);
    items_.erase(items_.begin() + index);
  }
  void Clear() { std::vector<T>().swap(items_); }

  // Below the count or above kMaxListSize: "Die Kapazität der Liste ist
  // erschöpft (%d)".
  void SetCapacity(std::int64_t capacity) {
    if (capacity < static_cast<std::int64_t>(items_.size()) || capacity > kMaxListSize) {
      fast_list_detail::ThrowCapacityError(capacity);
    }
    if (static_cast<std::size_t>(capacity) > items_.capacity()) {
      items_.reserve(static_cast<std::size_t>(capacity));
    } else if (static_cast<std::size_t>(capacity) < items_.capacity()) {
      std::vector<T> smaller;
      smaller.reserve(static_cast<std::size_t>(capacity));
      smaller.assign(items_.begin(), items_.end());
      items_.swap(smaller);
    }
  }
  // New entries are value-initialized. Above kMaxListSize or negative: "Zu
  // viele Einträge in der Liste (%d)".
  void SetCount(std::int64_t count) {
    if (count < 0 || count > kMaxListSize) fast_list_detail::ThrowCountError(count);
    if (static_cast<std::size_t>(count) > items_.capacity()) SetCapacity(count);
    items_.resize(static_cast<std::size_t>(count));
  }

 private:
  void Grow() {
    const auto capacity = static_cast<std::int64_t>(items_.capacity());
    const std::int64_t delta = capacity > 64 ? capacity / 4 : (capacity > 8 ? 16 : 4);
    if (capacity >= kMaxListSize) fast_list_detail::ThrowCapacityError(capacity + delta);
    SetCapacity(std::min(capacity + delta, kMaxListSize));
  }

  std::vector<T> items_;
};

}  // namespace av
