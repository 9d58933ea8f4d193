/*
 * Pins how clicks on column titles drive the sort indicators and the stored sort key.
 * NextSortIndicator cycles one column, and AdvanceTitleIndicators applies a click to the whole row
 * of indicators. TitleClickSortKey turns the clicked column's indicator into a TLastDatasetIndex,
 * and ApplySortKeyIndicators goes the other way, showing a restored key on the titles.
 */
#include "shell/grid_sorting.h"

#include <gtest/gtest.h>

namespace av {
namespace {

using S = SortIndicator;

TEST(GridSortingTest, IndicatorCycle) {
  EXPECT_EQ(NextSortIndicator(S::kNone), S::kAscending);
  EXPECT_EQ(NextSortIndicator(S::kAscending), S::kDescending);
  // Descending goes back to ascending, so once sorted a column never returns to kNone through this
  // cycle.
  EXPECT_EQ(NextSortIndicator(S::kDescending), S::kAscending);
}

TEST(GridSortingTest, TitleClicksResetOtherColumnsUnlessShift) {
  std::vector<S> indicators(3, S::kNone);
  AdvanceTitleIndicators(indicators, 1, false);
  EXPECT_EQ(indicators, (std::vector<S>{S::kNone, S::kAscending, S::kNone}));
  AdvanceTitleIndicators(indicators, 1, false);
  EXPECT_EQ(indicators, (std::vector<S>{S::kNone, S::kDescending, S::kNone}));
  // Shift keeps the other columns' indicators, so a second column joins; the plain click on column
  // 0 afterwards clears both others.
  AdvanceTitleIndicators(indicators, 2, true);
  EXPECT_EQ(indicators, (std::vector<S>{S::kNone, S::kDescending, S::kAscending}));
  AdvanceTitleIndicators(indicators, 0, false);
  EXPECT_EQ(indicators, (std::vector<S>{S::kAscending, S::kNone, S::kNone}));
}

TEST(GridSortingTest, TitleClickSortKey) {
  const std::vector<std::string> columns{"Nr", "Text", "Preis"};
  const std::vector<S> indicators{S::kNone, S::kDescending, S::kAscending};
  // The key takes the clicked column's name and its current indicator as the direction; the last
  // argument is carried through unchanged as the third member. Column 0 at kNone gives kSortNone.
  EXPECT_EQ(TitleClickSortKey(columns, indicators, 1, "Preis"),
            (TLastDatasetIndex{"Text", kSortDescending, "Preis"}));
  EXPECT_EQ(TitleClickSortKey(columns, indicators, 2, ""),
            (TLastDatasetIndex{"Preis", kSortAscending, ""}));
  EXPECT_EQ(TitleClickSortKey(columns, indicators, 0, "Nr"),
            (TLastDatasetIndex{"Nr", kSortNone, "Nr"}));
}

TEST(GridSortingTest, RestoredKeyShowsItsDirection) {
  const std::vector<std::string> columns{"Nr", "Text", "Preis"};
  struct Case {
    TLastDatasetIndex key;
    std::vector<S> expected;
  } const cases[] = {
      {{"Text", kSortDescending, ""}, {S::kNone, S::kDescending, S::kNone}},
      {{"Preis", kSortAscending, ""}, {S::kNone, S::kNone, S::kAscending}},
      {{"Preis", 7, ""}, {S::kNone, S::kNone, S::kNone}},
      {{"", kSortAscending, ""}, {S::kNone, S::kNone, S::kNone}},
      {{"text", kSortAscending, ""}, {S::kNone, S::kNone, S::kNone}},
  };
  // Only an exact, case-sensitive name with a known direction sets an indicator: order 7, an empty
  // name or "text" for "Text" leave every column at kNone.
  for (const Case& c : cases) {
    std::vector<S> indicators(3, S::kNone);
    ApplySortKeyIndicators(columns, c.key, indicators);
    EXPECT_EQ(indicators, c.expected) << c.key.FieldName;
  }
  // kSortNone maps to the empty string, not to a word.
  EXPECT_STREQ(OrderTextOf(kSortAscending), "asc");
  EXPECT_STREQ(OrderTextOf(kSortDescending), "desc");
  EXPECT_STREQ(OrderTextOf(kSortNone), "");
}

}  // namespace
}  // namespace av
