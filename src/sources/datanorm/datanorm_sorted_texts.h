// Texts of articles (one per article) in ordinal byte order, as the DATANORM
// conversion sorts and searches them: keys of long texts and images
// (SortedTexts, searched by key) and short texts (TextOrder, the order of
// the output). Equal texts keep the order of their articles.
//
// One thread per object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace av::datanorm {

// Ordinal comparison as std::string_view's, eight bytes at a time.
int CompareTexts(std::string_view a, std::string_view b);

// Copies of texts in blocks that never move.
class TextArena {
 public:
  std::string_view Copy(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
};

// Texts searched by value; most are different (keys).
class SortedTexts {
 public:
  // The text of the next article.
  void Add(std::string_view text);
  void Sort();

  // The first article (in file order) whose text equals text; kNone when none.
  std::uint32_t FindFirst(std::string_view text);

  static constexpr std::uint32_t kNone = UINT32_MAX;

 private:
  struct Entry {
    const char* data;
    std::size_t length;
    std::uint32_t article;
    std::string_view text() const { return std::string_view(data, length); }
  };

  TextArena arena_;
  std::vector<Entry> entries_;
  std::size_t hint_ = 0;  // the place after the last one found
};

// Articles in the order of a text each. Short texts repeat a lot in
// supplier files, so each distinct text is stored and compared once and the
// articles follow by counting.
class TextOrder {
 public:
  // The text of the next article.
  void Add(std::string_view text);
  void Sort();

  std::size_t size() const { return ids_.size(); }
  // The article at a place of the order (after Sort) and its text.
  std::uint32_t Article(std::size_t rank) const { return order_[rank]; }
  std::string_view Text(std::size_t rank) const { return distinct_[ids_[order_[rank]]].text(); }
  // Fetches what Text(rank) reads, in three steps (0, 1, 2) each relying on
  // the one before having been asked for earlier.
  void Prefetch(std::size_t rank, int step) const;

 private:
  struct Distinct {
    const char* data;
    std::size_t length;
    std::size_t hash;
    std::string_view text() const { return std::string_view(data, length); }
  };
  void Grow();

  TextArena arena_;
  std::vector<Distinct> distinct_;
  std::vector<std::uint32_t> slots_;  // hash table: distinct index + 1, 0 for free
  std::vector<std::uint32_t> ids_;    // per article: its distinct text
  std::vector<std::uint32_t> order_;  // articles in order
};

}  // namespace av::datanorm
