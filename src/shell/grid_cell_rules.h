// How the article grid treats a cell's text: emphasised columns (bold, and
// non-zero numbers in blue), search words marked bold, and links to
// pictures. The Qt grid asks PlanCell what to draw and draws it; everything
// that decides is here, without a display.
//
// Pure; the main thread uses it while painting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace av {

// A cell text that begins with "http", "file:" or "picture:" (the prefix is
// compared case-sensitively).
bool IsLinkText(std::string_view text);
// Trimmed, with every "http://", "file://" and "picture://" removed
// (ignoring case).
std::string CleanLink(std::string_view text);
// The links of a cell: split at the character 0xAC and at blanks.
std::vector<std::string> SplitLinks(std::string_view text);

// With every "." read as the program's decimal separator, the text is a
// number other than 0 (unreadable texts count as 0).
bool IsNonZeroNumber(std::string_view text);

// For each word in order, its first occurrence in text (ignoring case) as it
// stands there is wrapped in "<b>" and "</b>" wherever it occurs (ignoring
// case). found: whether any word occurred.
std::string MarkWords(std::string_view text, const std::vector<std::string>& words, bool& found);

// The open source's emphasised columns, split once per source.
class GridCellRules {
 public:
  GridCellRules() = default;
  // The comma lists of the setup's HighlightBold and HighlightNotZero.
  GridCellRules(std::string_view bold_columns, std::string_view non_zero_columns);

  bool IsBoldColumn(std::string_view field_name) const;
  bool IsNonZeroColumn(std::string_view field_name) const;

 private:
  std::vector<std::string> bold_;
  std::vector<std::string> non_zero_;
};

// What to draw for one data cell.
struct CellPlan {
  enum class Kind {
    kGrid,     // the grid's own drawing of the text
    kBold,     // bold, one line, end ellipsis, 2 pixels right and down
    kNonZero,  // bold in blue (white when selected), otherwise as kBold
    kMarkup,   // mini-HTML: 1 pixel right, 2 down
    kLink,     // "Link: " + cleaned link on the link background, blue, path ellipsis
  };
  Kind kind = Kind::kGrid;
  // Fill the cell before drawing (always, once search words are present).
  bool fill = false;
  // The text to draw: the cell text, its markup or the link caption.
  std::string text;
};

// words: the search box's words (the grid's HighlightWords); text_field:
// the field holds text or memo values.
CellPlan PlanCell(const GridCellRules& rules, const std::vector<std::string>& words,
                  std::string_view field_name, bool text_field, std::string_view text);

}  // namespace av
