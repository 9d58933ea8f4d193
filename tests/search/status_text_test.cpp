/*
 * Tests the German status-bar texts: elapsed seconds with comma decimals and dot thousands, the
 * markup label shown when a view arrives, the optional sort-time suffix, and the search and
 * loading messages.
 */
#include "search/status_text.h"

#include <gtest/gtest.h>

#include <string>

namespace av {
namespace {

TEST(StatusTextTest, ElapsedTimesBelowAHundredthAreEmpty) {
  EXPECT_EQ(ElapsedText(0), "");
  // 0.0099 rounds to 0.0099 at four decimals, which is still below 0.01, so the text stays empty.
  EXPECT_EQ(ElapsedText(0.0099), "");
  EXPECT_EQ(ElapsedText(0.00996), "0,01 Sek");  // rounded to four decimals first
  EXPECT_EQ(ElapsedText(1.234), "1,23 Sek");
  // 1234.5 is written with a dot for thousands and a comma with two decimals.
  EXPECT_EQ(ElapsedText(1234.5), "1.234,50 Sek");
  // A stopwatch that never ran reports zero seconds.
  ViewStopwatch idle;
  EXPECT_EQ(idle.Seconds(), 0);
}

TEST(StatusTextTest, TheLabelOfAnArrivedView) {
  const std::string label = ViewLoadedStatusText(1234, SourceLabelText("Katalog"), "0,25 Sek", 17);
  EXPECT_EQ(label,
            "<b>1.234</b> Objekte gefunden <font color=\"clblue\"> | </font> Quelle: <b>Katalog "
            "</b><font color=\"clblue\"> | </font> 0,25 Sek<font color=\"clblue\"> | </font>"
            "<b>17 </b>Kategorien");
  // An empty time still leaves both separators in place, and the source label is inserted exactly
  // as passed.
  EXPECT_EQ(ViewLoadedStatusText(0, "Quelle: <b>Q", "", 0),
            "<b>0</b> Objekte gefunden <font color=\"clblue\"> | </font> Quelle: <b>Q "
            "</b><font color=\"clblue\"> | </font> <font color=\"clblue\"> | </font>"
            "<b>0 </b>Kategorien");
  EXPECT_EQ(AppendSortTime("x", ""), "x");
  EXPECT_EQ(AppendSortTime("x", "0,50 Sek"), "x | Sortieren: 0,50 Sek");
}

TEST(StatusTextTest, SearchAndLoadTexts) {
  const std::string fifty(50, 'q');
  EXPECT_EQ(SearchInfoText(fifty), "Sie suchen nach: <b>" + fifty);
  // Queries longer than 50 characters are cut to 50 with ".." appended; exactly 50 stay whole.
  EXPECT_EQ(SearchInfoText(fifty + "xyz"), "Sie suchen nach: <b>" + fifty + "..");
  EXPECT_EQ(SearchingStatusText(" kabel "), "</b>Suchen nach <b> kabel ..");
  EXPECT_EQ(LoadingStatusText("Rohre"), "</b>Laden <b>Rohre..");
}

}  // namespace
}  // namespace av
