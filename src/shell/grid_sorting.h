// Title-click sorting of the article grid: each column's sort indicator,
// the cycle a title click advances it through, and the sort key
// (TLastDatasetIndex) that a click or a restored key stands for.
//
// Pure; main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tree/sort_key_exchange.h"

namespace av {

enum class SortIndicator { kNone, kAscending, kDescending };

// none -> ascending -> descending -> ascending -> ...
SortIndicator NextSortIndicator(SortIndicator indicator);
// 0 none, 1 ascending, 2 descending.
std::uint8_t DirectionOf(SortIndicator indicator);
// Anything but 1 and 2 is none.
SortIndicator IndicatorOf(std::uint8_t direction);

// A click on the title of column `clicked` advances its indicator; the other
// columns' indicators return to none unless Shift is held.
void AdvanceTitleIndicators(std::vector<SortIndicator>& indicators, int clicked, bool shift);

// The sort key after a title click: the clicked column's field and its
// indicator's direction, and the field of the grid's selected column (empty
// when none is selected). columns: the field name of every column.
TLastDatasetIndex TitleClickSortKey(const std::vector<std::string>& columns,
                                    const std::vector<SortIndicator>& indicators, int clicked,
                                    const std::string& selected_field);

// The indicators a restored sort key shows: the key's direction on every
// column of its field (names compared exactly), the others unchanged.
void ApplySortKeyIndicators(const std::vector<std::string>& columns, const TLastDatasetIndex& key,
                            std::vector<SortIndicator>& indicators);

// The text the grid's sort hook (SortByOrderText) reads as that direction.
const char* OrderTextOf(std::uint8_t direction);

}  // namespace av
