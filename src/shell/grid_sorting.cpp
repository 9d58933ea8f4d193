/*
 * Maps each column's sort indicator to the one-byte direction a TLastDatasetIndex carries, and
 * back. A title click runs through AdvanceTitleIndicators and then TitleClickSortKey. A restored
 * key is shown through ApplySortKeyIndicators. OrderTextOf gives the grid's sort hook its text.
 */
#include "shell/grid_sorting.h"

namespace av {

SortIndicator NextSortIndicator(SortIndicator indicator) {
  // Both kNone and kDescending lead to ascending, so clicking never brings a column back to none.
  return indicator == SortIndicator::kAscending ? SortIndicator::kDescending
                                                : SortIndicator::kAscending;
}

std::uint8_t DirectionOf(SortIndicator indicator) {
  switch (indicator) {
    case SortIndicator::kAscending:
      return kSortAscending;
    case SortIndicator::kDescending:
      return kSortDescending;
    case SortIndicator::kNone:
      break;
  }
  // kNone, and any value outside the enum, map to kSortNone.
  return kSortNone;
}

SortIndicator IndicatorOf(std::uint8_t direction) {
  switch (direction) {
    case kSortAscending:
      return SortIndicator::kAscending;
    case kSortDescending:
      return SortIndicator::kDescending;
    default:
      return SortIndicator::kNone;
  }
}

void AdvanceTitleIndicators(std::vector<SortIndicator>& indicators, int clicked, bool shift) {
  // A clicked index outside the range advances nothing; without Shift, every indicator is still
  // reset.
  for (int i = 0; i < static_cast<int>(indicators.size()); ++i) {
    SortIndicator& indicator = indicators[static_cast<std::size_t>(i)];
    if (i == clicked) {
      indicator = NextSortIndicator(indicator);
    } else if (!shift) {
      indicator = SortIndicator::kNone;
    }
  }
}

TLastDatasetIndex TitleClickSortKey(const std::vector<std::string>& columns,
                                    const std::vector<SortIndicator>& indicators, int clicked,
                                    const std::string& selected_field) {
  TLastDatasetIndex key;
  // An out-of-range click leaves the field empty, and the key then carries only the selected
  // field.
  if (clicked >= 0 && clicked < static_cast<int>(columns.size())) {
    const std::string& clicked_field = columns[static_cast<std::size_t>(clicked)];
    // The first column showing the clicked field supplies the direction; this is the clicked
    // column unless an earlier column holds the same field.
    for (std::size_t i = 0; i < columns.size() && i < indicators.size(); ++i) {
      if (columns[i] == clicked_field) {
        key.FieldName = columns[i];
        key.Direction = DirectionOf(indicators[i]);
        break;
      }
    }
  }
  key.SelectedFieldName = selected_field;
  return key;
}

void ApplySortKeyIndicators(const std::vector<std::string>& columns, const TLastDatasetIndex& key,
                            std::vector<SortIndicator>& indicators) {
  // A key without a field leaves every indicator as it is.
  if (key.FieldName.empty()) return;
  for (std::size_t i = 0; i < columns.size() && i < indicators.size(); ++i) {
    if (columns[i] == key.FieldName) indicators[i] = IndicatorOf(key.Direction);
  }
}

const char* OrderTextOf(std::uint8_t direction) {
  switch (direction) {
    case kSortAscending:
      return "asc";
    case kSortDescending:
      return "desc";
    default:
      // Unknown directions give "", the same text as no sort.
      return "";
  }
}

}  // namespace av
