// WordStore: the ordered set of words behind a search box's proposals and its
// history file. Words are ordered by their bytes (ordinal order, so "Zange"
// comes before "apfel" and both before "Äpfel"); a word that is already
// present is not added again, and words that differ only in letter case are
// different words. Iteration runs in ascending order.
//
// One thread at a time (the main thread, in the program).
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace av {

class WordStore {
 public:
  // std::string compares its bytes as unsigned char, which is the ordinal
  // order; the transparent comparator lets lookups take string_view.
  using Set = std::set<std::string, std::less<>>;
  using const_iterator = Set::const_iterator;

  // Adds the word; false when it was already there.
  bool Insert(std::string_view word);
  // Adds every word. Sorting them first lets the set take a run of words
  // beyond its current end without a search each, which is what a store
  // filled after an import or read from its file sees.
  void InsertAll(std::vector<std::string> words);

  bool Contains(std::string_view word) const { return words_.find(word) != words_.end(); }
  std::size_t Size() const { return words_.size(); }
  bool Empty() const { return words_.empty(); }
  void Clear() { words_.clear(); }
  void Swap(WordStore& other) noexcept { words_.swap(other.words_); }

  const_iterator begin() const { return words_.begin(); }
  const_iterator end() const { return words_.end(); }
  // The first word not ordered before key.
  const_iterator LowerBound(std::string_view key) const { return words_.lower_bound(key); }

  // The words in order, as copies.
  std::vector<std::string> ToVector() const { return {words_.begin(), words_.end()}; }

 private:
  Set words_;
};

}  // namespace av
