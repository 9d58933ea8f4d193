// The grid's remembered sort and its place in the last-state file of a
// source ("tree_v1.last"), beside the tree's last node. The main window
// holds one TLastDatasetIndex and passes SortKeyExchange to the tree's
// SaveLastState and RestoreLastState. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/file_routines.h"

namespace av {

inline constexpr std::string_view kSortFieldKey = "LastDatasetIndex.FieldName";
inline constexpr std::string_view kSortDirectionKey = "LastDatasetIndex.Direction";
inline constexpr std::string_view kSortSelectedFieldKey = "LastDatasetIndex.SelectedFieldName";

// Sort directions.
inline constexpr std::uint8_t kSortNone = 0;
inline constexpr std::uint8_t kSortAscending = 1;
inline constexpr std::uint8_t kSortDescending = 2;

struct TLastDatasetIndex {
  std::string FieldName;
  std::uint8_t Direction = kSortNone;
  // The field of the grid's selected column.
  std::string SelectedFieldName;

  bool operator==(const TLastDatasetIndex&) const = default;
};

// Saving writes the three keys from key (the direction in decimal; empty
// names are not written). Reading sets the names from their keys and the
// direction from its key; a missing or unreadable direction, or one that is
// no direction at all, gives none.
void SortKeyExchange(TLastDatasetIndex& key, StringList& values, bool saving);

}  // namespace av
