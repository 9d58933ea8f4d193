/*
 * Checks `PrepareWordList`, which replaces a list with the words a search text is cut into for
 * highlighting. The cases show how operators, quotes, wildcards and commas split words and which
 * short words are dropped by `min_length`, and an optional splitter reshapes the text before the
 * comma split.
 */
#include "search/highlight_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace av {
namespace {

using Words = std::vector<std::string>;

TEST(HighlightWordsTest, OperatorsCutWordsAndShortWordsGo) {
  struct Case {
    const char* text;
    int min_length;
    Words words;
  };
  const Case cases[] = {
      {"Schrauben (M8)", 3, {"Schrauben", "", "M8", ""}},
      {"ab", 3, {}},
      {"ab cd", 0, {"ab", "cd"}},
      {"HANDOR", 3, {"HANDOR"}},            // no blank after OR
      {"\"Hand oder\"", 3, {"H", "oder"}},  // "and " ignoring case
      {"\"rot or blau\"", 3, {"rot ", "blau"}},
      {"a*b?c", 3, {"a", "b", "c"}},  // pieces are not filtered again
      {"Rohr NOT Kabel", 3, {"Rohr", "NOT", "Kabel"}},
      {"\"not this\"", 3, {"", "this"}},
      {"kabel,3x1,5", 3, {"kabel", "3x1"}},
      {"", 3, {}},
  };
  for (const Case& c : cases) {
    // The list is seeded with "old" so each case proves it is replaced, not appended to.
    Words words{"old"};
    PrepareWordList(words, c.text, c.min_length);
    EXPECT_EQ(words, c.words) << c.text;
  }
}

TEST(HighlightWordsTest, ASplitterMakesTheCommaTextFirst) {
  Words words;
  // The splitter turns ';' into ','; "ab" is then dropped because it is shorter than 3.
  PrepareWordList(words, "ab;Kabel;Rohr", 3, [](std::string_view text) {
    std::string comma(text);
    for (char& c : comma) {
      if (c == ';') c = ',';
    }
    return comma;
  });
  EXPECT_EQ(words, (Words{"Kabel", "Rohr"}));
}

}  // namespace
}  // namespace av
