/*
 * Keeps items_, which holds the selection order, and members_, which answers membership, in step.
 * Add, Remove and Clear always change both, so Contains and Items agree.
 */
#include "shell/bookmark_list.h"

#include <algorithm>

namespace av {

bool TBookMarkList::Add(std::int32_t record) {
  if (!members_.insert(record).second) return false;
  items_.push_back(record);
  return true;
}

int TBookMarkList::IndexOf(std::int32_t record) const {
  // The hash lookup first spares a linear scan when the record is absent.
  if (!Contains(record)) return -1;
  const auto it = std::find(items_.begin(), items_.end(), record);
  return static_cast<int>(it - items_.begin());
}

bool TBookMarkList::Remove(std::int32_t record) {
  if (members_.erase(record) == 0) return false;
  // members_ held the record, so items_ holds it too and find cannot return end.
  items_.erase(std::find(items_.begin(), items_.end(), record));
  return true;
}

void TBookMarkList::Clear() {
  items_.clear();
  members_.clear();
}

void TBookMarkList::Reserve(std::size_t count) {
  items_.reserve(count);
  members_.reserve(count);
}

}  // namespace av
