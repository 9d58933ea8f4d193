#include "search/highlight_words.h"

#include <array>

#include "common/code_page.h"
#include "engine/string_list_ex.h"
#include "engine/text_lines.h"

namespace av {
namespace {

// In this order: "AND " must go before a word's "OR " could be seen.
constexpr std::array<std::string_view, 7> kOperators = {"*", "?", "AND ", "NOT ", "OR ", "(", ")"};
constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

void PrepareWordList(std::vector<std::string>& words, std::string_view text, int min_length,
                     const WordSplitter& splitter) {
  words = splitter ? CommaTextSplit(splitter(text)) : CommaTextSplit(text);
  if (min_length > 0) {
    std::erase_if(words, [&](const std::string& word) {
      return word.size() < static_cast<std::size_t>(min_length);
    });
  }
  // One word a line, operators turned into breaks, then cut at the breaks.
  std::string joined;
  for (const std::string& word : words) {
    std::string cut = word;
    for (const std::string_view op : kOperators) cut = AnsiReplaceText(cut, op, kLineBreak);
    joined += cut;
    joined += kLineBreak;
  }
  words = SplitTextLines(joined);
}

}  // namespace av
