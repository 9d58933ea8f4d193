/*
 * Cuts the scanners' word and column lists: blank runs collapse to one blank before comma-text
 * splitting, and column names are matched to field definitions without regard to case, keeping
 * field order.
 */
#include "engine/scan_lists.h"

#include <algorithm>

#include "common/code_page.h"
#include "engine/string_list_ex.h"

namespace av {

std::string ReduceSpaceRuns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // A blank is dropped only when the last kept character is a blank, so "a   b" becomes "a b"
    // and a single leading blank stays.
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

std::vector<std::string> SplitScanList(std::string_view text) {
  return CommaTextSplit(ReduceSpaceRuns(text));
}

std::vector<int> MatchFieldIndexes(const std::vector<FieldDef>& defs,
                                   const std::vector<std::string>& names) {
  std::vector<int> indexes;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    // The loop runs over the fields, so a name listed twice still gives one index and unmatched
    // names give none.
    const bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return AnsiSameText(name, defs[i].name);
    });
    if (listed) indexes.push_back(static_cast<int>(i));
  }
  return indexes;
}

}  // namespace av
