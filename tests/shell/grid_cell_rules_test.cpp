/*
 * Pins the text rules that decide how a grid cell is drawn: which texts count as links, how a link
 * is cleaned and split, which texts are non-zero numbers and how search words get bold markup.
 * PlanCell combines them. From rules built out of two comma-separated column lists, the search
 * words, the field name, a text-field flag and the cell text, it returns a kind, a fill flag and
 * the text to draw. Each table-driven loop streams the input into the failure message, so a
 * failing row can be found.
 */
#include "shell/grid_cell_rules.h"

#include <gtest/gtest.h>

namespace av {
namespace {

// Only lower-case scheme prefixes at the very first character count; upper or mixed case, a
// leading blank, a scheme inside the text and the empty string all fail.
TEST(GridCellRulesTest, LinksArePrefixedCaseSensitively) {
  struct Case {
    const char* text;
    bool link;
  } const cases[] = {
      {"http://x/a.jpg", true}, {"https://x", true}, {"file:a.jpg", true},
      {"picture:a.jpg", true},  {"HTTP://x", false}, {"Picture:a", false},
      {" http://x", false},     {"xhttp", false},    {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLinkText(c.text), c.link) << c.text;
}

TEST(GridCellRulesTest, CleanLinkTrimsAndDropsEverySchemeIgnoringCase) {
  EXPECT_EQ(CleanLink("  picture://bad.jpg "), "bad.jpg");
  EXPECT_EQ(CleanLink("http://a/FILE://b.png"), "a/b.png");
  EXPECT_EQ(CleanLink("file:c.png"), "file:c.png");
}

TEST(GridCellRulesTest, SplitLinksAtNotSignAndBlanks) {
  // Pieces still carry their scheme; cleaning them is left to CleanLink.
  EXPECT_EQ(SplitLinks("picture://a.jpg\xACpicture://b.jpg"),
            (std::vector<std::string>{"picture://a.jpg", "picture://b.jpg"}));
  EXPECT_EQ(SplitLinks("file:a.jpg file:b.jpg"),
            (std::vector<std::string>{"file:a.jpg", "file:b.jpg"}));
}

// Comma and dot both work as decimal separators. Any zero value, a word and the empty string give
// false, while a negative value or one as small as 0,01 gives true.
TEST(GridCellRulesTest, NonZeroNumbers) {
  struct Case {
    const char* text;
    bool non_zero;
  } const cases[] = {
      {"0,00", false}, {"0.0", false}, {"Rohr", false}, {"", false},
      {"1.5", true},   {"1,5", true},  {"-2", true},    {"0,01", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNonZeroNumber(c.text), c.non_zero) << c.text;
}

TEST(GridCellRulesTest, MarkWordsUsesTheCasingOfTheFirstOccurrence) {
  bool found = false;
  // The first match in the text fixes the spelling of every later match, so lower-case "rohr" is
  // output as "Rohr" too, and found turns true.
  EXPECT_EQ(MarkWords("Rohr, rohr", {"rohr"}, found), "<b>Rohr</b>, <b>Rohr</b>");
  EXPECT_TRUE(found);
  EXPECT_EQ(MarkWords("Kupferrohr 15", {"xyz", "15"}, found), "Kupferrohr <b>15</b>");
  EXPECT_TRUE(found);
  // Case folding also covers the bytes above 127 here; both words come out in the spelling of the
  // first one.
  EXPECT_EQ(MarkWords("\xC4rmel \xE4rmel", {"\xE4RMEL"}, found), "<b>\xC4rmel</b> <b>\xC4rmel</b>");
  // An empty search word matches nothing, and found is reset to false when no word matches, so it
  // is an output rather than an accumulator.
  EXPECT_EQ(MarkWords("Kabel", {"rohr", ""}, found), "Kabel");
  EXPECT_FALSE(found);
}

TEST(GridCellRulesTest, PlanCell) {
  // The first list makes columns bold and the second makes them number columns; "kurztext" in
  // lower case still hits "Kurztext", so field names compare without case.
  const GridCellRules rules("Kurztext,Preis", "Menge");
  const std::vector<std::string> none;
  const std::vector<std::string> words{"rohr"};
  using K = CellPlan::Kind;
  struct Case {
    const char* field;
    const char* text;
    bool with_words;
    bool text_field;
    K kind;
    bool fill;
    const char* drawn;
  } const cases[] = {
      {"kurztext", "Rohr", false, true, K::kBold, true, "Rohr"},
      {"Menge", "1.5", false, true, K::kNonZero, true, "1.5"},
      {"Menge", "0,00", false, true, K::kGrid, false, "0,00"},
      {"Menge", "Stk", false, true, K::kGrid, false, "Stk"},
      {"Nr", "Rohr", false, true, K::kGrid, false, "Rohr"},
      // With search words the column rules are not applied at all.
      {"Kurztext", "Kabel", true, true, K::kGrid, true, "Kabel"},
      {"Menge", "1.5", true, true, K::kGrid, true, "1.5"},
      {"Nr", "Rohr, rohr", true, true, K::kMarkup, true, "<b>Rohr</b>, <b>Rohr</b>"},
      {"Nr", "Rohr", true, false, K::kGrid, true, "Rohr"},
      {"Bild", "picture://a.jpg ", false, true, K::kLink, true, "Link: a.jpg"},
      {"Kurztext", "http://x/rohr.jpg", false, true, K::kLink, true, "Link: x/rohr.jpg"},
      {"Bild", "HTTP://x", false, true, K::kGrid, false, "HTTP://x"},
  };
  for (const Case& c : cases) {
    // Links beat the column rules: a link in the bold Kurztext column still plans as kLink, drawn
    // as "Link: " plus the cleaned text. Without search words a cell no rule matches gets kGrid
    // with fill false. With words every cell fills, and markup appears only where a word matched
    // in a text field.
    const CellPlan plan =
        PlanCell(rules, c.with_words ? words : none, c.field, c.text_field, c.text);
    EXPECT_EQ(plan.kind, c.kind) << c.field << " " << c.text;
    EXPECT_EQ(plan.fill, c.fill) << c.field << " " << c.text;
    EXPECT_EQ(plan.text, c.drawn) << c.field << " " << c.text;
  }
}

}  // namespace
}  // namespace av
