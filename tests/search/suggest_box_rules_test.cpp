/*
 * Tests the suggestion drop-down rules: how many rows it shows for a proposal count, the markup
 * that bolds the untyped rest of a proposal, how pasted text is flattened to one line, and the
 * caption of the paste-and-search entry.
 */
#include "search/suggest_box_rules.h"

#include <gtest/gtest.h>

namespace av {
namespace {

TEST(SuggestBoxRulesTest, DropDownRows) {
  // Zero proposals still give one row, one to three give three, and from 15 upward the count is
  // held at 15.
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 1}, {1, 3}, {2, 3}, {3, 3}, {7, 7}, {15, 15}, {16, 15}, {20, 15}, {1000, 15}};
  for (const auto& [proposals, rows] : cases) {
    EXPECT_EQ(DropDownRows(proposals), rows) << proposals;
  }
}

TEST(SuggestBoxRulesTest, ProposalMarkupBoldsWhatFollowsTheTypedText) {
  EXPECT_EQ(ProposalMarkup("KABELSCHUH", "kab"), "KAB<b>ELSCHUH</b>");
  EXPECT_EQ(ProposalMarkup("Kabel", "kab"), "Kab<b>el</b>");
  // Windows-1252 umlauts compare without case too.
  EXPECT_EQ(ProposalMarkup("\xC4pfel", "\xE4p"), "\xC4p<b>fel</b>");
  // The markup is applied only when the proposal starts with the typed text; otherwise the
  // proposal comes back unchanged.
  EXPECT_EQ(ProposalMarkup("Rohr", "kab"), "Rohr");
  EXPECT_EQ(ProposalMarkup("Rohr", ""), "Rohr");
  // A proposal equal to the typed text still gets an empty bold pair.
  EXPECT_EQ(ProposalMarkup("Kab", "kab"), "Kab<b></b>");
  // "<" stays text.
  EXPECT_EQ(ProposalMarkup("Rohr <DN50>", "roh"), "Roh<b>r &lt;DN50></b>");
}

TEST(SuggestBoxRulesTest, PastedTextBecomesOneLine) {
  EXPECT_EQ(NormalizePastedText("Kabel\r\nNYM-J 3x1,5"), "Kabel NYM-J 3x1,5");
  // Line breaks and the blanks around them collapse to single blanks, and both ends are trimmed.
  EXPECT_EQ(NormalizePastedText("  Kabel \n\n  3x1,5\r  "), "Kabel 3x1,5");
  EXPECT_EQ(NormalizePastedText("\r\n"), "");
  // A tab inside the text is kept; at the ends it is trimmed like a blank.
  EXPECT_EQ(NormalizePastedText("a\tb"), "a\tb");
  EXPECT_EQ(NormalizePastedText("\tKabel\t\r\n"), "Kabel");
}

TEST(SuggestBoxRulesTest, PasteAndSearchCaption) {
  EXPECT_EQ(PasteAndSearchCaption("Kabel\r\n3x1,5"),
            "<b>Einf\xFCgen & suchen nach <br></b><font color=\"clgray\">[Kabel 3x1,5]");
  const std::string long_text(45, 'x');
  // Text over 40 characters is cut to 40 and ".." is placed inside the bracket; exactly 40 stay
  // whole.
  EXPECT_EQ(PasteAndSearchCaption(long_text),
            "<b>Einf\xFCgen & suchen nach <br></b><font color=\"clgray\">[" + std::string(40, 'x') +
                "..]");
  EXPECT_EQ(
      PasteAndSearchCaption(std::string(40, 'y')),
      "<b>Einf\xFCgen & suchen nach <br></b><font color=\"clgray\">[" + std::string(40, 'y') + "]");
}

}  // namespace
}  // namespace av
