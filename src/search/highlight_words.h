// The words the grid highlights while the user types a search: the search
// box text cut into words, short words dropped, and the characters and
// operators that mean something to other search tools ("*", "?", "AND ",
// "NOT ", "OR ", "(", ")") cut out of them. Pure; callable from any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace av {

// Turns a text into comma text before it is cut into words.
using WordSplitter = std::function<std::string(std::string_view text)>;

// Fills `words` (cleared first) from `text`: comma-text splitting (of the
// splitter's output when one is given); with min_length above 0, words of
// fewer characters are dropped; in each word every operator above (in that
// order, ignoring case) becomes a line break, and the words are cut again
// at the breaks. The pieces are not filtered again: empty pieces stay (they
// highlight nothing). The search box passes no splitter and 3.
void PrepareWordList(std::vector<std::string>& words, std::string_view text, int min_length,
                     const WordSplitter& splitter = {});

}  // namespace av
