/*
 * Keeps a sorted set of unique words. Insert and InsertAll find each word's place once and use it
 * as the insertion hint, so that a sorted run of new words goes in at the end cheaply.
 */
#include "search/word_store.h"

#include <algorithm>
#include <utility>

namespace av {

bool WordStore::Insert(std::string_view word) {
  const auto it = words_.lower_bound(word);
  // One lower_bound serves both as the duplicate test and as the hint for the insertion.
  if (it != words_.end() && *it == word) return false;
  words_.emplace_hint(it, word);
  return true;
}

void WordStore::InsertAll(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  for (std::string& word : words) {
    if (words_.empty() || *words_.rbegin() < word) {
      words_.emplace_hint(words_.end(), std::move(word));
    } else {
      words_.insert(std::move(word));  // leaves the set alone when present
    }
  }
}

}  // namespace av
