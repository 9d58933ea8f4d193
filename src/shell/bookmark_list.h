// TBookMarkList: the grid's row selection as the dataset's 1-based record
// numbers, in the order the rows were selected (F7 sends in that order, and
// "Zeile(n) kopieren" copies in it). A number means something only for the
// dataset and sort order it was taken from, so the owner clears the list
// whenever the grid's dataset is replaced or re-sorted.
//
// Main thread only, like the grid it serves.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace av {

class TBookMarkList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // 0 <= index < Count().
  std::int32_t Item(int index) const { return items_[static_cast<std::size_t>(index)]; }
  const std::vector<std::int32_t>& Items() const { return items_; }

  // Appends record unless it is already there; answers whether it was added.
  bool Add(std::int32_t record);
  // Position in selection order, or -1.
  int IndexOf(std::int32_t record) const;
  bool Contains(std::int32_t record) const { return members_.contains(record); }
  // Answers whether record was there.
  bool Remove(std::int32_t record);
  void Clear();
  // Room for a Ctrl+A over a large view in one allocation.
  void Reserve(std::size_t count);

 private:
  std::vector<std::int32_t> items_;
  // Membership in constant time: cell colouring asks for every drawn row.
  std::unordered_set<std::int32_t> members_;
};

}  // namespace av
