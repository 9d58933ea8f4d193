// The articles of a DATANORM file in article mode, kept lean: an article is
// the offsets of its A and B lines in the file's bytes, a long-text or image
// record the offset of its line, and the merge of long texts and images is
// a list of record numbers per article. Fields are cut from the lines again
// when they are needed, so a file of half a million articles costs a few
// dozen bytes per article besides the file itself.
//
// One thread per object, except that MergeTexts and SortByShortText may run
// at the same time on two threads: they work on different members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sources/datanorm/datanorm_sorted_texts.h"
#include "sources/datanorm/datanorm_text.h"

namespace av {
class ProgressReporter;
}

namespace av::datanorm {

class ArticleCatalog {
 public:
  static constexpr std::uint64_t kNoLine = UINT64_MAX;

  // text: the file's text (the lines); version5 chooses the field layout;
  // merge: long texts and images are merged; clean: short text 1 is cleaned
  // before it is sorted.
  ArticleCatalog(const FileText& text, bool version5, bool merge, bool clean)
      : text_(text), version5_(version5), merge_(merge), clean_(clean) {}

  // Collects the records of the lines from `from` (the offset of line 1) on,
  // with the keys of the articles while their lines are at hand.
  void Read(std::uint64_t from, ProgressReporter& progress);
  // With merge: long-text records to the first article with their key,
  // image records likewise (version 5).
  void MergeTexts();
  // The articles in the order of their short text 1; afterwards ShortText
  // and Article give it.
  void SortByShortText();

  std::size_t size() const { return articles_.size(); }
  // Asks the processor to fetch what the rows a few places after rank need:
  // the order jumps around in the file, and waiting for memory would cost
  // more than the work on the lines. Call it for each rank in turn.
  void Prefetch(std::size_t rank) const;
  std::uint32_t Article(std::size_t rank) const { return order_.Article(rank); }
  std::string_view ShortText(std::size_t rank) const { return order_.Text(rank); }

  // The article's raw lines; empty when it has none (HasA tells an empty A
  // line from a missing one).
  bool HasA(std::uint32_t article) const { return articles_[article].a != kNoLine; }
  std::string_view ALine(std::uint32_t article) const { return Line(articles_[article].a); }
  std::string_view BLine(std::uint32_t article) const { return Line(articles_[article].b); }

  // The raw lines of the article's long-text and image records, in file order.
  template <typename Fn>
  void ForEachTextLine(std::uint32_t article, Fn fn) const {
    const std::size_t end = End(article, &Lines::texts, texts_);
    for (std::size_t k = articles_[article].texts; k < end; ++k) fn(Line(texts_[k]));
  }
  template <typename Fn>
  void ForEachImageLine(std::uint32_t article, Fn fn) const {
    const std::size_t end = End(article, &Lines::images, images_);
    for (std::size_t k = articles_[article].images; k < end; ++k) fn(Line(images_[k]));
  }

 private:
  // An article: its A and B lines, and where its records start in texts_
  // and images_ once they are merged (they end where the next article's
  // start).
  struct Lines {
    std::uint64_t a;
    std::uint64_t b;
    std::uint32_t texts;
    std::uint32_t images;
  };

  std::size_t End(std::uint32_t article, std::uint32_t Lines::*first,
                  const std::vector<std::uint64_t>& records) const {
    return article + 1 < articles_.size() ? articles_[article + 1].*first : records.size();
  }

  std::string_view Line(std::uint64_t offset) const {
    return offset == kNoLine ? std::string_view() : LineAt(text_.bytes(), offset);
  }
  // The keys of an article with the fields of its A line (none: empty).
  void AddKeys(const Fields& a);
  // Assigns each record (line offsets in file order) to the first article
  // with its key: records becomes the records of each article in turn (those
  // of no article dropped), and `first` of each article its start there.
  void Assign(std::vector<std::uint64_t>& records, SortedTexts& keys, std::uint32_t Lines::*first);

  const FileText& text_;
  const bool version5_;
  const bool merge_;
  const bool clean_;
  Fields fields_;
  std::string scratch_;
  std::string cleaned_;
  std::vector<Lines> articles_;
  std::vector<std::uint64_t> texts_;   // T records (offsets of their lines)
  std::vector<std::uint64_t> images_;  // G records (version 5)
  SortedTexts long_keys_;              // until merged
  SortedTexts image_keys_;             // until merged (version 5)
  TextOrder order_;                    // short text 1
};

}  // namespace av::datanorm
