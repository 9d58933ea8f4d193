/*
 * Decides how the article grid draws one cell from the source's emphasised columns, the search
 * words and the cell text. PlanCell uses column emphasis only when no search words are given.
 * Otherwise it marks the words in text fields. A link text then overrides both. The link helpers
 * also serve OpenLink, which splits and cleans the same texts.
 */
#include "shell/grid_cell_rules.h"

#include "common/code_page.h"
#include "common/number_format.h"
#include "engine/string_list_ex.h"

namespace av {

namespace {

constexpr char kLinkSeparator = static_cast<char>(0xAC);  // the sign ¬

bool InList(const std::vector<std::string>& list, std::string_view name) {
  for (const std::string& entry : list) {
    if (AnsiSameText(entry, name)) return true;
  }
  return false;
}

// Every byte up to the space, control characters included, counts as blank; the unsigned cast
// keeps bytes above 127 from being trimmed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool IsLinkText(std::string_view text) {
  return text.starts_with("http") || text.starts_with("file:") || text.starts_with("picture:");
}

std::string CleanLink(std::string_view text) {
  std::string s(Trim(text));
  for (const std::string_view prefix : {"http://", "file://", "picture://"}) {
    s = AnsiReplaceText(s, prefix, "");
  }
  return s;
}

std::vector<std::string> SplitLinks(std::string_view text) {
  TStringListEx parts;
  parts.SetDelimiter(kLinkSeparator);
  parts.SetDelimitedText(text);
  return parts.ToVector();
}

bool IsNonZeroNumber(std::string_view text) {
  std::string number(text);
  const char separator = CurrentNumberFormat().decimal_separator;
  for (char& c : number) {
    // With "," as separator, "0.00" becomes "0,00", which reads as 0, and "1.5" becomes "1,5",
    // which is non-zero.
    if (c == '.') c = separator;
  }
  return TextToFloatDef(number, 0.0) != 0.0;
}

std::string MarkWords(std::string_view text, const std::vector<std::string>& words, bool& found) {
  found = false;
  std::string marked(text);
  for (const std::string& word : words) {
    // An empty word would match at every position, so it is skipped.
    if (word.empty()) continue;
    const std::size_t at = AnsiFindText(marked, word);
    if (at == std::string::npos) continue;
    found = true;
    // The occurrence keeps its case from the text: word "abc" in "xABCy" yields "x<b>ABC</b>y".
    const std::string occurrence = marked.substr(at, word.size());
    marked = AnsiReplaceText(marked, occurrence, "<b>" + occurrence + "</b>");
  }
  return marked;
}

GridCellRules::GridCellRules(std::string_view bold_columns, std::string_view non_zero_columns)
    : bold_(CommaTextSplit(bold_columns)), non_zero_(CommaTextSplit(non_zero_columns)) {}

bool GridCellRules::IsBoldColumn(std::string_view field_name) const {
  return InList(bold_, field_name);
}

bool GridCellRules::IsNonZeroColumn(std::string_view field_name) const {
  return InList(non_zero_, field_name);
}

CellPlan PlanCell(const GridCellRules& rules, const std::vector<std::string>& words,
                  std::string_view field_name, bool text_field, std::string_view text) {
  CellPlan plan;
  plan.text = std::string(text);
  // Bold columns take precedence; the number test runs only for columns that are not bold.
  if (words.empty()) {
    if (rules.IsBoldColumn(field_name)) {
      plan.kind = CellPlan::Kind::kBold;
      plan.fill = true;
    } else if (rules.IsNonZeroColumn(field_name) && IsNonZeroNumber(text)) {
      plan.kind = CellPlan::Kind::kNonZero;
      plan.fill = true;
    }
  } else {
    // Any search words fill every cell, matched or not, and in fields that are not text.
    plan.fill = true;
    if (text_field) {
      bool found = false;
      std::string marked = MarkWords(text, words, found);
      if (found) {
        plan.kind = CellPlan::Kind::kMarkup;
        plan.text = std::move(marked);
      }
    }
  }
  // A link wins whatever happened before; the test sees the text as it is
  // now, so a link whose start a search word marked stays markup.
  if (IsLinkText(plan.text)) {
    plan.kind = CellPlan::Kind::kLink;
    plan.fill = true;
    plan.text = "Link: " + CleanLink(plan.text);
  }
  return plan;
}

}  // namespace av
